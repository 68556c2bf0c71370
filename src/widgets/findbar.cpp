/*
 * Provides the find bar over the tagline list: an edit line, a note label and previous, next and
 * close buttons in one row. sync decides visibility from the form's txtFind and dbcTagline states.
 * Typing, the buttons and Enter in the edit all lead to find. find looks the text up in a
 * TaglineSearch that search() builds from the data control's recordset, keeps until the recordset
 * is refreshed, and moves the combo's current row to the match.
 */
#include "widgets/findbar.h"

#include "tagdb/tagsearch.h"
#include "widgets/binders.h"
#include "widgets/taglinelist.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace pemlyn {

namespace {
const QString kNotFound = QStringLiteral("Not found");
}  // namespace

FindBar::FindBar(AppContext& app, TaglineCombo* list, QWidget* parent)
    : QFrame(parent), app_(app), list_(list) {
    FrmMain& f = app.frmMain;
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 1, 1, 1);
    row->setSpacing(3);
    auto* label = new QLabel(QStringLiteral("Find:"), this);
    edit_ = new QLineEdit(this);
    edit_->setClearButtonEnabled(false);
    // Input is limited to 255 characters.
    edit_->setMaxLength(255);
    edit_->setToolTip(
        QStringLiteral("Any part of a tagline; Enter or F3: next, Shift+F3: previous, "
                       "Escape: close"));
    label->setBuddy(edit_);
    auto tool = [this](const QString& text, const QString& tip) {
        auto* button = new QToolButton(this);
        button->setText(text);
        button->setToolTip(tip);
        button->setAutoRaise(true);
        // The buttons take no focus, so clicking one leaves the caret in the edit line.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    previous_ = tool(QStringLiteral("\u25B2"), QStringLiteral("Previous match (Shift+F3)"));
    next_ = tool(QStringLiteral("\u25BC"), QStringLiteral("Next match (F3)"));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("findNote"));
    QToolButton* closer = tool(QStringLiteral("\u2715"), QStringLiteral("Close (Escape)"));
    row->addWidget(label);
    row->addWidget(edit_, 1);
    row->addWidget(note_);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addWidget(closer);

    // What is typed reads as in any text box, not in the frame's caption colour.
    {
        // Only Text and Base are replaced, in three colour groups; every other role keeps what the
        // frame passes down.
        QPalette standard = edit_->palette();
        const QPalette application = QApplication::palette(edit_);
        for (const auto role : {QPalette::Text, QPalette::Base}) {
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                standard.setColor(group, role, application.color(group, role));
            }
        }
        edit_->setPalette(standard);
    }
    bindTextBox(edit_, f.txtFind);
    // The filter sees Enter and Escape before the line edit does.
    edit_->installEventFilter(this);
    // textEdited fires only on the user's edits, not on setText, so text set from the form state
    // does not start a search.
    connect(edit_, &QLineEdit::textEdited, this, &FindBar::typed);
    connect(previous_, &QToolButton::clicked, this, [this] { findAgain(false); });
    connect(next_, &QToolButton::clicked, this, [this] { findAgain(true); });
    connect(closer, &QToolButton::clicked, this, &FindBar::close);
    connect(&f.txtFind, &ControlState::changed, this, &FindBar::sync);
    // Opened again: the text looked for last, ready to be typed over.
    connect(&f.txtFind, &TextBoxState::focusRequested, edit_, &QLineEdit::selectAll);
    connect(&f.dbcTagline, &ControlState::changed, this, &FindBar::sync);
    // Another file, or a tagline added, changed or deleted: read again when next needed.
    connect(&f.dtaTagline, &DataControlState::refreshed, this, [this] { search_.reset(); });
    sync();
}

FindBar::~FindBar() = default;

QString FindBar::note() const {
    return note_->text();
}

void FindBar::sync() {
    const FrmMain& f = app_.frmMain;
    // Open only while the list can be used: not during the demonstration.
    const bool open = f.txtFind.visible() && f.dbcTagline.enabled();
    // isHidden() equal to open means the widget disagrees with the state. Acting only then keeps
    // raise and the index build from repeating on every change.
    if (isHidden() == open) {
        setVisible(open);
        if (open) {
            raise();
            // Read as the bar opens, so that the first key typed answers at once.
            search();
        }
    }
}

const TaglineSearch* FindBar::search() {
    // A null result leaves search_ empty, so the next call tries again, for example once a
    // recordset exists.
    if (!search_) {
        const auto& rs = app_.frmMain.dtaTagline.Recordset();
        if (!rs) {
            return nullptr;
        }
        try {
            search_ = std::make_unique<TaglineSearch>(*rs);
        } catch (const PemlynError&) {
            return nullptr;  // the file went away under the list: nothing to find in
        }
    }
    return search_.get();
}

void FindBar::typed() {
    find(true, true);
}

void FindBar::findAgain(bool forward) {
    find(forward, false);
}

void FindBar::find(bool forward, bool fromCurrent) {
    const QString text = edit_->text();
    // Empty text never builds the index, and it clears the note instead of saying "Not found".
    const TaglineSearch* index = text.isEmpty() ? nullptr : search();
    if (!index || index->count() == 0) {
        note_->setText(text.isEmpty() ? QString() : kNotFound);
        return;
    }
    const int rows = index->count();
    const int current = list_->currentIndex();
    int from = 0;
    if (current < 0) {
        // With no current row, a forward search starts at row 0 and a backward one at the last
        // row.
        from = forward ? 0 : rows - 1;
    } else if (fromCurrent) {
        from = current;
    } else {
        // Example with 5 rows: current 0 searching back gives (-1 % 5 + 5) % 5 = 4; current 4
        // searching forward gives 0.
        from = ((forward ? current + 1 : current - 1) % rows + rows) % rows;  // round past either end
    }
    const int row = index->Find(text, from, forward);
    if (row < 0) {
        note_->setText(kNotFound);
        return;
    }
    // Said when the search went round past the last (or first) tagline to find it.
    const bool round = current >= 0 && (forward ? row < current : row > current);
    note_->setText(round ? (forward ? QStringLiteral("From the top") : QStringLiteral("From the bottom"))
                         : QString());
    // The index may count more rows than the combo holds; a match beyond the combo's rows leaves
    // the selection unchanged.
    if (row < list_->count()) {
        list_->setCurrentIndex(row);
    }
}

void FindBar::close() {
    FrmMain& f = app_.frmMain;
    // Closing goes through the form state; sync, connected to its change signal, is what shows and
    // hides the bar.
    f.txtFind.setVisible(false);
    note_->clear();
    list_->setFocus(Qt::OtherFocusReason);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift with Enter reverses the direction; any other key goes on to the base handler.
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
            case Qt::Key_Escape:
                close();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                findAgain(!shift);
                return true;
            default:
                break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace pemlyn
