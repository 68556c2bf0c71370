// The table-type recordset. The cursor keeps only the key of its record in the current index; every
// move and seek is one keyset look-up in that index (WHERE key > ? ORDER BY key LIMIT 1), so the table
// is never scanned or loaded. Statements are prepared once per connection. The record number is
// reached by the name describeTable() gives, never by a bare "rowid" that a column could hide.
#include "engine/engine.h"

#include "engine/engine_internal.h"
#include "engine/repair.h"

#include <QRegularExpression>

#include <limits>
#include <string>

namespace pemlyn::engine {

namespace {

using FieldInfo = ColumnInfo;

enum class Pos { Unset, Before, After, On, Deleted };

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

struct Recordset::State {
    std::shared_ptr<Connection> c;
    QString table;
    QString quotedTable;
    std::vector<FieldInfo> fields;
    QString rowidName;  // the record number in SQL (see TableInfo::rowid)
    QString columns;    // "<record number>, <every field>"

    // The current index; without one the order is the record number's.
    QString indexName;
    bool keyIsRowid = true;
    bool keyUnique = true;
    QString key;
    QString indexedBy;
    int keyField = -1;
    // Whether the index orders by compareText (or by number), so that positions can be found by
    // comparing keys here; other indexes of foreign files are counted by SQLite.
    bool keyComparable = true;

    Pos pos = Pos::Unset;
    bool bof = false;
    bool eof = false;
    bool noMatch = false;
    qint64 rowid = 0;
    mutable QVariant keyValue;  // of the current (or just deleted) record

    int editMode = 0;
    qint64 editRowid = 0;
    std::vector<QVariant> buffer;

    mutable quint64 countGeneration = std::numeric_limits<quint64>::max();
    mutable long count = 0;

    // The last row ReadRows gave, so that reading on from there is a keyset look-up rather than
    // skipping every row before it again. Valid while nothing changed and the index is the same.
    struct Anchor {
        bool valid = false;
        quint64 generation = 0;
        long position = 0;
        QVariant key;
        qint64 rowid = 0;
    };
    mutable Anchor anchor;

    Connection& conn() const {
        if (!c) {
            fail(err::ObjectInvalid);
        }
        return *c;
    }

    int fieldIndex(const QString& name) const {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (sameName(fields[i].name, name)) {
                return int(i);
            }
        }
        fail(err::ItemNotFound);
    }

    QString selectPlain() const {
        return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + quotedTable;
    }
    QString select() const { return selectPlain() + indexedBy; }
    QString order(bool ascending) const {
        const QString dir = ascending ? QString() : QStringLiteral(" DESC");
        QString sql = QStringLiteral(" ORDER BY ") + key + dir;
        if (!keyUnique) {
            sql += QStringLiteral(", ") + rowidName + dir;
        }
        return sql;
    }
    // Records after (or before) the current key, in index order.
    QString beyond(bool after) const {
        const QString op = after ? QStringLiteral(" > ") : QStringLiteral(" < ");
        if (keyUnique) {
            return QStringLiteral(" WHERE ") + key + op + QStringLiteral("?1");
        }
        return QStringLiteral(" WHERE (") + key + QStringLiteral(", ") + rowidName + u')' + op +
               QStringLiteral("(?1, ?2)");
    }
    // The same test as a value for each record SQLite hands out. With the unary plus SQLite cannot
    // answer it from where it stands in the index and compares the record's own key, in the index's
    // order: a record that is not beyond the key means the index is out of order.
    QString moved(bool after) const {
        const QString op = after ? QStringLiteral(" > ") : QStringLiteral(" < ");
        if (keyUnique) {
            return QStringLiteral(", (+") + key + op + QStringLiteral("?1)");
        }
        return QStringLiteral(", ((+") + key + QStringLiteral(", +") + rowidName + u')' + op +
               QStringLiteral("(?1, ?2))");
    }
    // After a step onto a record found by moved(): the index has gone back or stood still. An index
    // out of order may be rebuilt; the table's own order going back is damage to the records.
    void requireMoved(const Statement& s, int column) const {
        if (s.isNull(column) || s.int64(column) != 1) {
            if (!keyIsRowid) {
                throw IndexOrderBroken(err::Damaged, errorText(err::Damaged, conn().path()));
            }
            fail(err::Damaged, conn().path());
        }
    }

