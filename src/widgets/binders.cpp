/*
 * Keeps each control state and its Qt widget in step in both directions. Every binder is a QObject
 * child of its widget, so it dies with the widget, and it holds the state through a QPointer, so
 * each method does nothing once the state is gone. The pattern is the same throughout: sync copies
 * the state into the widget while a syncing_ flag is raised, and push or the event filter carries
 * the user's changes back only while that flag is down, so a change made by sync never echoes into
 * the state. Menu actions carry a property naming their item, which menuItemOf reads back.
 */
#include "widgets/binders.h"

#include "widgets/crlftext.h"
#include "widgets/helpwindow.h"
#include "widgets/twips.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace pemlyn {

namespace {

// The classic mouse button codes.
int buttonCode(Qt::MouseButton button) {
    // Any other button maps to 0, and routeMouseDown passes a 0 press to no handler.
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

// Escape with a modifier held, such as Shift+Escape, does not count.
bool isPlainEscape(const QKeyEvent* key) {
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

// ---- captioned controls -----------------------------------------------------------------------

QString shownCaption(const QAbstractButton* widget) {
    // These overloads let bindCaptioned read and write the caption of each widget kind through one
    // template.
    return widget->text();
}
QString shownCaption(const QGroupBox* widget) {
    return widget->title();
}
QString shownCaption(const QLabel* widget) {
    return widget->text();
}
void showCaption(QAbstractButton* widget, const QString& caption) {
    widget->setText(caption);
}
void showCaption(QGroupBox* widget, const QString& caption) {
    widget->setTitle(caption);
}
void showCaption(QLabel* widget, const QString& caption) {
    widget->setText(caption);
}

// Caption, enabled and visible, now and on every change; `more` syncs what the kind adds.
template <class Widget, class More>
void bindCaptioned(Widget* widget, const ControlState& state, More more, const QString& taken = {}) {
    // The connection's context is the widget, so the lambda stops running when either the widget
    // or the state is destroyed.
    auto sync = [widget, &state, more, taken] {
        // For example, with caption "&Open" and taken "o", the widget shows "Open".
        const QString caption = captionWithFreeKey(state.caption(), taken);
        if (shownCaption(widget) != caption) {
            showCaption(widget, caption);
        }
        // The kind's extra sync runs before enabled and visible are applied.
        more();
        syncEnabledVisible(widget, state);
    };
    QObject::connect(&state, &ControlState::changed, widget, sync);
    sync();
}

// ---- text boxes -------------------------------------------------------------------------------

// Mouse presses in a text box go to its form's mouse-down handler; true when the event is used up.
bool routeMouseDown(TextBoxState* state, QEvent* event) {
    // With no handler the event passes on untouched, so the box's own context menu appears.
    if (!state || !state->onMouseDown) {
        return false;
    }
    // A press is passed on after the handler runs, so the box still takes focus and places its
    // caret.
    if (event->type() == QEvent::MouseButtonPress) {
        const int code = buttonCode(static_cast<QMouseEvent*>(event)->button());
        if (code != 0) {
            // The copy keeps the callable alive even if the call assigns a new onMouseDown.
            auto handler = state->onMouseDown;  // the handler may replace itself
            handler(code);
        }
        return false;
    }
    // The box's own mouse-down handler decides what a right press shows.
    return event->type() == QEvent::ContextMenu;
}

class PlainTextBinder : public QObject {
  public:
    // The original caret width is kept so that unlocking restores it. The filter sits on the
    // viewport because that is where a QPlainTextEdit receives its mouse events.
    PlainTextBinder(QPlainTextEdit* edit, TextBoxState& state)
        : QObject(edit), edit_(edit), state_(&state), caretWidth_(edit->cursorWidth()) {
        // Tab moves focus instead of inserting a tab character.
        edit->setTabChangesFocus(true);
        edit->viewport()->installEventFilter(this);
        connect(&state, &ControlState::changed, this, &PlainTextBinder::sync);
        connect(edit, &QPlainTextEdit::textChanged, this, &PlainTextBinder::push);
        connect(edit, &QPlainTextEdit::cursorPositionChanged, this, &PlainTextBinder::push);
        connect(edit, &QPlainTextEdit::selectionChanged, this, &PlainTextBinder::push);
        sync();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return routeMouseDown(state_, event) || QObject::eventFilter(watched, event);
    }

  private:
    QString widgetText() const {
        // toPlainText would turn non-breaking spaces into blanks.
        QString text = edit_->document()->toRawText();
        // The raw text keeps Qt's Unicode block and line separators, so both become '\n' before
        // any comparison.
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return text;
    }

    void push() {
        if (syncing_ || !state_) {
            return;
        }
        // The two texts are compared in the widget's form, so only a real edit reaches
        // setTextFromUser.
        const QString shown = widgetText();
        if (textForWidget(state_->text()) != shown) {
            state_->setTextFromUser(textFromWidget(shown));
        }
        const QTextCursor cursor = edit_->textCursor();
        // The selection is stored as a start and a non-negative length, whichever way the user
        // dragged.
        const int from = std::min(cursor.anchor(), cursor.position());
        const int to = std::max(cursor.anchor(), cursor.position());
        // Positions are mapped against the state's text after the update, because offsets in the
        // widget's text and in the state's text can differ.
        const int start = widgetToFormPosition(state_->text(), from);
        const int end = widgetToFormPosition(state_->text(), to);
        state_->setSelection(start, end - start);
    }

    void sync() {
        if (!state_) {
            return;
        }
        syncing_ = true;
        const QString& text = state_->text();
        const QString shown = textForWidget(text);
        if (widgetText() != shown) {
            edit_->setPlainText(shown);
        }
        // An out-of-range selection is clamped. For example, with text size 5, selStart 7 and
        // selLength 3, start and end both become 5, which puts the caret at the end; a negative
        // length collapses to the start.
        const int size = static_cast<int>(text.size());
        const int start = std::clamp(state_->selStart(), 0, size);
        const int end = std::clamp(start + state_->selLength(), start, size);
        const int from = formToWidgetPosition(text, start);
        const int to = formToWidgetPosition(text, end);
        QTextCursor cursor = edit_->textCursor();
        // The cursor moves only when the selected span differs, so a selection the user dragged
        // backwards keeps its direction.
        if (std::min(cursor.anchor(), cursor.position()) != from ||
            std::max(cursor.anchor(), cursor.position()) != to) {
            cursor.setPosition(from);
            cursor.setPosition(to, QTextCursor::KeepAnchor);
            edit_->setTextCursor(cursor);
        }
        if (edit_->isReadOnly() != state_->locked()) {
            edit_->setReadOnly(state_->locked());
        }
        // setReadOnly replaces the interaction flags, so the selectable flags are set again on
        // every sync while the box is locked.
        if (state_->locked()) {
            // Locked boxes keep their text selectable, like the classic ones.
            edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        }
        // A caret would promise typing that a locked box refuses.
        const int caret = state_->locked() ? 0 : caretWidth_;
        if (edit_->cursorWidth() != caret) {
            edit_->setCursorWidth(caret);
        }
        syncEnabledVisible(edit_, *state_);
        syncing_ = false;
    }

    QPlainTextEdit* edit_;
    // The state can be destroyed before the widget; every method checks this pointer first.
    QPointer<TextBoxState> state_;
    int caretWidth_;
    bool syncing_ = false;
};

// A single-line box: selection offsets go straight across with no text mapping, and the filter is
// installed on the edit itself.
class LineEditBinder : public QObject {
  public:
    LineEditBinder(QLineEdit* edit, TextBoxState& state) : QObject(edit), edit_(edit), state_(&state) {
        edit->installEventFilter(this);
        connect(&state, &ControlState::changed, this, &LineEditBinder::sync);
        connect(edit, &QLineEdit::textChanged, this, &LineEditBinder::push);
        connect(edit, &QLineEdit::cursorPositionChanged, this, &LineEditBinder::push);
        connect(edit, &QLineEdit::selectionChanged, this, &LineEditBinder::push);
        sync();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return routeMouseDown(state_, event) || QObject::eventFilter(watched, event);
    }

  private:
    void push() {
        if (syncing_ || !state_) {
            return;
        }
        if (edit_->text() != state_->text()) {
            state_->setTextFromUser(edit_->text());
        }
        // With no selection, the caret position becomes the start and the length is 0.
        if (edit_->hasSelectedText()) {
            state_->setSelection(edit_->selectionStart(), edit_->selectionLength());
        } else {
            state_->setSelection(edit_->cursorPosition(), 0);
        }
    }

    void sync() {
        if (!state_) {
            return;
        }
        syncing_ = true;
        if (edit_->text() != state_->text()) {
            edit_->setText(state_->text());
        }
        const int start = state_->selStart();
        const int length = state_->selLength();
        // What the widget currently shows, in the same start-and-length form as the state.
        const int shownStart = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
        const int shownLength = edit_->hasSelectedText() ? edit_->selectionLength() : 0;
        if (shownStart != start || shownLength != length) {
            // A zero or negative length places only the caret at start.
            if (length > 0) {
                edit_->setSelection(start, length);
            } else {
                edit_->setCursorPosition(start);
            }
        }
        // Unlike the multi-line box, a locked line edit keeps its caret.
        edit_->setReadOnly(state_->locked());
        syncEnabledVisible(edit_, *state_);
        syncing_ = false;
    }

    QLineEdit* edit_;
    QPointer<TextBoxState> state_;
    bool syncing_ = false;
};

// ---- menus ------------------------------------------------------------------------------------

const char* const kMenuItemProperty = "pemlynMenuItem";

void bindAction(QAction* action, MenuItemState& item, bool runHandler) {
    // This property is what menuItemOf reads back to find the item behind a chosen action.
    action->setProperty(kMenuItemProperty, QVariant::fromValue<QObject*>(&item));
    if (item.helpContextId() != 0) {
        action->setWhatsThis(helpTopicText(item.helpContextId()));
    }
    auto sync = [action, &item] {
        action->setSeparator(item.isSeparator());
        // A separator with text would be drawn as a titled section.
        const QString text = item.isSeparator() ? QString() : item.caption();
        if (action->text() != text) {
            action->setText(text);
        }
        action->setEnabled(item.enabled());
        action->setVisible(item.visible());
        // Only a checked item shows a mark; the mark is never the user's to toggle.
        action->setCheckable(item.checked());
        action->setChecked(item.checked());
    };
    QObject::connect(&item, &ControlState::changed, action, sync);
    sync();
    if (runHandler) {
        QObject::connect(action, &QAction::triggered, action, [action, &item, sync] {
            // The item's handler may destroy the action, for example by rebuilding the menu, so
            // sync runs again only if the action still exists.
            QPointer<QAction> alive(action);
            item.press();
            if (alive) {
                sync();  // the toolkit may have toggled the mark
            }
        });
    }
}

// An item with no children becomes an action. An item with children becomes a submenu, whose own
// action is bound without a handler, so opening a submenu runs nothing. With ReturnOnly, leaf
// actions are still bound but run no handler.
void populate(QMenu* menu, MenuItemState& parent, MenuTriggers triggers) {
    for (MenuItemState* item : parent.items()) {
        if (item->items().empty()) {
            auto* action = new QAction(menu);
            menu->addAction(action);
            bindAction(action, *item, triggers == MenuTriggers::RunHandlers);
        } else {
            auto* sub = new QMenu(menu);
            sub->setAttribute(Qt::WA_WindowPropagation);  // the window's font
            sub->setObjectName(item->name());
            populate(sub, *item, triggers);
            menu->addMenu(sub);
            bindAction(sub->menuAction(), *item, false);
        }
    }
}

// ---- windows ----------------------------------------------------------------------------------

class FormBinder : public QObject {
  public:
    // Seeding the last place from the form means the first sync does not move the window, and the
    // window system's own placement stands.
    FormBinder(QWidget* window, FormState& form) : QObject(window), window_(window), form_(&form) {
        lastLeft_ = form.left();
        lastTop_ = form.top();
        window->installEventFilter(this);
        connect(&form, &FormState::changed, this, &FormBinder::sync);
        connect(&form, &FormState::unloaded, this, [this] {
            // The Hide event caused by an unload is not written back as the form's visibility.
            syncing_ = true;
            window_->hide();
            syncing_ = false;
        });
        updateSize();
        sync();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || !form_) {
            return QObject::eventFilter(watched, event);
        }
        switch (event->type()) {
            case QEvent::WindowStateChange:
                if (!syncing_) {
                    // Any state other than minimised, maximised included, is reported as Normal.
                    const bool minimized = window_->windowState() & Qt::WindowMinimized;
                    form_->setWindowState(minimized ? FormState::WindowState::Minimized
                                                    : FormState::WindowState::Normal);
                }
                break;
            case QEvent::Show:
            case QEvent::Hide:
                // The window system hides and shows minimised windows on its own; only explicit
                // showing and hiding is the form's visibility.
                if (!syncing_ && !event->spontaneous()) {
                    form_->setVisible(event->type() == QEvent::Show);
                }
                updateSize();
                break;
            case QEvent::Move:
                // The place is compared in pixels, so rounding between twips and pixels does not
                // start a loop. Recording the last place keeps the next sync from moving the
                // window back.
                if (!syncing_ && window_->isVisible()) {
                    const QPoint at = window_->pos();
                    if (twipsToPixelsX(form_->left(), window_) != at.x() ||
                        twipsToPixelsY(form_->top(), window_) != at.y()) {
                        lastLeft_ = pixelsToTwipsX(at.x(), window_);
                        lastTop_ = pixelsToTwipsY(at.y(), window_);
                        syncing_ = true;  // the form follows; nothing to push back
                        form_->setLeft(lastLeft_);
                        form_->setTop(lastTop_);
                        syncing_ = false;
                    }
                }
                break;
            case QEvent::Resize:
                updateSize();
                break;
            case QEvent::KeyPress:
                // In a dialog, Escape is closing by the frame.
                if (qobject_cast<QDialog*>(window_) && isPlainEscape(static_cast<QKeyEvent*>(event))) {
                    // close() delivers a Close event, which the Close case below turns into an
                    // unload.
                    window_->close();
                    return true;
                }
                break;
            case QEvent::Close:
                if (form_->isLoaded()) {
                    QPointer<QWidget> alive(window_);
                    // When the form refuses, the close is ignored and the window stays. The unload
                    // may also destroy the window, in which case the event is consumed without
                    // touching it. A form that is not loaded closes normally.
                    if (!form_->unload()) {
                        event->ignore();
                        return true;
                    }
                    if (!alive) {
                        return true;
                    }
                }
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void updateSize() {
        if (!form_) {
            return;
        }
        // The frame geometry includes the window frame; before the window is shown the frame may
        // be unknown, so the size is never taken smaller than the client size.
        QSize size = window_->frameGeometry().size();
        if (!window_->isVisible()) {
            size = size.expandedTo(window_->size());
        }
        form_->setSize(pixelsToTwipsX(size.width(), window_), pixelsToTwipsY(size.height(), window_));
    }

    void sync() {
        if (!form_ || syncing_) {
            return;
        }
        syncing_ = true;
        // Each property is written only when it differs, and the whole sync runs under syncing_,
        // so the resulting window events are not read as user changes.
        if (window_->windowTitle() != form_->caption()) {
            window_->setWindowTitle(form_->caption());
        }
        const bool wantMinimized = form_->windowState() == FormState::WindowState::Minimized;
        const Qt::WindowStates states = window_->windowState();
        if (bool(states & Qt::WindowMinimized) != wantMinimized) {
            window_->setWindowState(wantMinimized ? (states | Qt::WindowMinimized)
                                                  : (states & ~Qt::WindowMinimized));
        }
        // Place the window only when the form's place changed, so the window system's own
        // placement stands until the form sets one.
        if (form_->left() != lastLeft_ || form_->top() != lastTop_) {
            lastLeft_ = form_->left();
            lastTop_ = form_->top();
            window_->move(twipsToPixelsX(lastLeft_, window_), twipsToPixelsY(lastTop_, window_));
        }
        if (form_->visible() != window_->isVisible()) {
            if (form_->visible()) {
                // Showing also raises and activates the window, so it comes to the front.
                window_->show();
                window_->raise();
                window_->activateWindow();
            } else {
                window_->hide();
            }
        }
        syncing_ = false;
    }

    QWidget* window_;
    QPointer<FormState> form_;
    double lastLeft_ = 0;
    double lastTop_ = 0;
    bool syncing_ = false;
};

}  // namespace

void syncEnabledVisible(QWidget* widget, const ControlState& state) {
    widget->setEnabled(state.enabled());
    // isHidden() equal to visible() means the two disagree, and only then is setVisible called.
    if (widget->isHidden() == state.visible()) {
        widget->setVisible(state.visible());
    }
}

void bindTextBox(QPlainTextEdit* edit, TextBoxState& state) {
    // The binder is parented to the edit and lives as long as it. The focus connection ends when
    // either side is destroyed.
    new PlainTextBinder(edit, state);
    QObject::connect(&state, &TextBoxState::focusRequested, edit,
                     [edit] { edit->setFocus(Qt::OtherFocusReason); });
}

void bindTextBox(QLineEdit* edit, TextBoxState& state) {
    new LineEditBinder(edit, state);
    QObject::connect(&state, &TextBoxState::focusRequested, edit,
                     [edit] { edit->setFocus(Qt::OtherFocusReason); });
}

// Examples: "Save &As" gives "a"; "R&&D" gives empty. A trailing '&' is ignored, because the loop
// stops before the last character.
QString accessKeyOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (caption[i + 1] != QLatin1Char('&')) {
                return caption[i + 1].toLower();
            }
            ++i;  // "&&" is an ampersand
        }
    }
    return {};
}

