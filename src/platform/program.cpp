#include "platform/program.h"

#include "app/appcontext.h"
#include "app/commandline.h"
#include "app/wiring.h"
#include "forms/formplacement.h"
#include "platform/clock.h"
#include "platform/eventpump.h"
#include "platform/gate.h"
#include "platform/instanceguard.h"
#include "platform/launcher.h"
#include "platform/random.h"
#include "platform/settingsstore.h"
#include "platform/timerdriver.h"
#include "platform/windowless.h"

#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdio>

namespace pemlyn {

namespace {

void sayOnStandardError(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

QString ArgumentText(int argc, char** argv) {
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        words << QFile::decodeName(argv[i]);
    }
    return words.join(QLatin1Char(' '));
}

QString NeedsDesktopMessage() {
    return QStringLiteral(
        "Pemlyn: the main window needs a desktop session, and no display could be opened.\n"
        "Pemlyn: \"pemlyn unload\" rotates the tagline without one (\"pemlyn start\" also starts the mail "
        "reader).");
}

int RunProgram(int& argc, char** argv, OpenWindowSystemFunction linked) {
#ifndef Q_OS_WIN
    // A write past the file-size limit (ulimit -f) fails with its number (61) and is reported like a
    // full disk, instead of ending the program in the middle of a write.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const QString commandLine = ArgumentText(argc, argv);
    const bool commandLineRun = IsCommandLineRun(commandLine);
    const QString programDir = ResolveProgramDir();

    WindowSystemGate gate(argc, argv, programDir, linked);
    GateDialogs dialogs(gate);
    GateScreen screen(gate);
    ProcessShell shell(gate);
    SystemClock clock;
    SystemRandom random;
    IniSettingsStore settings;
    ProcessLauncher launcher;
    LockFileInstanceGuard instance(programDir);
    QtEventPump events;

    Ports ports;
    ports.dialogs = &dialogs;
    ports.clock = &clock;
    ports.random = &random;
    ports.settings = &settings;
    ports.launcher = &launcher;
    ports.instance = &instance;
    ports.events = &events;
    ports.screen = &screen;
    ports.shell = &shell;
    AppContext app(ports, programDir);
    app.state.commandLine = commandLine;
    shell.beforeEnd = {[&app] { app.gSig.CloseDB(); }, [&instance] { instance.release(); }};
    WireApplication(app);

    // A normal start shows its window: bring the window system up first, so that the load places
    // the window on the real screen and its boxes open as they will later.
    if (!commandLineRun) {
        WindowSystem* system = gate.open();
        if (!system) {
            sayOnStandardError(NeedsDesktopMessage());
            return 1;
        }
        system->createMainWindow(app);
    }

    app.frmMain.load();
    if (app.frmMain.isLoaded() && commandLineRun) {
        // No window yet: the timer's tick does the run's work.
        RunWindowless(app.frmMain, app.frmMain.tmrMain, SleepFor);
    }
    int status = 0;
    if (app.frmMain.isLoaded()) {
        WindowSystem* system = gate.open();
        if (!system) {
            sayOnStandardError(NeedsDesktopMessage());
            status = 1;
        } else {
            if (commandLineRun) {
                system->createMainWindow(app);
                // Placed while no screen was known: place it on the real one.
                CenterForm(app.frmMain, 0, app.screen());
            }
            QtTimerDriver timer(app.frmMain.tmrMain);
            app.frmMain.setVisible(true);
            system->exec();
        }
    }
    gate.close();
    return status;
}

}  // namespace pemlyn
