#pragma once
// The window system as the program uses it. The widgets module gives one of these once it has
// brought the toolkit up; nothing here needs a widget header.
#include "core/ports.h"

#include <QString>

namespace pemlyn {

class AppContext;

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;
    virtual Dialogs& dialogs() = 0;
    virtual Screen& screen() = 0;
    virtual bool systemTrayAvailable() = 0;
    // Builds the main window over app.frmMain, loaded or not: the window takes the form's state.
    // It lives as long as the window system.
    virtual void createMainWindow(AppContext& app) = 0;
    // Runs the window system's events until frmMain has unloaded.
    virtual void exec() = 0;
};

// The module's one entry point: makes the toolkit's application object from the program's
// arguments (argc and argv must outlive it) and returns the window system, or null when the toolkit
// cannot start. `programDir` is where help looks for pages of its own.
extern "C" {
using OpenWindowSystemFunction = WindowSystem* (*)(int* argc, char** argv, const QString* programDir);
}
inline constexpr char kOpenWindowSystemSymbol[] = "pemlyn_open_window_system";

}  // namespace pemlyn
