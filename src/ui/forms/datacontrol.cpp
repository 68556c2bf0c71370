/*
 * Keeps one open database and its table, ordered by PrimaryKey. Refresh reopens both and emits
 * refreshed; the Move methods step through the records and emit repositioned. BoundComboState
 * follows both signals and shows the current record's text. Text typed by the user is set with the
 * state's signals blocked.
 */
#include "ui/forms/datacontrol.h"

#include <QSignalBlocker>

namespace pemlyn {

// Both are reset first, so when an open throws, the control holds nothing rather than the old
// table.
void DataControlState::Refresh() {
    recordset_.reset();
    database_.reset();
    if (!databaseName_.isEmpty()) {
        auto db = engine::DBEngine::Workspaces(0)->OpenDatabase(databaseName_, true, false);
        auto rs = db->OpenRecordset(RecordSource, engine::dbOpenTable);
        rs->setIndex(QStringLiteral("PrimaryKey"));
        // An empty table is left without a current record.
        if (rs->RecordCount() > 0) {
            rs->MoveFirst();
        }
        // Assigned only after every step succeeded.
        database_ = std::move(db);
        recordset_ = std::move(rs);
    }
    emit refreshed();
}

// Without a recordset or records, nothing moves and no signal is sent.
void DataControlState::MoveFirst() {
    if (recordset_ && recordset_->RecordCount() > 0) {
        recordset_->MoveFirst();
        emit repositioned();
    }
}

void DataControlState::MoveLast() {
    if (recordset_ && recordset_->RecordCount() > 0) {
        recordset_->MoveLast();
        emit repositioned();
    }
}

// Like the classic data control: the arrows stop on the first and last record.
void DataControlState::MovePrevious() {
    if (!recordset_ || recordset_->RecordCount() == 0) {
        return;
    }
    // With no current record, Previous lands on the first record and Next on the last.
    if (!recordset_->current()) {
        recordset_->MoveFirst();
    } else {
        recordset_->MovePrevious();
        // Stepping before the first record sets bof; moving back to the first keeps the arrow
        // stopped there.
        if (recordset_->bof()) {
            recordset_->MoveFirst();
        }
    }
    emit repositioned();
}

void DataControlState::MoveNext() {
    if (!recordset_ || recordset_->RecordCount() == 0) {
        return;
    }
    if (!recordset_->current()) {
        recordset_->MoveLast();
    } else {
        recordset_->MoveNext();
        if (recordset_->eof()) {
            recordset_->MoveLast();
        }
    }
    emit repositioned();
}

BoundComboState::BoundComboState(QString name, DataControlState& source, QObject* parent)
    : ControlState(std::move(name), parent), source_(source) {
    connect(&source_, &DataControlState::refreshed, this, &BoundComboState::followSource);
    connect(&source_, &DataControlState::repositioned, this, &BoundComboState::followSource);
}

// Stays empty when there is no recordset or no current record.
void BoundComboState::followSource() {
    QString text;
    if (const auto& rs = source_.Recordset()) {
        try {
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
    // Blocks this object's signals until the scope ends, so text the user typed is not sent out
    // again.
    const QSignalBlocker block(this);
    setText(text);
}

}  // namespace pemlyn
