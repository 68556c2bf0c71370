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

QString stampPath(const QString& folder, const QString& path, const QString& tableAndIndex) {
    const QByteArray key = (path + u'\n' + tableAndIndex).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    return folder + QStringLiteral("/order-") + QString::fromLatin1(hash) + QStringLiteral(".stamp");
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
    QFile stamp(stampPath(folder, path, tableAndIndex));
    if (!stamp.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray content = stamp.read(kMaxStampSize + 1);
    const QByteArray expected = stampContent(path, tableAndIndex, described);
    if (!content.startsWith(expected)) {
        return false;
    }
    // After the order, nothing or the count of records: one line of digits.
    const QByteArray rest = content.mid(expected.size());
    qint64 counted = -1;
    if (!rest.isEmpty()) {
        if (!rest.startsWith(kRecordsLine) || !rest.endsWith('\n')) {
            return false;
        }
        const QByteArray digits = rest.mid(qsizetype(sizeof kRecordsLine) - 1).chopped(1);
        bool ok = !digits.isEmpty() &&
                  std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
        counted = ok ? digits.toLongLong(&ok) : -1;
        if (!ok) {
            return false;
        }
    }
    if (records) {
        *records = counted;
    }
    return true;
}

void LeaveOrderStamp(const QString& folder, const QString& path, const QString& tableAndIndex,
                     const QByteArray& described, qint64 records) {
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
        QByteArray content = stampContent(path, tableAndIndex, described);
        if (records >= 0) {
            content += kRecordsLine + QByteArray::number(records) + '\n';
        }
        ReplaceFileWhole(stampPath(folder, path, tableAndIndex), content, Durability::Renamed);
    } catch (const PemlynError&) {
        // An unwritable cache folder: the next start walks again.
    }
}

}  // namespace pemlyn::engine
