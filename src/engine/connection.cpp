// The shared SQLite connection: opening and creating files, exclusive use, cached statements.
//
// Exclusive use has two layers. Our own processes hold a flock() on the file for as long as the
// connection lives, taken before SQLite reads a byte; the flock belongs to our descriptor, so other
// code in this process opening and closing the file cannot drop it (as it would drop SQLite's POSIX
// locks). Every SQLite client, the sqlite3 shell among them, is kept out by locking_mode=EXCLUSIVE.
#include "engine/engine_internal.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

namespace pemlyn::engine {

namespace {

using FileKey = std::pair<quint64, quint64>;

// One connection per file (device and inode, so that links to one file share it) per process.
std::map<FileKey, std::weak_ptr<Connection>>& registry() {
    static std::map<FileKey, std::weak_ptr<Connection>> connections;
    return connections;
}

FileKey keyOf(const struct stat& st) {
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

bool isPermissionError(int e) {
    return e == EACCES || e == EPERM || e == EROFS;
}

// A name that cannot be a file: refused before it reaches the file system.
void checkName(const QString& name) {
    if (name.trimmed().isEmpty() || name.contains(QChar(u'\0'))) {
        fail(err::NotValidPath, name);
    }
}

bool isDirectory(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Our other processes: refused at once, never waited for.
void lockOrRefuse(int fd, const QString& name) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK) {
            fail(err::FileInUse, name);
        }
        break;  // a file system without flock: SQLite's own lock still guards the file
    }
}

constexpr char kSqliteMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes

// True for a Jet 3 or 4 (Access) file; such a file is refused like any file that is not ours.
bool isJetHeader(const char* header, qsizetype size) {
    if (size < 20) {
        return false;
    }
    return std::memcmp(header + 4, "Standard Jet DB", 15) == 0 ||
           std::memcmp(header + 4, "Standard ACE DB", 15) == 0;
}

}  // namespace

// ---- Statement ----

Statement::~Statement() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

Statement& Statement::bind(int index, qint64 value) {
    sqlite3_bind_int64(s_, index, value);
    return *this;
}

Statement& Statement::bind(int index, const QString& value) {
    QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(s_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, const QVariant& value) {
    if (value.isNull()) {
        sqlite3_bind_null(s_, index);
    } else if (value.typeId() == QMetaType::QString) {
        bind(index, value.toString());
    } else {
        bind(index, value.toLongLong());
    }
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    c_.failSqlite(rc);
}

QString Statement::text(int column) const {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s_, column)) : QString();
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(s_, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER: {
            qint64 v = sqlite3_column_int64(s_, column);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                return QVariant(int(v));
            }
            return QVariant(v);
        }
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(s_, column));
        default:
            return QVariant(text(column));
    }
}

// ---- Connection ----

Connection::~Connection() {
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    if (db_) {
        // The last close of a WAL file checkpoints it and removes the -wal file.
        sqlite3_close_v2(db_);
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);  // only after SQLite let go of its own locks
    }
    auto& reg = registry();
    auto it = reg.find(fileKey_);
    if (it != reg.end() && it->second.expired()) {
        reg.erase(it);
    }
}

Statement Connection::query(const QString& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement, nullptr);
        if (rc != SQLITE_OK) {
            failSqlite(rc);
        }
        it = statements_.emplace(sql, statement).first;
    }
    return Statement(*this, it->second);
}

void Connection::exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        failSqlite(sqlite3_extended_errcode(db_));
    }
}

void Connection::failSqlite(int rc) const {
    int number = numberFromSqlite(rc);
    QString text = errorText(number, path_);
    const char* detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if (detail && *detail && number != err::DuplicateKey && number != err::FieldIsNull) {
        text += QStringLiteral(" (") + QString::fromUtf8(detail) + u')';
    }
    throw PemlynError(number, text);
}

// Runs on every connection, new file or old: our collation, exclusive locking taken at once.
void Connection::setUp(bool created) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 0);
    registerTextCollation(db_);
    // Up to 32 MiB of pages (filled only as pages are read): a 100 000-tagline file stays in memory,
    // and with the file held exclusively the cache never has to be thrown away.
    sqlite3_exec(db_, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
    try {
        exec("PRAGMA locking_mode=EXCLUSIVE");
        if (created) {
            // The header goes to the file itself (before WAL), so that the file is recognisable
            // from its first moment, even after a crash.
            exec(("PRAGMA application_id=" + QByteArray::number(kApplicationId)).constData());
            exec(("PRAGMA user_version=" + QByteArray::number(textCollationVersion())).constData());
            exec("PRAGMA journal_mode=WAL");
        }
        if (readOnly_) {
            exec("BEGIN; SELECT count(*) FROM sqlite_master; COMMIT");
        } else {
            exec("BEGIN EXCLUSIVE; COMMIT");
        }
    } catch (const PemlynError& e) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (e.number() == err::FileInUse) {
            fail(err::FileInUse, path_);
        }
        throw;
    }
    bool wal = false;
    {
        Statement mode = query(QStringLiteral("PRAGMA journal_mode"));
        wal = mode.step() && mode.text(0).compare(u"wal", Qt::CaseInsensitive) == 0;
    }
    if (wal) {
        // Durable against a killed process; only a power cut may lose the last commits.
        exec("PRAGMA synchronous=NORMAL");
    }
    if (!created && !readOnly_) {
        checkCollationVersion();
    }
}

