#include "engine/orderstamp.h"

#include "core/replacefile.h"
#include "engine/collation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace pemlyn::engine {

namespace {

// A file changed this recently may change again within one tick of the file system's clock and keep
// its times: never stamped (git's rule for racy index entries).
constexpr qint64 kSettledNanoseconds = 2'000'000'000;
// A stamp is a few lines; anything longer is not ours.
constexpr qint64 kMaxStampSize = 4096;

qint64 nanoseconds(const struct timespec& t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A log or journal with content: the database is the file and that log together.
bool holdsPages(const QByteArray& path) {
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && st.st_size > 0;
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
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || holdsPages(native + "-wal") ||
        holdsPages(native + "-journal")) {
        return {};
    }
    // The change time too: no program can set it back, so a file written and given its old
    // modification time again still differs.
    return "stat " + QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino)) +
           ' ' + QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(nanoseconds(st.st_mtim)) +
           ' ' + QByteArray::number(nanoseconds(st.st_ctim));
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
    struct stat st;
    struct timespec now;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return;
    }
    const qint64 changed = std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim));
    if (nanoseconds(now) - changed < kSettledNanoseconds) {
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
