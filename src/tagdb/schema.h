#pragma once
// The tagline table, built once for every place that makes a tagline database: the "Taglines" table
// with its record number "ID" and text "TagText", and the indexes "RecordID" and "PrimaryKey".
#include "engine/engine.h"

namespace pemlyn {

struct TaglineIndexes {
    bool recordId = true;
    bool primaryKey = true;
};

// Appends the table (and the chosen indexes) to a new, empty database; returns its definition.
std::shared_ptr<engine::TableDef> CreateTaglineTable(engine::Database& db, TaglineIndexes indexes = {});
// The chosen indexes alone, on a table made without them.
void AppendTaglineIndexes(engine::TableDef& table, TaglineIndexes indexes = {});

}  // namespace pemlyn
