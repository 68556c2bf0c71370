#pragma once
// Inside the engine: the shared SQLite connection, its cached statements, the text collation and
// the texts of the engine's errors. Not for callers of the engine; tests use the collation hooks.
#include "engine/collation.h"
#include "engine/engine.h"

#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pemlyn::engine {

// The collation of every text column the engine creates (engine/collation.h).
inline constexpr const char* kTextCollation = collation::kName;
// Marks the files this engine made (PRAGMA application_id): "PmLn".
inline constexpr int kApplicationId = 0x506D4C6E;

// Registers the collation on a connection (the engine does so on each of its own).
void registerTextCollation(sqlite3* db);
// Kept in the file's user_version so that indexes are rebuilt after the order changed.
inline int textCollationVersion() {
    return collation::version();
}

// The engine's error with its usual text; `name` fills the file, object or field name in.
[[noreturn]] void fail(int number, const QString& name = {});
QString errorText(int number, const QString& name = {});

class Connection;

// A cached prepared statement in use; reset and unbound when it goes out of scope.
class Statement {
  public:
    Statement(Connection& connection, sqlite3_stmt* statement) : c_(connection), s_(statement) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, qint64 value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const QVariant& value);
    // True with a row, false when done; throws the mapped error otherwise.
    bool step();
    void run() {
        while (step()) {
        }
    }
    qint64 int64(int column) const { return sqlite3_column_int64(s_, column); }
    QString text(int column) const;
    // The text as SQLite holds it (UTF-8), valid until the next step; null for Null.
    const char* utf8(int column, int& bytes) const {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
        bytes = sqlite3_column_bytes(s_, column);
        return p;
    }
    QVariant value(int column) const;
    bool isNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }

  private:
    Connection& c_;
    sqlite3_stmt* s_;
};

// One column of a table as the engine uses it.
struct ColumnInfo {
    QString name;
    QString quoted;
    int size = 0;          // characters, for text (1 to kMaxTextSize)
    bool isRowid = false;  // the record number the engine gives: INTEGER PRIMARY KEY of a rowid table
    bool isText = false;
    int type = 0;  // the DAO type: dbLong, dbText, ...
};

struct TableInfo {
    QString name;  // as the schema spells it
    std::vector<ColumnInfo> columns;
    // How SQL reaches the record number: the column that is its alias, else one of SQLite's own
    // names for it that no column hides. Never a bare "rowid" a column could stand for.
    QString rowid;
};

// One index of a table as a cursor ordered by it needs it.
struct IndexInfo {
    QString name;    // as the schema spells it
    QString column;  // the last of its columns (a cursor can use an index of one column only)
    int columns = 0;
    bool unique = false;
    bool partial = false;  // holds only the records its own rule names
    QString collation;     // of its first column
};

// 3011 when there is no such table; 3343 when the engine cannot reach its records by number (a table
// WITHOUT ROWID, or one whose columns hide every name of the record number).
TableInfo describeTable(Connection& connection, const QString& table);

// Every kStride-th record of one index, in its order: turns a position into a keyset look-up and a
// record into its position, each in at most kStride steps. Built by a walk of the index, only as far
// as a position asked for, which needs no comparisons but checks that it moves on; started again
// after the next change.
struct PositionIndex {
    static constexpr long kStride = 256;
    quint64 generation = ~quint64(0);
    std::vector<QVariant> keys;
    std::vector<qint64> rowids;
    bool complete = false;  // the walk reached the end of the index
    bool stuck = false;     // the walk did not move on from the last checkpoint: a damaged index
};

