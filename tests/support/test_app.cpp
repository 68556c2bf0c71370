#include "support/test_app.h"

#include <gtest/gtest.h>

namespace pemlyn::test {

double QueuedRandom::Rnd() {
    if (values.empty()) {
        return 0.5;
    }
    double v = values.front();
    values.pop_front();
    return v;
}

TestApp::TestApp() {
    EXPECT_TRUE(dir_.isValid());
    hadHome_ = qEnvironmentVariableIsSet("PEMLYN_HOME");
    oldHome_ = qgetenv("PEMLYN_HOME");
    qputenv("PEMLYN_HOME", dir_.path().toUtf8());
    Ports ports;
    ports.dialogs = &dialogs;
    ports.clock = &clock;
    ports.random = &random;
    ports.screen = &screen;
    app = std::make_unique<AppContext>(ports, dir_.path());
    app->state.gSigCachePath = path(QStringLiteral("QV-0032.SMV"));
    app->state.gTagCachePath = path(QStringLiteral("QV-0033.SMV"));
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

}  // namespace pemlyn::test
