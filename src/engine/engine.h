#pragma once
// A small Jet/DAO-like engine over SQLite: the operations the tagline database needs, with the
// failures its callers rely on raised as PemlynError numbers (core/error.h).
//
// Objects are held by shared_ptr, the way the program holds DAO object variables: a member
// set to nothing is a null pointer, and using it is error 91 (see deref()).
#include "core/error.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pemlyn::engine {

// DAO constants the program uses.
constexpr int dbLong = 4;
constexpr int dbDouble = 7;
constexpr int dbText = 10;
constexpr int dbLongBinary = 11;
constexpr int dbDecimal = 20;
constexpr long dbAutoIncrField = 16;
constexpr int dbOpenTable = 1;
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// The longest text a field holds, as in Jet, whatever size a foreign file declares.
constexpr int kMaxTextSize = 255;

class Connection;  // one SQLite connection per file per process, shared by every object on it
class Database;
class Recordset;

// Uses a DAO object variable: error 91 when it is set to nothing.
template <class T>
T& deref(const std::shared_ptr<T>& object) {
    if (!object) {
        throw PemlynError(err::ObjectNotSet, QStringLiteral("Object variable not set"));
    }
    return *object;
}

class Field {
  public:
    explicit Field(QString name, int type = 0, int size = 0);
    QString Name;
    int Type = 0;
    int Size = 0;
    long Attributes = 0;
};

class Index {
  public:
    explicit Index(QString name);
    std::shared_ptr<Field> CreateField(const QString& name);
    // Fields.Append of an index field.
    void AppendField(const std::shared_ptr<Field>& field);

    QString Name;
    bool Primary = false;
    bool Required = false;
    bool Unique = false;
    std::vector<std::shared_ptr<Field>> Fields;
};

class TableDef {
  public:
    explicit TableDef(QString name);
    std::shared_ptr<Field> CreateField(const QString& name, int type, int size = 0);
    std::shared_ptr<Index> CreateIndex(const QString& name);
    // Fields.Append: only before the table definition is appended to a database.
    void AppendField(const std::shared_ptr<Field>& field);
    // Indexes.Append: creates the index in the file at once when the table exists already.
    void AppendIndex(const std::shared_ptr<Index>& index);

    QString Name;
    std::vector<std::shared_ptr<Field>> Fields;
    std::vector<std::shared_ptr<Index>> Indexes;

  private:
    friend class Database;
    // Set once appended. Weak: a table definition kept after its database was closed must not keep the
    // file open and locked.
    std::weak_ptr<Connection> connection_;
    bool appended_ = false;
};

class Database : public std::enable_shared_from_this<Database> {
  public:
    explicit Database(std::shared_ptr<Connection> connection);
    ~Database();
    std::shared_ptr<TableDef> CreateTableDef(const QString& name);
    // TableDefs.Append: creates the table in the file.
    void AppendTableDef(const std::shared_ptr<TableDef>& table);
    // A table-type recordset (type dbOpenTable); 3011 when the table does not exist, 3343 when its
    // records have no record number the engine can reach. The first one opened on a new database
    // completes it: the file takes its own name then (3204 when that name was taken meanwhile).
    std::shared_ptr<Recordset> OpenRecordset(const QString& table, int type = dbOpenTable);
    // The changes between BeginTrans and CommitTrans reach the file together, in one commit; Rollback,
    // or a file closed before CommitTrans, keeps none of them. Not nested.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    // TableDefs(name): the definition of a table in the file, its fields (the record number with
    // dbAutoIncrField) and indexes; 3265 when there is no such table.
    std::shared_ptr<TableDef> TableDefs(const QString& name);
    // Releases this object's hold on the file; the file closes when no object holds it.
    void Close();
    bool isOpen() const { return connection_ != nullptr; }
    // The full path as it was given to open or create.
    QString Name() const;

  private:
    friend class Workspace;
    std::shared_ptr<Connection> connection_;
    QString name_;
};

class Workspace {
  public:
    // ".mdb" is added to a name without extension; 3204 when the file exists already.
    // The new database is returned open, for exclusive use. It is built under a temporary name and
    // takes its own when the first recordset is opened on it; closed before that, it is dropped.
    std::shared_ptr<Database> CreateDatabase(const QString& name, const QString& locale);
    // Exclusive read-write use. Refused with: 3024 missing file, 3044 bad path, 3343 not a database
    // of ours (a real Jet file among them, which is never written), 3049 a damaged file, 3045 open in
    // another process, 3051 no permission to read and write the file and its folder, or not a plain
    // file. The file is read before anything may write to it: a refused file stays as it was. A file this
    // process holds open already is shared, not refused. `exclusive` is always in effect: a file is never
    // shared with another process.
    std::shared_ptr<Database> OpenDatabase(const QString& name, bool exclusive = true, bool readOnly = false);
    void Close();
};

class DBEngine {
  public:
    // DBEngine.Workspaces(0): the default workspace.
    static std::shared_ptr<Workspace> Workspaces(int index = 0);
};

