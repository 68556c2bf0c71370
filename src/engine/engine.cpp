// Workspace, Database and the schema objects: DAO's steps mapped onto SQLite's schema.
//
//   dbLong + dbAutoIncrField   ->  INTEGER PRIMARY KEY AUTOINCREMENT (numbers never given twice)
//   dbLong                     ->  INTEGER
//   dbText, size N             ->  VARCHAR(N) COLLATE PemlynText (the size is read back from it)
//   Index (Primary or Unique)  ->  CREATE UNIQUE INDEX with the index's own name; else CREATE INDEX
#include "engine/engine.h"

#include "engine/engine_internal.h"

#include <QFileInfo>

#include <algorithm>
#include <initializer_list>

namespace pemlyn::engine {

QString errorText(int number, const QString& name) {
    switch (number) {
        case err::Overflow:
            return QStringLiteral("Overflow");
        case err::ObjectNotSet:
            return QStringLiteral("Object variable not set");
        case err::InvalidArgument:
            return QStringLiteral("Invalid argument.");
        case err::TableExists:
            return QStringLiteral("Table '%1' already exists.").arg(name);
        case err::ObjectNotFound:
            return QStringLiteral(
                       "The database engine could not find the object '%1'. Make sure the "
                       "object exists and that you spell its name correctly.")
                .arg(name);
        case err::IndexNotFound:
            return QStringLiteral("'%1' isn't an index in this table.").arg(name);
        case err::NotIndexed:
            return QStringLiteral("Operation invalid without a current index.");
        case err::UpdateWithoutAddNew:
            return QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
        case err::NoCurrentRecord:
            return QStringLiteral("No current record.");
        case err::DuplicateKey:
            return QStringLiteral(
                "The changes you requested to the table were not successful because "
                "they would create duplicate values in the index or primary key.");
        case err::FileNotFoundDb:
            return QStringLiteral("Could not find file '%1'.").arg(name);
        case err::DiskFullDb:
            return QStringLiteral("Not enough space on disk.");
        case err::ReadOnlyDb:
            return QStringLiteral("Cannot update. Database or object is read-only.");
        case err::DiskIo:
            return QStringLiteral("Disk or network error.");
        case err::Damaged:
            return QStringLiteral(
                       "Cannot open database '%1'. It may not be a database that your application "
                       "recognizes, or the file may be corrupt.")
                .arg(name);
        case err::OutOfMemory:
            return QStringLiteral("Out of memory");
        case err::ConversionError:
            return QStringLiteral("Data type conversion error.");
        case err::ValidationRule:
            return QStringLiteral("One or more values are prohibited by the validation rule set for '%1'.")
                .arg(name);
        case err::RelatedRecord:
            return QStringLiteral(
                       "You cannot add or change a record because a related record is required in "
                       "table '%1'.")
                .arg(name);
        case err::NotValidPath:
            return QStringLiteral(
                       "'%1' isn't a valid path. Make sure that the path name is spelled "
                       "correctly and that the folder exists.")
                .arg(name);
        case err::FileInUse:
            return QStringLiteral("Could not use '%1'; file already in use.").arg(name);
        case err::CannotOpenFile:
            return QStringLiteral(
                       "The database engine cannot open the file '%1'. You need permission "
                       "to read and write the file and its folder.")
                .arg(name);
        case err::FieldNotUpdatable:
            return QStringLiteral("Cannot update '%1'; field not updateable.").arg(name);
        case err::FieldTooSmall:
            return QStringLiteral(
                "The field is too small to accept the amount of data you attempted to "
                "add. Try inserting or pasting less data.");
        case err::RecordDeleted:
            return QStringLiteral("Record is deleted.");
        case err::DatabaseExists:
            return QStringLiteral("Database already exists.");
        case err::InvalidFieldType:
            return QStringLiteral("Invalid field data type.");
        case err::NoFieldDefined:
            return QStringLiteral("No field defined--cannot append '%1'.").arg(name);
        case err::ItemNotFound:
            return QStringLiteral("Item not found in this collection.");
        case err::IndexExists:
            return QStringLiteral("Index already exists.");
        case err::FieldIsNull:
            return QStringLiteral(
                       "The field '%1' cannot contain a Null value because the Required "
                       "property for this field is set to True. Enter a value in this field.")
                .arg(name);
        case err::ZeroLength:
            return QStringLiteral("Field '%1' cannot be a zero-length string.").arg(name);
        case err::Unrecognized:
            return QStringLiteral("Unrecognized database format '%1'.").arg(name);
        case err::ObjectInvalid:
            return QStringLiteral("Object invalid or no longer set.");
        case err::DataTypeMismatch:
            return QStringLiteral("Data type mismatch in criteria expression.");
        default:
            return name;
    }
}

void fail(int number, const QString& name) {
    throw PemlynError(number, errorText(number, name));
}

namespace {

Connection& open(const std::shared_ptr<Connection>& c) {
    if (!c) {
        fail(err::ObjectInvalid);
    }
    return *c;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether the schema holds an object of that type and name (SQLite's names ignore ASCII case).
bool schemaHas(Connection& c, const char* type, const QString& name) {
    Statement s =
        c.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2 COLLATE NOCASE"));
    s.bind(1, QString::fromLatin1(type)).bind(2, name);
    return s.step();
}

bool containsAny(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts) {
        if (text.contains(QLatin1String(part))) {
            return true;
        }
    }
    return false;
}

// The DAO type of a declared SQLite type, by SQLite's own affinity rules.
int daoType(const QString& declared) {
    if (declared.contains(QLatin1String("INT"))) {
        return dbLong;
    }
    if (containsAny(declared, {"CHAR", "CLOB", "TEXT"})) {
        return dbText;
    }
    if (declared.isEmpty() || declared.contains(QLatin1String("BLOB"))) {
        return dbLongBinary;
    }
    if (containsAny(declared, {"REAL", "FLOA", "DOUB"})) {
        return dbDouble;
    }
    return dbDecimal;
}

QString columnDefinition(const Field& field, bool& haveAutoIncrement) {
    QString sql = quoteName(field.Name) + u' ';
    switch (field.Type) {
        case dbLong:
            if (field.Attributes & dbAutoIncrField) {
                if (haveAutoIncrement) {
                    fail(err::InvalidFieldType);
                }
                haveAutoIncrement = true;
                return sql + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
            }
            return sql + QStringLiteral("INTEGER");
        case dbText: {
            const int size = field.Size == 0 ? 255 : field.Size;
            if (size < 1 || size > 255) {
                fail(err::InvalidArgument);
            }
            return sql +
                   QStringLiteral("VARCHAR(%1) COLLATE %2").arg(size).arg(QLatin1String(kTextCollation));
        }
        default:
            fail(err::InvalidFieldType);
    }
}

void createIndex(Connection& c, const TableDef& table, const Index& index) {
    if (index.Name.trimmed().isEmpty()) {
        fail(err::InvalidArgument);
    }
    if (index.Fields.empty()) {
        fail(err::NoFieldDefined, index.Name);
    }
    if (schemaHas(c, "index", index.Name)) {
        fail(err::IndexExists);
    }
    QStringList columns;
    for (const auto& f : index.Fields) {
        const Field& field = deref(f);
        bool known = false;
        for (const auto& tf : table.Fields) {
            known = known || (tf && sameName(tf->Name, field.Name));
        }
        if (!known) {
            fail(err::ItemNotFound);
        }
        columns << quoteName(field.Name);
    }
    const bool unique = index.Primary || index.Unique;
    const QString sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                            .arg(unique ? QStringLiteral("UNIQUE ") : QString(), quoteName(index.Name),
                                 quoteName(table.Name), columns.join(QStringLiteral(", ")));
    c.exec(sql.toUtf8().constData());
    c.changed();
}

// The size a column's type declares: the digits after the first bracket followed by them, as in
// "VARCHAR(255)" or "TEXT ( 80 )" (at most nine of them); 0 when there are none.
int declaredSize(const QString& type) {
    for (qsizetype open = type.indexOf(u'('); open >= 0; open = type.indexOf(u'(', open + 1)) {
        qsizetype begin = open + 1;
        while (begin < type.size() && type[begin].isSpace()) {
            ++begin;
        }
        qsizetype end = begin;
        while (end < type.size() && type[end] >= u'0' && type[end] <= u'9') {
            ++end;
        }
        if (end > begin) {
            return QStringView(type).mid(begin, std::min<qsizetype>(end - begin, 9)).toInt();
        }
    }
    return 0;
}

}  // namespace

TableInfo describeTable(Connection& c, const QString& table) {
    if (const TableInfo* known = c.knownTable(table)) {
        return *known;
    }
    TableInfo info;
    {
        Statement s = c.query(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
        s.bind(1, table);
        if (!s.step()) {
            fail(err::ObjectNotFound, table);
        }
        info.name = s.text(0);
    }
    // The primary key is the record number only in a rowid table, where SQLite makes no index of its
    // own for it (a WITHOUT ROWID table, or INTEGER PRIMARY KEY DESC, has one).
    bool keyHasIndex = false;
    {
        // Plain pragmas (seq, name, unique, origin, partial; cid, name, type, notnull, default, pk):
        // their table-valued forms build a virtual table on each connection's first use.
        Statement s = c.query(QStringLiteral("PRAGMA index_list(") + quoteName(info.name) + u')');
        while (!keyHasIndex && s.step()) {
            keyHasIndex = s.text(3) == QLatin1String("pk");
        }
    }
    int keyColumns = 0;
    {
        Statement s = c.query(QStringLiteral("PRAGMA table_info(") + quoteName(info.name) + u')');
        while (s.step()) {
            ColumnInfo f;
            f.name = s.text(1);
            f.quoted = quoteName(f.name);
            const QString type = s.text(2).trimmed().toUpper();
            f.isRowid = s.int64(5) == 1 && type == QLatin1String("INTEGER") && !keyHasIndex;
            keyColumns += s.int64(5) > 0 ? 1 : 0;
            f.type = daoType(type);
            f.isText = f.type == dbText;
            const int declared = declaredSize(type);
            f.size = f.isText ? (declared >= 1 ? std::min(declared, kMaxTextSize) : kMaxTextSize) : 0;
            info.columns.push_back(f);
        }
    }
    if (keyColumns > 1) {  // a key of several columns: none of them is the record number
        for (auto& f : info.columns) {
            f.isRowid = false;
        }
    }
    for (const auto& f : info.columns) {
        if (f.isRowid) {
            info.rowid = f.quoted;
        }
    }
    if (info.rowid.isEmpty()) {
        // SQLite's three names of the record number; a column of that name hides it.
        for (const char* name : {"_rowid_", "rowid", "oid"}) {
            const QString candidate = QLatin1String(name);
            bool hidden = false;
            for (const auto& f : info.columns) {
                hidden = hidden || f.name.compare(candidate, Qt::CaseInsensitive) == 0;
            }
            if (!hidden) {
                info.rowid = candidate;
                break;
            }
        }
    }
    // A WITHOUT ROWID table has no record number under any name.
    const QByteArray probe = ("SELECT " + info.rowid + " FROM " + quoteName(info.name) + " LIMIT 0").toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int rc = info.rowid.isEmpty() ? SQLITE_ERROR
                                        : sqlite3_prepare_v2(c.db(), probe.constData(), int(probe.size()),
                                                             &statement, nullptr);
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK) {
        fail(err::Unrecognized, c.path());
    }
    c.rememberTable(table, info);
    return info;
}

// ---- Field, Index, TableDef ----

Field::Field(QString name, int type, int size) : Name(std::move(name)), Type(type), Size(size) {}

Index::Index(QString name) : Name(std::move(name)) {}

std::shared_ptr<Field> Index::CreateField(const QString& name) {
    return std::make_shared<Field>(name);
}

void Index::AppendField(const std::shared_ptr<Field>& field) {
    deref(field);
    Fields.push_back(field);
}

TableDef::TableDef(QString name) : Name(std::move(name)) {}

std::shared_ptr<Field> TableDef::CreateField(const QString& name, int type, int size) {
    return std::make_shared<Field>(name, type, size);
}

std::shared_ptr<Index> TableDef::CreateIndex(const QString& name) {
    return std::make_shared<Index>(name);
}

void TableDef::AppendField(const std::shared_ptr<Field>& field) {
    const Field& f = deref(field);
    if (appended_) {
        fail(err::InvalidArgument);  // the table exists already
    }
    for (const auto& existing : Fields) {
        if (sameName(existing->Name, f.Name)) {
            fail(err::InvalidArgument);
        }
    }
    Fields.push_back(field);
}

void TableDef::AppendIndex(const std::shared_ptr<Index>& index) {
    const Index& idx = deref(index);
    for (const auto& existing : Indexes) {
        if (sameName(existing->Name, idx.Name)) {
            fail(err::IndexExists);
        }
    }
    if (appended_) {
        const auto connection = connection_.lock();
        if (!connection) {
            fail(err::ObjectInvalid);  // its database has been closed
        }
        createIndex(*connection, *this, idx);
    }
    Indexes.push_back(index);
}

// ---- Database ----

Database::Database(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {
    if (connection_) {
        name_ = connection_->path();
    }
}

Database::~Database() = default;

std::shared_ptr<TableDef> Database::CreateTableDef(const QString& name) {
    open(connection_);
    return std::make_shared<TableDef>(name);
}

void Database::AppendTableDef(const std::shared_ptr<TableDef>& table) {
    TableDef& t = deref(table);
    Connection& c = open(connection_);
    if (t.appended_) {
        fail(err::TableExists, t.Name);
    }
    if (t.Name.trimmed().isEmpty()) {
        fail(err::InvalidArgument);
    }
    if (t.Fields.empty()) {
        fail(err::NoFieldDefined, t.Name);
    }
    if (schemaHas(c, "table", t.Name) || schemaHas(c, "view", t.Name)) {
        fail(err::TableExists, t.Name);
    }
    QStringList columns;
    bool haveAutoIncrement = false;
    for (const auto& f : t.Fields) {
        columns << columnDefinition(*f, haveAutoIncrement);
    }
    const QString sql =
        QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(t.Name), columns.join(QStringLiteral(", ")));
    // The table and the indexes appended before it appear together or not at all.
    c.exec("SAVEPOINT appendTable");
    try {
        c.exec(sql.toUtf8().constData());
        for (const auto& index : t.Indexes) {
            createIndex(c, t, *index);
        }
        c.exec("RELEASE appendTable");
    } catch (...) {
        sqlite3_exec(c.db(), "ROLLBACK TO appendTable; RELEASE appendTable", nullptr, nullptr, nullptr);
        throw;
    }
    c.changed();
    t.connection_ = connection_;
    t.appended_ = true;
}

std::shared_ptr<Recordset> Database::OpenRecordset(const QString& table, int type) {
    // Every type is served as a table-type recordset, the only kind the program opens.
    open(connection_).publish();
    return std::make_shared<Recordset>(connection_, table);
}

void Database::BeginTrans() {
    open(connection_).exec("BEGIN");
}

void Database::CommitTrans() {
    open(connection_).exec("COMMIT");
}

void Database::Rollback() {
    Connection& c = open(connection_);
    c.exec("ROLLBACK");
    c.changed();
}

std::shared_ptr<TableDef> Database::TableDefs(const QString& name) {
    Connection& c = open(connection_);
    {
        // The very text describeTable asks: one prepared statement serves both.
        Statement s = c.query(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
        s.bind(1, name);
        if (!s.step()) {
            fail(err::ItemNotFound);
        }
    }
    const TableInfo info = describeTable(c, name);
    auto table = std::make_shared<TableDef>(info.name);
    for (const ColumnInfo& column : info.columns) {
        auto field = std::make_shared<Field>(column.name, column.type, column.size);
        if (column.isRowid) {
            field->Attributes = dbAutoIncrField;
        }
        table->Fields.push_back(field);
    }
    // Oldest first, as the indexes were made (the pragma lists the newest first).
    std::vector<std::pair<qint64, std::shared_ptr<Index>>> made;
    {
        Statement list = c.query(QStringLiteral("PRAGMA index_list(") + quoteName(info.name) + u')');
        while (list.step()) {
            auto index = std::make_shared<Index>(list.text(1));
            index->Unique = list.int64(2) != 0;
            made.emplace_back(list.int64(0), index);
        }
    }
    std::stable_sort(made.begin(), made.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [seq, index] : made) {
        // seqno, cid, name, desc, coll, key: the key's columns in order, then the record number. The
        // same pragma as a cursor's description of the index, so that one prepared statement serves both.
        Statement columns = c.query(QStringLiteral("PRAGMA index_xinfo(") + quoteName(index->Name) + u')');
        while (columns.step() && columns.int64(5) != 0) {
            // An expression has no field name: it shows as an empty one, which no field has.
            index->Fields.push_back(std::make_shared<Field>(columns.text(2)));
        }
        table->Indexes.push_back(index);
    }
    table->connection_ = connection_;
    table->appended_ = true;
    return table;
}

void Database::Close() {
    connection_.reset();
}

QString Database::Name() const {
    return name_;
}

// ---- Workspace, DBEngine ----

namespace {

// DAO adds ".mdb" to a name without extension.
QString withExtension(const QString& name) {
    const QString file = QFileInfo(name).fileName();
    return (!file.isEmpty() && !file.contains(u'.')) ? name + QStringLiteral(".mdb") : name;
}

}  // namespace

std::shared_ptr<Database> Workspace::CreateDatabase(const QString& name, const QString& locale) {
    // One order for every file: the locale argument is accepted as DAO does and not stored.
    if (name.trimmed().isEmpty()) {
        fail(err::NotValidPath, name);
    }
    const QString full = withExtension(name);
    auto db = std::make_shared<Database>(Connection::create(full));
    db->name_ = full;
    return db;
}

std::shared_ptr<Database> Workspace::OpenDatabase(const QString& name, bool exclusive, bool readOnly) {
    // Shared opening is not offered: a file is always held for this process alone.
    auto db = std::make_shared<Database>(Connection::open(name, readOnly));
    db->name_ = name;
    return db;
}

void Workspace::Close() {
    // The default workspace holds nothing of its own: each Database releases its file on Close.
}

std::shared_ptr<Workspace> DBEngine::Workspaces(int index) {
    if (index != 0) {
        fail(err::ItemNotFound);
    }
    static const auto defaultWorkspace = std::make_shared<Workspace>();
    return defaultWorkspace;
}

}  // namespace pemlyn::engine
