#pragma once
// A shuffled rotation kept in the database itself: every record of a table once, in a random order,
// before any comes again. Runs of the program with or without a window, and a copy of the file on
// another machine, all go on with the same round.
//
// The order lives in a table of its own, "PemlynShuffle" (the record number, its round and its
// place in that round), made the first time it is needed; a one-row table "PemlynShuffleSweep"
// holds how far the check for records without a place has come. The next record is the first
// in (round, place) order: an index look-up, whatever the size of the table. Taking it moves it to
// the next round at a random place, so the next round is shuffled as this one is used up.
// Records added meanwhile (by this program, an import, or the sqlite3 shell) join the round that
// is in progress at random places; a deleted record's place is dropped when it comes up.
#include "engine/engine.h"

#include <functional>
#include <optional>
#include <unordered_map>

namespace pemlyn::engine {

// Uniform in [0, 1).
using RandomDraw = std::function<double()>;

// Where a record stands in the stored order.
struct ShufflePlace {
    qint64 round = 0;
    qint64 place = 0;
    qint64 id = 0;
};

// The record after `after` in the stored order (the first when there is no `after`: the next pick),
// without taking it. After the last it starts again; nothing for an empty table. Records new to the
// order join it on the way (a commit of its own).
std::optional<ShufflePlace> ShufflePeek(Database& db, const QString& table, const RandomDraw& random,
                                        const std::optional<ShufflePlace>& after = std::nullopt);

// Takes a record that ShufflePeek gave out of its round, in one commit: it comes again in the next
// round, at a random place. False when it no longer stands where it stood (taken meanwhile).
bool ShuffleTake(Database& db, const ShufflePlace& next, const RandomDraw& random);

// Puts a taken record back where it stood, when what it was taken for could not be done.
void ShuffleGiveBack(Database& db, const ShufflePlace& taken);

// Copies the round of `from` into `to`, for records renumbered on the way (a compaction):
// `newNumbers` maps each old record number to its new one; records it lacks are left out.
void CopyShuffle(Database& from, Database& to, const std::unordered_map<qint64, qint64>& newNumbers);

}  // namespace pemlyn::engine
