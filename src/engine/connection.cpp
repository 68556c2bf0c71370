// The shared SQLite connection: opening and creating files, exclusive use, cached statements.
//
// Exclusive use has two layers. Our own processes hold a flock() on the file for as long as the
// connection lives, taken before SQLite reads a byte; the flock belongs to our descriptor, so other
// code in this process opening and closing the file cannot drop it (as it would drop SQLite's POSIX
// locks). Every SQLite client, the sqlite3 shell among them, is kept out by locking_mode=EXCLUSIVE.
#include "engine/engine_internal.h"

#include "core/tempfiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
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

quint32 bigEndian32(const unsigned char* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// What the 100-byte header of every file SQLite writes holds. A file that starts like an SQLite
// database and breaks one of these is damaged, and SQLite must not see it: given a header it cannot
// trust, SQLite may "repair" the file on its own.
bool headerIsSound(const char* bytes) {
    const auto* h = reinterpret_cast<const unsigned char*>(bytes);
    const quint32 pageSize = h[16] == 0 && h[17] == 1 ? 65536 : (quint32(h[16]) << 8) | h[17];
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        return false;
    }
    if (h[18] < 1 || h[18] > 2 || h[19] < 1 || h[19] > 2 || pageSize - h[20] < 480) {
        return false;
    }
    if (h[21] != 64 || h[22] != 32 || h[23] != 32) {  // the fixed payload fractions
        return false;
    }
    if (bigEndian32(h + 44) > 4 || bigEndian32(h + 56) > 3) {  // schema format, text encoding
        return false;
    }
    for (int i = 72; i < 92; ++i) {  // reserved, always zero
        if (h[i] != 0) {
            return false;
        }
    }
    return true;
}

quint64 fileSize(const QByteArray& path) {
    struct stat st;
    return ::stat(path.constData(), &st) == 0 ? quint64(st.st_size) : 0;
}

// Without a log or journal to recover from, the file alone is the database: whole pages, as many as
// its header says. SQLite takes such a file as it is, but its first write "corrects" the header and
// pads the file, so it must be refused before then.
bool sizeIsSound(const char* bytes, const QByteArray& path, quint64 size) {
    if (fileSize(path + "-wal") > 0 || fileSize(path + "-journal") > 0) {
        return true;  // the log completes the file; SQLite reads both
    }
    const auto* h = reinterpret_cast<const unsigned char*>(bytes);
    const quint64 pageSize = h[16] == 0 && h[17] == 1 ? 65536 : (quint64(h[16]) << 8) | h[17];
    return size % pageSize == 0 && bigEndian32(h + 28) == size / pageSize;
}

// Where a new database is built until it is complete, beside its own name.
constexpr char kTempSuffix[] = ".mdb";

void removeStaleDatabases(const QByteArray& folder) {
    tempfiles::RemoveStaleTemps(folder, kTempSuffix, {"-journal", "-wal", "-shm"});
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The folder's entry for a new name reaches the disk (a file system that cannot sync it has nothing
// to wait for).
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

}  // namespace

// ---- How files are read ----

namespace {
bool passingReads = false;
}  // namespace

void SetPassingReads(bool on) {
    passingReads = on;
}

namespace {

// SQLite gives each connection's page cache its first 20 buffers at once and writes through all of
// them: fresh memory (a page fault each) that a pick reading a few pages never uses. Without it each
// page gets its buffer when it is first read. Set before SQLite's first use in the process; a
// process where SQLite was in use already keeps the default.
int openSqlite(const QByteArray& path, sqlite3** db, int flags) {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); });
    return sqlite3_open_v2(path.constData(), db, flags, nullptr);
}

}  // namespace

// ---- The collation ----

void registerTextCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, &collation::compareUtf8, nullptr);
}

int compareText(const QString& a, const QString& b) {
    return collation::compareUtf16(reinterpret_cast<const char16_t*>(a.utf16()), int(a.size()),
                                   reinterpret_cast<const char16_t*>(b.utf16()), int(b.size()));
}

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
    errno = 0;
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    c_.failSqlite(rc, errno);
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

