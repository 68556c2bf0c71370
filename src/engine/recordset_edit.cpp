// The table-type recordset's edits: AddNew, Edit, Update, AddText, CancelUpdate and Delete, on the
// pending buffer of its state (recordset_state.h).
#include "engine/engine.h"

#include "engine/recordset_state.h"

namespace pemlyn::engine {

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

}  // namespace pemlyn::engine
