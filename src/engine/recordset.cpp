// The table-type recordset. The cursor keeps only the key of its record in the current index; every
// move and seek is one keyset look-up in that index (WHERE key > ? ORDER BY key LIMIT 1), so the table
// is never scanned or loaded. Statements are prepared once per connection. The record number is
// reached by the name describeTable() gives, never by a bare "rowid" that a column could hide.
#include "engine/engine.h"

#include "engine/orderstamp.h"
#include "engine/recordset_state.h"

#include <optional>

namespace pemlyn::engine {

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

namespace {

// SQLite's NOCASE: only the ASCII letters are folded.
bool sameNameNoCase(const QString& a, const QString& b) {
    if (a.size() != b.size()) {
        return false;
    }
    auto fold = [](char16_t ch) { return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch; };
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (fold(a[i].unicode()) != fold(b[i].unicode())) {
            return false;
        }
    }
    return true;
}

// The index of `table` named `name` (in any letter case), as the schema says now.
IndexInfo describeIndex(Connection& c, const QString& table, const QString& name) {
    const QString key = table + u'\n' + name;
    if (const IndexInfo* known = c.knownIndex(key)) {
        return *known;
    }
    IndexInfo info;
    {
        // seq, name, unique, origin, partial. Plain pragmas: their table-valued forms build a
        // virtual table on each connection's first use.
        Statement list = c.query(QStringLiteral("PRAGMA index_list(") + quoteName(table) + u')');
        while (info.name.isEmpty() && list.step()) {
            if (sameNameNoCase(list.text(1), name)) {
                info.name = list.text(1);
                info.unique = list.int64(2) != 0;
                info.partial = list.int64(4) != 0;
            }
        }
    }
    if (!info.name.isEmpty()) {
        // seqno, cid, name, desc, coll, key: the key's columns in order, then the record number.
        Statement columns = c.query(QStringLiteral("PRAGMA index_xinfo(") + quoteName(info.name) + u')');
        while (columns.step() && columns.int64(5) != 0) {
            if (info.columns == 0) {
                info.collation = columns.text(4);
            }
            info.column = columns.text(2);
            ++info.columns;
        }
        if (info.columns != 1) {
            info.collation.clear();
        }
    }
    c.rememberIndex(key, info);
    return info;
}

// What a walk's stamp in `folder` says of this very file (as `described`), when it holds: the index
// was found in order, with as many records as the walk counted (when it counted them).
bool takeStamp(Connection& c, const QString& table, const QString& tableAndIndex, const QString& folder,
               const QByteArray& described) {
    qint64 records = -1;
    if (!OrderStampHolds(folder, c.path(), tableAndIndex, described, &records)) {
        return false;
    }
    if (records >= 0) {
        c.rememberCount(table, records);
    }
    return true;
}

}  // namespace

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
        const IndexInfo index = describeIndex(c, d_->table, name);
        // Only an index on one field can order this cursor.
        if (index.columns != 1) {
            fail(err::IndexNotFound, name);
        }
        const int field = d_->fieldIndex(index.column);
        d_->indexName = index.name;
        d_->keyField = field;
        d_->keyIsRowid = d_->fields[field].isRowid;
        d_->keyUnique = index.unique || d_->keyIsRowid;
        d_->key = d_->keyIsRowid ? d_->rowidName : d_->fields[field].quoted;
        // The record number's own order is the table's; any other goes through its index.
        d_->indexedBy = d_->keyIsRowid ? QString() : QStringLiteral(" INDEXED BY ") + quoteName(index.name);
        d_->keyComparable = d_->keyIsRowid;
        if (!d_->keyIsRowid) {
            d_->keyComparable =
                index.collation.compare(QLatin1String(kTextCollation), Qt::CaseInsensitive) == 0;
            // Compared in the index's own order, which a foreign index may set apart from its column's:
            // otherwise SQLite could not walk the index at all.
            if (!index.collation.isEmpty()) {
                d_->key += QStringLiteral(" COLLATE ") + quoteName(index.collation);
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

void Recordset::Close() {
    d_->dropPending();
    d_->c.reset();
}

int Recordset::EditMode() const {
    return d_->editMode;
}

long Recordset::RecordCount() const {
    Connection& c = d_->conn();
    if (const std::optional<qint64> known = c.knownCount(d_->table)) {
        return long(*known);
    }
    // SQLite counts by the pages of the smallest index, without handing out a row.
    Statement s = c.query(QStringLiteral("SELECT count(*) FROM ") + d_->quotedTable);
    const qint64 count = s.step() ? s.int64(0) : 0;
    c.rememberCount(d_->table, count);
    if (!d_->countStampFolder.isEmpty()) {
        // A count of a few pages costs less than a stamp: only a large table leaves one.
        constexpr qint64 kCountWorthAStamp = 4096;
        if (count >= kCountWorthAStamp) {
            LeaveCountStamp(d_->countStampFolder, c.path(), d_->table, d_->countStampDescribed, count);
        }
        d_->countStampFolder.clear();
    }
    return long(count);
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
        // comparisons. The checkpoints are walked only until one lies beyond the record.
        constexpr size_t kMore = 16;
        const PositionIndex* walked = &d_->positions(0);
        while (!walked->complete &&
               d_->compareKeys(walked->keys.back(), walked->rowids.back(), d_->keyValue, d_->rowid) <= 0) {
            walked = &d_->positions(walked->keys.size() + kMore);
        }
        const PositionIndex& p = *walked;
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
// marked, and a seek that misses in it is then taken at its word. With a stamp folder, the walk leaves
// a stamp there, and a file unchanged since a walk found it sound is not walked again.
void Recordset::CheckOrder(const QString& stampFolder) const {
    Connection& c = d_->conn();
    const QString tableAndIndex = d_->table + u'\n' + d_->indexName;
    QByteArray described;
    if (!stampFolder.isEmpty() && !d_->keyIsRowid && d_->keyComparable) {
        described = DescribeFileForStamp(c.path());
        if (takeStamp(c, d_->table, tableAndIndex, stampFolder, described)) {
            // This very file was walked and found in order, and nothing has written to it since.
            c.setOrderVerified(tableAndIndex);
            return;
        }
    }
    d_->positions();
    if (d_->keyIsRowid || !d_->keyComparable) {
        return;  // the table's own order, or one we cannot compare here
    }
    // SQLite hands out the keys in index order without sorting; the comparison is the collation's own.
    Statement s = c.query(QStringLiteral("SELECT ") + d_->key + QStringLiteral(" FROM ") + d_->quotedTable +
                          d_->indexedBy + d_->order(true));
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
            const int order =
                collation::compareUtf8(nullptr, int(previous.size()), previous.data(), bytes, key);
            if (order > 0 || (order == 0 && d_->keyUnique)) {
                throw IndexOrderBroken(err::Damaged, errorText(err::Damaged, c.path()));
            }
        }
        previous.assign(key, size_t(bytes));
        havePrevious = true;
    }
    // One entry for each record, unless the index holds only some of them by its own rule.
    qint64 records = -1;
    if (!describeIndex(c, d_->table, d_->indexName).partial) {
        Statement count = c.query(QStringLiteral("SELECT count(*) FROM ") + d_->quotedTable +
                                  QStringLiteral(" NOT INDEXED"));
        if (count.step() && count.int64(0) != entries) {
            throw IndexOrderBroken(err::Damaged, errorText(err::Damaged, c.path()));
        }
        records = entries;
        c.rememberCount(d_->table, records);
    }
    c.setOrderVerified(tableAndIndex);
    LeaveOrderStamp(stampFolder, c.path(), tableAndIndex, described, records);
}

void Recordset::TakeStampedCount(const QString& stampFolder) const {
    Connection& c = d_->conn();
    if (stampFolder.isEmpty() || c.knownCount(d_->table)) {
        return;  // nowhere to look, or the count is known already
    }
    const QByteArray described = DescribeFileForStamp(c.path());
    // No order stamp is ever left for an index in the table's own order or one we cannot compare.
    if (!d_->keyIsRowid && d_->keyComparable &&
        takeStamp(c, d_->table, d_->table + u'\n' + d_->indexName, stampFolder, described)) {
        return;
    }
    qint64 records = 0;
    if (CountStampHolds(stampFolder, c.path(), d_->table, described, &records)) {
        c.rememberCount(d_->table, records);
        return;
    }
    d_->countStampFolder = stampFolder;
    d_->countStampDescribed = described;
}

void Recordset::setAbsolutePosition(long position) {
    Connection& c = d_->conn();
    d_->dropPending();
    if (position < 0) {
        fail(err::NoCurrentRecord);
    }
    if (d_->keyIsRowid && position < RecordCount()) {
        // Record numbers without a gap: the position is the first number plus the position, found
        // without walking the records before it. As many distinct numbers as the span holds leave
        // no room for a gap.
        auto end = [&](bool last) {
            Statement s = c.query(QStringLiteral("SELECT ") + d_->rowidName + QStringLiteral(" FROM ") +
                                  d_->quotedTable + d_->order(!last) + QStringLiteral(" LIMIT 1"));
            return s.step() ? std::optional<qint64>(s.int64(0)) : std::nullopt;
        };
        const std::optional<qint64> first = end(false);
        const std::optional<qint64> last = end(true);
        if (first && last && *last - *first + 1 == RecordCount()) {
            Statement s = c.query(d_->selectPlain() + QStringLiteral(" WHERE ") + d_->rowidName +
                                  QStringLiteral(" = ?1"));
            s.bind(1, *first + position);
            if (s.step()) {
                d_->standOn(s);
                return;
            }
        }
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

void Recordset::ForEachRow(const std::function<void(const Row&)>& each) const {
    constexpr long kBlock = 1024;
    const long total = RecordCount();
    long position = 0;
    for (;;) {
        const std::vector<Row> rows = ReadRows(position, kBlock);
        if (rows.empty()) {
            break;
        }
        for (const Row& row : rows) {
            if (position >= total) {
                fail(err::Damaged, d_->conn().path());
            }
            each(row);
            ++position;
        }
    }
    if (position != total) {
        fail(err::Damaged, d_->conn().path());
    }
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
