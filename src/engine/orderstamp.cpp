#include "engine/orderstamp.h"

#include "core/filestamp.h"
#include "core/replacefile.h"
#include "engine/collation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>

namespace pemlyn::engine {

namespace {

// A file changed this recently may change again within one tick of the file system's clock and keep
// its times: never stamped (git's rule for racy index entries).
constexpr qint64 kSettledNanoseconds = 2'000'000'000;
// A stamp is a few lines; anything longer is not ours.
constexpr qint64 kMaxStampSize = 4096;
// The last line of a stamp whose walk counted the records: the start of a window need not count
// them again for its list.
constexpr char kRecordsLine[] = "records ";

// A log or journal with content: the database is the file and that log together.
bool holdsPages(const QString& path) {
    const std::optional<FileStamp> log = StampOfFile(path);
    return log && log->size > 0;
}

QString stampPath(const QString& folder, const QString& path, const QString& tableAndIndex,
                  const char* kind = "order") {
    const QByteArray key = (path + u'\n' + tableAndIndex).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    return folder + u'/' + QLatin1String(kind) + u'-' + QString::fromLatin1(hash) + QStringLiteral(".stamp");
}

QByteArray countStampContent(const QString& path, const QString& table, const QByteArray& described) {
    return "Pemlyn record count stamp 1\nfile " + QFile::encodeName(path) + "\ntable " + table.toUtf8() +
           '\n' + described + '\n';
}

// The count after a stamp's fixed lines: one line of digits. -1 when the rest is nothing,
// -2 when it is anything else.
qint64 countLine(const QByteArray& rest) {
    if (rest.isEmpty()) {
        return -1;
    }
    if (!rest.startsWith(kRecordsLine) || !rest.endsWith('\n')) {
        return -2;
    }
    const QByteArray digits = rest.mid(qsizetype(sizeof kRecordsLine) - 1).chopped(1);
    bool ok = !digits.isEmpty() &&
              std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    const qint64 counted = ok ? digits.toLongLong(&ok) : -2;
    return ok ? counted : -2;
}

// A stamp file's content, if it can be read and is no longer than a stamp ever is.
std::optional<QByteArray> readStamp(const QString& stampFile) {
    QFile stamp(stampFile);
    if (!stamp.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return std::nullopt;
    }
    return stamp.read(kMaxStampSize + 1);
}

// Replaces a stamp after a walk or a count, when the file is described the same now as before it and
// has not changed in the last seconds (a change within the clock's resolution could leave the same
// description). A stamp that cannot be written costs nothing but the next walk or count.
void leaveStamp(const QString& folder, const QString& path, const QByteArray& described,
                const QString& stampFile, const QByteArray& content) {
    if (folder.isEmpty() || described.isEmpty() || DescribeFileForStamp(path) != described) {
        return;
    }
    const std::optional<FileStamp> st = StampOfFile(path);
    if (!st || st->changedWithin(kSettledNanoseconds)) {
        return;  // also a file dated in the future
    }
    try {
        if (!QDir().mkpath(folder)) {
            return;
        }
        ReplaceFileWhole(stampFile, content, Durability::Renamed);
    } catch (const PemlynError&) {
        // An unwritable cache folder.
    }
}

QByteArray stampContent(const QString& path, const QString& tableAndIndex, const QByteArray& described) {
    QString index = tableAndIndex;
    index.replace(u'\n', u' ');
    return "Pemlyn index order stamp 1\nfile " + QFile::encodeName(path) + "\nindex " + index.toUtf8() +
           '\n' + described + "\ncollation " + QByteArray::number(collation::version()) + '\n';
}

}  // namespace

QByteArray DescribeFileForStamp(const QString& path) {
    const std::optional<FileStamp> st = StampOfFile(path);
    if (!st || !st->plainFile || holdsPages(path + QStringLiteral("-wal")) ||
        holdsPages(path + QStringLiteral("-journal"))) {
        return {};
    }
    // The change time too: no program can set it back, so a file written and given its old
    // modification time again still differs.
    return "stat " + QByteArray::number(st->device) + ' ' + QByteArray::number(st->inode) + ' ' +
           QByteArray::number(st->size) + ' ' + QByteArray::number(st->mtimeNs) + ' ' +
           QByteArray::number(st->ctimeNs);
}

bool OrderStampHolds(const QString& folder, const QString& path, const QString& tableAndIndex,
                     const QByteArray& described, qint64* records) {
    if (folder.isEmpty() || described.isEmpty()) {
        return false;
    }
    const std::optional<QByteArray> content = readStamp(stampPath(folder, path, tableAndIndex));
    const QByteArray expected = stampContent(path, tableAndIndex, described);
    if (!content || !content->startsWith(expected)) {
        return false;
    }
    // After the order, nothing or the count of records.
    const qint64 counted = countLine(content->mid(expected.size()));
    if (counted < -1) {
        return false;
    }
    if (records) {
        *records = counted;
    }
    return true;
}

void LeaveOrderStamp(const QString& folder, const QString& path, const QString& tableAndIndex,
                     const QByteArray& described, qint64 records) {
    QByteArray content = stampContent(path, tableAndIndex, described);
    if (records >= 0) {
        content += kRecordsLine + QByteArray::number(records) + '\n';
    }
    leaveStamp(folder, path, described, stampPath(folder, path, tableAndIndex), content);
}

bool CountStampHolds(const QString& folder, const QString& path, const QString& table,
                     const QByteArray& described, qint64* records) {
    if (folder.isEmpty() || described.isEmpty()) {
        return false;
    }
    const std::optional<QByteArray> content = readStamp(stampPath(folder, path, table, "count"));
    const QByteArray expected = countStampContent(path, table, described);
    if (!content || !content->startsWith(expected)) {
        return false;
    }
    const qint64 counted = countLine(content->mid(expected.size()));
    if (counted < 0) {
        return false;
    }
    *records = counted;
    return true;
}

void LeaveCountStamp(const QString& folder, const QString& path, const QString& table,
                     const QByteArray& described, qint64 records) {
    leaveStamp(folder, path, described, stampPath(folder, path, table, "count"),
               countStampContent(path, table, described) + kRecordsLine + QByteArray::number(records) + '\n');
}

}  // namespace pemlyn::engine
