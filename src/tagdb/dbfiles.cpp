#include "tagdb/dbfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QSaveFile>

#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace pemlyn {

namespace {

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

void checkName(const QString& path) {
    if (path.isEmpty()) {
        throw PemlynError(err::PathFileAccess, QStringLiteral("empty file name"));
    }
    if (path.contains(QChar(u'\0'))) {
        throw PemlynError(err::BadFileName, QStringLiteral("bad file name"));
    }
}

#ifndef Q_OS_WIN

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

  private:
    int fd_;
};

[[noreturn]] void failErrno(int e, const QString& what, bool creating = false) {
    throw PemlynError(creating ? numberFromErrnoOnCreate(e) : numberFromErrno(e), what);
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) {
        return QByteArrayLiteral(".");
    }
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

int syncData(int fd) {
#ifdef __linux__
    return ::fdatasync(fd);
#else
    return ::fsync(fd);
#endif
}

// So that a rename survives a crash of the machine. A file system that cannot sync a folder says
// EINVAL; there is nothing to wait for then.
void syncFolder(const QByteArray& folder) {
    Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0 && ::fsync(fd.get()) != 0 && errno != EINVAL) {
        failErrno(errno, QStringLiteral("sync folder"));
    }
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void writeAll(int fd, const char* data, qsizetype size, const QString& path) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failErrno(errno, QStringLiteral("write ") + path);
        }
        data += n;
        size -= n;
    }
}

#endif

}  // namespace

bool SameFile(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
#else
    struct stat sa {};
    struct stat sb {};
    return ::stat(native(a).constData(), &sa) == 0 && ::stat(native(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

QString ResolvedFile(const QString& path) {
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink()) {
            return current;
        }
        current = info.symLinkTarget();
    }
    return current;
}

bool HasJournal(const QString& path) {
    for (const char* suffix : {"-wal", "-journal"}) {
        if (QFileInfo::exists(path + QLatin1String(suffix))) {
            return true;
        }
    }
    return false;
}

void RemoveDatabaseFiles(const QString& path) {
    QFile::remove(path);
    for (const char* suffix : kCompanions) {
        QFile::remove(path + QLatin1String(suffix));
    }
}

void RemoveOrphanCompanions(const QString& path) {
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        return;
    }
    for (const char* suffix : kCompanions) {
        QFile::remove(path + QLatin1String(suffix));
    }
}

#ifndef Q_OS_WIN

void SyncFile(const QString& path) {
    checkName(path);
    Fd fd(::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        failErrno(errno, QStringLiteral("open ") + path);
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        failErrno(errno, QStringLiteral("sync ") + path);
    }
}

void CopyFileReplacing(const QString& from, const QString& to) {
    checkName(from);
    checkName(to);
    Fd in(::open(native(from).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0) {
        failErrno(errno, QStringLiteral("open ") + from);
    }
    struct stat source {};
    if (::fstat(in.get(), &source) != 0) {
        failErrno(errno, QStringLiteral("stat ") + from);
    }
    if (!S_ISREG(source.st_mode)) {
        throw PemlynError(err::PathFileAccess, from + QStringLiteral(" is not a file"));
    }

    const QByteArray target = native(ResolvedFile(to));
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT) {
        failErrno(errno, QStringLiteral("stat ") + to, true);
    }
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            throw PemlynError(err::PathFileAccess, to + QStringLiteral(" is not a file"));
        }
        // A read-only file stays as it is, even where its folder would let us replace it.
        Fd probe(::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (probe.get() < 0) {
            failErrno(errno, QStringLiteral("open for writing ") + to);
        }
    }

    QByteArray temp = folderOf(target) + QByteArrayLiteral("/.pemlyn-copy-XXXXXX");
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0) {
        failErrno(errno, QStringLiteral("create beside ") + to, true);
    }
    bool renamed = false;
    struct RemoveTemp {
        const QByteArray& name;
        const bool& done;
        ~RemoveTemp() {
            if (!done) {
                ::unlink(name.constData());
            }
        }
    } removeTemp{temp, renamed};
    ::fchmod(out.get(), exists ? (old.st_mode & 07777) : (0666 & ~currentUmask()));

    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), static_cast<size_t>(buffer.size()));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            failErrno(errno, QStringLiteral("read ") + from);
        }
        if (n == 0) {
            break;
        }
        writeAll(out.get(), buffer.constData(), n, to);
    }
    if (syncData(out.get()) != 0 && errno != EINVAL) {
        failErrno(errno, QStringLiteral("sync ") + to);
    }
    if (out.close() != 0) {
        failErrno(errno, QStringLiteral("close ") + to);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        failErrno(errno, QStringLiteral("rename onto ") + to, true);
    }
    renamed = true;
    syncFolder(folderOf(target));
}

void ReplaceFile(const QString& from, const QString& to) {
    checkName(from);
    checkName(to);
    const QByteArray source = native(from);
    const QByteArray target = native(to);
    struct stat old {};
    if (::stat(target.constData(), &old) == 0) {
        ::chmod(source.constData(), old.st_mode & 07777);
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        failErrno(errno, QStringLiteral("rename onto ") + to, true);
    }
    syncFolder(folderOf(target));
}

#else  // Q_OS_WIN

void SyncFile(const QString& path) {
    checkName(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        throw PemlynError(err::PathFileAccess, file.errorString());
    }
    FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
}

void CopyFileReplacing(const QString& from, const QString& to) {
    checkName(from);
    checkName(to);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        throw PemlynError(err::FileNotFound, in.errorString());
    }
    const QFileInfo target(ResolvedFile(to));
    if (!target.absoluteDir().exists()) {
        throw PemlynError(err::PathNotFound, to);
    }
    if (target.exists() && (!target.isFile() || !target.isWritable())) {
        throw PemlynError(target.isFile() ? err::PermissionDenied : err::PathFileAccess, to);
    }
    QSaveFile out(target.absoluteFilePath());
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        throw PemlynError(err::PermissionDenied, out.errorString());
    }
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            throw PemlynError(err::PathFileAccess, in.errorString());
        }
        if (out.write(block) != block.size()) {
            throw PemlynError(err::DiskFull, out.errorString());
        }
    }
    if (!out.commit()) {
        throw PemlynError(err::PermissionDenied, out.errorString());
    }
}

void ReplaceFile(const QString& from, const QString& to) {
    checkName(from);
    checkName(to);
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw PemlynError(err::PathFileAccess, QStringLiteral("rename onto ") + to);
    }
}

#endif

}  // namespace pemlyn
