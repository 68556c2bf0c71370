/*
 * Helpers for a database file on disk: asking before one is replaced, wording a write failure,
 * telling whether two names reach one file, following symbolic links, finding and removing the
 * companion files SQLite keeps beside a database, and copying a file whole. Failures of system
 * calls become PemlynError through failErrno, which turns errno into the program's own number.
 * CopyFileReplacing checks and reads the source itself and leaves the replacing of the target to
 * ReplaceFileWhole.
 */
#include "tagdb/dbfiles.h"

#include "core/fileio.h"
#include "core/replacefile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pemlyn {

namespace {

// SQLite's suffixes for the write-ahead log, its shared-memory index and the rollback journal.
// Removal walks all three, while HasJournal checks only the two that can hold content.
const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

// Marked noreturn so that callers need no return value after a failed call.
[[noreturn]] void failErrno(int e, const QString& what) {
    throw PemlynError(numberFromErrno(e), what);
}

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
    struct stat sa {};
    struct stat sb {};
    // stat follows links, so two names match when device and inode agree. A name that cannot be
    // stat'ed, such as a missing one, makes the answer false.
    return ::stat(fileio::NativePath(a).constData(), &sa) == 0 &&
           ::stat(fileio::NativePath(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

QString ResolvedFile(const QString& path) {
    QString current = path;
    // The 40-hop cap ends a loop of links; the name last reached is then returned as it stands.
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
    // exists() follows the link, so a dangling link counts as absent to it; isSymLink keeps the
    // companions of a name that is still a link.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        return;
    }
    for (const char* suffix : kCompanions) {
        QFile::remove(path + QLatin1String(suffix));
    }
}

void CopyFileReplacing(const QString& from, const QString& to) {
    fileio::CheckName(from);
    fileio::CheckName(to);
    // O_NONBLOCK keeps the open from waiting on a FIFO before fstat can refuse it.
    fileio::Fd in(::open(fileio::NativePath(from).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0) {
        failErrno(errno, QStringLiteral("open ") + from);
    }
    struct stat source {};
    if (::fstat(in.get(), &source) != 0) {
        failErrno(errno, QStringLiteral("stat ") + from);
    }
    // The test runs on the opened descriptor, so the file checked is the one read.
    if (!S_ISREG(source.st_mode)) {
        throw PemlynError(err::PathFileAccess, from + QStringLiteral(" is not a file"));
    }
    // The lambda streams 64 KiB blocks into the sink; a throw inside it reaches ReplaceFileWhole,
    // which by its contract leaves `to` as it was.
    ReplaceFileWhole(to, [&](const ContentSink& write) {
        QByteArray buffer(1 << 16, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::read(in.get(), buffer.data(), static_cast<size_t>(buffer.size()));
            // A read cut short by a signal is retried; any other error is thrown.
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                failErrno(errno, QStringLiteral("read ") + from);
            }
            if (n == 0) {
                break;
            }
            write(buffer.constData(), n);
        }
    });
}

}  // namespace pemlyn
