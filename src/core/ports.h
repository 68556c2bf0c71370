#pragma once
// What the platform does for the logic. One real implementation each, and scripted ones for tests.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace pemlyn {

class FormState;
class MenuItemState;
struct CommonDialogState;

// Message box style numbers and the classic answers.
namespace mb {
constexpr int OkOnly = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
constexpr int DefaultButton3 = 512;

constexpr int Ok = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;

// The answers of a style's buttons, left to right.
std::vector<int> Buttons(int style);
// The answer of the default button (Enter).
int DefaultAnswer(int style);
}  // namespace mb

// A long piece of work shown to the user, who may cancel it. It is shown until it is destroyed.
class Progress {
  public:
    virtual ~Progress() = default;
    // `done` of `total` steps are done. False once the user has asked to cancel.
    virtual bool Report(long done, long total) = 0;
};

// Work shown nowhere, never cancelled: for dialogs that have no window to show it in.
class SilentProgress : public Progress {
  public:
    bool Report(long, long) override { return true; }
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Shows a message box; returns mb::Ok or mb::Cancel.
    virtual int MsgBox(const QString& text, int style, const QString& title) = 0;
    // Returns "" when cancelled.
    virtual QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // The shared open-file dialog: reads every property of `dialog`, leaves the chosen path in
    // dialog.FileName ("" when cancelled).
    virtual void ShowOpen(CommonDialogState& dialog) = 0;
    // Help: dialog.HelpFile, HelpCommand and HelpContext say what to show.
    virtual void ShowHelp(CommonDialogState& dialog) = 0;
    // Shows the form modally; returns when it has been unloaded.
    virtual void ShowModal(FormState& form) = 0;
    // Shows a menu (one with sub-items) as a pop-up at the mouse pointer; the chosen item's
    // handler runs before this returns.
    virtual void PopupMenu(MenuItemState& menu, int style) = 0;
    // The "What's This?" mode: the next click on a control shows its help topic.
    virtual void EnterWhatsThisMode() = 0;
    // A progress window with Cancel for a long piece of work; it lets window events run while it
    // reports, so that Cancel can be clicked. Short work shows nothing.
    virtual std::unique_ptr<Progress> ShowProgress(const QString& text, const QString& title) = 0;
    // Lets the user choose one of `items`; its index, or -1 when cancelled.
    virtual int ChooseItem(const QString& prompt, const QString& title, const QStringList& items) = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    virtual QDateTime now() const = 0;
};

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    // Reseeds from the clock; draws after it must not repeat a sequence because the clock did not move.
    virtual void Randomize() = 0;
    // Uniform in [0, 1).
    virtual double Rnd() = 0;
};

class Launcher {
  public:
    virtual ~Launcher() = default;
    // Starts the program by its full path, detached. False when it could not be started.
    virtual bool start(const QString& fullPath) = 0;
};

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    // The default comes back only when the key is absent; a present empty value gives "".
    virtual QString GetSetting(const QString& app, const QString& section, const QString& key,
                               const QString& defaultValue) = 0;
    // Throws PemlynError when the value cannot be kept; its description says why, naming the place.
    virtual void SaveSetting(const QString& app, const QString& section, const QString& key,
                             const QString& value) = 0;
    // Several keys written together, in this order, as one write of the store where it can: the
    // settings are saved all at once, and one write is one wait for the disk.
    virtual void SaveSection(const QString& app, const QString& section,
                             const std::vector<std::pair<QString, QString>>& values) {
        for (const auto& [key, value] : values) {
            SaveSetting(app, section, key, value);
        }
    }
};

class InstanceGuard {
  public:
    virtual ~InstanceGuard() = default;
    // True when another instance of the program runs for this user and program directory. The
    // first call claims the place for this instance; a place left by a crashed instance is free.
    virtual bool PrevInstance() = 0;
};

class Screen {
  public:
    // Mouse pointers, by their classic numbers.
    static constexpr int kDefaultPointer = 0;
    static constexpr int kHourglass = 11;

    virtual ~Screen() = default;
    // The screen's size in twips (15 twips are one pixel at 96 dpi).
    virtual double widthTwips() const = 0;
    virtual double heightTwips() const = 0;
    // The pointer over every window of the program, until it is set back to kDefaultPointer. With no
    // window system up there is no pointer to change.
    virtual void setMousePointer(int pointer) {}
};

class EventPump {
  public:
    virtual ~EventPump() = default;
    // Lets waiting window events run.
    virtual void DoEvents() = 0;
};

// The process the program runs in.
class Shell {
  public:
    virtual ~Shell() = default;
    // Ends the program at once with this exit status: no other window event runs. In the program
    // this never returns; a test's shell records the end and throws, so code after it never runs.
    virtual void End(int exitStatus) = 0;
    // Whether a system tray can hold the program's icon now.
    virtual bool SystemTrayAvailable() = 0;
};

}  // namespace pemlyn