    // Reads the record a statement stands on and makes it current.
    void standOn(const Statement& s) {
        rowid = s.int64(0);
        keyValue = keyIsRowid ? QVariant(rowid) : s.value(keyField + 1);
        pos = Pos::On;
        bof = eof = false;
    }

    Row rowFrom(const Statement& s) const {
        Row row;
        row.id = fields.empty() ? s.int64(0) : s.value(1).toLongLong();
        if (fields.size() > 1) {
            row.text = s.text(2);
        }
        return row;
    }

    bool first(bool ascending) {
        Statement s = conn().query(select() + order(ascending) + QStringLiteral(" LIMIT 1"));
        if (!s.step()) {
            return false;
        }
        standOn(s);
        return true;
    }

    bool beyondCurrent(bool after) {
        Statement s =
            conn().query(QStringLiteral("SELECT ") + columns + moved(after) + QStringLiteral(" FROM ") +
                         quotedTable + indexedBy + beyond(after) + order(after) + QStringLiteral(" LIMIT 1"));
        s.bind(1, keyValue);
        if (!keyUnique) {
            s.bind(2, rowid);
        }
        if (!s.step()) {
            return false;
        }
        requireMoved(s, int(fields.size()) + 1);
        standOn(s);
        return true;
    }

    bool tableEmpty() const {
        Statement s =
            conn().query(QStringLiteral("SELECT 1 FROM ") + quotedTable + QStringLiteral(" LIMIT 1"));
        return !s.step();
    }

    void dropPending() {
        editMode = 0;
        buffer.clear();
    }

    QVariant keyOf(const Statement& s) const {
        return keyIsRowid ? QVariant(s.int64(0)) : s.value(keyField + 1);
    }

    // Records from the one at or after a key, in index order.
    QString from() const {
        if (keyUnique) {
            return QStringLiteral(" WHERE ") + key + QStringLiteral(" >= ?1");
        }
        return QStringLiteral(" WHERE (") + key + QStringLiteral(", ") + rowidName +
               QStringLiteral(") >= (?1, ?2)");
    }

    PositionIndex& positions() const {
        Connection& c = conn();
        PositionIndex& p = c.positionIndex(table + u'\n' + indexName);
        if (p.generation != c.generation()) {
            p.keys.clear();
            p.rowids.clear();
            p.generation = ~quint64(0);  // unusable until the walk is through
            // Each checkpoint from the one before: SQLite skips the rows between without handing
            // them out, and the lower bound alone needs no comparisons while it walks. Each checkpoint
            // must lie beyond the one before, or a damaged index would have the walk go round for ever.
            const QString head =
                QStringLiteral("SELECT ") + rowidName + (keyIsRowid ? QString() : QStringLiteral(", ") + key);
            const QString rest = QStringLiteral(" FROM ") + quotedTable + indexedBy;
            const QString tail = order(true) + QStringLiteral(" LIMIT 1 OFFSET ?3");
            const int movedColumn = keyIsRowid ? 1 : 2;
            for (bool more = true; more;) {
                const bool firstOne = p.keys.empty();
                Statement s =
                    c.query(firstOne ? head + rest + tail : head + moved(true) + rest + from() + tail);
                if (!firstOne) {
                    s.bind(1, p.keys.back());
                    if (!keyUnique) {
                        s.bind(2, p.rowids.back());
                    }
                }
                s.bind(3, qint64(firstOne ? 0 : PositionIndex::kStride));
                more = s.step();
                if (more) {
                    if (!firstOne) {
                        requireMoved(s, movedColumn);
                    }
                    p.rowids.push_back(s.int64(0));
                    p.keys.push_back(keyIsRowid ? QVariant(s.int64(0)) : s.value(1));
                }
            }
            p.generation = c.generation();
        }
        return p;
    }

