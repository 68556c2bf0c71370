#include "signature/textfiles.h"

#include "core/fileio.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

#ifdef Q_OS_WIN
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#else
#include "core/tempfiles.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#endif

namespace pemlyn {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

[[noreturn]] void refuseTooLarge() {
    throw TextFileRefused(err::OutOfMemory, QStringLiteral("is larger than 1 MB and was not read."));
}

[[noreturn]] void refuseNotText() {
    throw TextFileRefused(err::PathFileAccess, QStringLiteral("is not a text file and was not read."));
}

// Windows-1252 from 0x80 to 0x9F; the five unassigned bytes keep their own code points, as Windows
// itself decodes them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut-off sequence.
bool isValidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0)
                lo = 0xA0;
            if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0)
                lo = 0x90;
            if (b == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (end - p <= more) {
            return false;
        }
        if (p[1] < lo || p[1] > hi) {
            return false;
        }
        for (int i = 2; i <= more; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) {
                return false;
            }
        }
        p += more + 1;
    }
    return true;
}

#ifndef Q_OS_WIN

[[noreturn]] void fail(int number, const QString& what) {
    throw PemlynError(number, what);
}

// Follows symbolic links to the file that really gets written; a dangling link gives the missing
// target, which the write then creates.
QByteArray followLinks(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
        if (n < 0) {
            fail(numberFromErrno(errno), QStringLiteral("readlink"));
        }
        QByteArray target(buffer, n);
        if (!target.startsWith('/')) {
            target = fileio::FolderOf(path) + '/' + target;
        }
        path = target;
    }
    fail(err::PathFileAccess, QStringLiteral("too many symbolic links"));
}

QByteArray readWhole(const QString& path) {
    fileio::CheckName(path);
    // Non-blocking, so that a pipe named as a file cannot stall the program.
    fileio::Fd fd(::open(fileio::NativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        fail(numberFromErrno(errno), QStringLiteral("open ") + path);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        fail(numberFromErrno(errno), QStringLiteral("fstat ") + path);
    }
    if (!S_ISREG(st.st_mode)) {
        fail(err::PathFileAccess, path + QStringLiteral(" is not a file"));
    }
    if (st.st_size > kMaxTextFileBytes) {
        refuseTooLarge();
    }
    // The size may change while we read: read to the end, but never past the limit.
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
    qsizetype total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > kMaxTextFileBytes) {
                refuseTooLarge();
            }
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, kMaxTextFileBytes + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + total, static_cast<size_t>(bytes.size() - total));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(numberFromErrno(errno), QStringLiteral("read ") + path);
        }
        if (n == 0) {
            break;
        }
        total += n;
    }
    if (total > kMaxTextFileBytes) {
        refuseTooLarge();
    }
    bytes.truncate(total);
    return bytes;
}

// The temporary files of a write are ".pemlyn-" and six letters or digits, beside the target.
constexpr char kTempSuffix[] = "";

