// The hand-off between a print run and the running window: the answers the window gives, and what
// the print run hears when nobody answers or the answer does not come within its time.
#include "platform/handoff.h"
#include "support/core_app.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace pemlyn::test {
namespace {

class HandOff : public ::testing::Test {
  protected:
    HandOff() {
        coreApp();
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    }
    ~HandOff() override { qputenv("XDG_RUNTIME_DIR", oldRuntime_); }

    // Asks from another thread while this one runs the window's events, as two processes would.
    HandOffAnswer ask(int timeoutMs = 1000) {
        HandOffAnswer answer;
        std::atomic<bool> finished{false};
        std::thread client([&] {
            answer = AskRunningInstance(home_.path(), timeoutMs);
            finished = true;
        });
        runEventsUntil([&] { return finished.load(); }, 10000);
        client.join();
        return answer;
    }

    QTemporaryDir runtime_;
    QTemporaryDir home_;
    QByteArray oldRuntime_;
};

TEST_F(HandOff, TheWindowsAnswerReachesThePrintRun) {
    int requests = 0;
    HandOffAnswer next{true, QStringLiteral("/home/jane/.signature")};
    HandOffServer server(home_.path(), [&] {
        ++requests;
        return next;
    });
    ASSERT_TRUE(server.listening());
    // Only the user may reach it.
    EXPECT_EQ(QFileInfo(HandOffSocketPath(home_.path())).permissions() &
                  (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
              QFile::Permissions());

    HandOffAnswer answer = ask();
    EXPECT_TRUE(answer.done);
    EXPECT_EQ(answer.text, QStringLiteral("/home/jane/.signature"));

    next = {false, QStringLiteral("Pemlyn is showing its demonstration")};
    answer = ask();
    EXPECT_FALSE(answer.done);
    EXPECT_EQ(answer.text, QStringLiteral("Pemlyn is showing its demonstration"));
    EXPECT_EQ(requests, 2);
}

TEST_F(HandOff, NobodyListeningIsSaidAtOnce) {
    HandOffAnswer answer = ask();
    EXPECT_FALSE(answer.done);
    EXPECT_TRUE(answer.text.startsWith(QStringLiteral("the running Pemlyn takes no requests now")));

    // A socket left by an instance that is gone.
    {
        HandOffServer gone(home_.path(), [] { return HandOffAnswer{true, {}}; });
    }
    answer = ask();
    EXPECT_FALSE(answer.done);
    EXPECT_TRUE(answer.text.startsWith(QStringLiteral("the running Pemlyn takes no requests now")));
}

TEST_F(HandOff, AWindowThatDoesNotAnswerInTimeIsNotWaitedFor) {
    // Listening, but its events do not run (a long handler): the print run gives up.
    HandOffServer server(home_.path(), [] { return HandOffAnswer{true, {}}; });
    HandOffAnswer answer;
    std::thread client([&] { answer = AskRunningInstance(home_.path(), 300); });
    client.join();
    EXPECT_FALSE(answer.done);
    EXPECT_TRUE(answer.text.startsWith(QStringLiteral("the running Pemlyn did not answer within a second")));
    // The window answers the request that waited; the print run has gone, which does it no harm.
    runEventsUntil([] { return false; }, 300);
}

TEST_F(HandOff, ANewServerTakesOverALeftoverSocket) {
    {
        HandOffServer gone(home_.path(), [] { return HandOffAnswer{true, {}}; });
    }
    QFile leftover(HandOffSocketPath(home_.path()));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    HandOffServer server(home_.path(), [] { return HandOffAnswer{true, QStringLiteral("sig")}; });
    ASSERT_TRUE(server.listening());
    EXPECT_TRUE(ask().done);
}

}  // namespace
}  // namespace pemlyn::test
