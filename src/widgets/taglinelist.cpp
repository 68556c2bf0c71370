/*
 * Provides the tagline list and its data control. TaglineListModel shows a recordset's rows
 * without loading them all: the count comes from RecordCount, and rows are read on demand through
 * a clone of the source, in blocks of 256 kept in a cache of 64 blocks. Its match answers exact
 * and prefix look-ups with index seeks when the order is "PrimaryKey". DataNavigator draws its
 * arrows and caption itself and turns a completed click into a record move. TaglineCombo shows the
 * model and keeps its row and text in step with the state and its row source; syncing_ keeps its
 * own updates from being sent back as typing.
 */
#include "widgets/taglinelist.h"

#include "widgets/binders.h"

#include <qdrawutil.h>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionButton>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace pemlyn {

// ---- the list model ---------------------------------------------------------------------------

TaglineListModel::TaglineListModel(QObject* parent) : QAbstractListModel(parent) {}

// The reset tells attached views to drop every row. The old cursor and cached blocks belonged to
// the previous source and are discarded. Only a weak reference is kept, so the model does not keep
// the source alive. The count is clamped into int range, and a source that cannot report a count
// shows as empty.
void TaglineListModel::setSource(const std::shared_ptr<engine::Recordset>& source) {
    beginResetModel();
    source_ = source;
    cursor_.reset();
    blocks_.clear();
    count_ = 0;
    if (source) {
        try {
            count_ = static_cast<int>(std::clamp<long>(source->RecordCount(), 0, INT_MAX));
        } catch (const PemlynError&) {
            count_ = 0;
        }
    }
    endResetModel();
}

int TaglineListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

Qt::ItemFlags TaglineListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren)
                           : Qt::NoItemFlags;
}

// The clone is made on first use and then kept, even after the source itself is released. If the
// source is gone before any clone exists, null comes back, and block then returns null.
std::shared_ptr<engine::Recordset> TaglineListModel::cursor() const {
    if (!cursor_) {
        if (auto source = source_.lock()) {
            cursor_ = source->Clone();
        }
    }
    return cursor_;
}

// Block n holds rows n*256 to n*256+255; for example, row 600 is in block 2 at offset 88. The
// cache owns each list, and a returned pointer stays valid only until a later insert evicts that
// block.
const QStringList* TaglineListModel::block(long blockIndex) const {
    if (const QStringList* cached = blocks_.object(blockIndex)) {
        return cached;
    }
    auto rs = cursor();
    if (!rs) {
        return nullptr;
    }
    auto* texts = new QStringList;
    try {
        const std::vector<engine::Row> rows = rs->ReadRows(blockIndex * kBlockRows, kBlockRows);
        texts->reserve(static_cast<qsizetype>(rows.size()));
        for (const engine::Row& row : rows) {
            texts->append(row.text);
        }
    } catch (const PemlynError&) {
        // The file went away under the list: show empty rows until the next refresh.
        texts->clear();
    }
    // Failed reads are counted and cached as empty blocks too, so they are not retried until
    // setSource clears the cache.
    ++blocksRead_;
    blocks_.insert(blockIndex, texts);
    return blocks_.object(blockIndex);
}

QVariant TaglineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count_ || (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    const QStringList* texts = block(index.row() / kBlockRows);
    const int offset = index.row() % kBlockRows;
    // A block shorter than its rows, such as the last block or one whose read failed, gives an
    // empty string instead of an invalid value.
    if (!texts || offset >= texts->size()) {
        return QString();
    }
    return texts->at(offset);
}

QString TaglineListModel::textAt(int row) const {
    return data(index(row)).toString();
}

