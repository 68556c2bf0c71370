#include "platform/program.h"

#include "app/appcontext.h"
#include "app/closing.h"
#include "app/commandline.h"
#include "app/transfer.h"
#include "app/wiring.h"
#include "forms/formplacement.h"
#include "platform/clock.h"
#include "platform/endsignals.h"
#include "platform/eventpump.h"
#include "platform/gate.h"
#include "platform/instanceguard.h"
#include "platform/launcher.h"
#include "platform/random.h"
#include "platform/settingsstore.h"
#include "platform/timerdriver.h"
#include "platform/windowless.h"
#include "signature/rotation.h"

#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <optional>

namespace pemlyn {

namespace {

void sayOnStandardError(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

namespace {

QStringList argumentWords(int argc, char** argv) {
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        words << QFile::decodeName(argv[i]);
    }
    return words;
}

void sayOnStandardOutput(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace

QString ArgumentText(int argc, char** argv) {
    return argumentWords(argc, argv).join(QLatin1Char(' '));
}

QString NeedsDesktopMessage() {
    return QStringLiteral(
        "Pemlyn: the main window needs a desktop session, and no display could be opened.\n"
        "Pemlyn: \"pemlyn unload\" rotates the tagline without one (\"pemlyn start\" also starts the mail "
        "reader).");
}

QString NothingToRotateMessage(const NoRotation& reason, const QString& settingsFile) {
    return QStringLiteral(
               "Pemlyn: the tagline is not set to rotate (%1), so this run waits in its main window, "
               "and no display could be opened.\n"
               "Pemlyn: %2, or set %3 under [Settings] in %4.")
        .arg(reason.why, reason.inMenus, reason.inSettings, settingsFile);
}

QString UsageText() {
    const QString settingsFile = IniSettingsStore().filePath(QStringLiteral("Pemlyn"));
    QString programDir = qEnvironmentVariable("PEMLYN_HOME");
    if (programDir.isEmpty()) {
        programDir = QStringLiteral("~/.local/share/Pemlyn (or $PEMLYN_HOME)");
    }
    return QStringLiteral(
               "Usage: pemlyn [start | unload]\n"
               "       pemlyn --import FILE | --export FILE\n"
               "       pemlyn --check [FILE]\n"
               "       pemlyn --help | --version\n"
               "\n"
               "Ostrel's Signature Generator keeps a signature file up to date: your signature and\n"
               "one tagline from a tagline database.\n"
               "\n"
               "  (nothing)  open the main window (needs a desktop session)\n"
               "  unload     rotate the tagline as the settings say, write the signature file, and end;\n"
               "             needs no display: for autostart, cron or a systemd timer\n"
               "  start      the same, and start the configured mail reader on the way out\n"
               "The word must be the whole command line, in any letter case.\n"
               "\n"
               "  --import FILE  add the taglines of FILE to the tagline database the settings name:\n"
               "                 a legacy Jet database (.mdb), a fortune file or a text list (one\n"
               "                 tagline a line); duplicates, empty ones and ones longer than 255\n"
               "                 characters are skipped; all or nothing\n"
               "  --export FILE  write the taglines of that database to FILE in the order of their\n"
               "                 record numbers: a text list when FILE ends in .txt, otherwise a\n"
               "                 fortune file (run strfile on it for fortune's index)\n"
               "Both need no display, show a progress line on standard error and print a summary.\n"
               "  --check [FILE] check that database (or FILE) as Pemlyn opens it, with SQLite's own\n"
               "                 integrity check; indexes out of order are rebuilt, and taglines\n"
               "                 that differ from another only in letter case go to NAME.duplicates.txt\n"
               "                 beside it; exit 0 sound or repaired, 1 damaged (nothing changed)\n"
               "\n"
               "Files:\n"
               "  program directory  %1\n"
               "                     (the tagline database Pemlyn32.mdb, QV-0032.SMV, QV-0033.SMV)\n"
               "  settings           %2\n"
               "\n"
               "Exit status:\n"
               "  0  the run ended normally\n"
               "  1  an error was reported on the way, or the main window was needed and no display\n"
               "     could be opened\n")
        .arg(programDir, settingsFile);
}

QString VersionLine() {
    return QStringLiteral("pemlyn %1.%2.%3")
        .arg(PEMLYN_VERSION_MAJOR)
        .arg(PEMLYN_VERSION_MINOR)
        .arg(PEMLYN_VERSION_REVISION);
}

int RunProgram(int& argc, char** argv, OpenWindowSystemFunction linked) {
#ifndef Q_OS_WIN
    // A write past the file-size limit (ulimit -f) fails with its number (61) and is reported like a
    // full disk, instead of ending the program in the middle of a write.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const QString commandLine = ArgumentText(argc, argv);
    // Asked of every command-line program; nothing is started, read or written for them.
    if (commandLine == QLatin1String("--help") || commandLine == QLatin1String("-h")) {
        const QByteArray text = UsageText().toLocal8Bit();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        return 0;
    }
    if (commandLine == QLatin1String("--version")) {
        const QByteArray text = VersionLine().toLocal8Bit() + '\n';
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        return 0;
    }
    const std::optional<TransferRequest> transfer = ParseTransferArguments(argumentWords(argc, argv));
    const bool commandLineRun = IsCommandLineRun(commandLine);
    const QString programDir = ResolveProgramDir();

    WindowSystemGate gate(argc, argv, programDir, linked);
    GateDialogs dialogs(gate);
    GateScreen screen(gate);
    ProcessShell shell(gate, dialogs);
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

    if (transfer) {
        // For scripts: boxes are lines on standard error, whether there is a display or not.
        gate.stayWindowless();
        const int status = RunTransfer(app, *transfer, sayOnStandardOutput);
        return shell.ExitStatus(status);
    }

    // A normal start shows its window: bring the window system up first, so that the load places
    // the window on the real screen and its boxes open as they will later.
    // From the moment a window can be shown, the end of the session keeps what the run holds.
    std::optional<EndOnSignals> endOnSignals;
    auto endCleanlyOnSignals = [&] { endOnSignals.emplace([&app] { EndSession(app); }); };
    if (!commandLineRun) {
        WindowSystem* system = gate.open();
        if (!system) {
            sayOnStandardError(NeedsDesktopMessage());
            return 1;
        }
        endCleanlyOnSignals();
        system->createMainWindow(app);
    }

    app.frmMain.load();
    if (app.frmMain.isLoaded() && commandLineRun) {
        // No window yet: the timer's tick does the run's work.
        RunWindowless(app.frmMain, app.frmMain.tmrMain);
    }
    int status = 0;
    if (app.frmMain.isLoaded()) {
        WindowSystem* system = gate.open();
        if (!system) {
            // A command-line run only stays when it had nothing to tick: say why, not just "no display".
            const NoRotation reason = WhyNothingRotates(app);
            const bool nothingToRotate =
                commandLineRun && !app.frmMain.tmrMain.enabled() && !reason.why.isEmpty();
            sayOnStandardError(
                nothingToRotate ? NothingToRotateMessage(reason, settings.filePath(QStringLiteral("Pemlyn")))
                                : NeedsDesktopMessage());
            status = 1;
        } else {
            if (commandLineRun) {
                system->createMainWindow(app);
                // Placed while no screen was known: place it on the real one.
                CenterForm(app.frmMain, 0, app.screen());
            }
            if (!endOnSignals) {
                endCleanlyOnSignals();
            }
            QtTimerDriver timer(app.frmMain.tmrMain);
            app.frmMain.setVisible(true);
            system->exec();
            if (app.frmMain.isLoaded()) {
                // The window system quit under the window (the desktop's session ended).
                EndSession(app);
            }
        }
    }
    gate.close();
    return shell.ExitStatus(status);
}

}  // namespace pemlyn
