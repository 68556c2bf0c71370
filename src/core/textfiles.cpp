#include "core/textfiles.h"

#include "core/fileio.h"
#include "core/replacefile.h"

#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

[[noreturn]] void fail(int number, const QString& what) {
    throw PemlynError(number, what);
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

}  // namespace

QString DecodeFileText(const QByteArray& bytes) {
    if (isValidUtf8(bytes)) {
        // A byte order mark stays in the text, so that what was read is written back unchanged.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decoder(bytes);
    }
    return fromWindows1252(bytes);
}

QByteArray EncodeFileText(const QString& text) {
    return text.toUtf8();
}

bool IsValidUtf8(const QByteArray& bytes) {
    return isValidUtf8(bytes);
}

QString DecodeWindows1252(const QByteArray& bytes) {
    return fromWindows1252(bytes);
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
    ReplaceFileWhole(path, bytes);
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

namespace {

// What WriteTextFile writes for `value`; a value that could not be read back is refused.
QByteArray textFileBytes(const QString& value) {
    const QString problem = TextFileProblem(value);
    if (!problem.isEmpty()) {
        // Written, it would be a file the program refuses to read back.
        throw TextFileRefused(err::OutOfMemory, problem + QStringLiteral(" and was not written."));
    }
    return EncodeFileText(value + kCrLf);
}

}  // namespace

void WriteTextFile(const QString& path, const QString& value) {
    ReplaceFileWhole(path, textFileBytes(value));
}

std::unique_ptr<PendingFile> PrepareTextFile(const QString& path, const QString& value) {
    return std::make_unique<PendingFile>(path, textFileBytes(value));
}

std::unique_ptr<PendingFile> PrepareCacheFile(const QString& path, const QString& value) {
    const QByteArray bytes = textFileBytes(value);
    QFile old(path);
    // Only a file of the same size is read: a cache is a line or two.
    if (old.size() == bytes.size() && old.open(QIODevice::ReadOnly | QIODevice::Unbuffered) &&
        old.readAll() == bytes) {
        return nullptr;
    }
    return std::make_unique<PendingFile>(path, bytes, Durability::Renamed);
}

void WriteCacheFile(const QString& path, const QString& value) {
    if (auto pending = PrepareCacheFile(path, value)) {
        pending->commit();
    }
}

}  // namespace pemlyn
