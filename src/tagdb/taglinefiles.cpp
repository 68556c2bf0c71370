/*
 * Reads, recognises, splits, writes and appends tagline files. DetectTaglineFile tries a Jet
 * header first, then a strfile ".dat" index, then a line holding only "%" within the first
 * kMaxTaglineFileBytes; anything else is a text list. Reading goes through ReadTaglineText or
 * DecodeTaglineText, which refuse oversized or binary bytes and drop a leading byte order mark,
 * before SplitFortunes or SplitTextList cut the text into taglines. Writing flattens each tagline
 * with oneLine so that it reads back as one tagline. Whole files are written with
 * ReplaceFileWhole; appends are synced to disk and rolled back through UndoAppend.
 */
#include "tagdb/taglinefiles.h"

#include "core/replacefile.h"
#include "core/textfiles.h"
#include "tagdb/jetfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace pemlyn {

namespace {

// The index suffix; FortuneTextFile strips it without regard to case.
const QString kDat = QStringLiteral(".dat");

// What strfile keeps of a fortune file in its index: the delimiter, and whether the text is rot13.
struct StrfileIndex {
    // Kept as '%' unless the index holds a printable delimiter.
    QChar delimiter = u'%';
    bool rotated = false;
};

// Reads four bytes at `at`, most significant first: 00 00 00 02 gives 2. Callers read only offsets
// 0 and 16, after checking that 24 bytes are there.
quint32 bigEndian32(const QByteArray& bytes, int at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// The index beside a fortune file: a header of five 32-bit numbers (version 1 or 2 first, the flags
// last) and the delimiter. Anything else is no index.
std::optional<StrfileIndex> readStrfileIndex(const QString& textFile) {
    // The index sits beside the text file: "jokes" has "jokes.dat".
    QFile file(textFile + kDat);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Five 32-bit numbers take 20 bytes, and the delimiter is byte 20, so a shorter file cannot be
    // an index.
    const QByteArray header = file.read(24);
    if (header.size() < 24) {
        return std::nullopt;
    }
    const quint32 version = bigEndian32(header, 0);
    if (version != 1 && version != 2) {
        return std::nullopt;
    }
    // Bit 0x4 of the flags word at offset 16 marks rot13 text.
    constexpr quint32 kRotated = 0x4;
    StrfileIndex index;
    index.rotated = (bigEndian32(header, 16) & kRotated) != 0;
    // Where char is signed, a byte above 0x7F is negative and fails the first test. Any blank,
    // control or non-ASCII byte therefore keeps '%'.
    const char delimiter = header.at(20);
    if (delimiter > ' ' && delimiter < 0x7F) {
        index.delimiter = QChar::fromLatin1(delimiter);
    }
    return index;
}

// Turns each ASCII letter 13 places within its case, so 'z' gives (25+13)%26 = 12, which is 'm'.
// Other characters stay, and doing it twice restores the text.
QString rot13(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') {
            c = QChar(u'a' + (u - u'a' + 13) % 26);
        } else if (u >= u'A' && u <= u'Z') {
            c = QChar(u'A' + (u - u'A' + 13) % 26);
        }
    }
    return text;
}

// Binary data: a NUL, or more control characters than a text has. Tab, line breaks, form feed,
// backspace (fortune files overstrike with it) and escape are text.
bool looksBinary(const QByteArray& bytes) {
    // The threshold is one stray control per 100 bytes, using integer division. 250 bytes allow 2,
    // so a third makes the file binary. Under 100 bytes, a single stray control is enough. Empty
    // input is text.
    qsizetype controls = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0) {
            return true;
        }
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\b' && b != 0x1B) {
            ++controls;
        }
    }
    return controls > bytes.size() / 100;
}

const QRegularExpression& lineBreaks() {
    // Built once. "\r\n" comes first so that a CR LF pair is one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return breaks;
}

// One line: a line break with the blanks around it becomes one blank.
QString oneLine(const QString& text) {
    // Runs of breaks collapse too: "foo  \n\n  bar" becomes "foo bar". Only spaces and tabs count
    // as blanks.
    static const QRegularExpression joints(QStringLiteral("[ \\t]*(?:(?:\r\n|\n|\r)[ \\t]*)+"));
    QString line = text;
    line.replace(joints, QStringLiteral(" "));
    return line;
}