// The taglines that start with `prefix` lie in the "PrimaryKey" order between the prefix itself and
// the prefix followed by U+FFFF, which the collator places after every other character: only that
// stretch is read, from the row asked for on and then, wrapping, from its beginning. -1: none.
int TaglineListModel::findStart(const QString& prefix, int startRow, Qt::MatchFlags flags) const {
    auto source = source_.lock();
    if (!source) {
        return -1;
    }
    // The seek uses a fresh clone, so neither the source's position nor the shared cursor moves.
    auto seeker = source->Clone();
    seeker->Seek(QStringLiteral(">="), prefix);
    if (seeker->NoMatch()) {
        return -1;
    }
    const long first = seeker->AbsolutePosition();
    if (first < 0 || first >= count_) {
        return -1;
    }
    const int low = static_cast<int>(first);
    // The stretch's first row comes with the seek. In a long list its block is seldom held, and
    // reading its 256 rows would cost more than the seek itself.
    const std::optional<engine::Row> seen =
        blocks_.contains(low / kBlockRows) ? std::nullopt : seeker->current();
    auto textOf = [&](int row) { return row == low && seen ? seen->text : textAt(row); };
    const QString beyond = prefix + QChar(0xFFFF);
    const Qt::CaseSensitivity cs = (flags & Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto inStretch = [&](int row) { return row < count_ && engine::compareText(textOf(row), beyond) < 0; };
    // The first match from `from` on, before `until` and inside the stretch.
    auto scan = [&](int from, int until) {
        // The loop stops at the first row past the stretch, so a miss costs the length of the
        // stretch, not of the whole list.
        for (int row = from; row < until && inStretch(row); ++row) {
            if (textOf(row).startsWith(prefix, cs)) {
                return row;
            }
        }
        return -1;
    };
    const bool wrap = flags & Qt::MatchWrap;
    // Example: the stretch is rows 10 to 14 (low 10). A start at or before 10 scans 10 to 14. A
    // start of 12 scans 12 to 14 and, with MatchWrap, then 10 to 11. A start of 20 finds something
    // only with MatchWrap, by scanning the whole stretch.
    if (startRow <= low) {
        return scan(low, count_);
    }
    if (inStretch(startRow)) {
        const int found = scan(startRow, count_);
        return found >= 0 || !wrap ? found : scan(low, startRow);
    }
    return wrap ? scan(low, count_) : -1;
}

QModelIndexList TaglineListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                        Qt::MatchFlags flags) const {
    const Qt::MatchFlags kind = flags & Qt::MatchTypeMask;
    const bool exact = kind == Qt::MatchExactly || kind == Qt::MatchFixedString;
    const bool byText = role == Qt::DisplayRole || role == Qt::EditRole;
    auto source = source_.lock();
    // The seek path needs all of these: starts-with on the text, exactly one hit, a live source, a
    // non-empty prefix, the "PrimaryKey" order and no recursion. Any other request goes to the
    // exact path or to the base class.
    if (kind == Qt::MatchStartsWith && byText && hits == 1 && source && !value.toString().isEmpty() &&
        source->Index().compare(QStringLiteral("PrimaryKey"), Qt::CaseInsensitive) == 0 &&
        !(flags & Qt::MatchRecursive)) {
        QModelIndexList found;
        try {
            // An invalid start index searches from row 0.
            const int row = findStart(value.toString(), start.isValid() ? start.row() : 0, flags);
            if (row >= 0) {
                found.append(index(row));
            }
        } catch (const PemlynError&) {
            // A text the index cannot hold matches nothing.
        }
        return found;
    }
    if (!exact || !byText) {
        // Other kinds of match, and other roles, use the base class's row-by-row scan, which reads
        // every block it passes.
        return QAbstractListModel::match(start, role, value, hits, flags);
    }
    // The "PrimaryKey" order holds each text once without regard to case: a seek finds the one
    // candidate, and its case decides a case-sensitive match.
    const QString text = value.toString();
    QModelIndexList found;
    if (!source || text.isEmpty() || hits == 0) {
        return found;
    }
    try {
        auto seeker = source->Clone();
        seeker->Seek(QStringLiteral("="), text);
        if (seeker->NoMatch()) {
            return found;
        }
        const auto row = seeker->current();
        // As in the base class, MatchExactly always compares case, while MatchFixedString ignores
        // case unless MatchCaseSensitive is given.
        const bool caseSensitive = kind == Qt::MatchExactly || (flags & Qt::MatchCaseSensitive);
        if (!row || (caseSensitive ? row->text != text : row->text.compare(text, Qt::CaseInsensitive) != 0)) {
            return found;
        }
        const long position = seeker->AbsolutePosition();
        // The hit counts only at or after the start row, unless MatchWrap is set; an invalid start
        // has row -1, so then every position passes.
        if (position >= 0 && position < count_ && (position >= start.row() || (flags & Qt::MatchWrap))) {
            found.append(this->index(static_cast<int>(position)));
        }
    } catch (const PemlynError&) {
        // A text the index cannot hold (too long, say) matches nothing.
    }
    return found;
}

// ---- the navigator ----------------------------------------------------------------------------

DataNavigator::DataNavigator(DataControlState& state, ErrorReporter onError, QWidget* parent)
    : QWidget(parent), state_(&state), onError_(std::move(onError)) {
    // state_ is a QPointer, so sync does nothing once the state is destroyed. It runs once here to
    // take the state's current enabled and visible settings.
    setObjectName(state.name());
    auto sync = [this] {
        if (!state_) {
            return;
        }
        syncEnabledVisible(this, *state_);
        update();
    };
    connect(&state, &ControlState::changed, this, sync);
    sync();
}

