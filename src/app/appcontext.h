#pragma once
// Everything one run of the program holds: the state, the main window's form, the ports and the
// signature engine. The real program and every test build one of these.
#include "app/appstate.h"
#include "core/ports.h"
#include "signature/csig.h"
#include "ui/forms/frmmain.h"

#include <QString>

namespace pemlyn {

struct Ports {
    Dialogs* dialogs = nullptr;
    Clock* clock = nullptr;
    RandomSource* random = nullptr;
    SettingsStore* settings = nullptr;
    Launcher* launcher = nullptr;
    InstanceGuard* instance = nullptr;
    EventPump* events = nullptr;
    Screen* screen = nullptr;
};

class AppContext {
  public:
    AppContext(Ports ports, QString programDir) : ports(ports), programDir(std::move(programDir)) {}
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    Ports ports;
    // The program directory: $PEMLYN_HOME, else the per-user data folder. No trailing separator.
    QString programDir;
    AppState state;
    FrmMain frmMain;
    cSig gSig{*this};

    Dialogs& dialogs() { return *ports.dialogs; }
    Clock& clock() { return *ports.clock; }
};

// $PEMLYN_HOME when set, else the per-user data folder; created when missing.
QString ResolveProgramDir();

}  // namespace pemlyn