void Connection::closeSqlite() {
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    statements_.clear();
    if (db_) {
        // The last close of a WAL file checkpoints it and removes the -wal file.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

Connection::~Connection() {
    closeSqlite();
    if (pending_) {
        // Never completed: the temporary file goes, while our lock still keeps others off it.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            ::unlink((sqlitePath_ + suffix).constData());
        }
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
    if (!db_) {
        fail(err::ObjectInvalid);  // a new database whose publishing failed
    }
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        errno = 0;
        int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement, nullptr);
        if (rc != SQLITE_OK) {
            failSqlite(sqlite3_extended_errcode(db_), errno);
        }
        it = statements_.emplace(sql, statement).first;
    }
    return Statement(*this, it->second);
}

qint64 Connection::schemaVersion() {
    Statement s = query(QStringLiteral("PRAGMA schema_version"));
    return s.step() ? s.int64(0) : -1;
}

void Connection::exec(const char* sql) {
    if (!db_) {
        fail(err::ObjectInvalid);
    }
    errno = 0;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        failSqlite(sqlite3_extended_errcode(db_), errno);
    }
}

void Connection::failSqlite(int rc, int lastErrno) const {
    const QString detail = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    // The system's reason: SQLite's record of it where it kept one, else what the failing call left
    // in errno (SQLite keeps none for its -wal file).
    int systemErrno = db_ ? sqlite3_system_errno(db_) : 0;
    if (systemErrno == 0 && db_) {
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_LAST_ERRNO, &systemErrno);
    }
    if (systemErrno == 0) {
        systemErrno = lastErrno;
    }
    const int number = numberFromSqlite(rc, systemErrno, detail);
    QString text = errorText(number, path_);
    if (!detail.isEmpty() && number != err::DuplicateKey && number != err::FieldIsNull) {
        text += QStringLiteral(" (") + detail + u')';
    }
    throw PemlynError(number, text);
}