QRect DataNavigator::buttonRect(Button button) const {
    // Narrow enough to leave the caption a word's room between the arrows.
    const int w = std::min(height() * 3 / 4 + 1, width() / 6);
    switch (button) {
        case First:
            return QRect(0, 0, w, height());
        case Previous:
            return QRect(w, 0, w, height());
        case Next:
            return QRect(width() - 2 * w, 0, w, height());
        case Last:
            return QRect(width() - w, 0, w, height());
    }
    return {};
}

QRect DataNavigator::captionRect() const {
    const QRect prev = buttonRect(Previous);
    const QRect next = buttonRect(Next);
    // This leaves two pixels on each side between the caption and the inner arrows, and one pixel
    // above and below. At 400x20 the caption rect is (34, 1, 332, 18).
    return QRect(prev.right() + 3, 1, next.left() - prev.right() - 5, height() - 2);
}

QString DataNavigator::shownCaption() const {
    if (!state_) {
        return {};
    }
    const QString& caption = state_->caption();
    return caption == state_->name() ? QStringLiteral("Tags") : caption;
}

QString DataNavigator::toolTipAt(const QPoint& point) const {
    switch (buttonAt(point)) {
        case First:
            return QStringLiteral("First tagline");
        case Previous:
            return QStringLiteral("Previous tagline");
        case Next:
            return QStringLiteral("Next tagline");
        case Last:
            return QStringLiteral("Last tagline");
        default:
            break;
    }
    const QString caption = shownCaption();
    // The caption gets a tooltip only when it is wider than its rect, which is exactly when
    // paintEvent shows it elided.
    if (captionRect().contains(point) && fontMetrics().horizontalAdvance(caption) > captionRect().width()) {
        return caption;
    }
    return {};
}

bool DataNavigator::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        // Even with no tip, the event is consumed and any tooltip already shown is hidden. Passing
        // the area makes Qt hide the tip once the pointer leaves that arrow or the caption.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            const int button = buttonAt(help->pos());
            const QRect area = button >= 0 ? buttonRect(static_cast<Button>(button)) : captionRect();
            QToolTip::showText(help->globalPos(), tip, this, area);
        }
        return true;
    }
    return QWidget::event(event);
}

int DataNavigator::buttonAt(const QPoint& point) const {
    // This relies on First to Last being 0 to 3 in order. A point on the caption or the frame
    // gives -1.
    for (int b = First; b <= Last; ++b) {
        if (buttonRect(static_cast<Button>(b)).contains(point)) {
            return b;
        }
    }
    return -1;
}

void DataNavigator::act(int button) {
    if (!state_) {
        return;
    }
    try {
        switch (button) {
            case First:
                state_->MoveFirst();
                break;
            case Previous:
                state_->MovePrevious();
                break;
            case Next:
                state_->MoveNext();
                break;
            case Last:
                state_->MoveLast();
                break;
            default:
                break;
        }
    } catch (const PemlynError& e) {
        if (onError_) {
            onError_(e);
        }
    }
}

void DataNavigator::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A press outside every arrow sets pressed_ to -1, so the release that follows does
        // nothing.
        pressed_ = buttonAt(event->position().toPoint());
        update();
    }
}

void DataNavigator::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressed_ < 0) {
        return;
    }
    // The pressed look is cleared either way. The move happens only when the release lands on the
    // same arrow that was pressed, as with a push button.
    const int button = pressed_;
    pressed_ = -1;
    update();
    if (buttonAt(event->position().toPoint()) == button) {
        act(button);
    }
}

void DataNavigator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    painter.fillRect(rect(), pal.button());
    qDrawShadePanel(&painter, rect(), pal, true, 1);

    const QColor arrow = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    for (int b = First; b <= Last; ++b) {
        const QRect r = buttonRect(static_cast<Button>(b));
        qDrawShadePanel(&painter, r, pal, pressed_ == b, 1, &pal.button());
        // A pressed arrow is drawn sunken, and its arrow moves one pixel down and right.
        const int shift = pressed_ == b ? 1 : 0;
        const int h = std::max(3, r.height() / 4);  // half the arrow's height
        const int cx = r.center().x() + shift;
        const int cy = r.center().y() + shift;
        painter.setPen(Qt::NoPen);
        painter.setBrush(arrow);
        const bool left = b == First || b == Previous;
        const bool bar = b == First || b == Last;
        // Example: Next at (368, 0, 16, 20) has h = 5, centre (375, 9) and tip 377, giving the
        // triangle (377,9), (372,4), (372,14). First and Last move their tip one pixel outward and
        // add a two-pixel bar just beyond it.
        const int tip = left ? cx - h / 2 - (bar ? 1 : 0) : cx + h / 2 + (bar ? 1 : 0);
        const int base = left ? tip + h : tip - h;
        painter.drawPolygon(QPolygon({QPoint(tip, cy), QPoint(base, cy - h), QPoint(base, cy + h)}));
        if (bar) {
            const int x = left ? tip - 2 : tip + 1;
            painter.drawRect(QRect(x, cy - h, 2, 2 * h + 1));
        }
    }

    if (state_) {
        const QRect caption = captionRect();
        painter.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        // The clip keeps the caption off the arrows, and the text is elided on the right to fit
        // the rect's width.
        painter.setClipRect(caption);
        painter.drawText(caption, Qt::AlignVCenter | Qt::AlignHCenter,
                         fontMetrics().elidedText(shownCaption(), Qt::ElideRight, caption.width()));
    }
}

