#pragma once
// The tagline list and its data control: a navigator over the data control's records and an
// editable combo box that shows every "TagText" in the data control's order. The list reads the
// records on demand, a block at a time, through its own cursor over the same table, so that a large
// database neither fills the widget nor slows it; it never writes into the table.
#include "core/error.h"
#include "forms/datacontrol.h"

#include <QAbstractListModel>
#include <QCache>
#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace pemlyn {

using ErrorReporter = std::function<void(const PemlynError&)>;

class TaglineListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int kBlockRows = 256;

    explicit TaglineListModel(QObject* parent = nullptr);

    // Shows the records of `source` in its current index order; null shows nothing. The model
    // reads through a clone of `source`, made when the first row is needed.
    void setSource(const std::shared_ptr<engine::Recordset>& source);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Exact matches (the combo box's own look-up of typed text) are index seeks, not scans; so is the
    // list's type-to-find (starts with, one hit).
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

    // How many blocks of rows have been read from the database so far.
    int blocksRead() const { return blocksRead_; }

  private:
    const QStringList* block(long blockIndex) const;
    QString textAt(int row) const;
    int findStart(const QString& prefix, int startRow, Qt::MatchFlags flags) const;
    std::shared_ptr<engine::Recordset> cursor() const;

    std::weak_ptr<engine::Recordset> source_;
    mutable std::shared_ptr<engine::Recordset> cursor_;
    int count_ = 0;
    mutable QCache<long, QStringList> blocks_{64};
    mutable int blocksRead_ = 0;
};

// The data control's record navigation buttons (first, previous, next, last) around its caption.
class DataNavigator : public QWidget {
    Q_OBJECT
  public:
    enum Button { First, Previous, Next, Last };
    DataNavigator(DataControlState& state, ErrorReporter onError, QWidget* parent = nullptr);
    QRect buttonRect(Button button) const;
    QRect captionRect() const;
    // The caption as it stands between the arrows: the control's own name, which the design
    // leaves as its caption, reads "Tags".
    QString shownCaption() const;
    // What the pointer at `point` is told: the arrow's move, or a caption that was cut.
    QString toolTipAt(const QPoint& point) const;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int buttonAt(const QPoint& point) const;
    void act(int button);

    QPointer<DataControlState> state_;
    ErrorReporter onError_;
    int pressed_ = -1;
};

// The bound combo box: its text is the current record's tagline, or what the user picked or typed.
class TaglineCombo : public QComboBox {
    Q_OBJECT
  public:
    TaglineCombo(BoundComboState& state, ErrorReporter onError, QWidget* parent = nullptr);
    TaglineListModel* listModel() const { return model_; }

  protected:
    // The wheel turns through the taglines only while the list has the focus: a wheel meant for
    // the window must not change the tagline.
    void wheelEvent(QWheelEvent* event) override;

  private:
    // A tagline put into the edit line shows its start.
    void showStart();
    // The list's rows anew; with `findShown`, on the row of the text shown.
    void reload(bool findShown = true);
    void follow();
    void sync();

    QPointer<BoundComboState> state_;
    ErrorReporter onError_;
    TaglineListModel* model_;
    bool syncing_ = false;
};

}  // namespace pemlyn
