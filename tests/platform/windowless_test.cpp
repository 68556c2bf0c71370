// A run without windows: the timer's one tick is the run's work; what is left after it is a
// window's work.
#include "platform/windowless.h"

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// Each test starts with a loaded form and a timer enabled at 500 ms, so the run has a tick to wait
// for unless the test changes one of them.
class WindowlessTest : public ::testing::Test {
  protected:
    WindowlessTest() {
        form.load();
        timer.setInterval(500);
        timer.setEnabled(true);
    }
    // Each call is a separate run over the fixture's form and timer, so one test can run several
    // times, as the case loop below does.
    WindowlessEnd run() { return RunWindowless(form, timer); }

    FormState form{QStringLiteral("frmMain")};
    TimerState timer{QStringLiteral("tmrMain")};
    int ticks = 0;
};

TEST_F(WindowlessTest, TheTickThatEndsTheRunComesAtOnce) {
    // The tick unloads the form, so the run ends Unloaded after exactly one tick even though the
    // interval is 500 ms.
    timer.onTimer = [this] {
        ++ticks;
        form.unload();
    };
    EXPECT_EQ(run(), WindowlessEnd::Unloaded);
    EXPECT_EQ(ticks, 1);
}

TEST_F(WindowlessTest, ATickThatLeavesTheWindowLoadedHandsOverToTheWindow) {
    timer.onTimer = [this] { ++ticks; };  // the close was cancelled
    EXPECT_EQ(run(), WindowlessEnd::NeedsWindow);
    EXPECT_EQ(ticks, 1);
}

// A disabled timer and a zero interval each give NeedsWindow without calling onTimer, so ticks
// stays 0 across both cases.
TEST_F(WindowlessTest, WithoutARunningTimerThereIsNothingToWaitFor) {
    timer.onTimer = [this] { ++ticks; };
    const struct {
        bool enabled;
        int interval;
    } cases[] = {{false, 500}, {true, 0}};
    for (const auto& c : cases) {
        timer.setEnabled(c.enabled);
        timer.setInterval(c.interval);
        EXPECT_EQ(run(), WindowlessEnd::NeedsWindow);
    }
    EXPECT_EQ(ticks, 0);
}

TEST_F(WindowlessTest, AnUnloadedWindowEndsTheRunAtOnce) {
    // The form is unloaded before the run starts, so the run ends Unloaded and the timer never
    // ticks.
    form.unload();
    timer.onTimer = [this] { ++ticks; };
    EXPECT_EQ(run(), WindowlessEnd::Unloaded);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace pemlyn::test