    // Index order of (key, rowid) against a checkpoint's; only when keyComparable.
    int compareKeys(const QVariant& a, qint64 rowA, const QVariant& b, qint64 rowB) const {
        int r = 0;
        if (keyIsRowid) {
            r = (rowA > rowB) - (rowA < rowB);
        } else {
            r = compareText(a.toString(), b.toString());
        }
        if (r == 0 && !keyUnique) {
            r = (rowA > rowB) - (rowA < rowB);
        }
        return r;
    }

    // Up to `count` records from `position` on, in index order; one checkpoint look-up and at most
    // kStride steps.
    template <class Each>
    void rowsAt(long position, long count, Each each) const {
        PositionIndex& p = positions();
        const size_t checkpoint = size_t(position / PositionIndex::kStride);
        if (checkpoint >= p.keys.size()) {
            return;
        }
        Statement s = conn().query(select() + from() + order(true) + QStringLiteral(" LIMIT ?4 OFFSET ?3"));
        s.bind(1, p.keys[checkpoint]);
        if (!keyUnique) {
            s.bind(2, p.rowids[checkpoint]);
        }
        s.bind(3, qint64(position % PositionIndex::kStride)).bind(4, qint64(count));
        while (s.step()) {
            each(s);
        }
    }

    void requireCurrent() const {
        if (pos != Pos::On) {
            fail(err::NoCurrentRecord);
        }
    }
};

Recordset::Recordset(std::shared_ptr<Connection> connection, QString table) : d_(std::make_unique<State>()) {
    d_->c = std::move(connection);
    TableInfo info = describeTable(d_->conn(), table);
    d_->table = info.name;
    d_->quotedTable = quoteName(d_->table);
    d_->fields = std::move(info.columns);
    d_->rowidName = info.rowid;
    d_->key = d_->rowidName;
    QStringList columns{d_->rowidName};
    for (const auto& f : d_->fields) {
        columns << f.quoted;
    }
    d_->columns = columns.join(QStringLiteral(", "));
    // A table-type recordset opens on its first record; on none when the table is empty.
    if (!d_->first(true)) {
        d_->pos = Pos::After;
        d_->bof = d_->eof = true;
    }
}

Recordset::~Recordset() = default;

QString Recordset::Index() const {
    return d_->indexName;
}

void Recordset::setIndex(const QString& name) {
    Connection& c = d_->conn();
    d_->dropPending();
    if (name.isEmpty()) {
        d_->indexName.clear();
        d_->keyIsRowid = d_->keyUnique = true;
        d_->key = d_->rowidName;
        d_->indexedBy.clear();
        d_->keyField = -1;
        d_->keyComparable = true;
    } else {
        Statement s = c.query(QStringLiteral(
            "SELECT il.name, il.\"unique\", ii.name FROM pragma_index_list(?1) AS il, "
            "pragma_index_info(il.name) AS ii WHERE il.name = ?2 COLLATE NOCASE ORDER BY ii.seqno"));
        s.bind(1, d_->table).bind(2, name);
        QString indexName;
        QString column;
        bool unique = false;
        int keyColumns = 0;
        while (s.step()) {
            indexName = s.text(0);
            unique = s.int64(1) != 0;
            column = s.text(2);
            ++keyColumns;
        }
        // Only an index on one field can order this cursor.
        if (keyColumns != 1) {
            fail(err::IndexNotFound, name);
        }
        const int field = d_->fieldIndex(column);
        d_->indexName = indexName;
        d_->keyField = field;
        d_->keyIsRowid = d_->fields[field].isRowid;
        d_->keyUnique = unique || d_->keyIsRowid;
        d_->key = d_->keyIsRowid ? d_->rowidName : d_->fields[field].quoted;
        // The record number's own order is the table's; any other goes through its index.
        d_->indexedBy = d_->keyIsRowid ? QString() : QStringLiteral(" INDEXED BY ") + quoteName(indexName);
        d_->keyComparable = d_->keyIsRowid;
        if (!d_->keyIsRowid) {
            Statement x = c.query(QStringLiteral("SELECT coll FROM pragma_index_xinfo(?1) WHERE seqno = 0"));
            x.bind(1, indexName);
            const QString collation = x.step() ? x.text(0) : QString();
            d_->keyComparable = collation.compare(QLatin1String(kTextCollation), Qt::CaseInsensitive) == 0;
            // Compared in the index's own order, which a foreign index may set apart from its column's:
            // otherwise SQLite could not walk the index at all.
            if (!collation.isEmpty()) {
                d_->key += QStringLiteral(" COLLATE ") + quoteName(collation);
            }
        }
    }
    d_->pos = Pos::Unset;
    d_->bof = d_->eof = false;
    d_->noMatch = false;
    d_->anchor.valid = false;
}

void Recordset::MoveFirst() {
    d_->conn();
    d_->dropPending();
    if (!d_->first(true)) {
        fail(err::NoCurrentRecord);
    }
}

void Recordset::MoveLast() {
    d_->conn();
    d_->dropPending();
    if (!d_->first(false)) {
        fail(err::NoCurrentRecord);
    }
}

void Recordset::MoveNext() {
    d_->conn();
    if (d_->eof || d_->pos == Pos::Unset) {
        fail(err::NoCurrentRecord);
    }
    d_->dropPending();
    const bool found = d_->pos == Pos::Before ? d_->first(true) : d_->beyondCurrent(true);
    if (!found) {
        d_->bof = d_->pos == Pos::Before;  // an empty table
        d_->pos = Pos::After;
        d_->eof = true;
    }
}

void Recordset::MovePrevious() {
    d_->conn();
    if (d_->bof || d_->pos == Pos::Unset) {
        fail(err::NoCurrentRecord);
    }
    d_->dropPending();
    const bool found = d_->pos == Pos::After ? d_->first(false) : d_->beyondCurrent(false);
    if (!found) {
        d_->eof = d_->pos == Pos::After;
        d_->pos = Pos::Before;
        d_->bof = true;
    }
}

bool Recordset::eof() const {
    if (d_->pos == Pos::Unset && d_->c) {
        return d_->tableEmpty();
    }
    return d_->eof;
}

bool Recordset::bof() const {
    if (d_->pos == Pos::Unset && d_->c) {
        return d_->tableEmpty();
    }
    return d_->bof;
}

void Recordset::Seek(const QString& comparison, const QVariant& key) {
    Connection& c = d_->conn();
    if (d_->indexName.isEmpty()) {
        fail(err::NotIndexed);
    }
    const QString op = comparison.trimmed();
    bool ascending = true;
    if (op == u"=" || op == u">=" || op == u">") {
        ascending = true;
    } else if (op == u"<=" || op == u"<") {
        ascending = false;
    } else {
        fail(err::InvalidArgument);
    }
    d_->dropPending();
    QVariant value;
    if (!key.isNull()) {
        if (d_->keyIsRowid || !d_->fields[d_->keyField].isText) {
            bool ok = false;
            const qint64 n = key.toLongLong(&ok);
            if (!ok) {
                fail(err::DataTypeMismatch);
            }
            value = n;
        } else {
            value = key.toString();
        }
    }
    bool found = false;
    if (!value.isNull()) {
        Statement s = c.query(d_->select() + QStringLiteral(" WHERE ") + d_->key + u' ' + op +
                              QStringLiteral(" ?1") + d_->order(ascending) + QStringLiteral(" LIMIT 1"));
        s.bind(1, value);
        if (s.step()) {
            d_->standOn(s);
            found = true;
        }
    }
    if (!found && !value.isNull() && op == u"=" && !d_->keyIsRowid && d_->keyComparable &&
        !c.orderVerified(d_->table + u'\n' + d_->indexName)) {
        // A miss in an index not yet walked: the table itself is asked, which takes no index. A record
        // there means the index is out of order (another program ordered its entries its own way).
        Statement s =
            c.query(QStringLiteral("SELECT 1 FROM ") + d_->quotedTable +
                    QStringLiteral(" NOT INDEXED WHERE ") + d_->key + QStringLiteral(" = ?1 LIMIT 1"));
        s.bind(1, value);
        if (s.step()) {
            throw IndexOrderBroken(err::Damaged, errorText(err::Damaged, c.path()));
        }
    }
    d_->noMatch = !found;
    if (!found) {
        d_->pos = Pos::Unset;
        d_->bof = d_->eof = false;
    }
}

bool Recordset::NoMatch() const {
    return d_->noMatch;
}

QVariant Recordset::Value(const QString& field) const {
    Connection& c = d_->conn();
    const int i = d_->fieldIndex(field);
    if (d_->editMode != 0) {
        return d_->buffer[i];
    }
    d_->requireCurrent();
    Statement s =
        c.query(QStringLiteral("SELECT ") + d_->fields[i].quoted + QStringLiteral(" FROM ") +
                d_->quotedTable + QStringLiteral(" WHERE ") + d_->rowidName + QStringLiteral(" = ?1"));
    s.bind(1, d_->rowid);
    if (!s.step()) {
        fail(err::RecordDeleted);
    }
    return s.value(0);
}

void Recordset::SetValue(const QString& field, const QVariant& value) {
    d_->conn();
    const int i = d_->fieldIndex(field);
    if (d_->editMode == 0) {
        fail(err::UpdateWithoutAddNew);
    }
    if (d_->fields[i].isRowid) {
        fail(err::FieldNotUpdatable, d_->fields[i].name);
    }
    d_->buffer[i] = value;
}

void Recordset::AddNew() {
    Connection& c = d_->conn();
    if (c.readOnly()) {
        fail(err::ReadOnlyDb);
    }
    d_->dropPending();
    d_->buffer.assign(d_->fields.size(), QVariant());
    d_->editMode = 2;
}

void Recordset::Edit() {
    Connection& c = d_->conn();
    if (c.readOnly()) {
        fail(err::ReadOnlyDb);
    }
    d_->requireCurrent();
    std::vector<QVariant> values;
    {
        Statement s =
            c.query(d_->selectPlain() + QStringLiteral(" WHERE ") + d_->rowidName + QStringLiteral(" = ?1"));
        s.bind(1, d_->rowid);
        if (!s.step()) {
            fail(err::RecordDeleted);
        }
        for (size_t i = 0; i < d_->fields.size(); ++i) {
            values.push_back(s.value(int(i) + 1));
        }
    }
    d_->buffer = std::move(values);
    d_->editRowid = d_->rowid;
    d_->editMode = 1;
}

void Recordset::Update() {
    Connection& c = d_->conn();
    if (d_->editMode == 0) {
        fail(err::UpdateWithoutAddNew);
    }
    // The field rules first, so that a refused record leaves the table untouched.
    QStringList names;
    std::vector<QVariant> values;
    for (size_t i = 0; i < d_->fields.size(); ++i) {
        const FieldInfo& f = d_->fields[i];
        if (f.isRowid) {
            continue;
        }
        QVariant v = d_->buffer[i];
        const QString qualified = d_->table + u'.' + f.name;
        if (f.isText) {
            // Every text field of ours is required and takes no zero-length text.
            if (v.isNull()) {
                fail(err::FieldIsNull, qualified);
            }
            const QString text = v.toString();
            if (text.size() > f.size) {
                fail(err::FieldTooSmall);
            }
            if (text.isEmpty()) {
                fail(err::ZeroLength, qualified);
            }
            v = text;
        }
        names << f.quoted;
        values.push_back(v);
    }

    if (d_->editMode == 2) {
        QStringList params;
        for (int i = 1; i <= int(names.size()); ++i) {
            params << QStringLiteral("?%1").arg(i);
        }
        const QString sql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(d_->quotedTable)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(d_->quotedTable, names.join(QStringLiteral(", ")),
                                           params.join(QStringLiteral(", ")));
        // The record number is a 32-bit Long: a number beyond it is never stored.
        c.exec("SAVEPOINT addNew");
        try {
            Statement s = c.query(sql);
            for (size_t i = 0; i < values.size(); ++i) {
                s.bind(int(i) + 1, values[i]);
            }
            s.run();
            if (sqlite3_last_insert_rowid(c.db()) > std::numeric_limits<qint32>::max()) {
                fail(err::Overflow);
            }
            c.exec("RELEASE addNew");
        } catch (...) {
            sqlite3_exec(c.db(), "ROLLBACK TO addNew; RELEASE addNew", nullptr, nullptr, nullptr);
            throw;
        }
        c.changed();
        d_->dropPending();  // the current record stays what it was
        return;
    }

    QStringList assignments;
    for (int i = 0; i < int(names.size()); ++i) {
        assignments << QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 1);
    }
    if (!assignments.isEmpty()) {
        const int rowidParam = int(names.size()) + 1;
        Statement s = c.query(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?%4")
                                  .arg(d_->quotedTable, assignments.join(QStringLiteral(", ")), d_->rowidName)
                                  .arg(rowidParam));
        for (size_t i = 0; i < values.size(); ++i) {
            s.bind(int(i) + 1, values[i]);
        }
        s.bind(rowidParam, d_->editRowid);
        s.run();
        if (sqlite3_changes(c.db()) == 0) {
            fail(err::RecordDeleted);
        }
        c.changed();
    }
    // The edited record is the current one, at its new place in the index.
    Statement s =
        c.query(d_->selectPlain() + QStringLiteral(" WHERE ") + d_->rowidName + QStringLiteral(" = ?1"));
    s.bind(1, d_->editRowid);
    d_->dropPending();
    if (s.step()) {
        d_->standOn(s);
    }
}

