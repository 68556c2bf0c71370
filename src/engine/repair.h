#pragma once
// Checking a database with SQLite's own integrity check, in our collation, and rebuilding indexes that
// another program left out of our order (one with a "PemlynText" of its own, say) without losing a
// record.
#include "engine/engine.h"

#include <QStringList>

#include <vector>

namespace pemlyn::engine {

// 3049 where an index was found out of the order of its collation (a walk or a move that went back, a
// seek that missed a record the table holds): the records may well be whole, and RebuildIndexes may
// repair the file.
class IndexOrderBroken : public PemlynError {
  public:
    using PemlynError::PemlynError;
};

// The integrity check of the whole file: empty for a sound file, else what it found, one finding an
// entry (at most `limit`).
QStringList IntegrityCheck(Database& db, int limit = 100);

// Whether every finding concerns only the entries of the indexes of `table`, never its records or the
// pages of the file: entries missing, extra, out of order or not unique. Rebuilding the indexes
// repairs that.
bool IndexProblemsOnly(Database& db, const QString& table, const QStringList& findings);

// The records that a unique index on the text `field` of `table` refuses: of each group of texts
// equal without regard to case, all but the one with the lowest number, by number. Read from the
// table itself, whatever its indexes hold.
std::vector<Row> TextTwins(Database& db, const QString& table, const QString& field);

// In one transaction (a savepoint inside the caller's): deletes the records numbered `remove` and
// builds every index of `table` again in our order, then checks the whole file; 3049 when it is
// still not sound. Any failure leaves the file as it was.
void RebuildIndexes(Database& db, const QString& table, const std::vector<qint64>& remove);

}  // namespace pemlyn::engine
