#pragma once
// Replacing a file whole: the one way Pemlyn writes over a file (the signature file and its caches,
// exported tagline lists, a copy of a database, a compacted database). The new content goes to a
// temporary file beside the target, is synced, and is renamed over it; then the folder is synced.
// Every step is checked; on any failure the old file stays as it was, the temporary goes, and the
// error is thrown as PemlynError with its number.
#include "core/error.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace pemlyn {

// How far a replacement waits for the disk. Durable: the new content is synced before the rename and
// the folder after it, so that even a power cut leaves the old file or the new one (the signature
// file, the settings, exported lists). Renamed: the rename alone, which a killed process cannot tear
// either; for a file the program makes again from the durable ones (the caches beside the signature).
enum class Durability { Durable, Renamed };

// Hands the new content to the file, block by block; a failure throws.
using ContentSink = std::function<void(const char* data, qsizetype size)>;
// Produces the new content into the sink; it may throw to give up, which keeps the old file.
using ContentSource = std::function<void(const ContentSink& write)>;

// Replaces the file `path` by `bytes`. A symbolic link stays a link and its target gets the content;
// an existing target keeps its permissions and (where we may) its owner, a new one gets what an
// ordinary create gives. The temporary file has no name until the rename where the file system
// allows, else a recognisable, locked one that the next replacement in that folder removes after a
// crash. Throws 76 missing folder, 70 read-only file or folder, 61 disk full or over the file-size
// limit, 75 a target that is not a plain file or a loop of links, 52 a bad name.
void ReplaceFileWhole(const QString& path, const QByteArray& bytes,
                      Durability durability = Durability::Durable);
void ReplaceFileWhole(const QString& path, const ContentSource& content,
                      Durability durability = Durability::Durable);

// ReplaceFileWhole in two steps, for files that must change together or not at all: the constructor
// does everything that can fail for want of room or rights (the checks, the new content complete and
// synced beside the target) and throws as ReplaceFileWhole does; commit() puts it in place. Dropped
// uncommitted, it leaves the old file as it was and its temporary gone.
class PendingFile {
  public:
    PendingFile(const QString& path, const QByteArray& bytes, Durability durability = Durability::Durable);
    PendingFile(const QString& path, const ContentSource& content,
                Durability durability = Durability::Durable);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    void commit();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Puts the finished file `from`, in the same folder as `to`, in the place of `to` in one step: synced
// first, then renamed over it, taking `to`'s permissions and owner; then the folder is synced. At
// every moment `to` is the old file or the new one.
void MoveFileOver(const QString& from, const QString& to);

// The steps of a replacement, in their order; for tests that make one of them fail.
enum class ReplaceStep { Create, Write, Sync, Close, Rename, SyncFolder };

namespace testhooks {
// The next replacement or move fails at `step` as if the system had answered `errnoValue` there.
// Used once; for tests only.
void FailNextReplaceAt(ReplaceStep step, int errnoValue);
}  // namespace testhooks

}  // namespace pemlyn
