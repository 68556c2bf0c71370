#include "engine/orderstamp.h"

#include "core/filestamp.h"
#include "core/replacefile.h"
#include "engine/collation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <optional>

namespace pemlyn::engine {

namespace {

// A file changed this recently may change again within one tick of the file system's clock and keep
// its times: never stamped (git's rule for racy index entries).
constexpr qint64 kSettledNanoseconds = 2'000'000'000;
// A stamp is a few lines; anything longer is not ours.
constexpr qint64 kMaxStampSize = 4096;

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
                     const QByteArray& described) {
    if (folder.isEmpty() || described.isEmpty()) {
        return false;
    }
    QFile stamp(stampPath(folder, path, tableAndIndex));
    if (!stamp.open(QIODevice::ReadOnly)) {
        return false;
    }
    return stamp.read(kMaxStampSize + 1) == stampContent(path, tableAndIndex, described);
}

void LeaveOrderStamp(const QString& folder, const QString& path, const QString& tableAndIndex,
                     const QByteArray& described) {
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
        ReplaceFileWhole(stampPath(folder, path, tableAndIndex), stampContent(path, tableAndIndex, described),
                         Durability::Renamed);
    } catch (const PemlynError&) {
        // An unwritable cache folder: the next start walks again.
    }
}

}  // namespace pemlyn::engine
