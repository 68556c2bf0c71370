#pragma once
// The window system on demand. Nothing of the toolkit is loaded until a window or a box must really
// be shown; then the widgets module is loaded (or, where the widgets are linked in, called) and
// brings the toolkit up. Where no display can be opened, boxes go to standard error instead.
#include "platform/consoledialogs.h"
#include "state/windowsystem.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLibrary;

namespace pemlyn {

class WindowSystemGate {
  public:
    // `linked`: the widgets' entry point when they are linked into the program; null to load them
    // from the module beside the program.
    WindowSystemGate(int& argc, char** argv, QString programDir, OpenWindowSystemFunction linked);
    ~WindowSystemGate();

    // The window system, brought up on the first call; null when no display can be opened or the
    // toolkit could not start (said once on standard error).
    WindowSystem* open();
    // Null until open() has succeeded.
    WindowSystem* current() const { return system_; }
    // From now on open() brings nothing up: a run for scripts shows no window, even on a desktop.
    void stayWindowless() { tried_ = true; }
    // Ends the window system and its windows (before the forms they show go away).
    void close();

  private:
    int& argc_;
    char** argv_;
    QString programDir_;
    OpenWindowSystemFunction linked_;
    std::unique_ptr<QLibrary> module_;
    WindowSystem* system_ = nullptr;
    bool tried_ = false;
};

// The Dialogs port of the program: the window system's dialogs, or the console's without a display.
class GateDialogs : public Dialogs {
  public:
    explicit GateDialogs(WindowSystemGate& gate) : gate_(gate) {}
    int MsgBox(const QString& text, int style, const QString& title) override;
    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    void ShowOpen(CommonDialogState& dialog) override;
    void ShowHelp(CommonDialogState& dialog) override;
    void ShowModal(FormState& form) override;
    void PopupMenu(MenuItemState& menu, int style) override;
    void EnterWhatsThisMode() override;
    std::unique_ptr<Progress> ShowProgress(const QString& text, const QString& title) override;
    int ChooseItem(const QString& prompt, const QString& title, const QStringList& items) override;

    // The boxes of a run without a display.
    ConsoleDialogs& console() { return console_; }
    // Whether an error box (with the stop icon) has been shown in this run.
    bool errorShown() const { return errorShown_; }

  private:
    Dialogs& target();
    bool errorShown_ = false;
    WindowSystemGate& gate_;
    ConsoleDialogs console_;
};

// The screen once the window system is up; before that no screen is known (0 × 0): a window
// placed then is placed again when it is first shown.
class GateScreen : public Screen {
  public:
    explicit GateScreen(WindowSystemGate& gate) : gate_(gate) {}
    double widthTwips() const override;
    double heightTwips() const override;
    void setMousePointer(int pointer) override;

  private:
    WindowSystemGate& gate_;
};

// The process: ending it at once, and the system tray of the window system.
class ProcessShell : public Shell {
  public:
    ProcessShell(WindowSystemGate& gate, const GateDialogs& dialogs) : gate_(gate), dialogs_(dialogs) {}
    // Runs the before-end steps (release what outlives the process otherwise), flushes the
    // standard streams and ends the process without running any more events or destructors.
    void End(int exitStatus) override;
    bool SystemTrayAvailable() override;

    // A run that showed an error box on the way ends with status 1, so that cron and scripts see it.
    int ExitStatus(int exitStatus) const { return exitStatus == 0 && dialogs_.errorShown() ? 1 : exitStatus; }

    std::vector<std::function<void()>> beforeEnd;

  private:
    WindowSystemGate& gate_;
    const GateDialogs& dialogs_;
};

}  // namespace pemlyn
