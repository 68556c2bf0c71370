#pragma once
// Database files as files: copying one whole, and the companion
// files SQLite keeps beside a database (its write-ahead log and journals). Failures are thrown as
// PemlynError with the number the boxes show.
#include "core/error.h"
#include "core/ports.h"

#include <QString>

namespace pemlyn {

// Before replacing a file the user named without a dialog that already asked: true when nothing is
// there (or only a folder, which the write refuses on its own) or the user answered Yes. The
// default answer is No, so a run without a display keeps the file.
bool ConfirmReplace(Dialogs& dialogs, const QString& path, const QString& title);

// Why writing a file failed, for a box: "The disk is full." and the like.
QString WriteFailureReason(int number);

// True when both names lead to one existing file (links followed).
bool SameFile(const QString& a, const QString& b);

// The file a name leads to, symbolic links followed; the name itself when nothing is there yet.
QString ResolvedFile(const QString& path);

// Whether a write-ahead log or rollback journal of the database `path` lies beside it: while one
// does, the database's content is not in its file alone.
bool HasJournal(const QString& path);

// Removes the database `path` and its companion files; a missing one is no failure.
void RemoveDatabaseFiles(const QString& path);

// Companion files of a database that is not there: left by a killed process, they would be taken
// for the log of a new file of that name.
void RemoveOrphanCompanions(const QString& path);

// Copies `from` onto `to`, replacing `to` whole or not at all (ReplaceFileWhole). 53 missing source,
// 76 missing folder, 70 read-only target or folder, 61 disk full, 75 something that is not a plain
// file.
void CopyFileReplacing(const QString& from, const QString& to);

}  // namespace pemlyn