// The new content, complete and on disk, in a file that is not the target yet. Preferably an unnamed
// file (O_TMPFILE), which a crash simply drops; it gets a name only for the moment of the rename.
// Where the file system has none, a named temporary, held locked, so that a crash leaves a file the
// next write in that folder recognises and removes. Either way `name` is set once the file has one.
int writeTemp(const QByteArray& folder, const QByteArray& bytes, const struct stat* old, const QString& path,
              QByteArray& name, bool unnamed) {
    int fd = -1;
    if (unnamed) {
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            return -1;  // the caller goes on with a named one, or reports why the folder refuses
        }
        ::flock(fd, LOCK_EX);  // nobody else can see the file yet: immediate
    } else {
        fd = tempfiles::CreateLockedTemp(folder, kTempSuffix, name);
        if (fd < 0) {
            fail(numberFromErrnoOnCreate(errno), QStringLiteral("create beside ") + path);
        }
    }
    fileio::Fd guard(fd);
    struct RemoveNamed {
        const QByteArray& name;
        bool armed = true;
        ~RemoveNamed() {
            if (armed && !name.isEmpty()) {
                ::unlink(name.constData());
            }
        }
    } removeNamed{name};

    // The new file takes the old one's owner (where we may) and permissions; a new file gets what
    // an ordinary create would give it.
    if (old) {
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(fd, old->st_uid, old->st_gid);
        }
        ::fchmod(fd, old->st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~fileio::CurrentUmask());
    }
    fileio::WriteAll(fd, bytes.constData(), bytes.size(), path);
    // On disk before the rename, so that a crash leaves the old file or the new one, never an empty
    // one. EINVAL: a file system that cannot sync (nothing to wait for).
    if (fileio::SyncData(fd) != 0 && errno != EINVAL) {
        fail(numberFromErrno(errno), QStringLiteral("sync ") + path);
    }
    if (unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; name.isEmpty() && attempt < 100; ++attempt) {
            const QByteArray candidate = tempfiles::RandomTempPath(folder, kTempSuffix);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) ==
                0) {
                name = candidate;
            } else if (errno != EEXIST) {
                return -1;  // no /proc to link through: the caller writes a named one instead
            }
        }
        if (name.isEmpty()) {
            fail(err::PathFileAccess, QStringLiteral("name beside ") + path);
        }
    }
    removeNamed.armed = false;
    guard.release();
    return fd;
}

void writeWhole(const QString& path, const QByteArray& bytes) {
    fileio::CheckName(path);
    const QByteArray target = followLinks(fileio::NativePath(path));

    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    if (!exists && errno != ENOENT) {
        fail(numberFromErrnoOnCreate(errno), QStringLiteral("stat ") + path);
    }
    if (exists) {
        // Only a plain file is replaced: never a folder, a device or a pipe.
        if (!S_ISREG(st.st_mode)) {
            fail(err::PathFileAccess, path + QStringLiteral(" is not a file"));
        }
        // A read-only file stays read-only, even where its folder would let us replace it.
        fileio::Fd probe(::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (probe.get() < 0) {
            fail(numberFromErrno(errno), QStringLiteral("open for writing ") + path);
        }
    }

    const QByteArray folder = fileio::FolderOf(target);
    // What writes cut short by a crash left here.
    tempfiles::RemoveStaleTemps(folder, kTempSuffix);

    QByteArray temp;
    int fd = writeTemp(folder, bytes, exists ? &st : nullptr, path, temp, true);
    if (fd < 0) {
        const int e = errno;
        // Only a folder that cannot have unnamed files (or no /proc to name one) is worth a second try.
        if (e != EISDIR && e != EOPNOTSUPP && e != EINVAL && e != ENOENT && e != EPERM) {
            fail(numberFromErrnoOnCreate(e), QStringLiteral("create beside ") + path);
        }
        if (e == ENOENT && !QFileInfo(QFile::decodeName(folder)).isDir()) {
            fail(err::PathNotFound, QStringLiteral("create beside ") + path);
        }
        fd = writeTemp(folder, bytes, exists ? &st : nullptr, path, temp, false);
    }
    // The lock is held through the rename, so that no other writer takes the file for a leftover.
    fileio::Fd guard(fd);
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        fail(numberFromErrnoOnCreate(e), QStringLiteral("rename onto ") + path);
    }
    // The folder is not synced: should a crash undo the rename, the old content is still whole, and the
    // next rotation writes the file again.
}

#else  // Q_OS_WIN

int numberFromFileError(QFileDevice::FileError error) {
    switch (error) {
        case QFileDevice::NoError:
            return 0;
        case QFileDevice::OpenError:
        case QFileDevice::PermissionsError:
        case QFileDevice::RenameError:
        case QFileDevice::RemoveError:
            return err::PermissionDenied;
        case QFileDevice::WriteError:
        case QFileDevice::ResizeError:
            return err::DiskFull;
        default:
            return err::PathFileAccess;
    }
}

