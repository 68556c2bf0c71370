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

// Refuses a foreign "Taglines" table with the engine's numbers, rather than failing later in the
// middle of a rotation: the record number "ID" (3265 missing, 3259 not a record number the engine
// gives), the text "TagText" (3265, 3259 not text), and "PrimaryKey" on the text alone, unique
// (3015). Without "RecordID" the file still passes (the tag picker reports the missing index); a
// "RecordID" on anything but "ID" is refused.
void CheckTaglineTable(engine::Database& db);

}  // namespace pemlyn
