#pragma once
// Repair instead of "damaged": a tagline database whose records are whole but whose indexes another
// program left out of our order (DB Browser for SQLite, with a "PemlynText" of its own) gets its
// indexes built again in place. Taglines the rebuilt unique index refuses (twins that differ only in
// letter case) are kept in a text list beside the database, never dropped.
#include "engine/engine.h"
#include "engine/repair.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace pemlyn {

class AppContext;

struct RepairReport {
    enum class State { Sound, Repaired, Damaged };
    State state = State::Sound;
    QStringList findings;    // what SQLite's integrity check found
    QStringList moved;       // the taglines written to the duplicates list
    QString duplicatesFile;  // where they went
    QString reason;          // why a damaged file was not repaired
};

// "<name>.duplicates.txt" beside the database ("Pemlyn32.mdb" gives "Pemlyn32.duplicates.txt").
QString DuplicatesFileOf(const QString& databasePath);

// Checks the open tagline database with SQLite's integrity check in our order and rebuilds its indexes
// when only they are wrong, or when `orderBroken` (a walk, move or seek found an index out of order).
// The taglines the rebuilt "PrimaryKey" refuses are appended to the duplicates list first. Damaged:
// nothing changed, neither the database nor the list.
RepairReport CheckAndRepair(engine::Database& db, const QString& path, bool orderBroken);

// `pemlyn --check`: opens the file as the program does, runs the check above, repairs what it repairs
// and tells `out` what it found and did. 0 when the database is sound or was repaired, 1 when it is
// damaged or cannot be used (then nothing was changed).
int CheckTaglineDatabase(const QString& path, const std::function<void(const QString&)>& out);

// Runs `work` on the open database of gSig; when it finds an index out of order, the database is
// repaired as above (a box says where taglines went, and the tagline list shows the repaired table)
// and `work` runs once more. A database that cannot be repaired so is damage: 3049 is thrown, and
// nothing was changed.
void RunRepairing(AppContext& app, const std::function<void()>& work);
// Seek "=" for a text in the current index, the same way.
void SeekRepairing(AppContext& app, engine::Recordset& rs, const QString& text);

// The box text for taglines moved to the duplicates list.
QString MovedTaglinesText(const QString& databasePath, const RepairReport& report);

}  // namespace pemlyn
