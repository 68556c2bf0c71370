#include "tagdb/jetfile.h"

#include <QFile>
#include <QFileInfo>

// glib first: mdbtools.h includes it inside its extern "C" block, where glib's C++ parts cannot be.
#include <glib.h>
#include <mdbtools.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pemlyn {

namespace {

// libmdb (and the glib under it) is mapped only by the child that reads a Jet file: no other run
// loads it. Found by its versioned name, as the linker would have recorded it.
struct MdbApi {
    decltype(&::mdb_open) open = nullptr;
    decltype(&::mdb_close) close = nullptr;
    decltype(&::mdb_read_catalog) read_catalog = nullptr;
    decltype(&::mdb_is_user_table) is_user_table = nullptr;
    decltype(&::mdb_read_table) read_table = nullptr;
    decltype(&::mdb_read_columns) read_columns = nullptr;
    decltype(&::mdb_free_tabledef) free_tabledef = nullptr;
    decltype(&::mdb_bind_column) bind_column = nullptr;
    decltype(&::mdb_rewind_table) rewind_table = nullptr;
    decltype(&::mdb_fetch_row) fetch_row = nullptr;
};

const MdbApi* loadMdb() {
    static const MdbApi* loaded = []() -> const MdbApi* {
        void* library = ::dlopen(PEMLYN_LIBMDB_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            return nullptr;
        }
        static MdbApi api;
        bool all = true;
        auto resolve = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
            all = all && function != nullptr;
        };
        resolve(api.open, "mdb_open");
        resolve(api.close, "mdb_close");
        resolve(api.read_catalog, "mdb_read_catalog");
        resolve(api.is_user_table, "mdb_is_user_table");
        resolve(api.read_table, "mdb_read_table");
        resolve(api.read_columns, "mdb_read_columns");
        resolve(api.free_tabledef, "mdb_free_tabledef");
        resolve(api.bind_column, "mdb_bind_column");
        resolve(api.rewind_table, "mdb_rewind_table");
        resolve(api.fetch_row, "mdb_fetch_row");
        return all ? &api : nullptr;
    }();
    return loaded;
}

// Only once a Handle holds a file, which needs the library loaded.
const MdbApi& libmdb() {
    return *loadMdb();
}

std::atomic<long long> readerTimeoutMs{10000};

// Records of the reader: a 32-bit length (host order) and that many bytes of UTF-8. kEnd closes a
// reading that went through; kMissing says the table or column is not there.
constexpr std::uint32_t kEnd = 0xFFFFFFFFu;
constexpr std::uint32_t kMissing = 0xFFFFFFFEu;
// More than any tagline collection holds: a reader that goes on past it is reading garbage.
constexpr qint64 kMaxOutput = 256LL * 1024 * 1024;

using Emit = std::function<bool(std::uint32_t length, const char* bytes)>;

QString damaged(const QString& path) {
    return QStringLiteral("The file %1 is damaged or is not a database that can be read.").arg(path);
}

// Checks what can be checked without libmdb: there is a file, it can be read, and it has the header
// and the whole pages of a Jet database.
void checkFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        throw PemlynError(err::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        throw PemlynError(err::PermissionDenied, QStringLiteral("The file %1 cannot be read.").arg(path));
    }
    const QByteArray header = file.read(0x20);
    if (header.size() < 0x20 || (std::memcmp(header.constData() + 4, "Standard Jet DB", 15) != 0 &&
                                 std::memcmp(header.constData() + 4, "Standard ACE DB", 15) != 0)) {
        throw PemlynError(err::Unrecognized, damaged(path));
    }
    // Version 0 is Jet 3 with pages of 2 KB; every later one has pages of 4 KB.
    const qint64 page = header.at(0x14) == 0 ? 2048 : 4096;
    // The catalog lives on page 2: anything shorter, or a part page at the end, is a cut-off file.
    if (info.size() < 3 * page || info.size() % page != 0) {
        throw PemlynError(err::Unrecognized, damaged(path));
    }
}

// ---- libmdb, in whichever process does the reading ----

bool emitText(const Emit& send, const char* text) {
    const auto length = static_cast<std::uint32_t>(std::strlen(text));
    return send(length, text);
}

bool isTextColumn(const MdbColumn* column) {
    return column->col_type == MDB_TEXT || column->col_type == MDB_MEMO;
}

