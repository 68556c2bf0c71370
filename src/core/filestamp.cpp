/*
 * Reads a file's identity, size and times with stat, as nanoseconds since the epoch, and tells
 * whether it changed too lately to judge.
 */
#include "core/filestamp.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace pemlyn {

namespace {

qint64 nanoseconds(const struct timespec& t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

bool FileStamp::changedWithin(qint64 span) const {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The later of mtime and ctime counts; a future time gives a negative difference, below any
    // positive span, so it reports true.
    return nanoseconds(now) - std::max(mtimeNs, ctimeNs) < span;
}

std::optional<FileStamp> StampOfFile(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return FileStamp{S_ISREG(st.st_mode), quint64(st.st_dev),      quint64(st.st_ino),
                     qint64(st.st_size),  nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

}  // namespace pemlyn
