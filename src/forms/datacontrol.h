#pragma once
// The data control and the bound tagline list as plain state. The data control reads the database
// named by DatabaseName through the engine (sharing the connection the program holds open); the
// list shows the "TagText" of its records and never writes into the table.
#include "engine/engine.h"
#include "forms/controls.h"

#include <memory>

namespace pemlyn {

class DataControlState : public ControlState {
    Q_OBJECT
  public:
    using ControlState::ControlState;

    QString RecordSource = QStringLiteral("Taglines");
    const QString& DatabaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name) { databaseName_ = name; }

    // Re-reads the database named by DatabaseName: the recordset starts on the first record.
    // With an empty name it holds nothing. Failures raise PemlynError.
    void Refresh();
    // The recordset over RecordSource, ordered by "PrimaryKey"; null while nothing is open.
    const std::shared_ptr<engine::Recordset>& Recordset() const { return recordset_; }

    // The navigation buttons.
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();
    // To the record with this "TagText" (letter case ignored); stays where it was when there is none.
    void MoveTo(const QString& tagText);

  signals:
    // The data now comes from another file or was re-read.
    void refreshed();
    // The current record moved.
    void repositioned();

  private:
    QString databaseName_;
    std::shared_ptr<engine::Database> database_;
    std::shared_ptr<engine::Recordset> recordset_;
};

// The bound combo box: its text is the selected or typed tagline.
class BoundComboState : public ControlState {
    Q_OBJECT
  public:
    // The text follows the data control's current record.
    BoundComboState(QString name, DataControlState& source, QObject* parent = nullptr);
    DataControlState& RowSource() const { return source_; }
    // Re-reads the rows from the data control.
    void Refresh() { emit refreshRequested(); }
    // The user typed or picked: no echo back to the widget.
    void setTextFromUser(const QString& text);

  signals:
    void refreshRequested();

  private:
    void followSource();
    DataControlState& source_;
};

}  // namespace pemlyn
