#include "platform/program.h"

#include "app/closing.h"
#include "app/printsig.h"
#include "app/settingscommands.h"
#include "app/transfer.h"
#include "app/wiring.h"
#include "forms/formplacement.h"
#include "platform/clock.h"
#include "platform/endsignals.h"
#include "platform/eventpump.h"
#include "platform/gate.h"
#include "platform/handoff.h"
#include "platform/instanceguard.h"
#include "platform/launcher.h"
#include "platform/random.h"
#include "platform/settingsstore.h"
#include "platform/timerdriver.h"
#include "platform/windowless.h"
#include "signature/rotation.h"
#include "state/appcontext.h"
#include "state/commandline.h"

#include <QFile>
#include <QStringList>
#include <QThread>

#include <algorithm>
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

namespace {

QStringList argumentWords(int argc, char** argv) {
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        words << QFile::decodeName(argv[i]);
    }
    return words;
}

void writeOnStandardOutput(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void sayOnStandardOutput(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void writeToStandardOutput(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Everything on standard input, up to `limit` bytes.
QByteArray readStandardInput(qint64 limit) {
    QByteArray bytes;
    char block[65536];
    while (bytes.size() < limit) {
        const size_t got = std::fread(block, 1, sizeof block, stdin);
        if (got == 0) {
            break;
        }
        bytes.append(block, static_cast<qsizetype>(got));
    }
    return bytes;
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
    qsizetype column = 0;
    for (const SettingsKey& key : SettingsKeys()) {
        column = std::max(column, key.name.size() + 2);
    }
    QString keys;
    for (const SettingsKey& key : SettingsKeys()) {
        keys += QStringLiteral("  ") + key.name.leftJustified(column) +
                (key.values.isEmpty() ? QStringLiteral("(kept by the program: printed, never set)")
                                      : key.values) +
                QLatin1Char('\n');
    }
    return QStringLiteral(
               "Usage: pemlyn [start | unload]\n"
               "       pemlyn --import SOURCE... [--table NAME] [--column NAME] [--quiet]\n"
               "       pemlyn --export FILE [--quiet]\n"
               "       pemlyn --settings | --set KEY=VALUE [--set KEY=VALUE]...\n"
               "       pemlyn --print [--next]\n"
               "       pemlyn --check [FILE]\n"
               "       pemlyn --help | --version\n"
               "\n"
               "Ostrel's Signature Generator keeps a signature file up to date: your signature and\n"
               "one tagline from a tagline database.\n"
               "\n"
               "  (nothing)  open the main window (needs a desktop session)\n"
               "  unload     rotate the tagline as the settings say, write the signature file, and end;\n"
               "             needs no display: for autostart, cron or a systemd timer; silent when all\n"
               "             went well\n"
               "  start      the same, and start the configured mail reader on the way out\n"
               "The word must be the whole command line, in any letter case.\n"
               "\n"
               "Options (none needs a display; none opens a window):\n") +
           OptionsHelp() +
           QStringLiteral(
               "For mutt: set signature=\"pemlyn --print --next|\"\n"
               "\n"
               "Settings (--settings prints them, --set changes them):\n") +
           keys +
           QStringLiteral(
               "\n"
               "Files:\n"
               "  program directory  %1\n"
               "                     (the tagline database Pemlyn32.mdb, QV-0032.SMV, QV-0033.SMV)\n"
               "  settings           %2\n"
               "\n"
               "Exit status:\n"
               "  0  the run ended normally\n"
               "  1  an error was reported on the way, or the main window was needed and no display\n"
               "     could be opened\n"
               "  2  the command line was not understood, or --set refused a value (nothing changed)\n"
               "\n"
               "The manual page pemlyn(1) says more, with examples for cron and systemd.\n")
               .arg(programDir, settingsFile);
}

QString VersionLine() {
    return QStringLiteral("pemlyn %1.%2.%3")
        .arg(PEMLYN_VERSION_MAJOR)
        .arg(PEMLYN_VERSION_MINOR)
        .arg(PEMLYN_VERSION_REVISION);
}

int RunProgram(int& argc, char** argv, OpenWindowSystemFunction linked) {
    // A write past the file-size limit (ulimit -f) fails with its number (61) and is reported like a
    // full disk, instead of ending the program in the middle of a write.
    std::signal(SIGXFSZ, SIG_IGN);
    const QString commandLine = ArgumentText(argc, argv);
    const CommandLineRequest request = ParseCommandLine(argumentWords(argc, argv));
    using Action = CommandLineRequest::Action;
    // Nothing is started, read or written for these.
    switch (request.action) {
        case Action::UsageError:
            sayOnStandardError(UsageErrorText(request.error));
            return 2;
        case Action::Help: {
            const QByteArray text = UsageText().toLocal8Bit();
            std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
            return 0;
        }
        case Action::Version:
            sayOnStandardOutput(VersionLine());
            return 0;
        default:
            break;
    }
    const bool commandLineRun = request.action == Action::Rotate;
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
    app.state.pickOnly = commandLineRun || request.action == Action::Print;
    app.state.orderStampFolder = UserCacheFolder();
    shell.beforeEnd = {[&app] { app.gSig.CloseDB(); }, [&instance] { instance.release(); }};
    WireApplication(app);

    if (request.action != Action::Window && request.action != Action::Rotate) {
        // For scripts: boxes are lines on standard error, whether there is a display or not.
        gate.stayWindowless();
        dialogs.console().setProgressShown(!request.quiet);
        int status = 0;
        switch (request.action) {
            case Action::Import:
            case Action::Export:
            case Action::Check:
                status = RunTransfer(app, request,
                                     {sayOnStandardOutput, writeToStandardOutput, readStandardInput});
                break;
            case Action::Settings:
                for (const QString& line : SettingsLines(app)) {
                    sayOnStandardOutput(line);
                }
                break;
            case Action::Set:
                status = SetSettings(app, request.assignments, sayOnStandardError);
                break;
            case Action::Print:
                // For mail programs: the answer of a running window within a second.
                status = RunPrint(
                    app, PrintRequest{request.next, request.printTarget},
                    [&programDir] { return AskRunningInstance(programDir, 1000); }, writeOnStandardOutput,
                    sayOnStandardError);
                break;
            default:
                break;
        }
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
                // The list will walk the whole index: checked first, as any start of the window does.
                app.state.pickOnly = false;
                app.gSig.CheckDBOrder();
                system->createMainWindow(app);
                // Placed while no screen was known: place it on the real one.
                CenterForm(app.frmMain, 0, app.screen());
            }
            if (!endOnSignals) {
                endCleanlyOnSignals();
            }
            QtTimerDriver timer(app.frmMain.tmrMain);
            // "pemlyn --print --next" asks this window for the change; it answers only while it waits
            // for the user (inside the main loop, no box or dialog open).
            const int mainLoopLevel = QThread::currentThread()->loopLevel() + 1;
            HandOffServer handOff(programDir, [&app, mainLoopLevel] {
                return ChangeTagForPrint(app, QThread::currentThread()->loopLevel() <= mainLoopLevel);
            });
            // The program usually ends from inside the loop, past every destructor.
            shell.beforeEnd.push_back([socket = HandOffSocketPath(programDir)] { QFile::remove(socket); });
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