// How files opened from now on are read. A run that passes each page at most once (a pick without a
// window) reads through SQLite's small default cache, so that the pages it passes do not stay
// resident; every other run maps the file (up to 256 MiB) and keeps up to 32 MiB of pages.
void SetPassingReads(bool on);

// The record a recordset stands on, as far as its callers need it.
struct Row {
    qint64 id = 0;
    QString text;
};

// A table-type recordset over one table whose first field is the record number ("ID") and whose
// second is the text ("TagText"). Moves and seeks are index look-ups.
class Recordset {
  public:
    Recordset(std::shared_ptr<Connection> connection, QString table);
    ~Recordset();

    // The current index: "RecordID" (by number) or "PrimaryKey" (by text); 3015 when the table has no
    // index of that name. Setting it leaves no current record.
    QString Index() const;
    void setIndex(const QString& name);

    void MoveFirst();  // 3021 on an empty table
    void MoveLast();   // 3021 on an empty table
    // MoveNext: 3021 when at EOF already; at EOF after the last record. MovePrevious: 3021 when at BOF
    // already; at BOF before the first record. Each move goes strictly on in the index order: an index
    // that leads back (a damaged file) fails with 3049 rather than going round for ever.
    void MoveNext();
    void MovePrevious();
    bool eof() const;
    bool bof() const;

    // On the current index (3019 when none is set): "=" finds the equal record; ">=", ">", "<=", "<"
    // the nearest one in that direction (3001 for another comparison). A number for an index on "ID"
    // (3464 when the key is no number), a text for one on "TagText". NoMatch after a miss, and then
    // no current record.
    void Seek(const QString& comparison, const QVariant& key);
    bool NoMatch() const;

    // Fields(name).Value: field names without regard to case; 3265 for an unknown field; 3021 without a
    // current record (unless an AddNew or Edit is pending); 3167 when another recordset deleted it.
    QVariant Value(const QString& field) const;
    // 3020 unless AddNew or Edit is pending; 3113 for the auto-increment "ID".
    void SetValue(const QString& field, const QVariant& value);

    void AddNew();
    void Edit();  // 3021 without a current record
    // Writes the pending record. Refuses: 3163 text longer than the field (never more than
    // kMaxTextSize), 3315 empty text, 3314 Null in
    // a required field, 3022 a text equal (without regard to case) to another record's, 6 when the record
    // numbers are used up. After AddNew the current record stays what it was; after Edit it is the
    // edited record. A refused record stays pending, as in DAO; any move, seek or setIndex drops a
    // pending record.
    void Update();
    // AddNew, SetValue(field, text) and Update in one step, for adding many records of one text
    // field at a time: the same rules and refusals, except that a text equal to another record's
    // is no error but false. A pending record is dropped.
    bool AddText(const QString& field, const QString& text);
    void CancelUpdate();
    void Delete();  // deletes the current record; afterwards there is no current record
    void Close();

    // 0 none pending, 1 Edit, 2 AddNew.
    int EditMode() const;
    // Number of records in the table.
    long RecordCount() const;
    // Position of the current record in the current index order, from 0; -1 without a current record.
    // Positions come from one walk of the index, made when first needed after a change; a walk that
    // does not move on (a damaged index) fails with 3049.
    long AbsolutePosition() const;
    // Makes that walk now, so that damage shows at once: a cheap check when a file is opened, paid
    // once, since the positions are kept for later. With `stampFolder`, a file found in order leaves
    // a stamp there, and the same file, unchanged since, is taken as in order without a walk.
    void CheckOrder(const QString& stampFolder = QString()) const;
    // For a run that walks nothing: when a walk's stamp in `stampFolder`, or the count stamp an earlier
    // such run left, holds for this very file, the number of records it counted, so that RecordCount
    // need not count them. Nothing else is taken from a stamp. Without one that holds, RecordCount
    // counts as before, and leaves a count stamp there when the table is large.
    void TakeStampedCount(const QString& stampFolder) const;
    void setAbsolutePosition(long position);  // 3021 outside 0 .. RecordCount()-1
    // The current record, if any.
    std::optional<Row> current() const;
    // Up to `count` records in the current index order, starting with the one at `position`.
    std::vector<Row> ReadRows(long position, long count) const;
    // Every record once, in the current index order, read a block at a time. Bounded by the number of
    // records the table holds: an index that gives more than that, or fewer, does not lead through
    // the table as it should (a damaged file) and fails with 3049, never going round for ever.
    void ForEachRow(const std::function<void(const Row&)>& each) const;
    // An independent cursor over the same table and index.
    std::shared_ptr<Recordset> Clone() const;

  private:
    struct State;
    std::unique_ptr<State> d_;
};

// Compares two taglines the way the "PrimaryKey" index does: 0 when equal without regard to letter
// case (full case folding), else a total order for people that agrees with that equality.
int compareText(const QString& a, const QString& b);

}  // namespace pemlyn::engine
