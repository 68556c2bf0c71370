#include "platform/instanceguard.h"

#include "state/appcontext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace pemlyn {

LockFileInstanceGuard::LockFileInstanceGuard(const QString& programDir) : path_(lockPath(programDir)) {}

LockFileInstanceGuard::~LockFileInstanceGuard() {
    release();
}

QString LockFileInstanceGuard::lockPath(const QString& programDir) {
    // The session's runtime folder where there is one; else the user's cache folder. Both are the
    // user's own.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = UserCacheFolder();
        QDir().mkpath(folder);
    }
    const QByteArray key = QDir::cleanPath(QDir(programDir).absolutePath()).toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    return folder + QStringLiteral("/pemlyn-") + hash + QStringLiteral(".lock");
}

bool LockFileInstanceGuard::PrevInstance() {
    if (asked_) {
        return other_;
    }
    asked_ = true;
    // Not inherited by the mail reader the program may start: the lock ends with this process.
    const QByteArray native = QFile::encodeName(path_);
    int fd = -1;
    do {
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK,
                    0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // An unwritable runtime folder cannot tell: let this instance run.
        return other_;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        other_ = errno == EWOULDBLOCK;
        ::close(fd);
        return other_;
    }
    fd_ = fd;
    return other_;
}

void LockFileInstanceGuard::release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace pemlyn