// A file of ours whose indexes were built by another version of the collation gets them rebuilt,
// so that seeks keep finding what is stored. Other SQLite files are never written here.
void Connection::checkCollationVersion() {
    qint64 appId = 0;
    qint64 version = 0;
    {
        Statement s = query(QStringLiteral("PRAGMA application_id"));
        if (s.step()) {
            appId = s.int64(0);
        }
    }
    if (appId != kApplicationId) {
        return;
    }
    {
        Statement s = query(QStringLiteral("PRAGMA user_version"));
        if (s.step()) {
            version = s.int64(0);
        }
    }
    const int current = textCollationVersion();
    if (version == current) {
        return;
    }
    QByteArray sql = "BEGIN; REINDEX " + QByteArray(kTextCollation) +
                     "; PRAGMA user_version=" + QByteArray::number(current) + "; COMMIT";
    if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Texts that the new order finds equal: keep the old indexes rather than refuse the file.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

std::shared_ptr<Connection> Connection::open(const QString& name, bool readOnly) {
    checkName(name);
    const QString path = QFileInfo(name).absoluteFilePath();
    const QByteArray native = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();

    struct stat st;
    if (::stat(native.constData(), &st) != 0) {
        const int e = errno;
        if (e == ENOENT) {
            fail(isDirectory(folder) ? err::FileNotFoundDb : err::NotValidPath, name);
        }
        if (e == ENOTDIR || e == ENAMETOOLONG || e == ELOOP) {
            fail(err::NotValidPath, name);
        }
        if (isPermissionError(e)) {
            fail(err::CannotOpenFile, name);
        }
        throw PemlynError(numberFromErrno(e), errorText(numberFromErrno(e), name));
    }
    if (S_ISDIR(st.st_mode)) {
        fail(err::CannotOpenFile, name);
    }

    auto& reg = registry();
    if (auto live = reg[keyOf(st)].lock()) {
        if (live->readOnly_ && !readOnly) {
            fail(err::FileInUse, name);
        }
        return live;
    }

    // Looked at before SQLite touches the file: anything that is not an SQLite database (an empty
    // file, a Jet file, a text file) is refused and stays as it is.
    Descriptor fd(::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int e = errno;
        fail(isPermissionError(e) ? err::CannotOpenFile : numberFromErrno(e), name);
    }
    lockOrRefuse(fd.get(), name);
    char header[100] = {};
    qsizetype got = 0;
    while (got < qsizetype(sizeof header)) {
        ssize_t n = ::read(fd.get(), header + got, sizeof header - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += n;
    }
    if (isJetHeader(header, got) || got < qsizetype(sizeof header) ||
        std::memcmp(header, kSqliteMagic, sizeof kSqliteMagic) != 0) {
        fail(err::Unrecognized, name);
    }
    if (!readOnly) {
        // Exclusive read-write use needs the file and, for SQLite's journal, its folder writable;
        // refused here rather than at the first write.
        if (::access(native.constData(), R_OK | W_OK) != 0 ||
            ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
            fail(err::CannotOpenFile, name);
        }
    }

    std::shared_ptr<Connection> c(new Connection);
    c->path_ = path;
    c->readOnly_ = readOnly;
    c->fileKey_ = keyOf(st);
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    int rc = sqlite3_open_v2(native.constData(), &c->db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        fail((rc & 0xff) == SQLITE_CANTOPEN ? err::CannotOpenFile : numberFromSqlite(rc), name);
    }
    c->lockFd_ = fd.release();
    try {
        c->setUp(false);
    } catch (const PemlynError& e) {
        if (e.number() == err::FileNotFoundDb) {  // SQLITE_CANTOPEN once open: the -wal file
            fail(err::CannotOpenFile, name);
        }
        throw;
    }
    reg[c->fileKey_] = c;
    return c;
}

std::shared_ptr<Connection> Connection::create(const QString& name) {
    checkName(name);
    const QString path = QFileInfo(name).absoluteFilePath();
    const QByteArray native = QFile::encodeName(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (!isDirectory(folder)) {
        fail(err::NotValidPath, name);
    }
    // O_EXCL: an existing file (or link) is never opened, let alone changed.
    Descriptor fd(::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (fd.get() < 0) {
        const int e = errno;
        if (e == EEXIST) {
            fail(err::DatabaseExists, name);
        }
        if (e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG || e == ELOOP) {
            fail(err::NotValidPath, name);
        }
        if (isPermissionError(e)) {
            fail(err::CannotOpenFile, name);
        }
        throw PemlynError(numberFromErrno(e), errorText(numberFromErrno(e), name));
    }
    lockOrRefuse(fd.get(), name);
    struct stat st;
    ::fstat(fd.get(), &st);

    std::shared_ptr<Connection> c(new Connection);
    c->path_ = path;
    c->fileKey_ = keyOf(st);
    try {
        int rc = sqlite3_open_v2(native.constData(), &c->db_, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            fail(numberFromSqlite(rc), name);
        }
        c->lockFd_ = fd.release();
        c->setUp(true);
    } catch (...) {
        // Only what we made goes: the file did not exist before.
        c.reset();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            ::unlink((native + suffix).constData());
        }
        throw;
    }
    registry()[c->fileKey_] = c;
    return c;
}

QString quoteName(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace pemlyn::engine