// One SQLite connection to one file, shared by every engine object on that file in this process.
class Connection {
  public:
    // Exclusive use of an existing file of ours (see Workspace::OpenDatabase for the refusals).
    static std::shared_ptr<Connection> open(const QString& name, bool readOnly);
    // A new, empty database, refused when the file exists. It is built under a temporary name beside
    // `name` and takes its own name only with publish(): a crash while it is being built leaves no
    // half-made file under that name, only a temporary one that the next create removes.
    static std::shared_ptr<Connection> create(const QString& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* db() const { return db_; }
    const QString& path() const { return path_; }
    bool readOnly() const { return readOnly_; }

    // A new database takes its own name: refused (3204) when a file of that name appeared meanwhile.
    // Nothing on a database that is published already. A new database never published is removed
    // when its connection ends.
    void publish();

    // Prepared once per connection, by SQL text.
    Statement query(const QString& sql);
    void exec(const char* sql);
    // Throws the engine's number for a SQLite result code, with SQLite's own words. `lastErrno` is
    // errno as the failing SQLite call left it.
    [[noreturn]] void failSqlite(int rc, int lastErrno = 0) const;

    // Counts the changes made through this connection, so that cursors can tell when what they
    // cached about the table is stale.
    quint64 generation() const { return generation_; }
    void changed() { ++generation_; }
    // Shared by every cursor on the same table and index.
    PositionIndex& positionIndex(const QString& tableAndIndex) { return positionIndexes_[tableAndIndex]; }
    // Indexes whose every entry was found in our order, one for each record: with the file held for
    // this process alone and every change made in our collation, they stay so.
    bool orderVerified(const QString& tableAndIndex) const { return verified_.count(tableAndIndex) != 0; }
    void setOrderVerified(const QString& tableAndIndex) { verified_.insert(tableAndIndex); }
    // What describeTable found for a table (by the name it was asked for) under the schema as it was:
    // the pick, the table check and the data control each open the same table.
    const TableInfo* knownTable(const QString& name) {
        const auto it = tables_.find(name);
        return it != tables_.end() && it->second.first == schemaVersion() ? &it->second.second : nullptr;
    }
    void rememberTable(const QString& name, const TableInfo& info) {
        tables_[name] = {schemaVersion(), info};
    }
    // The same for an index, by its table and the name it was asked for.
    const IndexInfo* knownIndex(const QString& tableAndName) {
        const auto it = indexes_.find(tableAndName);
        return it != indexes_.end() && it->second.first == schemaVersion() ? &it->second.second : nullptr;
    }
    void rememberIndex(const QString& tableAndName, const IndexInfo& info) {
        indexes_[tableAndName] = {schemaVersion(), info};
    }
    // The number of records of a table (by the name it was asked for) while nothing changed through
    // this connection, for every cursor on it: counted once, or known from the walk of an index.
    std::optional<qint64> knownCount(const QString& table) const {
        const auto it = counts_.find(table);
        return it != counts_.end() && it->second.first == generation_ ? std::optional(it->second.second)
                                                                      : std::nullopt;
    }
    void rememberCount(const QString& table, qint64 count) { counts_[table] = {generation_, count}; }

  private:
    // SQLite's count of schema changes, which every change of a table or an index moves on.
    qint64 schemaVersion();
    enum class Phase { Existing, Creating, Published };
    Connection() = default;
    void setUp(Phase phase);
    void checkCollationVersion();
    void closeSqlite();

    sqlite3* db_ = nullptr;
    QString path_;
    QByteArray sqlitePath_;  // the file SQLite has open: the temporary one until publish()
    bool pending_ = false;   // created, not yet published
    bool readOnly_ = false;
    int lockFd_ = -1;
    quint64 generation_ = 0;
    std::pair<quint64, quint64> fileKey_{0, 0};
    std::unordered_map<QString, sqlite3_stmt*> statements_;
    std::unordered_map<QString, PositionIndex> positionIndexes_;
    std::unordered_set<QString> verified_;
    std::unordered_map<QString, std::pair<qint64, TableInfo>> tables_;
    std::unordered_map<QString, std::pair<qint64, IndexInfo>> indexes_;
    std::unordered_map<QString, std::pair<quint64, qint64>> counts_;
};

// Quotes an SQL identifier.
QString quoteName(const QString& name);

}  // namespace pemlyn::engine