// Runs on every connection, new file or old: our collation, exclusive locking taken at once. A file
// that is there already is read before anything may write to it, so that a damaged or foreign file
// is refused exactly as it was.
void Connection::setUp(Phase phase) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 0);
    registerTextCollation(db_);
    try {
        exec("PRAGMA locking_mode=EXCLUSIVE");
        if (phase == Phase::Creating) {
            // The header goes to the file itself, so that the file is recognisable from its first
            // moment. Until it is published the journal is kept in memory: should we crash, the file
            // is a temporary one that the next create removes anyway.
            exec("PRAGMA journal_mode=MEMORY");
            exec(("PRAGMA application_id=" + QByteArray::number(kApplicationId)).constData());
            exec(("PRAGMA user_version=" + QByteArray::number(textCollationVersion())).constData());
        } else {
            // The whole schema is parsed here: a damaged one fails now, before any write.
            exec("BEGIN; SELECT count(*) FROM sqlite_master; COMMIT");
            if (phase == Phase::Published) {
                exec("PRAGMA journal_mode=WAL");
            }
        }
        if (!passingReads) {
            // Up to 32 MiB of pages (filled only as pages are read): a 100 000-tagline file stays in
            // memory, and with the file held exclusively the cache never has to be thrown away.
            exec("PRAGMA cache_size=-32768");
            // Pages read in place rather than copied by a read call each; bounded, so that a huge
            // file is read as usual beyond it.
            exec("PRAGMA mmap_size=268435456");
        } else {
            // A pick that passes through reads few pages, most of them once (a count reads every
            // page of the smallest index): a few reused buffers, not fresh memory (a page fault
            // each) for every page. Ten hold the deepest path a pick takes through an index.
            exec("PRAGMA cache_size=10");
        }
        if (!readOnly_) {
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
    if (phase == Phase::Existing && !readOnly_) {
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
    if (version == current || version == collation::previousVersion()) {
        // The same order; a file of the earlier scheme is left as it is (one opened only to be
        // checked must not change).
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
    if (!S_ISREG(st.st_mode)) {  // a folder, or a pipe or device that could block the program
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
    Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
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
    if (!headerIsSound(header) || !sizeIsSound(header, native, quint64(st.st_size))) {
        fail(err::Damaged, name);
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
    c->sqlitePath_ = native;
    c->readOnly_ = readOnly;
    c->fileKey_ = keyOf(st);
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    int rc = openSqlite(native, &c->db_, flags);
    if (rc != SQLITE_OK) {
        fail((rc & 0xff) == SQLITE_CANTOPEN ? err::CannotOpenFile : numberFromSqlite(rc), name);
    }
    c->lockFd_ = fd.release();
    try {
        c->setUp(Phase::Existing);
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
    auto failErrno = [&name](int e) {
        if (e == EEXIST) {
            fail(err::DatabaseExists, name);
        }
        if (e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG || e == ELOOP) {
            fail(err::NotValidPath, name);
        }
        if (isPermissionError(e)) {
            fail(err::CannotOpenFile, name);
        }
        if (e == ENOSPC || e == EDQUOT || e == EFBIG) {
            fail(err::DiskFullDb, name);
        }
        throw PemlynError(numberFromErrno(e), errorText(numberFromErrno(e), name));
    };
    // An existing file (or link) is never opened, let alone changed.
    struct stat existing;
    if (::lstat(native.constData(), &existing) == 0) {
        fail(err::DatabaseExists, name);
    }
    if (errno != ENOENT) {
        failErrno(errno);
    }

    const QByteArray nativeFolder = QFile::encodeName(folder);
    removeStaleDatabases(nativeFolder);
    QByteArray temp;
    Descriptor fd(tempfiles::CreateLockedTemp(nativeFolder, kTempSuffix, temp));
    if (fd.get() < 0) {
        failErrno(errno);
    }
    // What an ordinary create would give the file.
    ::fchmod(fd.get(), 0666 & ~currentUmask());
    struct stat st;
    ::fstat(fd.get(), &st);

    std::shared_ptr<Connection> c(new Connection);
    c->path_ = path;
    c->sqlitePath_ = temp;
    c->pending_ = true;
    c->fileKey_ = keyOf(st);
    c->lockFd_ = fd.release();
    // From here on the connection removes the temporary file should anything fail.
    errno = 0;
    int rc = openSqlite(temp, &c->db_, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) {
        c->failSqlite(rc, errno);
    }
    c->setUp(Phase::Creating);
    registry()[c->fileKey_] = c;
    return c;
}

void Connection::publish() {
    if (!pending_) {
        return;
    }
    if (!db_) {
        fail(err::ObjectInvalid);
    }
    if (!sqlite3_get_autocommit(db_)) {
        fail(err::InvalidArgument);  // never inside a transaction of its own
    }
    // SQLite names its journals after the file it opened: closed under the temporary name, reopened
    // under the real one.
    closeSqlite();
    const QByteArray target = QFile::encodeName(path_);
    if (::fdatasync(lockFd_) != 0 && errno != EINVAL) {
        fail(errno == ENOSPC || errno == EDQUOT ? err::DiskFullDb : err::DiskIo, path_);
    }
    int rc = ::renameat2(AT_FDCWD, sqlitePath_.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without renameat2: a new link refuses an existing name just the same.
        rc = ::link(sqlitePath_.constData(), target.constData());
        if (rc == 0) {
            ::unlink(sqlitePath_.constData());
        }
    }
    if (rc != 0) {
        const int e = errno;
        fail(e == EEXIST ? err::DatabaseExists
                         : (isPermissionError(e) ? err::CannotOpenFile : numberFromErrno(e)),
             path_);
    }
    syncFolder(folderOf(target));
    sqlitePath_ = target;
    pending_ = false;
    errno = 0;
    rc = openSqlite(target, &db_, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) {
        failSqlite(rc, errno);
    }
    setUp(Phase::Published);
}

QString quoteName(const QString& name) {
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace pemlyn::engine
