/*
 * Builds a whole program run for one test: PEMLYN_HOME points at a temporary directory while the
 * TestApp lives, every port points at a member double, and the destructor frees the context before
 * it restores the environment.
 */
#include "support/test_app.h"

#include "app/wiring.h"

#include <gtest/gtest.h>

namespace pemlyn::test {

TestApp::TestApp() : settings(settingsDir_.filePath(QStringLiteral("Pemlyn.ini"))) {
    EXPECT_TRUE(dir_.isValid());
    EXPECT_TRUE(settingsDir_.isValid());
    // Kept apart from the value because qgetenv gives an empty array both for an unset variable
    // and for one set to empty, and the destructor has to tell the two apart.
    hadHome_ = qEnvironmentVariableIsSet("PEMLYN_HOME");
    oldHome_ = qgetenv("PEMLYN_HOME");
    qputenv("PEMLYN_HOME", dir_.path().toUtf8());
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
    app = std::make_unique<AppContext>(ports, dir_.path());
    // The tagline function on, as the settings' default gives it to every real run.
    app->state.gNoTag = 1;
    app->state.gSigCachePath = path(QStringLiteral("QV-0032.SMV"));
    app->state.gTagCachePath = path(QStringLiteral("QV-0033.SMV"));
    WireApplication(*app);
}

TestApp::~TestApp() {
    // Release the database before its folder goes.
    app.reset();
    if (hadHome_) {
        qputenv("PEMLYN_HOME", oldHome_);
    } else {
        qunsetenv("PEMLYN_HOME");
    }
}

QString TestApp::path(const QString& name) const {
    return dir_.filePath(name);
}

QString TestApp::settingsFile() const {
    return settingsDir_.filePath(QStringLiteral("Pemlyn.ini"));
}

}  // namespace pemlyn::test
