// The rotation timer on the event loop: it follows the form's enabled state and interval, and a
// tick never runs inside the previous one.
#include "platform/timerdriver.h"
#include "support/core_app.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

TEST(TimerDriver, FollowsEnabledAndIntervalAndTicks) {
    coreApp();
    TimerState state{QStringLiteral("tmrThing")};
    state.setEnabled(false);
    state.setInterval(65000);
    QtTimerDriver driver(state);
    const QTimer& timer = driver.timer();
    EXPECT_FALSE(timer.isActive());
    state.setEnabled(true);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 65000);
    state.setInterval(500);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 500);
    state.setInterval(0);
    EXPECT_FALSE(timer.isActive());  // no interval, no ticks
    state.setInterval(1);
    int ticks = 0;
    state.onTimer = [&] {
        ++ticks;
        state.setEnabled(false);
    };
    EXPECT_TRUE(runEventsUntil([&] { return ticks == 1; }));
    EXPECT_FALSE(timer.isActive());
}

TEST(TimerDriver, ATimerAlreadyRunningWhenTheDriverComesStartsAtOnce) {
    coreApp();
    TimerState state{QStringLiteral("tmrThing")};
    state.setInterval(500);
    state.setEnabled(true);
    QtTimerDriver driver(state);
    EXPECT_TRUE(driver.timer().isActive());
    EXPECT_EQ(driver.timer().interval(), 500);
}

TEST(TimerDriver, ATickInsideAModalLoopOfThePreviousTickIsDropped) {
    coreApp();
    TimerState state{QStringLiteral("tmrThing")};
    state.setInterval(1);
    QtTimerDriver driver(state);
    int depth = 0;
    int deepest = 0;
    int ticks = 0;
    state.onTimer = [&] {
        ++ticks;
        deepest = std::max(deepest, ++depth);
        if (ticks == 1) {
            // Like a message box: a nested event loop long enough for many more timeouts.
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 50) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
        }
        --depth;
    };
    state.setEnabled(true);
    EXPECT_TRUE(runEventsUntil([&] { return ticks >= 2; }));
    state.setEnabled(false);
    EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace pemlyn::test