// A leading U+FEFF would otherwise become part of the first tagline.
QString withoutByteOrderMark(QString text) {
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    return text;
}

}  // namespace

QString FortuneTextFile(const QString& path) {
    // "jokes.dat" gives "jokes" only when that file exists. A lone ".dat" is treated as text
    // itself.
    if (path.endsWith(kDat, Qt::CaseInsensitive)) {
        const QString text = path.left(path.size() - kDat.size());
        if (QFileInfo(text).isFile()) {
            return text;
        }
    }
    return path;
}

TaglineFileKind DetectTaglineFile(const QString& path) {
    if (IsJetFile(path)) {
        return TaglineFileKind::Jet;
    }
    // A changed path means a ".dat" with its text beside it. Otherwise an index beside the file
    // decides.
    const QString text = FortuneTextFile(path);
    if (text != path || readStrfileIndex(text)) {
        return TaglineFileKind::Fortune;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // A long line arrives in several pieces, and each piece is checked on its own. "%\r\n"
        // matches, but " %" and "%%" do not.
        while (!file.atEnd() && file.pos() < kMaxTaglineFileBytes) {
            // The separator as the split takes it: "%" and nothing else but the line break.
            QByteArray line = file.readLine(4096);
            while (line.endsWith('\n') || line.endsWith('\r')) {
                line.chop(1);
            }
            if (line == "%") {
                return TaglineFileKind::Fortune;
            }
        }
    }
    return TaglineFileKind::TextList;
}

QString ReadTaglineText(const QString& path) {
    const QFileInfo info(path);
    // Missing gives FileNotFound. Present but not a regular file, or not openable, gives
    // PermissionDenied.
    if (!info.exists()) {
        throw PemlynError(err::FileNotFound, QStringLiteral("File not found"));
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        throw PemlynError(err::PermissionDenied, QStringLiteral("Permission denied"));
    }
    if (file.size() > kMaxTaglineFileBytes) {
        throw TaglineFileRefused(err::OutOfMemory, QStringLiteral("is larger than 64 MB and was not read."));
    }
    // Reading one byte past the limit lets DecodeTaglineText refuse a file that grew after the
    // size check.
    return DecodeTaglineText(file.read(kMaxTaglineFileBytes + 1));
}

QString DecodeTaglineText(const QByteArray& bytes) {
    if (bytes.size() > kMaxTaglineFileBytes) {
        throw TaglineFileRefused(err::OutOfMemory, QStringLiteral("is larger than 64 MB and was not read."));
    }
    if (looksBinary(bytes)) {
        throw TaglineFileRefused(err::PathFileAccess, QStringLiteral("is not a text file and was not read."));
    }
    return withoutByteOrderMark(DecodeFileText(bytes));
}

QStringList SplitTaglineText(const QString& text) {
    // The same rule as the line scan in DetectTaglineFile, but on decoded text, and always with
    // '%'.
    for (const QString& line : text.split(lineBreaks())) {
        if (line == QLatin1String("%")) {
            return SplitFortunes(text);
        }
    }
    return SplitTextList(text);
}

QStringList SplitFortunes(const QString& text, QChar delimiter) {
    QStringList sayings;
    QStringList lines;
    const QString separator(delimiter);
    // Ends the current saying. Blank lines at both ends are dropped, then the rest is joined and
    // flattened into one line.
    auto close = [&] {
        // The line breaks around a saying separate it; they are not part of it.
        while (!lines.isEmpty() && lines.back().trimmed().isEmpty()) {
            lines.removeLast();
        }
        while (!lines.isEmpty() && lines.front().trimmed().isEmpty()) {
            lines.removeFirst();
        }
        if (!lines.isEmpty()) {
            sayings << oneLine(lines.join(u'\n'));
        } else {
            sayings << QString();  // an empty saying: counted, never stored
        }
        lines.clear();
    };
    // A text ending in a break splits with a last empty element, which the test below skips. So
    // "a\n%\n" gives ["a"], while "%\na\n%" gives ["", "a"].
    const QStringList all = text.split(lineBreaks());
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i] == separator) {
            close();
        } else if (i + 1 < all.size() || !all[i].isEmpty()) {
            lines << all[i];
        }
    }
    // After the last separator: a saying only if something is there.
    bool rest = false;
    for (const QString& line : lines) {
        rest = rest || !line.trimmed().isEmpty();
    }
    if (rest) {
        close();
    }
    return sayings;
}

