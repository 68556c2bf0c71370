#pragma once
// One run of the program's logic for a test: a temporary program directory (PEMLYN_HOME), its own
// settings file, a test double for every other port, and the program's own wiring.
#include "platform/settingsstore.h"
#include "state/appcontext.h"
#include "support/scripted_dialogs.h"
#include "support/test_ports.h"

#include <QTemporaryDir>

#include <memory>

namespace pemlyn::test {

class TestApp {
  public:
    TestApp();
    ~TestApp();

    QString path(const QString& name) const;  // a file in the temporary program directory
    QString home() const { return dir_.path(); }
    QString settingsFile() const;

    ScriptedDialogs dialogs;
    FixedClock clock;
    QueuedRandom random;
    FixedScreen screen;
    ScriptedLauncher launcher;
    ScriptedInstanceGuard instance;
    CountingEventPump events;
    ScriptedShell shell;

  private:
    QTemporaryDir dir_;
    QTemporaryDir settingsDir_;
    QByteArray oldHome_;
    bool hadHome_ = false;

  public:
    IniSettingsStore settings;
    std::unique_ptr<AppContext> app;

    AppContext& operator*() { return *app; }
    AppContext* operator->() { return app.get(); }
};

}  // namespace pemlyn::test
