#include "support/tagline_files.h"

namespace pemlyn::test {

using namespace pemlyn::engine;

std::shared_ptr<Database> createTaglineDb(const QString& path, TaglineIndexes indexes) {
    auto db = DBEngine::Workspaces(0)->CreateDatabase(path, QString::fromLatin1(dbLangGeneral));
    auto td = db->CreateTableDef(QStringLiteral("Taglines"));
    auto fld = td->CreateField(QStringLiteral("ID"), dbLong);
    fld->Attributes = dbAutoIncrField;
    td->AppendField(fld);
    td->AppendField(td->CreateField(QStringLiteral("TagText"), dbText, 255));
    db->AppendTableDef(td);
    auto addIndex = [&](const QString& name, const QString& field, bool primary) {
        auto idx = td->CreateIndex(name);
        idx->Primary = primary;
        idx->Required = true;
        idx->AppendField(idx->CreateField(field));
        td->AppendIndex(idx);
    };
    if (indexes.recordId) {
        addIndex(QStringLiteral("RecordID"), QStringLiteral("ID"), false);
    }
    if (indexes.primaryKey) {
        addIndex(QStringLiteral("PrimaryKey"), QStringLiteral("TagText"), true);
    }
    // Complete, as CreateDB completes a new database: opening the table gives the file its name.
    db->OpenRecordset(QStringLiteral("Taglines"))->Close();
    return db;
}

void makeTaglineFile(const QString& path, const QStringList& texts, TaglineIndexes indexes) {
    auto db = createTaglineDb(path, indexes);
    auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
    for (const QString& text : texts) {
        rs->AddNew();
        rs->SetValue(QStringLiteral("TagText"), text);
        rs->Update();
    }
    rs->Close();
    db->Close();
}

}  // namespace pemlyn::test
