#pragma once
// What the file system says of a file: which file it is, its size and its last changes. A file
// written or replaced since gives another stamp, unless it changed within one tick of the file
// system's clock; a file that changed so lately cannot be judged by its stamp (git's rule for racy
// index entries).
#include <QString>
#include <QtGlobal>

#include <optional>

namespace pemlyn {

struct FileStamp {
    bool plainFile = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;  // no program can set it back, unlike the modification time
    bool operator==(const FileStamp&) const = default;

    // Whether the file changed less than `nanoseconds` ago, or is dated in the future.
    bool changedWithin(qint64 nanoseconds) const;
};

// The stamp of the file a path leads to (links followed); none when there is none to stat.
std::optional<FileStamp> StampOfFile(const QString& path);

}  // namespace pemlyn
