/*
 * Implements the setters of the control and window state objects; most store a new value and emit
 * changed() only when it really differs, so bound widgets redraw only on a real change. Click and
 * timer handlers run inside a HandlerScope, which keeps a process-wide count of handlers in
 * progress. A text box keeps its selection clamped to its text, and typing updates it with signals
 * blocked before the Change handler runs. A form's unload asks onQueryUnload, then onUnload, and
 * stops at the first that sets cancel.
 */
#include "forms/controls.h"

#include <QSignalBlocker>

#include <algorithm>

namespace pemlyn {

ControlState::ControlState(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

void ControlState::setEnabled(bool on) {
    if (enabled_ != on) {
        enabled_ = on;
        notify();
    }
}

void ControlState::setVisible(bool on) {
    if (visible_ != on) {
        visible_ = on;
        notify();
    }
}

void ControlState::setText(const QString& text) {
    if (text_ != text) {
        text_ = text;
        notify();
    }
}

namespace {
// Only HandlerScope raises and lowers it, so nested handlers each count and it is 0 only when none
// is running.
int runningHandlers = 0;
}  // namespace

int RunningHandlers() {
    return runningHandlers;
}

HandlerScope::HandlerScope() {
    ++runningHandlers;
}

HandlerScope::~HandlerScope() {
    --runningHandlers;
}

void ClickableState::press() {
    if (onClick) {
        // The scope wraps the call, so the count drops again even when onClick throws.
        const HandlerScope running;
        onClick();
    }
}

void CheckBoxState::setValue(int v) {
    if (value_ != v) {
        value_ = v;
        notify();
    }
}

void TextBoxState::setLocked(bool on) {
    if (locked_ != on) {
        locked_ = on;
        notify();
    }
}

void TextBoxState::setSelection(int start, int length) {
    const int size = static_cast<int>(text().size());
    // Start is clamped into [0, size] first, so the upper bound size - start is never negative;
    // with 5 characters, setSelection(7, 3) gives start 5, length 0.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    if (start != selStart_ || length != selLength_) {
        selStart_ = start;
        selLength_ = length;
        notify();
    }
}

void TextBoxState::setTextFromUser(const QString& text) {
    // Compared before setText, since afterwards the text would already equal the new one.
    const bool changedText = text != this->text();
    {
        // Blocks changed() for both setters, so the widget that sent the typing gets no echo; the
        // old selection is re-clamped to the new text, e.g. start 3, length 5 in a text cut to 4
        // characters becomes length 1.
        const QSignalBlocker block(this);
        setText(text);
        setSelection(selStart_, selLength_);
    }
    if (changedText && onChange) {
        onChange();
    }
}

MenuItemState::MenuItemState(QString name, QString caption, QObject* parent)
    : ClickableState(std::move(name), parent) {
    setCaption(caption);
}

void MenuItemState::setChecked(bool on) {
    if (checked_ != on) {
        checked_ = on;
        notify();
    }
}

MenuItemState& MenuItemState::add(QString name, QString caption) {
    // Parented to this item, so Qt deletes sub-items with it; items_ only keeps their menu order.
    auto* item = new MenuItemState(std::move(name), std::move(caption), this);
    items_.push_back(item);
    return *item;
}

void TimerState::setInterval(int ms) {
    if (interval_ != ms) {
        interval_ = ms;
        notify();
    }
}

StatusBarState::StatusBarState(QString name, int panelCount, QObject* parent)
    : ControlState(std::move(name), parent), panels_(static_cast<size_t>(panelCount)) {}

const QString& StatusBarState::panel(int index) const {
    static const QString none;
    // Indexes out of range, 0 included, get a static empty string so the returned reference stays
    // valid.
    if (index < 1 || index > panelCount()) {
        return none;
    }
    return panels_[static_cast<size_t>(index - 1)];
}

void StatusBarState::setPanel(int index, const QString& text) {
    if (index < 1 || index > panelCount()) {
        return;
    }
    auto& panel = panels_[static_cast<size_t>(index - 1)];
    if (panel != text) {
        panel = text;
        notify();
    }
}

void StatusBarState::showMessage(const QString& text) {
    message_ = text;
    // Notifies and counts even for the same text, so the window can restart the note's time on
    // every call.
    ++messageCount_;
    notify();
}

void StatusBarState::clearMessage() {
    if (!message_.isEmpty()) {
        message_.clear();
        notify();
    }
}

FormState::FormState(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

void FormState::setCaption(const QString& caption) {
    if (caption_ != caption) {
        caption_ = caption;
        emit changed();
    }
}

void FormState::setVisible(bool on) {
    // Once set it stays set; hiding the window never clears it.
    shown_ = shown_ || on;
    if (visible_ != on) {
        visible_ = on;
        emit changed();
    }
}

void FormState::setWindowState(WindowState state) {
    if (windowState_ != state) {
        windowState_ = state;
        emit changed();
        // onResize runs only on a real change of state, after changed() has gone out.
        if (onResize) {
            onResize();
        }
    }
}

void FormState::setLeft(double twips) {
    if (left_ != twips) {
        left_ = twips;
        emit changed();
    }
}

void FormState::setTop(double twips) {
    if (top_ != twips) {
        top_ = twips;
        emit changed();
    }
}

void FormState::setSize(double widthTwips, double heightTwips) {
    width_ = widthTwips;
    height_ = heightTwips;
}

void FormState::load() {
    // A second load does nothing, so onLoad runs once per load and unload cycle.
    if (loaded_) {
        return;
    }
    loaded_ = true;
    if (onLoad) {
        onLoad();
    }
}

bool FormState::unload() {
    if (!loaded_) {
        return true;
    }
    // Both handlers share one cancel value; a non-zero answer returns false with the form still
    // loaded.
    int cancel = 0;
    if (onQueryUnload) {
        onQueryUnload(&cancel);
        if (cancel != 0) {
            return false;
        }
    }
    if (onUnload) {
        onUnload(&cancel);
        if (cancel != 0) {
            return false;
        }
    }
    // Visible is cleared without changed(); only unloaded() is emitted.
    loaded_ = false;
    visible_ = false;
    emit unloaded();
    return true;
}

}  // namespace pemlyn
