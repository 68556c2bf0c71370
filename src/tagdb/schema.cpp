#include "tagdb/schema.h"

namespace pemlyn {

std::shared_ptr<engine::TableDef> CreateTaglineTable(engine::Database& db, TaglineIndexes indexes) {
    auto table = db.CreateTableDef(QStringLiteral("Taglines"));
    auto id = table->CreateField(QStringLiteral("ID"), engine::dbLong);
    id->Attributes = engine::dbAutoIncrField;
    table->AppendField(id);
    table->AppendField(table->CreateField(QStringLiteral("TagText"), engine::dbText, 255));
    db.AppendTableDef(table);
    AppendTaglineIndexes(*table, indexes);
    return table;
}

void AppendTaglineIndexes(engine::TableDef& table, TaglineIndexes indexes) {
    auto addIndex = [&](const QString& name, const QString& field, bool primary) {
        auto index = table.CreateIndex(name);
        index->Primary = primary;
        index->Required = true;
        index->AppendField(index->CreateField(field));
        table.AppendIndex(index);
    };
    if (indexes.recordId) {
        addIndex(QStringLiteral("RecordID"), QStringLiteral("ID"), false);
    }
    if (indexes.primaryKey) {
        addIndex(QStringLiteral("PrimaryKey"), QStringLiteral("TagText"), true);
    }
}

}  // namespace pemlyn