bool Recordset::AddText(const QString& field, const QString& text) {
    Connection& c = d_->conn();
    if (c.readOnly()) {
        fail(err::ReadOnlyDb);
    }
    const int i = d_->fieldIndex(field);
    const FieldInfo& f = d_->fields[i];
    if (f.isRowid) {
        fail(err::FieldNotUpdatable, f.name);
    }
    d_->dropPending();
    // Every other field of ours is the record number or a required text: one left Null refuses the record.
    for (const FieldInfo& other : d_->fields) {
        if (&other != &f && !other.isRowid && other.isText) {
            fail(err::FieldIsNull, d_->table + u'.' + other.name);
        }
    }
    if (f.isText) {
        if (text.size() > f.size) {
            fail(err::FieldTooSmall);
        }
        if (text.isEmpty()) {
            fail(err::ZeroLength, d_->table + u'.' + f.name);
        }
    }
    // One statement is atomic by itself: no savepoint is needed around it.
    Statement s = c.query(QStringLiteral("INSERT INTO %1 (%2) VALUES (?1)").arg(d_->quotedTable, f.quoted));
    s.bind(1, text);
    try {
        s.run();
    } catch (const PemlynError& e) {
        if (e.number() == err::DuplicateKey) {
            return false;
        }
        throw;
    }
    const qint64 rowid = sqlite3_last_insert_rowid(c.db());
    c.changed();
    if (rowid > std::numeric_limits<qint32>::max()) {
        Statement undo =
            c.query(QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(d_->quotedTable, d_->rowidName));
        undo.bind(1, rowid);
        undo.run();
        fail(err::Overflow);
    }
    return true;
}

