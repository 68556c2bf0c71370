#pragma once
// The state behind a table-type recordset, shared by its cursor (recordset.cpp) and its edits
// (recordset_edit.cpp). Inside the engine only.
#include "engine/engine.h"
#include "engine/engine_internal.h"
#include "engine/repair.h"

#include <QRegularExpression>

#include <limits>
#include <string>

namespace pemlyn::engine {

using FieldInfo = ColumnInfo;

enum class Pos { Unset, Before, After, On, Deleted };

inline bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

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

    // Where the count RecordCount makes is left for the next run that walks nothing (see
    // TakeStampedCount): the stamp folder and the file as described before the count. Empty: nowhere.
    mutable QString countStampFolder;
    mutable QByteArray countStampDescribed;

    Pos pos = Pos::Unset;
    bool bof = false;
    bool eof = false;
    bool noMatch = false;
    qint64 rowid = 0;
    mutable QVariant keyValue;  // of the current (or just deleted) record

    int editMode = 0;
    qint64 editRowid = 0;
    std::vector<QVariant> buffer;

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

    // The checkpoints up to `upTo` (every one by default), walked on from the last one known: the
    // first screen of a list needs only the first.
    PositionIndex& positions(size_t upTo = std::numeric_limits<size_t>::max()) const {
        Connection& c = conn();
        PositionIndex& p = c.positionIndex(table + u'\n' + indexName);
        if (p.generation != c.generation()) {
            p.keys.clear();
            p.rowids.clear();
            p.complete = false;
            p.stuck = false;
            p.generation = c.generation();
        }
        if (p.complete || (p.keys.size() > upTo && !p.stuck)) {
            return p;
        }
        // Each checkpoint from the one before: SQLite skips the rows between without handing them
        // out, and the lower bound alone needs no comparisons while it walks. Each checkpoint must lie
        // beyond the one before, or a damaged index would have the walk go round for ever. A walk that
        // met damage goes there again on every later call, wherever the position asked for lies.
        const QString head =
            QStringLiteral("SELECT ") + rowidName + (keyIsRowid ? QString() : QStringLiteral(", ") + key);
        const QString rest = QStringLiteral(" FROM ") + quotedTable + indexedBy;
        const QString tail = order(true) + QStringLiteral(" LIMIT 1 OFFSET ?3");
        const int movedColumn = keyIsRowid ? 1 : 2;
        while (p.stuck || p.keys.size() <= upTo) {
            const bool firstOne = p.keys.empty();
            Statement s = c.query(firstOne ? head + rest + tail : head + moved(true) + rest + from() + tail);
            if (!firstOne) {
                s.bind(1, p.keys.back());
                if (!keyUnique) {
                    s.bind(2, p.rowids.back());
                }
            }
            s.bind(3, qint64(firstOne ? 0 : PositionIndex::kStride));
            if (!s.step()) {
                p.complete = true;
                break;
            }
            if (!firstOne) {
                p.stuck = true;
                requireMoved(s, movedColumn);
                p.stuck = false;
            }
            p.rowids.push_back(s.int64(0));
            p.keys.push_back(keyIsRowid ? QVariant(s.int64(0)) : s.value(1));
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
        const size_t checkpoint = size_t(position / PositionIndex::kStride);
        PositionIndex& p = positions(checkpoint);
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

}  // namespace pemlyn::engine
