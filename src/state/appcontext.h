#pragma once
// Everything one run of the program holds: the state, the main window's form, the ports and the
// signature engine. The real program and every test build one of these.
#include "core/ports.h"
#include "forms/frmmain.h"
#include "state/appstate.h"
#include "state/csig.h"

#include <QString>

namespace pemlyn {

// One of each port. The program and every test give a full set: AppContext refuses a missing one.
struct Ports {
    Dialogs* dialogs = nullptr;
    Clock* clock = nullptr;
    RandomSource* random = nullptr;
    SettingsStore* settings = nullptr;
    Launcher* launcher = nullptr;
    InstanceGuard* instance = nullptr;
    EventPump* events = nullptr;
    Screen* screen = nullptr;
    Shell* shell = nullptr;
};

class AppContext {
  public:
    // Throws std::invalid_argument when a port is missing.
    AppContext(Ports ports, QString programDir);
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    // Tests may swap a port for another one; never for none.
    Ports ports;
    // The program directory: $PEMLYN_HOME, else the per-user data folder. No trailing separator.
    QString programDir;
    AppState state;
    FrmMain frmMain;
    cSig gSig{*this};

    Dialogs& dialogs() { return *ports.dialogs; }
    Clock& clock() { return *ports.clock; }
    RandomSource& random() { return *ports.random; }
    SettingsStore& settings() { return *ports.settings; }
    Launcher& launcher() { return *ports.launcher; }
    InstanceGuard& instance() { return *ports.instance; }
    EventPump& events() { return *ports.events; }
    Screen& screen() { return *ports.screen; }
    Shell& shell() { return *ports.shell; }
};

// $PEMLYN_HOME when set, else the per-user data folder; created when missing.
QString ResolveProgramDir();
// The user's cache folder for Pemlyn ($XDG_CACHE_HOME/Pemlyn, else ~/.cache/Pemlyn); not created here.
QString UserCacheFolder();

}  // namespace pemlyn