QByteArray readWhole(const QString& path) {
    fileio::CheckName(path);
    const QFileInfo info(path);
    if (!info.isFile()) {
        throw PemlynError(err::FileNotFound, path);
    }
    if (info.size() > kMaxTextFileBytes) {
        refuseTooLarge();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw PemlynError(numberFromFileError(file.error()), file.errorString());
    }
    QByteArray bytes = file.read(kMaxTextFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        throw PemlynError(numberFromFileError(file.error()), file.errorString());
    }
    if (bytes.size() > kMaxTextFileBytes) {
        refuseTooLarge();
    }
    return bytes;
}

void writeWhole(const QString& path, const QByteArray& bytes) {
    fileio::CheckName(path);
    QFileInfo info(path);
    if (info.isSymLink()) {
        info = QFileInfo(info.symLinkTarget());
    }
    if (!info.absoluteDir().exists()) {
        throw PemlynError(err::PathNotFound, path);
    }
    if (info.exists() && (!info.isFile() || !info.isWritable())) {
        throw PemlynError(info.isFile() ? err::PermissionDenied : err::PathFileAccess, path);
    }
    QSaveFile file(info.absoluteFilePath());
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        throw PemlynError(numberFromFileError(file.error()), file.errorString());
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        throw PemlynError(numberFromFileError(file.error()), file.errorString());
    }
}

#endif

}  // namespace

QString DecodeFileText(const QByteArray& bytes) {
#ifdef Q_OS_WIN
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
#else
    if (isValidUtf8(bytes)) {
        // A byte order mark stays in the text, so that what was read is written back unchanged.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder(bytes);
    }
    return fromWindows1252(bytes);
#endif
}

QByteArray EncodeFileText(const QString& text) {
#ifdef Q_OS_WIN
    QStringEncoder encoder(QStringConverter::System);
    return encoder(text);
#else
    return text.toUtf8();
#endif
}

bool IsValidUtf8(const QByteArray& bytes) {
    return isValidUtf8(bytes);
}

std::optional<QByteArray> ToWindows1252(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *out++ = static_cast<char>(u);
            continue;
        }
        const auto* found = std::find(std::begin(kCp1252High), std::end(kCp1252High), u);
        if (found == std::end(kCp1252High)) {
            return std::nullopt;
        }
        *out++ = static_cast<char>(0x80 + (found - std::begin(kCp1252High)));
    }
    return bytes;
}

QByteArray ReadFileBytes(const QString& path) {
    return readWhole(path);
}

void WriteFileBytes(const QString& path, const QByteArray& bytes) {
    writeWhole(path, bytes);
}

QString ReadTextFile(const QString& path) {
    const QByteArray bytes = readWhole(path);
    if (bytes.contains('\0')) {
        refuseNotText();
    }
    return DecodeFileText(bytes);
}

QString ReadCacheFile(const QString& path) {
    QString text = ReadTextFile(path);
    if (text.endsWith(kCrLf)) {
        text.chop(2);
    }
    return text;
}

QString TextFileProblem(const QString& value) {
    if (value.contains(QChar(u'\0'))) {
        return QStringLiteral("holds a NUL character");
    }
    // UTF-8 takes at most three bytes for each UTF-16 unit: most texts need no encoding to tell.
    const qint64 bound = (qint64(value.size()) + 2) * 3;
    if (bound > kMaxTextFileBytes && EncodeFileText(value + kCrLf).size() > kMaxTextFileBytes) {
        return QStringLiteral("is larger than 1 MB");
    }
    return QString();
}

void WriteTextFile(const QString& path, const QString& value) {
    const QString problem = TextFileProblem(value);
    if (!problem.isEmpty()) {
        // Written, it would be a file the program refuses to read back.
        throw TextFileRefused(err::OutOfMemory, problem + QStringLiteral(" and was not written."));
    }
    writeWhole(path, EncodeFileText(value + kCrLf));
}

}  // namespace pemlyn