// For example, "&File" with taken "fe" gives "File". Only the first real marker is removed, and
// any "&&" is left as it is.
QString captionWithFreeKey(const QString& caption, const QString& taken) {
    const QString key = accessKeyOf(caption);
    if (key.isEmpty() || !taken.contains(key)) {
        return caption;
    }
    QString shown = caption;
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown[i] == QLatin1Char('&')) {
            if (shown[i + 1] != QLatin1Char('&')) {
                shown.remove(i, 1);
                break;
            }
            ++i;
        }
    }
    return shown;
}

void bindButton(QAbstractButton* button, ClickableState& state, const QString& taken) {
    bindCaptioned(
        button, state, [] {}, taken);
    QObject::connect(button, &QAbstractButton::clicked, &state, [&state] { state.press(); });
}

void bindCheckBox(QCheckBox* box, CheckBoxState& state) {
    // Any non-zero value shows as checked.
    bindCaptioned(box, state, [box, &state] { box->setChecked(state.value() != 0); });
    QObject::connect(box, &QAbstractButton::clicked, &state, [box, &state] {
        // The value is stored before press, so the click handler reads the new value.
        state.setValue(box->isChecked() ? 1 : 0);
        state.press();
    });
}

void bindFrame(QGroupBox* frame, FrameState& state) {
    bindCaptioned(frame, state, [] {});
}

