#pragma once
// Tagline database files for tests, built with the same engine steps the program uses.
#include "engine/engine.h"
#include "tagdb/schema.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace pemlyn::test {

using pemlyn::TaglineIndexes;

// Creates `path` with the table "Taglines" and the chosen indexes, complete under its name, and
// returns it open.
std::shared_ptr<engine::Database> createTaglineDb(const QString& path, TaglineIndexes indexes = {});

// Creates `path` holding `texts` as records 1, 2, 3 ..., and closes it again.
void makeTaglineFile(const QString& path, const QStringList& texts, TaglineIndexes indexes = {});

}  // namespace pemlyn::test