QStringList SplitTextList(const QString& text) {
    // Inner empty lines stay: "a\r\n\r\nb" gives ["a","","b"]. Empty text gives an empty list.
    QStringList lines = text.split(lineBreaks());
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

QStringList ReadFortuneFile(const QString& path) {
    const QString textFile = FortuneTextFile(path);
    // Without an index, the defaults apply: '%' and no rotation.
    const StrfileIndex index = readStrfileIndex(textFile).value_or(StrfileIndex{});
    const QString text = ReadTaglineText(textFile);
    return SplitFortunes(index.rotated ? rot13(text) : text, index.delimiter);
}

QStringList ReadTextList(const QString& path) {
    return SplitTextList(ReadTaglineText(path));
}

QByteArray TaglineFileBytes(const QStringList& taglines, TaglineFileKind kind) {
    // ["a","b"] gives "a\n%\nb\n%\n" as a fortune file or "a\r\nb\r\n" as a list. Either reads
    // back as the same two taglines.
    const bool fortune = kind == TaglineFileKind::Fortune;
    QString text;
    for (const QString& tagline : taglines) {
        text += oneLine(tagline);
        text += fortune ? QStringLiteral("\n%\n") : QStringLiteral("\r\n");
    }
    return EncodeFileText(text);
}

void WriteTaglineFile(const QString& path, const QStringList& taglines, TaglineFileKind kind) {
    const QFileInfo info(path);
    // Checked before any write so that each failure gets its own number.
    if (path.isEmpty() || info.isDir()) {
        throw PemlynError(err::PathFileAccess, QStringLiteral("Path/File access error"));
    }
    if (!info.absoluteDir().exists()) {
        throw PemlynError(err::PathNotFound, QStringLiteral("Path not found"));
    }
    // Said plainly rather than as whatever the temporary file beside it fails with.
    if ((info.exists() && !info.isWritable()) || !QFileInfo(info.absolutePath()).isWritable()) {
        throw PemlynError(err::PermissionDenied, QStringLiteral("Permission denied"));
    }
    ReplaceFileWhole(path, TaglineFileBytes(taglines, kind));
}

qint64 AppendTextList(const QString& path, const QStringList& taglines) {
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir()) {
        throw PemlynError(err::PathFileAccess, QStringLiteral("Path/File access error"));
    }
    if (!info.absoluteDir().exists()) {
        throw PemlynError(err::PathNotFound, QStringLiteral("Path not found"));
    }
    // Must match the text-list form of TaglineFileBytes, so that appended taglines read back
    // alike.
    QString text;
    for (const QString& tagline : taglines) {
        text += oneLine(tagline);
        text += QStringLiteral("\r\n");
    }
    const QByteArray bytes = EncodeFileText(text);
    // Taken before the open, because opening for append creates the file.
    const bool existed = info.exists();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        throw PemlynError(
            file.error() == QFileDevice::PermissionsError ? err::PermissionDenied : err::PathFileAccess,
            file.errorString());
    }
    // -1 marks a file this call made, so that UndoAppend removes it rather than cutting it.
    const qint64 before = existed ? file.size() : -1;
    bool written = file.write(bytes) == bytes.size() && file.flush();
    // Runs only when the write and flush succeeded. flush hands Qt's buffer to the system; fsync
    // puts it on the disk.
    written = written && ::fsync(file.handle()) == 0;
    file.close();
    // A short write, a failed flush or a failed sync all end the same way: rolled back, then
    // DiskFull.
    if (!written) {
        UndoAppend(path, before);
        throw PemlynError(err::DiskFull, QStringLiteral("Disk full"));
    }
    return before;
}

void UndoAppend(const QString& path, qint64 sizeBefore) {
    // -1 removes the file. 120 cuts the file back to its first 120 bytes.
    if (sizeBefore < 0) {
        QFile::remove(path);
    } else {
        QFile::resize(path, sizeBefore);
    }
}

}  // namespace pemlyn
