#include "platform/instanceguard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace pemlyn {

LockFileInstanceGuard::LockFileInstanceGuard(const QString& programDir)
    : lock_(std::make_unique<QLockFile>(lockPath(programDir))) {
    // A lock is stale only when its process is gone, however long a run holds it.
    lock_->setStaleLockTime(0);
}

LockFileInstanceGuard::~LockFileInstanceGuard() = default;

QString LockFileInstanceGuard::lockPath(const QString& programDir) {
    // The session's runtime folder where there is one; else the user's cache folder. Both are the
    // user's own.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                 QStringLiteral("/Pemlyn");
        QDir().mkpath(folder);
    }
    const QByteArray key = QDir::cleanPath(QDir(programDir).absolutePath()).toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
    return folder + QStringLiteral("/pemlyn-") + hash + QStringLiteral(".lock");
}

bool LockFileInstanceGuard::PrevInstance() {
    if (!asked_) {
        asked_ = true;
        // tryLock removes a stale lock (its process has died) and takes the place.
        other_ = !lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError;
        // Any other failure (an unwritable runtime folder) cannot tell: let this instance run.
    }
    return other_;
}

void LockFileInstanceGuard::release() {
    if (lock_->isLocked()) {
        lock_->unlock();
    }
}

}  // namespace pemlyn