// Runs `each` on every user table of the open file; false when the catalog cannot be read.
bool forEachUserTable(MdbHandle* mdb, const std::function<bool(MdbCatalogEntry*)>& each) {
    if (!libmdb().read_catalog(mdb, MDB_TABLE)) {
        return false;
    }
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && libmdb().is_user_table(entry) && !each(entry)) {
            return false;
        }
    }
    return true;
}

// The table with its columns read, freed when it goes.
struct Table {
    explicit Table(MdbCatalogEntry* entry) : def(libmdb().read_table(entry)) {
        if (def && !libmdb().read_columns(def)) {
            libmdb().free_tabledef(def);
            def = nullptr;
        }
    }
    ~Table() {
        if (def) {
            libmdb().free_tabledef(def);
        }
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    MdbColumn* column(unsigned i) const {
        return static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
    }
    MdbTableDef* def;
};

struct Handle {
    explicit Handle(const QByteArray& path)
        : mdb(loadMdb() ? loadMdb()->open(path.constData(), MDB_NOFLAGS) : nullptr) {
        // libmdb reads the texts of a Jet 3 file as Windows-1252 unless it is told otherwise; the
        // file names its own code page in its header. (Only ever in the reader's own process.)
        if (mdb && IS_JET3(mdb) && mdb->f->code_page != 0 && mdb->f->code_page != 1252) {
            const QByteArray codePage = "CP" + QByteArray::number(mdb->f->code_page);
            const iconv_t known = iconv_open("UTF-8", codePage.constData());
            if (known != reinterpret_cast<iconv_t>(-1)) {
                iconv_close(known);
                libmdb().close(mdb);
                ::setenv("MDB_JET3_CHARSET", codePage.constData(), 1);
                mdb = libmdb().open(path.constData(), MDB_NOFLAGS);
            }
        }
    }
    ~Handle() {
        if (mdb) {
            libmdb().close(mdb);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    MdbHandle* mdb;
};

// Emits the table and column name of every text column; false when the file cannot be read.
bool listColumns(const QByteArray& path, const Emit& send) {
    Handle file(path);
    if (!file.mdb) {
        return false;
    }
    const bool read = forEachUserTable(file.mdb, [&](MdbCatalogEntry* entry) {
        Table table(entry);
        if (!table.def) {
            return false;
        }
        for (unsigned i = 0; i < table.def->num_cols; ++i) {
            const MdbColumn* column = table.column(i);
            if (isTextColumn(column) &&
                !(emitText(send, entry->object_name) && emitText(send, column->name))) {
                return false;
            }
        }
        return true;
    });
    return read && send(kEnd, nullptr);
}

// Emits every value of the column; false when the file cannot be read.
bool readColumn(const QByteArray& path, const QByteArray& tableName, const QByteArray& columnName,
                const Emit& send) {
    Handle file(path);
    if (!file.mdb) {
        return false;
    }
    bool found = false;
    const bool read = forEachUserTable(file.mdb, [&](MdbCatalogEntry* entry) {
        if (found || ::strcasecmp(entry->object_name, tableName.constData()) != 0) {
            return true;
        }
        Table table(entry);
        if (!table.def) {
            return false;
        }
        for (unsigned i = 0; i < table.def->num_cols && !found; ++i) {
            const MdbColumn* column = table.column(i);
            if (!isTextColumn(column) || ::strcasecmp(column->name, columnName.constData()) != 0) {
                continue;
            }
            found = true;
            std::vector<char> value(MDB_BIND_SIZE + 1, '\0');
            int length = 0;
            libmdb().bind_column(table.def, static_cast<int>(i) + 1, value.data(), &length);
            libmdb().rewind_table(table.def);
            while (libmdb().fetch_row(table.def)) {
                value.back() = '\0';
                if (!emitText(send, value.data())) {
                    return false;
                }
            }
        }
        return true;
    });
    if (!read) {
        return false;
    }
    return found ? send(kEnd, nullptr) : send(kMissing, nullptr);
}

// ---- the records, back in the program ----

// Takes the reader's records apart. Null when they stop before the end record.
struct Records {
    QStringList texts;
    bool missing = false;
};

std::optional<Records> parseRecords(const QByteArray& bytes) {
    Records records;
    qsizetype at = 0;
    while (at + 4 <= bytes.size()) {
        std::uint32_t length = 0;
        std::memcpy(&length, bytes.constData() + at, 4);
        at += 4;
        if (length == kEnd || length == kMissing) {
            records.missing = length == kMissing;
            return at == bytes.size() ? std::optional<Records>(records) : std::nullopt;
        }
        if (length > static_cast<std::uint32_t>(bytes.size() - at)) {
            return std::nullopt;
        }
        records.texts << QString::fromUtf8(bytes.constData() + at, static_cast<qsizetype>(length));
        at += length;
    }
    return std::nullopt;
}

bool writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Runs the reading in a child process and collects its records. The child's own messages (libmdb
// warns on standard error about what it cannot read) go nowhere.
std::optional<QByteArray> readInChild(const std::function<bool(const Emit&)>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        throwErrno(errno, QStringLiteral("pipe"));
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throwErrno(error, QStringLiteral("fork"));
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            ::dup2(devNull, STDERR_FILENO);
            ::dup2(devNull, STDOUT_FILENO);
        }
        // Texts as UTF-8, whatever the environment asks of libmdb.
        ::setenv("MDB_ICONV", "UTF-8", 1);
        // A Jet 3 file's texts in its own code page, not one the environment names.
        ::unsetenv("MDB_JET3_CHARSET");
        const int fd = pipeFds[1];
        const bool ok = work([fd](std::uint32_t length, const char* bytes) {
            const bool record = length == kEnd || length == kMissing;
            return writeAll(fd, reinterpret_cast<const char*>(&length), 4) &&
                   (record || length == 0 || writeAll(fd, bytes, length));
        });
        ::_exit(ok ? 0 : 2);
    }

