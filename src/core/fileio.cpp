/*
 * Small POSIX helpers for writers of whole files: a name check, native path encoding, an owning
 * descriptor, a data sync, the umask and a full write loop.
 */
#include "core/fileio.h"

#include "core/error.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pemlyn::fileio {

void CheckName(const QString& path) {
    if (path.isEmpty()) {
        throw PemlynError(err::PathFileAccess, QStringLiteral("empty file name"));
    }
    if (path.contains(QChar(u'\0'))) {
        throw PemlynError(err::BadFileName, QStringLiteral("bad file name"));
    }
}

QByteArray NativePath(const QString& path) {
    return QFile::encodeName(path);
}

QByteArray FolderOf(const QByteArray& path) {
    // For "a/b.txt" the slash at 1 gives "a"; "/x" has it at 0 and gives "/"; "x" has none and
    // gives ".".
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

Fd::~Fd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int Fd::close() {
    const int rc = ::close(fd_);
    // fd_ goes to -1 whether or not close failed, so the destructor never closes the same number a
    // second time.
    fd_ = -1;
    return rc;
}

int Fd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

int SyncData(int fd) {
#ifdef __linux__
    return ::fdatasync(fd);
#else
    return ::fsync(fd);
#endif
}

mode_t CurrentUmask() {
    // umask can only be read by setting it, so it is set to 0 and then put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void WriteAll(int fd, const char* data, qsizetype size, const QString& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw PemlynError(numberFromErrno(errno), QStringLiteral("write ") + path);
        }
        data += n;
        size -= n;
    }
}

}  // namespace pemlyn::fileio
