/*
 * Drives the tagline data control and keeps the bound combo box in step with it. Refresh opens the
 * named database and a table recordset ordered by "PrimaryKey"; the Move methods reposition that
 * recordset and emit repositioned only when a move took place. BoundComboState listens to both
 * signals and copies the current record's text into itself, so it follows every reopen and every
 * move. On an empty table a move throws NoCurrentRecord; tryMove turns that into false, and any
 * other error propagates.
 */
#include "forms/datacontrol.h"

#include <QSignalBlocker>

namespace pemlyn {

namespace {
// Runs a move of the data control; false when the table is empty and there is nothing to stand on.
// Cheaper than counting the records first.
template <class Move>
bool tryMove(Move move) {
    try {
        move();
        return true;
    } catch (const PemlynError& e) {
        // Any other error number is a real failure, not an empty table, and is rethrown unchanged
        // to the caller.
        if (e.number() != err::NoCurrentRecord) {
            throw;
        }
        return false;
    }
}
}  // namespace

void DataControlState::Refresh() {
    // Both handles are dropped before the open, so a failure below leaves the control holding
    // nothing rather than the previous file's recordset. The recordset goes before the database it
    // reads from.
    recordset_.reset();
    database_.reset();
    if (!databaseName_.isEmpty()) {
        auto db = engine::DBEngine::Workspaces(0)->OpenDatabase(databaseName_, true, false);
        auto rs = db->OpenRecordset(RecordSource, engine::dbOpenTable);
        rs->setIndex(QStringLiteral("PrimaryKey"));
        tryMove([&] { rs->MoveFirst(); });
        // The members are set only after the open, the index and the first move have all
        // succeeded.
        database_ = std::move(db);
        recordset_ = std::move(rs);
    }
    // Emitted also when the name is empty, so the bound combo clears its text; not emitted when
    // the open throws.
    emit refreshed();
}

void DataControlState::MoveFirst() {
    if (recordset_ && tryMove([this] { recordset_->MoveFirst(); })) {
        emit repositioned();
    }
}

void DataControlState::MoveLast() {
    if (recordset_ && tryMove([this] { recordset_->MoveLast(); })) {
        emit repositioned();
    }
}

void DataControlState::MoveTo(const QString& tagText) {
    if (!recordset_) {
        return;
    }
    // The seek runs on a clone, so a miss leaves the real recordset's position untouched; only a
    // hit is repeated on recordset_.
    const std::shared_ptr<engine::Recordset> probe = recordset_->Clone();
    probe->setIndex(QStringLiteral("PrimaryKey"));
    probe->Seek(QStringLiteral("="), tagText);
    if (probe->NoMatch()) {
        return;
    }
    recordset_->Seek(QStringLiteral("="), tagText);
    emit repositioned();
}

// Like the classic data control: the arrows stop on the first and last record.
void DataControlState::MovePrevious() {
    if (!recordset_) {
        return;
    }
    const bool moved = tryMove([this] {
        // With no current record, or when stepping back ran past the start, it falls back to
        // MoveFirst. On an empty table MoveFirst throws NoCurrentRecord and tryMove makes moved
        // false.
        if (recordset_->current()) {
            recordset_->MovePrevious();
            if (!recordset_->bof()) {
                return;
            }
        }
        recordset_->MoveFirst();
    });
    if (moved) {
        emit repositioned();
    }
}

void DataControlState::MoveNext() {
    if (!recordset_) {
        return;
    }
    const bool moved = tryMove([this] {
        // Example: on the last record MoveNext sets eof, MoveLast puts it back on the last record,
        // and repositioned is still emitted.
        if (recordset_->current()) {
            recordset_->MoveNext();
            if (!recordset_->eof()) {
                return;
            }
        }
        recordset_->MoveLast();
    });
    if (moved) {
        emit repositioned();
    }
}

BoundComboState::BoundComboState(QString name, DataControlState& source, QObject* parent)
    : ControlState(std::move(name), parent), source_(source) {
    // Both signals run followSource, so the combo's text is re-read after every refresh and every
    // move.
    connect(&source_, &DataControlState::refreshed, this, &BoundComboState::followSource);
    connect(&source_, &DataControlState::repositioned, this, &BoundComboState::followSource);
}

void BoundComboState::followSource() {
    QString text;
    if (const auto& rs = source_.Recordset()) {
        try {
            // With no recordset or no current record, text stays empty and setText clears the
            // combo.
            if (const auto current = rs->current()) {
                text = current->text;
            }
        } catch (const PemlynError&) {
            // An unreadable record shows as no text; the navigator reports the failure.
        }
    }
    setText(text);
}

void BoundComboState::setTextFromUser(const QString& text) {
    // The blocker keeps this object's signals quiet during setText, so listeners are not told of a
    // change the user made themselves.
    const QSignalBlocker block(this);
    setText(text);
}

}  // namespace pemlyn