    ::close(pipeFds[1]);
    QByteArray out;
    bool complete = false;
    const int timeout = static_cast<int>(readerTimeoutMs.load());
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;  // silent for too long: it is stuck in the file
        }
        char buffer[65536];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        out.append(buffer, n);
        if (out.size() > kMaxOutput) {
            break;
        }
    }
    ::close(pipeFds[0]);
    if (!complete) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

Records read(const QString& path, const std::function<bool(const Emit&)>& work) {
    checkFile(path);
    const std::optional<QByteArray> bytes = readInChild(work);
    std::optional<Records> records = bytes ? parseRecords(*bytes) : std::nullopt;
    if (!records) {
        throw PemlynError(err::Unrecognized, damaged(path));
    }
    return *records;
}

}  // namespace

bool IsJetFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray header = file.read(0x13);
    return header.size() == 0x13 && (header.mid(4) == QByteArrayLiteral("Standard Jet DB") ||
                                     header.mid(4) == QByteArrayLiteral("Standard ACE DB"));
}

std::vector<JetColumn> JetTextColumns(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    const Records records = read(path, [&](const Emit& send) { return listColumns(local, send); });
    if (records.texts.size() % 2 != 0) {
        throw PemlynError(err::Unrecognized, damaged(path));
    }
    std::vector<JetColumn> columns;
    for (qsizetype i = 0; i + 1 < records.texts.size(); i += 2) {
        columns.push_back({records.texts[i], records.texts[i + 1]});
    }
    return columns;
}

QStringList ReadJetColumn(const QString& path, const JetColumn& column) {
    const QByteArray local = QFile::encodeName(path);
    const QByteArray table = column.table.toUtf8();
    const QByteArray name = column.column.toUtf8();
    const Records records =
        read(path, [&](const Emit& send) { return readColumn(local, table, name, send); });
    if (records.missing) {
        throw PemlynError(err::ItemNotFound,
                          QStringLiteral("The file %1 has no text column %2 in a table %3.")
                              .arg(path, column.column, column.table));
    }
    return records.texts;
}

const JetColumn* FindTaglineColumn(const std::vector<JetColumn>& columns) {
    for (const JetColumn& c : columns) {
        if (c.table.compare(QLatin1String("Taglines"), Qt::CaseInsensitive) == 0 &&
            c.column.compare(QLatin1String("TagText"), Qt::CaseInsensitive) == 0) {
            return &c;
        }
    }
    return nullptr;
}

void SetJetReaderTimeout(std::chrono::milliseconds timeout) {
    readerTimeoutMs = timeout.count();
}

}  // namespace pemlyn
