// Letting waiting events run: the application's queued events when there is an application, and
// nothing (no crash, no wait) before one exists.
#include "platform/eventpump.h"
#include "support/core_app.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

TEST(EventPump, RunsTheEventsThatWait) {
    coreApp();
    QtEventPump pump;
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    pump.DoEvents();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace pemlyn::test
