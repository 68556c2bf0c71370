// The yardstick for BM_WindowlessUnload: the least a daily run does, on the same QtCore and SQLite
// and with none of the program's checks. It takes a lock, reads the settings file, opens the tagline
// database and holds it, finds one tagline at random by its record number, and replaces the
// signature file and the settings file each by a synced temporary file renamed over it.
// Usage: pemlyn-minimal-unload HOME CONFIG (the folders of UnloadHome).
#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QByteArray& path) {
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.readAll() : QByteArray();
}

bool replace(const QByteArray& folder, const QByteArray& name, const QByteArray& bytes) {
    const QByteArray path = folder + '/' + name;
    const QByteArray temp = path + ".new";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename(temp.constData(), path.constData()) == 0;
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const QByteArray home = argv[1];
    const QByteArray settingsFolder = QByteArray(argv[2]) + "/Pemlyn";
    const int lock = ::open((home + "/minimal.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        return 3;
    }
    QByteArray settings = readAll(settingsFolder + "/Pemlyn.ini");

    sqlite3* db = nullptr;
    if (sqlite3_open_v2((home + "/Pemlyn32.mdb").constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        return 4;
    }
    sqlite3_stmt* last = nullptr;
    sqlite3_prepare_v2(db, "SELECT max(ID) FROM Taglines", -1, &last, nullptr);
    const qint64 top = sqlite3_step(last) == SQLITE_ROW ? sqlite3_column_int64(last, 0) : 0;
    sqlite3_finalize(last);
    sqlite3_stmt* pick = nullptr;
    sqlite3_prepare_v2(db, "SELECT TagText FROM Taglines WHERE ID >= ?1 ORDER BY ID LIMIT 1", -1, &pick,
                       nullptr);
    sqlite3_bind_int64(pick, 1, 1 + QRandomGenerator::global()->bounded(qMax<qint64>(top, 1)));
    const QByteArray tagline = sqlite3_step(pick) == SQLITE_ROW
                                   ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(pick, 0)))
                                   : QByteArray();
    sqlite3_finalize(pick);
    sqlite3_close(db);
    if (tagline.isEmpty()) {
        return 5;
    }

    const QByteArray body = readAll(home + "/QV-0032.SMV");
    if (!replace(home, "signatur.pce", body + tagline + "\n")) {
        return 6;
    }
    const QByteArray date = "Date=" + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toUtf8();
    const qsizetype at = settings.indexOf("\nDate=");
    if (at >= 0) {
        settings.replace(at + 1, settings.indexOf('\n', at + 1) - at - 1, date);
    } else {
        settings += date + '\n';
    }
    return replace(settingsFolder, "Pemlyn.ini", settings) ? 0 : 7;
}