void Recordset::CancelUpdate() {
    d_->conn();
    if (d_->editMode == 0) {
        fail(err::UpdateWithoutAddNew);
    }
    d_->dropPending();
}

void Recordset::Delete() {
    Connection& c = d_->conn();
    if (c.readOnly()) {
        fail(err::ReadOnlyDb);
    }
    d_->requireCurrent();
    d_->dropPending();
    Statement s = c.query(QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(d_->quotedTable, d_->rowidName));
    s.bind(1, d_->rowid);
    s.run();
    if (sqlite3_changes(c.db()) == 0) {
        fail(err::RecordDeleted);
    }
    c.changed();
    // The key stays, so that MoveNext goes on from the deleted record's place.
    d_->pos = Pos::Deleted;
}

void Recordset::Close() {
    d_->dropPending();
    d_->c.reset();
}

int Recordset::EditMode() const {
    return d_->editMode;
}

long Recordset::RecordCount() const {
    Connection& c = d_->conn();
    if (d_->countGeneration != c.generation()) {
        Statement s = c.query(QStringLiteral("SELECT count(*) FROM ") + d_->quotedTable);
        d_->count = s.step() ? long(s.int64(0)) : 0;
        d_->countGeneration = c.generation();
    }
    return d_->count;
}

long Recordset::AbsolutePosition() const {
    Connection& c = d_->conn();
    if (d_->pos != Pos::On) {
        return -1;
    }
    {
        // The key as stored now: another cursor may have changed the record.
        Statement s =
            c.query(d_->selectPlain() + QStringLiteral(" WHERE ") + d_->rowidName + QStringLiteral(" = ?1"));
        s.bind(1, d_->rowid);
        if (!s.step()) {
            return -1;
        }
        d_->keyValue = d_->keyOf(s);
    }
    if (d_->keyComparable) {
        // The last checkpoint at or before the record, then a walk from there, which needs no
        // comparisons.
        const PositionIndex& p = d_->positions();
        size_t lo = 0;
        size_t hi = p.keys.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (d_->compareKeys(p.keys[mid], p.rowids[mid], d_->keyValue, d_->rowid) <= 0) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        if (lo > 0) {
            const size_t checkpoint = lo - 1;
            Statement s = c.query(QStringLiteral("SELECT ") + d_->rowidName + QStringLiteral(" FROM ") +
                                  d_->quotedTable + d_->indexedBy + d_->from() + d_->order(true) +
                                  QStringLiteral(" LIMIT ?3"));
            s.bind(1, p.keys[checkpoint]);
            if (!d_->keyUnique) {
                s.bind(2, p.rowids[checkpoint]);
            }
            s.bind(3, qint64(PositionIndex::kStride));
            for (long step = 0; s.step(); ++step) {
                if (s.int64(0) == d_->rowid) {
                    return long(checkpoint) * PositionIndex::kStride + step;
                }
            }
        }
        return -1;  // the record is gone
    }
    Statement s = c.query(QStringLiteral("SELECT count(*) FROM ") + d_->quotedTable + d_->indexedBy +
                          d_->beyond(false));
    s.bind(1, d_->keyValue);
    if (!d_->keyUnique) {
        s.bind(2, d_->rowid);
    }
    return s.step() ? long(s.int64(0)) : -1;
}