void bindLabel(QLabel* label, LabelState& state) {
    // With plain text, a caption is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    bindCaptioned(label, state, [] {});
}

QMenu* buildMenu(MenuItemState& menu, QWidget* parent, MenuTriggers triggers) {
    auto* qmenu = new QMenu(parent);
    qmenu->setAttribute(Qt::WA_WindowPropagation);
    qmenu->setObjectName(menu.name());
    populate(qmenu, menu, triggers);
    // Binding the menu's own action makes the title follow the item's caption, without attaching a
    // handler.
    bindAction(qmenu->menuAction(), menu, false);
    return qmenu;
}

QString accessKeysOf(const std::vector<MenuItemState*>& menus) {
    QString keys;
    for (const MenuItemState* menu : menus) {
        // A menu whose caption has no marker adds nothing.
        keys += accessKeyOf(menu->caption());
    }
    return keys;
}

void bindMenuBar(QMenuBar* bar, const std::vector<MenuItemState*>& menus) {
    for (MenuItemState* menu : menus) {
        // Menu bar items always run their handlers.
        bar->addMenu(buildMenu(*menu, bar, MenuTriggers::RunHandlers));
    }
}

MenuItemState* menuItemOf(const QAction* action) {
    if (!action) {
        return nullptr;
    }
    // The cast gives null when the action has no such property or it names an object that is not a
    // MenuItemState.
    return qobject_cast<MenuItemState*>(action->property(kMenuItemProperty).value<QObject*>());
}

void bindForm(QWidget* window, FormState& form) {
    // The binder is owned by the window and is destroyed with it.
    new FormBinder(window, form);
}

}  // namespace pemlyn
