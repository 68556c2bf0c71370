#pragma once
// Temporary files beside the file they will replace or become. Each has a recognisable name,
// ".pemlyn-" followed by six letters or digits and a fixed suffix, and is held under an flock() for as
// long as its writer uses it. A crash drops the lock, so the next writer in that folder can tell such
// a leftover from a file in use and remove it.
#include <QByteArray>

#include <initializer_list>

namespace pemlyn::tempfiles {

// Whether `name` (a file name, no folder) has the pattern with this suffix.
bool IsTempName(const char* name, const char* suffix);

// A name with the pattern in `folder`, not yet taken when it was made.
QByteArray RandomTempPath(const QByteArray& folder, const char* suffix);

// Creates a new, empty file with the pattern in `folder`, locked, read-write, mode 0600. Returns the
// descriptor and sets `path`; -1 with errno set when no file could be made.
int CreateLockedTemp(const QByteArray& folder, const char* suffix, QByteArray& path);

// Removes every file with the pattern in `folder` that belongs to this user and that nobody holds
// locked, together with the companions named by appending each of `companions` to its name (SQLite's
// "-wal", say). Failures are ignored: a leftover that cannot be removed stays for the next time.
void RemoveStaleTemps(const QByteArray& folder, const char* suffix,
                      std::initializer_list<const char*> companions = {});

}  // namespace pemlyn::tempfiles