// Besides the walk of the positions, every neighbour in a text index is compared with the one before
// it and the entries are counted against the records: one pass over the index when a file is opened,
// which finds an index out of our order wherever its stray entries went. An index found sound so is
// marked, and a seek that misses in it is then taken at its word.
void Recordset::CheckOrder() const {
    d_->positions();
    if (d_->keyIsRowid || !d_->keyComparable) {
        return;  // the table's own order, or one we cannot compare here
    }
    // SQLite hands out the keys in index order without sorting; the comparison is the collation's own.
    Statement s = d_->conn().query(QStringLiteral("SELECT ") + d_->key + QStringLiteral(" FROM ") +
                                   d_->quotedTable + d_->indexedBy + d_->order(true));
    std::string previous;
    bool havePrevious = false;
    qint64 entries = 0;
    while (s.step()) {
        ++entries;
        int bytes = 0;
        const char* key = s.utf8(0, bytes);
        if (!key) {
            continue;  // Null, which no text of ours is
        }
        if (havePrevious) {
            const int c = collation::compareUtf8(nullptr, int(previous.size()), previous.data(), bytes, key);
            if (c > 0 || (c == 0 && d_->keyUnique)) {
                throw IndexOrderBroken(err::Damaged, errorText(err::Damaged, d_->conn().path()));
            }
        }
        previous.assign(key, size_t(bytes));
        havePrevious = true;
    }
    // One entry for each record, unless the index holds only some of them by its own rule.
    Connection& c = d_->conn();
    Statement partial = c.query(QStringLiteral("SELECT partial FROM pragma_index_list(?1) WHERE name = ?2"));
    partial.bind(1, d_->table).bind(2, d_->indexName);
    if (!(partial.step() && partial.int64(0) != 0)) {
        Statement count = c.query(QStringLiteral("SELECT count(*) FROM ") + d_->quotedTable +
                                  QStringLiteral(" NOT INDEXED"));
        if (count.step() && count.int64(0) != entries) {
            throw IndexOrderBroken(err::Damaged, errorText(err::Damaged, c.path()));
        }
    }
    c.setOrderVerified(d_->table + u'\n' + d_->indexName);
}

