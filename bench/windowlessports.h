#pragma once
// The real ports of a run without windows, for benchmarks that run the program's logic on a home of
// their own. A box is a line on standard error in such a run: here they are counted instead.
#include "platform/clock.h"
#include "platform/consoledialogs.h"
#include "platform/eventpump.h"
#include "platform/instanceguard.h"
#include "platform/launcher.h"
#include "platform/random.h"
#include "platform/settingsstore.h"
#include "state/appcontext.h"

#include <QString>

class BenchScreen : public pemlyn::Screen {
  public:
    double widthTwips() const override { return 0; }
    double heightTwips() const override { return 0; }
};

// Ending the program would end the benchmark: it stays.
class BenchShell : public pemlyn::Shell {
  public:
    void End(int) override {}
    bool SystemTrayAvailable() override { return false; }
};

struct WindowlessPorts {
    explicit WindowlessPorts(const QString& home)
        : settings(home + QStringLiteral("/Pemlyn.ini")), instance(home) {}

    int boxes = 0;
    QString lastBox;
    pemlyn::ConsoleDialogs dialogs{[this](const QString& line) {
        ++boxes;
        lastBox = line;
    }};
    pemlyn::SystemClock clock;
    pemlyn::SystemRandom random;
    pemlyn::IniSettingsStore settings;
    pemlyn::ProcessLauncher launcher;
    pemlyn::LockFileInstanceGuard instance;
    pemlyn::QtEventPump events;
    BenchScreen screen;
    BenchShell shell;

    pemlyn::Ports ports() {
        pemlyn::Ports p;
        p.dialogs = &dialogs;
        p.clock = &clock;
        p.random = &random;
        p.settings = &settings;
        p.launcher = &launcher;
        p.instance = &instance;
        p.events = &events;
        p.screen = &screen;
        p.shell = &shell;
        return p;
    }
};
