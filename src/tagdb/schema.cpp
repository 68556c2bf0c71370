/*
 * Validates and builds the "Taglines" table of a tagline database. Field and index names are
 * matched without regard to letter case. CheckTaglineTable turns each mismatch into the engine's
 * error numbers. CreateTaglineTable appends the fields and the table, then hands the indexes to
 * AppendTaglineIndexes, so the same index code serves a table first made with its indexes switched
 * off.
 */
#include "tagdb/schema.h"

namespace pemlyn {

namespace {

const engine::Field* findField(const engine::TableDef& table, const QString& name) {
    for (const auto& field : table.Fields) {
        // The first field whose name matches in any letter case is returned; nullptr means the
        // field is missing.
        if (field->Name.compare(name, Qt::CaseInsensitive) == 0) {
            return field.get();
        }
    }
    return nullptr;
}

// Whether the table has an index of that name, ordering by that one field alone (and unique, when
// asked); `present` tells whether there is an index of that name at all.
bool indexOn(const engine::TableDef& table, const QString& name, const QString& field, bool unique,
             bool& present) {
    for (const auto& index : table.Indexes) {
        // The first index of that name decides, even when it has the wrong shape; `present` is
        // still set so the caller can tell a wrong index from a missing one.
        if (index->Name.compare(name, Qt::CaseInsensitive) == 0) {
            present = true;
            // An index on more than one field always fails; a non-unique one fails only when
            // `unique` is asked for.
            return index->Fields.size() == 1 &&
                   index->Fields.front()->Name.compare(field, Qt::CaseInsensitive) == 0 &&
                   (index->Unique || !unique);
        }
    }
    present = false;
    return false;
}

}  // namespace

void CheckTaglineTable(engine::Database& db) {
    const auto table = db.TableDefs(QStringLiteral("Taglines"));
    const engine::Field* id = findField(*table, QStringLiteral("ID"));
    const engine::Field* text = findField(*table, QStringLiteral("TagText"));
    // Missing fields are reported before their types are looked at.
    if (!id || !text) {
        throw PemlynError(err::ItemNotFound, QStringLiteral("Item not found in this collection."));
    }
    // ID must be a Long with the auto-increment attribute set, and TagText must be text.
    if (id->Type != engine::dbLong || !(id->Attributes & engine::dbAutoIncrField) ||
        text->Type != engine::dbText) {
        throw PemlynError(err::InvalidFieldType, QStringLiteral("Invalid field data type."));
    }
    bool hasPrimaryKey = false;
    bool hasRecordId = false;
    const bool primaryKey =
        indexOn(*table, QStringLiteral("PrimaryKey"), QStringLiteral("TagText"), true, hasPrimaryKey);
    const bool recordId =
        indexOn(*table, QStringLiteral("RecordID"), QStringLiteral("ID"), false, hasRecordId);
    // Without "RecordID", `hasRecordId` is false and the table passes; a "RecordID" on any other
    // field fails.
    if (!primaryKey || (hasRecordId && !recordId)) {
        throw PemlynError(err::IndexNotFound, QStringLiteral("The table lacks a required index."));
    }
}

std::shared_ptr<engine::TableDef> CreateTaglineTable(engine::Database& db, TaglineIndexes indexes) {
    auto table = db.CreateTableDef(QStringLiteral("Taglines"));
    auto id = table->CreateField(QStringLiteral("ID"), engine::dbLong);
    // The attribute replaces whatever Attributes held, and is set before the field is appended.
    id->Attributes = engine::dbAutoIncrField;
    table->AppendField(id);
    table->AppendField(table->CreateField(QStringLiteral("TagText"), engine::dbText, 255));
    db.AppendTableDef(table);
    // The table is already part of the database when its indexes are appended.
    AppendTaglineIndexes(*table, indexes);
    return table;
}

void AppendTaglineIndexes(engine::TableDef& table, TaglineIndexes indexes) {
    auto addIndex = [&](const QString& name, const QString& field, bool primary) {
        auto index = table.CreateIndex(name);
        index->Primary = primary;
        // Every index is marked Required; only "PrimaryKey" is Primary.
        index->Required = true;
        index->AppendField(index->CreateField(field));
        table.AppendIndex(index);
    };
    // When both are chosen, "RecordID" is appended before "PrimaryKey".
    if (indexes.recordId) {
        addIndex(QStringLiteral("RecordID"), QStringLiteral("ID"), false);
    }
    if (indexes.primaryKey) {
        addIndex(QStringLiteral("PrimaryKey"), QStringLiteral("TagText"), true);
    }
}

}  // namespace pemlyn