void Recordset::setAbsolutePosition(long position) {
    d_->conn();
    d_->dropPending();
    if (position < 0) {
        fail(err::NoCurrentRecord);
    }
    bool found = false;
    d_->rowsAt(position, 1, [&](const Statement& s) {
        d_->standOn(s);
        found = true;
    });
    if (!found) {
        fail(err::NoCurrentRecord);
    }
}

std::optional<Row> Recordset::current() const {
    if (!d_->c || d_->pos != Pos::On) {
        return std::nullopt;
    }
    Statement s =
        d_->c->query(d_->selectPlain() + QStringLiteral(" WHERE ") + d_->rowidName + QStringLiteral(" = ?1"));
    s.bind(1, d_->rowid);
    if (!s.step()) {
        return std::nullopt;
    }
    return d_->rowFrom(s);
}

std::vector<Row> Recordset::ReadRows(long position, long count) const {
    Connection& c = d_->conn();
    std::vector<Row> rows;
    if (position < 0 || count <= 0) {
        return rows;
    }
    State::Anchor& a = d_->anchor;
    auto take = [&](const Statement& s) {
        rows.push_back(d_->rowFrom(s));
        a.rowid = s.int64(0);
        a.key = d_->keyOf(s);
    };
    const long skip = position - a.position - 1;
    if (a.valid && a.generation == c.generation() && skip >= 0 && skip < PositionIndex::kStride) {
        // Reading on from the last row read: no need of the checkpoints.
        Statement s = c.query(d_->select() + d_->beyond(true) + d_->order(true) +
                              QStringLiteral(" LIMIT ?4 OFFSET ?3"));
        s.bind(1, a.key);
        if (!d_->keyUnique) {
            s.bind(2, a.rowid);
        }
        s.bind(3, qint64(skip)).bind(4, qint64(count));
        while (s.step()) {
            take(s);
        }
    } else {
        d_->rowsAt(position, count, take);
    }
    a.valid = !rows.empty();
    a.generation = c.generation();
    a.position = position + long(rows.size()) - 1;
    return rows;
}

std::shared_ptr<Recordset> Recordset::Clone() const {
    d_->conn();
    auto clone = std::make_shared<Recordset>(d_->c, d_->table);
    if (!d_->indexName.isEmpty()) {
        clone->setIndex(d_->indexName);
    }
    // A clone starts without a current record.
    clone->d_->pos = Pos::Unset;
    clone->d_->bof = clone->d_->eof = false;
    return clone;
}

}  // namespace pemlyn::engine
