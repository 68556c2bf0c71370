#include "tagdb/dbfiles.h"

#include "core/fileio.h"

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

#ifndef Q_OS_WIN

[[noreturn]] void failErrno(int e, const QString& what, bool creating = false) {
    throw PemlynError(creating ? numberFromErrnoOnCreate(e) : numberFromErrno(e), what);
}

// So that a rename survives a crash of the machine. A file system that cannot sync a folder says
// EINVAL; there is nothing to wait for then.
void syncFolder(const QByteArray& folder) {
    fileio::Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0 && ::fsync(fd.get()) != 0 && errno != EINVAL) {
        failErrno(errno, QStringLiteral("sync folder"));
    }
}

#endif

}  // namespace

bool ConfirmReplace(Dialogs& dialogs, const QString& path, const QString& title) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        return true;
    }
    return dialogs.MsgBox(path + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                          mb::YesNo + mb::Exclamation + mb::DefaultButton2, title) == mb::Yes;
}

QString WriteFailureReason(int number) {
    switch (number) {
        case err::PermissionDenied:
            return QStringLiteral("The file or its folder may not be written.");
        case err::PathNotFound:
            return QStringLiteral("The folder does not exist.");
        case err::DiskFull:
            return QStringLiteral("The disk is full.");
        default:
            return QStringLiteral("That name does not lead to a file that can be written.");
    }
}

bool SameFile(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca.compare(QFileInfo(b).canonicalFilePath(), Qt::CaseInsensitive) == 0;
#else
    struct stat sa {};
    struct stat sb {};
    return ::stat(fileio::NativePath(a).constData(), &sa) == 0 &&
           ::stat(fileio::NativePath(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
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
    fileio::CheckName(path);
    fileio::Fd fd(::open(fileio::NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        failErrno(errno, QStringLiteral("open ") + path);
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL) {
        failErrno(errno, QStringLiteral("sync ") + path);
    }
}

void CopyFileReplacing(const QString& from, const QString& to) {
    fileio::CheckName(from);
    fileio::CheckName(to);
    fileio::Fd in(::open(fileio::NativePath(from).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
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

    const QByteArray target = fileio::NativePath(ResolvedFile(to));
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
        fileio::Fd probe(::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (probe.get() < 0) {
            failErrno(errno, QStringLiteral("open for writing ") + to);
        }
    }

    QByteArray temp = fileio::FolderOf(target) + QByteArrayLiteral("/.pemlyn-copy-XXXXXX");
    fileio::Fd out(::mkostemp(temp.data(), O_CLOEXEC));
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
    ::fchmod(out.get(), exists ? (old.st_mode & 07777) : (0666 & ~fileio::CurrentUmask()));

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
        fileio::WriteAll(out.get(), buffer.constData(), n, to);
    }
    if (fileio::SyncData(out.get()) != 0 && errno != EINVAL) {
        failErrno(errno, QStringLiteral("sync ") + to);
    }
    if (out.close() != 0) {
        failErrno(errno, QStringLiteral("close ") + to);
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        failErrno(errno, QStringLiteral("rename onto ") + to, true);
    }
    renamed = true;
    syncFolder(fileio::FolderOf(target));
}

void ReplaceFile(const QString& from, const QString& to) {
    fileio::CheckName(from);
    fileio::CheckName(to);
    const QByteArray source = fileio::NativePath(from);
    const QByteArray target = fileio::NativePath(to);
    struct stat old {};
    if (::stat(target.constData(), &old) == 0) {
        ::chmod(source.constData(), old.st_mode & 07777);
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        failErrno(errno, QStringLiteral("rename onto ") + to, true);
    }
    syncFolder(fileio::FolderOf(target));
}

#else  // Q_OS_WIN

void SyncFile(const QString& path) {
    fileio::CheckName(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        throw PemlynError(err::PathFileAccess, file.errorString());
    }
    FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
}

void CopyFileReplacing(const QString& from, const QString& to) {
    fileio::CheckName(from);
    fileio::CheckName(to);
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
    fileio::CheckName(from);
    fileio::CheckName(to);
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring target = QDir::toNativeSeparators(to).toStdWString();
    if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw PemlynError(err::PathFileAccess, QStringLiteral("rename onto ") + to);
    }
}

#endif

}  // namespace pemlyn
