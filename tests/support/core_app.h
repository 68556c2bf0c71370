#pragma once
// An application object for tests that need Qt's event loop but no window system.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace pemlyn::test {

inline QCoreApplication* coreApp() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "pemlyn-test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    return QCoreApplication::instance();
}

// Runs the event loop until `done` holds or `timeoutMs` passed; true when it held.
inline bool runEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace pemlyn::test