// ---- the combo box ----------------------------------------------------------------------------

TaglineCombo::TaglineCombo(BoundComboState& state, ErrorReporter onError, QWidget* parent)
    : QComboBox(parent), state_(&state), onError_(std::move(onError)), model_(new TaglineListModel(this)) {
    setObjectName(state.name());
    setEditable(true);
    // Clicking or tabbing in gives the focus; the wheel does not.
    setFocusPolicy(Qt::StrongFocus);
    setInsertPolicy(QComboBox::NoInsert);
    // With no insert policy and no completer, typing never adds rows and nothing scans the list to
    // complete text.
    setCompleter(nullptr);
    // Never measure every row: the width is the designed one.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    setMaxVisibleItems(8);
    if (auto* list = qobject_cast<QListView*>(view())) {
        // Uniform sizes let the view size rows from one row, instead of asking each row's data,
        // which would read every block.
        list->setUniformItemSizes(true);
    }
    setModel(model_);

    connect(&state, &ControlState::changed, this, &TaglineCombo::sync);
    connect(&state, &BoundComboState::refreshRequested, this, [this] { reload(); });
    DataControlState& source = state.RowSource();
    connect(&source, &DataControlState::refreshed, this, [this] {
        // The record's row, found from the record: no look-up of its text first.
        reload(false);
        follow();
    });
    connect(&source, &DataControlState::repositioned, this, &TaglineCombo::follow);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        // syncing_ marks text the widget sets itself, and the equality test stops the state's own
        // text from echoing back to it.
        if (!syncing_ && state_ && state_->text() != text) {
            state_->setTextFromUser(text);
        }
    });
    // A row chosen in the list, by the keys or by the record moving.
    connect(this, &QComboBox::currentIndexChanged, this, &TaglineCombo::showStart);
    // The model gets its rows and the row of the state's text before sync puts that text into the
    // edit line.
    reload();
    sync();
}

void TaglineCombo::reload(bool findShown) {
    if (!state_) {
        return;
    }
    // syncing_ covers the model reset and the row change, so the text they put in the edit line is
    // not sent to the state as typing.
    syncing_ = true;
    model_->setSource(state_->RowSource().Recordset());
    const QString& text = state_->text();
    if (findShown && (text.isEmpty() || currentIndex() < 0 || itemText(currentIndex()) != text)) {
        // The row of the text shown, so that Up and Down go on from it (an index seek, not a scan).
        // The first row, where the new rows put the list, needs no look-up when it holds that text.
        setCurrentIndex(text.isEmpty() ? -1 : findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    syncing_ = false;
    // The reset and the new row may have replaced the edit line's text, so sync puts back the
    // state's text.
    sync();
}

void TaglineCombo::follow() {
    if (!state_) {
        return;
    }
    const auto& rs = state_->RowSource().Recordset();
    QString text;
    int row = -1;
    try {
        if (rs) {
            if (const auto current = rs->current()) {
                text = current->text;
                row = static_cast<int>(rs->AbsolutePosition());
            }
        }
    } catch (const PemlynError& e) {
        if (onError_) {
            onError_(e);
        }
    }
    // The form's text follows the record by itself; here only the list's row.
    syncing_ = true;
    // A position outside the model's rows clears the row instead of pointing at a missing one.
    setCurrentIndex(row < count() ? row : -1);
    syncing_ = false;
    sync();
}

void TaglineCombo::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TaglineCombo::showStart() {
    lineEdit()->setCursorPosition(0);
}

void TaglineCombo::sync() {
    if (!state_) {
        return;
    }
    syncing_ = true;
    // The text is set only when it differs, so the cursor and the selection survive the state
    // echoing the user's own typing. showStart runs only after a real change.
    if (lineEdit()->text() != state_->text()) {
        lineEdit()->setText(state_->text());
        showStart();
    }
    syncEnabledVisible(this, *state_);
    syncing_ = false;
}

}  // namespace pemlyn
