#pragma once
// One run of the program on the desktop: the real ports, the logic's handlers and the main window.
// main() uses it, and so do the widget tests and the benchmarks that want the real window.
#include "app/appcontext.h"
#include "app/settingsstore.h"
#include "app/systemports.h"
#include "signature/random.h"
#include "ui/widgets/mainwindow.h"
#include "ui/widgets/qtdialogs.h"

#include <memory>

class QApplication;

namespace pemlyn {

// The real platform behind every port the program has so far.
class DesktopPorts {
  public:
    explicit DesktopPorts(const QString& programDir) : dialogs(programDir) {}
    Ports ports();

    QtDialogs dialogs;
    QtEventPump events;
    QtScreen screen;
    SystemClock clock;
    SystemRandom random;
    IniSettingsStore settings;
};

// Installs the logic's handlers on app.frmMain: its load and its own events.
void WireApplication(AppContext& app);

// WireApplication, then the main window bound to app.frmMain, neither loaded nor shown. When the
// app's dialogs are the real ones, they open over this window.
std::unique_ptr<MainWindow> createMainWindow(AppContext& app);

// The whole program after QApplication is made: load, show, run. Returns the exit code.
// With PEMLYN_QUIT_AFTER_FIRST_PAINT=1 in the environment the program ends as soon as the main
// window has been painted once, without the closing sequence (start-up timing).
int runPemlyn(QApplication& qapp);

}  // namespace pemlyn
