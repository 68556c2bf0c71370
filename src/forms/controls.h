#pragma once
// The windows as plain state: every control the logic touches is one of these small values.
// Widgets bind to them both ways; the logic reads and writes only these.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace pemlyn {

// Base of every control: name, enabled, visible, help topic, and a change notification.
class ControlState : public QObject {
    Q_OBJECT
  public:
    explicit ControlState(QString name, QObject* parent = nullptr);
    const QString& name() const { return name_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool visible() const { return visible_; }
    void setVisible(bool on);
    int helpContextId() const { return helpContextId_; }
    void setHelpContextId(int id) { helpContextId_ = id; }

    // Caption for buttons, frames, labels, menu items; the text of text boxes and combo boxes.
    const QString& text() const { return text_; }
    void setText(const QString& text);
    const QString& caption() const { return text_; }
    void setCaption(const QString& caption) { setText(caption); }

  signals:
    void changed();

  protected:
    void notify() { emit changed(); }

  private:
    QString name_;
    QString text_;
    bool enabled_ = true;
    bool visible_ = true;
    int helpContextId_ = 0;
};

// A control with a click handler. Pressing it from code runs the handler at once, to its end,
// even while the control is disabled.
class ClickableState : public ControlState {
    Q_OBJECT
  public:
    using ControlState::ControlState;
    std::function<void()> onClick;
    void press();
};

using ButtonState = ClickableState;
using FrameState = ControlState;
using LabelState = ControlState;

class CheckBoxState : public ClickableState {
    Q_OBJECT
  public:
    using ClickableState::ClickableState;
    // 0 unchecked, 1 checked.
    int value() const { return value_; }
    void setValue(int v);

  private:
    int value_ = 0;
};

class TextBoxState : public ControlState {
    Q_OBJECT
  public:
    using ControlState::ControlState;
    bool locked() const { return locked_; }
    void setLocked(bool on);
    // Selection in characters of text(); the length is 0 when nothing is selected.
    int selStart() const { return selStart_; }
    int selLength() const { return selLength_; }
    void setSelection(int start, int length);
    QString selText() const { return text().mid(selStart_, selLength_); }
    // Called by the widget binding when the user typed: no echo back to the widget.
    void setTextFromUser(const QString& text);

    // The user changed the text (typing, pasting): the Change event.
    std::function<void()> onChange;

    // Right mouse press (button 2) and the like: the widget reports the press here.
    std::function<void(int button)> onMouseDown;

    // Moves the keyboard focus to the box.
    void SetFocus() { emit focusRequested(); }

  signals:
    void focusRequested();

  private:
    bool locked_ = false;
    int selStart_ = 0;
    int selLength_ = 0;
};

class MenuItemState : public ClickableState {
    Q_OBJECT
  public:
    explicit MenuItemState(QString name, QString caption = {}, QObject* parent = nullptr);
    bool checked() const { return checked_; }
    void setChecked(bool on);
    bool isSeparator() const { return caption() == QLatin1String("-"); }

    // Sub-items, in menu order; owned by this item.
    MenuItemState& add(QString name, QString caption);
    const std::vector<MenuItemState*>& items() const { return items_; }

  private:
    bool checked_ = false;
    std::vector<MenuItemState*> items_;
};

// How many click and timer handlers are running now, nested ones included: 0 while the program
// waits for the user. Work that comes from outside (a request of another process) waits for 0.
int RunningHandlers();

class HandlerScope {
  public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

class TimerState : public ControlState {
    Q_OBJECT
  public:
    using ControlState::ControlState;
    int interval() const { return interval_; }
    void setInterval(int ms);
    std::function<void()> onTimer;
    void tick() {
        if (onTimer) {
            const HandlerScope running;
            onTimer();
        }
    }

  private:
    int interval_ = 0;
};

class StatusBarState : public ControlState {
    Q_OBJECT
  public:
    StatusBarState(QString name, int panelCount, QObject* parent = nullptr);
    int panelCount() const { return static_cast<int>(panels_.size()); }
    // Panels are numbered from 1.
    const QString& panel(int index) const;
    void setPanel(int index, const QString& text);

    // A short note across the whole bar for a few seconds, over the panels: what a command wrote.
    // The window clears it when its time is up; every note starts its time anew, the same text too.
    const QString& message() const { return message_; }
    int messageCount() const { return messageCount_; }
    void showMessage(const QString& text);
    void clearMessage();

  private:
    std::vector<QString> panels_;
    QString message_;
    int messageCount_ = 0;
};

// Placement and state of a window, in twips where the window system would give twips.
class FormState : public QObject {
    Q_OBJECT
  public:
    enum class WindowState { Normal, Minimized };
    explicit FormState(QString name, QObject* parent = nullptr);
    const QString& name() const { return name_; }

    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    bool visible() const { return visible_; }
    void setVisible(bool on);
    // Whether the window has been visible at any time (hidden in the tray since, perhaps).
    bool hasBeenShown() const { return shown_; }
    WindowState windowState() const { return windowState_; }
    void setWindowState(WindowState state);
    double left() const { return left_; }
    double top() const { return top_; }
    void setLeft(double twips);
    void setTop(double twips);
    // The outer size in twips, set by the widget (or by a test) from the real window.
    double width() const { return width_; }
    double height() const { return height_; }
    void setSize(double widthTwips, double heightTwips);

    // Window events: the widget (or a test) raises them, the logic handles them.
    std::function<void()> onLoad;
    std::function<void()> onResize;
    // Either handler sets *cancel non-zero to refuse the unload.
    std::function<void(int* cancel)> onQueryUnload;
    std::function<void(int* cancel)> onUnload;

    void load();
    // Runs the unload handlers; returns false when they refused.
    bool unload();
    bool isLoaded() const { return loaded_; }

    // What a run without a display reports and answers for this window: the text it shows, and
    // the button that Enter presses (null: none; the window is then closed by its frame).
    virtual QString promptText() const { return {}; }
    virtual ClickableState* defaultButton() { return nullptr; }
    // Where a window needs a choice that Enter cannot make, the answer of a run without a display,
    // which then replaces the prompt and the default button; returns what the run reports.
    std::function<QString()> onUnattended;

  signals:
    void changed();
    void unloaded();

  private:
    QString name_;
    QString caption_;
    bool visible_ = false;
    bool shown_ = false;
    bool loaded_ = false;
    WindowState windowState_ = WindowState::Normal;
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// The shared file dialog: properties a command does not set keep what the last use left.
struct CommonDialogState {
    QString InitDir;
    QString Filter;
    int FilterIndex = 0;
    long Flags = 0;
    QString DialogTitle;
    QString FileName;
    QString HelpFile;
    int HelpCommand = 0;
    int HelpContext = 0;
};

}  // namespace pemlyn
