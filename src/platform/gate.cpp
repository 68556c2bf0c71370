/*
 * Brings the window system up only when it is needed, and routes the program's ports through it.
 * WindowSystemGate::open finds a display and sets QT_QPA_PLATFORM to match. It then calls the
 * linked entry point, or one resolved from the widgets module beside the program, and it tries
 * only once. GateDialogs sends each call to the window system's dialogs when open() gives one, and
 * to its console dialogs otherwise. GateScreen and ProcessShell use only a window system that is
 * already open and never start one.
 */
#include "platform/gate.h"

#include "platform/display.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace pemlyn {

namespace {

void sayOnStandardError(const QString& line) {
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

// The folder of the running program, found without an application object.
QString programFolder(char** argv) {
#ifdef Q_OS_LINUX
    // On Linux, /proc/self/exe is the running executable whatever argv[0] says; its canonical path
    // resolves the link.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists()) {
        return QFileInfo(self.canonicalFilePath()).absolutePath();
    }
#endif
    // Otherwise falls back to argv[0], taken relative to the current folder, or to the current
    // folder itself when there is no argv.
    return argv && argv[0] ? QFileInfo(QFile::decodeName(argv[0])).absolutePath() : QDir::currentPath();
}

}  // namespace

WindowSystemGate::WindowSystemGate(int& argc, char** argv, QString programDir,
                                   OpenWindowSystemFunction linked)
    : argc_(argc), argv_(argv), programDir_(std::move(programDir)), linked_(linked) {}

WindowSystemGate::~WindowSystemGate() {
    close();
}

WindowSystem* WindowSystemGate::open() {
    // tried_ makes a failure final: later calls return null at once without probing the display
    // again. stayWindowless sets the same flag.
    if (system_ || tried_) {
        return system_;
    }
    tried_ = true;
    const std::optional<QString> platform = FindDisplay();
    if (!platform) {
        return nullptr;
    }
    if (!platform->isEmpty()) {
        // Set before the toolkit starts so that it opens the platform found reachable. An empty
        // result leaves the caller's own setting in place.
        qputenv("QT_QPA_PLATFORM", platform->toLatin1());
    }
    OpenWindowSystemFunction openSystem = linked_;
#ifdef PEMLYN_WIDGETS_MODULE_FILE
    if (!openSystem) {
        // The module's file name is fixed at build time. When its entry symbol cannot be resolved,
        // the loader's error goes to standard error and no window system is started.
        const QString file = programFolder(argv_) + QStringLiteral("/" PEMLYN_WIDGETS_MODULE_FILE);
        module_ = std::make_unique<QLibrary>(file);
        openSystem = reinterpret_cast<OpenWindowSystemFunction>(module_->resolve(kOpenWindowSystemSymbol));
        if (!openSystem) {
            sayOnStandardError(QStringLiteral("Pemlyn: cannot load its windows: ") + module_->errorString());
            return nullptr;
        }
    }
#endif
    if (!openSystem) {
        sayOnStandardError(QStringLiteral("Pemlyn: this program was built without its windows"));
        return nullptr;
    }
    // argc_ refers to the caller's own count, so the toolkit can change it when it takes its
    // options.
    system_ = openSystem(&argc_, argv_, &programDir_);
    return system_;
}

void WindowSystemGate::close() {
    // Deleting null does nothing, so close can run more than once; the destructor calls it again.
    delete system_;
    system_ = nullptr;
    // The module stays loaded: the toolkit it brought keeps handlers registered for the process.
}

Dialogs& GateDialogs::target() {
    // Any call can be the one that brings the window system up. After a failed try it goes
    // straight to the console.
    if (WindowSystem* system = gate_.open()) {
        return system->dialogs();
    }
    return console_;
}

int GateDialogs::MsgBox(const QString& text, int style, const QString& title) {
    // Recorded before the box is shown, so console boxes count as well; ProcessShell reads the
    // flag for the exit status.
    if (style & mb::Critical) {
        errorShown_ = true;
    }
    return target().MsgBox(text, style, title);
}

QString GateDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    return target().InputBox(prompt, title, defaultText);
}

void GateDialogs::ShowOpen(CommonDialogState& dialog) {
    target().ShowOpen(dialog);
}

void GateDialogs::ShowHelp(CommonDialogState& dialog) {
    target().ShowHelp(dialog);
}

void GateDialogs::ShowModal(FormState& form) {
    target().ShowModal(form);
}

void GateDialogs::PopupMenu(MenuItemState& menu, int style) {
    target().PopupMenu(menu, style);
}

void GateDialogs::EnterWhatsThisMode() {
    target().EnterWhatsThisMode();
}

std::unique_ptr<Progress> GateDialogs::ShowProgress(const QString& text, const QString& title) {
    return target().ShowProgress(text, title);
}

int GateDialogs::ChooseItem(const QString& prompt, const QString& title, const QStringList& items) {
    return target().ChooseItem(prompt, title, items);
}

double GateScreen::widthTwips() const {
    // current() never starts the window system, so until it is up the screen reads as 0 × 0.
    WindowSystem* system = gate_.current();
    return system ? system->screen().widthTwips() : 0;
}

double GateScreen::heightTwips() const {
    WindowSystem* system = gate_.current();
    return system ? system->screen().heightTwips() : 0;
}

void GateScreen::setMousePointer(int pointer) {
    if (WindowSystem* system = gate_.current()) {
        system->screen().setMousePointer(pointer);
    }
}

// The before-end steps run in the order they were added.
void ProcessShell::End(int exitStatus) {
    for (const auto& step : beforeEnd) {
        step();
    }
    // _exit skips the C library's own flushing of its buffers, so both streams are flushed here
    // first.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(ExitStatus(exitStatus));
}

bool ProcessShell::SystemTrayAvailable() {
    // There is no tray until the window system has been opened.
    WindowSystem* system = gate_.current();
    return system && system->systemTrayAvailable();
}

}  // namespace pemlyn
