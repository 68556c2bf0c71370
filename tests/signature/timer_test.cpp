// The rotation timer: the daily and the variable rotation, the command-line runs it ends, and its
// button.
#include "timer_support.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// ---- the daily rotation -----------------------------------------------------------------------

TEST_F(RotationTimer, DailyChangesOnceOnTheFirstTickOfANewDay) {
    chooseSequentialDaily();
    f.tmrMain.setInterval(500);  // the first tick after a load
    at(QDateTime(kToday.addDays(1), QTime(0, 0, 40)));
    tick();
    EXPECT_EQ(st.gRecord, 4);
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("Tagline 4"));
    expectSigFileHolds(4);
    EXPECT_EQ(bytesOf(st.gTagCachePath), QByteArray("Tagline 4\r\n"));
    EXPECT_EQ(st.gLastChange, kToday.addDays(1));
    EXPECT_EQ(f.tmrMain.interval(), 65500);
    EXPECT_GE(t.events.runs, 1);

    for (const QTime time : {QTime(0, 1, 45), QTime(12, 0), QTime(23, 59, 59)}) {
        at(QDateTime(kToday.addDays(1), time));
        tick();
    }
    EXPECT_EQ(st.gRecord, 4);
    expectSigFileHolds(4);
}

TEST_F(RotationTimer, DailyComparesOnlyTheDayOfTheMonth) {
    struct Case {
        QDate lastChange;
        QDate today;
        bool changes;
    };
    const Case cases[] = {
        {QDate(2026, 1, 31), QDate(2026, 2, 1), true},    // 1 differs from 31
        {QDate(2026, 3, 13), QDate(2026, 3, 14), true},   //
        {QDate(2026, 3, 15), QDate(2026, 3, 14), true},   // a day back counts too
        {QDate(2026, 2, 14), QDate(2026, 3, 14), false},  // a month later, same day
        {QDate(2025, 3, 14), QDate(2026, 3, 14), false},  // a year later, same day
        {QDate(2026, 3, 14), QDate(2026, 3, 14), false},  //
        {QDate(2026, 1, 28), QDate(2026, 2, 28), false},  //
    };
    chooseSequentialDaily();
    int record = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastChange.toString(Qt::ISODate).toStdString() + " to " +
                     c.today.toString(Qt::ISODate).toStdString());
        st.gLastChange = c.lastChange;
        at(QDateTime(c.today, QTime(10, 0)));
        tick();
        if (c.changes) {
            ++record;
            EXPECT_EQ(st.gLastChange, c.today);
        } else {
            EXPECT_EQ(st.gLastChange, c.lastChange);
        }
        EXPECT_EQ(st.gRecord, record);
        expectSigFileHolds(record);
    }
}

TEST_F(RotationTimer, AFailedDailySaveIsTriedAgainOnTheNextTick) {
    chooseSequentialDaily();
    const QString folder = t.path(QStringLiteral("mail"));
    t->gSig.SigFileName = folder + QStringLiteral("/signatur.pce");
    const QString moved = QStringLiteral(
        "The sig file stored in the registry has been moved or deleted. Reselect your Sig file.");
    at(QDateTime(kToday.addDays(1), QTime(8, 0)));
    for (int attempt = 0; attempt < 2; ++attempt) {
        t.dialogs.expectMsgBox(moved, 17, QStringLiteral("Pemlyn Error # 76"));
        tick();
        EXPECT_TRUE(t.dialogs.done());
        EXPECT_EQ(st.gLastChange, kToday);
        EXPECT_EQ(bytesOf(st.gTagCachePath), QByteArray("Tagline 3\r\n"));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    tick();
    EXPECT_EQ(st.gLastChange, kToday.addDays(1));
    EXPECT_EQ(bytesOf(t->gSig.SigFileName), QByteArray("Jane Doe\nTagline 6\n"));
    tick();
    EXPECT_EQ(st.gRecord, 6);
}

TEST_F(RotationTimer, AClickWaitingBeforeTheTickRunsFirst) {
    QueuedClickPump pump;
    t->ports.events = &pump;
    chooseSequentialDaily();
    at(QDateTime(kToday.addDays(1), QTime(8, 0)));
    // The user stopped the timer just before the tick came: the tick still runs its course.
    pump.queued = [this] { f.cmdTimer.press(); };
    tick();
    EXPECT_EQ(pump.runs, 1);
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Start Timer"));
    EXPECT_EQ(st.gRecord, 4);
}

TEST_F(RotationTimer, TheTaglineFunctionOffStopsTheAutomaticChange) {
    chooseSequentialDaily();
    f.mnuOptionsDisable.press();
    ASSERT_EQ(st.gNoTag, 0);
    // Nothing can rotate, so nothing runs; a tick that came all the same changes nothing either.
    EXPECT_FALSE(f.tmrMain.enabled());
    at(QDateTime(kToday.addDays(1), QTime(8, 0)));
    f.tmrMain.tick();
    EXPECT_EQ(st.gRecord, 3);
    expectSigFileHolds(3);
    f.mnuOptionsDisable.press();
    tick();
    EXPECT_EQ(st.gRecord, 4);
}

TEST_F(RotationTimer, AStoredDemoFrequencyWithoutADemonstrationOnlyShowsThePick) {
    // "Demo" read from hand-edited settings: the timer runs as the load left it, no demonstration.
    st.gFrequency = Frequency::Demo;
    t.dialogs.expectMsgBox(kHintText, 64, QStringLiteral("Select Frequency"));
    f.mnuSetupSequential.press();
    f.tmrMain.setEnabled(true);
    tick();
    EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("Jane Doe\r\nTagline 4"));
    expectSigFileHolds(3);
}

// ---- the end of a run after the tick ------------------------------------------------------------

TEST_F(RotationTimer, ACommandLineRunEndsOnTheTick) {
    struct Case {
        const char* commandLine;
        bool unloads;
    };
    const Case cases[] = {{"unload", true},      {"START", true}, {"Unload", true},
                          {"unload now", false}, {"", false},     {"stop", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        st.commandLine = QString::fromUtf8(c.commandLine);
        loadForm();
        // The load's 500 ms are replaced by the timed interval before the first tick.
        f.tmrMain.setInterval(500);
        chooseSequentialDaily();
        EXPECT_EQ(f.tmrMain.interval(), 65500);
        const int record = st.gRecord;
        ASSERT_TRUE(f.tmrMain.enabled());
        if (st.commandLine == QLatin1String("START")) {
            // "start" also launches the mail reader on the way out.
            st.gSpawnProgram = SplitPath(QStringLiteral("/usr/bin/mailreader"));
            t.launcher.expectStart(QStringLiteral("/usr/bin/mailreader"));
        }
        EXPECT_EQ(tickEnds(), c.unloads);  // the same day: nothing changes
        EXPECT_EQ(st.gRecord, record);
    }
}

TEST_F(RotationTimer, ACommandLineRunOnANewDayChangesThenEnds) {
    st.commandLine = QStringLiteral("unload");
    loadForm();
    chooseSequentialDaily();
    at(QDateTime(kToday.addDays(1), QTime(8, 0)));
    EXPECT_TRUE(tickEnds());
    expectSigFileHolds(4);
    // The closing saved what the change set.
    EXPECT_EQ(stored("Record"), QStringLiteral(" 4"));
}

TEST_F(RotationTimer, TerminateAfterChangingUnloadsOnlyAfterAWrittenChange) {
    loadForm();
    chooseSequentialDaily();
    f.mnuOptionsTerm.press();
    ASSERT_EQ(st.gTerminate, 0);
    EXPECT_FALSE(tickEnds());  // the same day

    // A change that could not be written is no change: the window stays for the next try.
    at(QDateTime(kToday.addDays(1), QTime(8, 0)));
    st.gNeedSaveAs = -1;
    t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must use Save As"), 16,
                           QStringLiteral("No Filename Selected"));
    EXPECT_FALSE(tickEnds());

    st.gNeedSaveAs = 0;
    EXPECT_TRUE(tickEnds());
    EXPECT_EQ(st.gLastChange, kToday.addDays(1));
}

TEST_F(RotationTimer, UnloadAfterRotationForTheStartUpChange) {
    loadForm();
    st.gTerminate = 1;
    UnloadAfterRotation(*t, true);
    EXPECT_TRUE(f.isLoaded());
    st.gTerminate = 0;
    UnloadAfterRotation(*t, false);
    EXPECT_TRUE(f.isLoaded());
    EXPECT_THROW(UnloadAfterRotation(*t, true), ProgramEnded);
}

// ---- "Variable" ---------------------------------------------------------------------------------

class VariableTimer : public RotationTimer {
  protected:
    QDateTime start;
    void SetUp() override {
        RotationTimer::SetUp();
        start = t.clock.moment;
        st.gFrequency = Frequency::Daily;
        f.mnuSetupSequential.press();
    }
    void chooseInterval(const char* minutes) {
        t.dialogs.expectInputBox(kIntervalPrompt, QStringLiteral("Enter an Interval"),
                                 QString::fromUtf8(minutes));
        f.mnuSetupVariable.press();
        ASSERT_TRUE(t.dialogs.done());
        ASSERT_TRUE(f.mnuSetupVariable.checked());
        ASSERT_TRUE(f.tmrMain.enabled());
    }
};

TEST_F(VariableTimer, OneMinuteChangesOncePerMinuteAndNeverBetween) {
    chooseInterval("1");
    // Ticks every 20 seconds for ten minutes, counted from the last change (the one SetUp wrote).
    for (int seconds = 20; seconds <= 600; seconds += 20) {
        at(start.addSecs(seconds));
        tick();
        const int changes = seconds / 60;
        ASSERT_EQ(st.gRecord, 3 + changes) << seconds << " s";
        expectSigFileHolds(3 + changes);
    }
    EXPECT_EQ(f.tmrMain.interval(), 65500);
}

TEST_F(VariableTimer, AtTheRealIntervalEveryTickIsAMinuteOrMore) {
    chooseInterval("1");
    for (int tickNo = 1; tickNo <= 5; ++tickNo) {
        at(start.addMSecs(65500LL * tickNo));
        tick();
    }
    EXPECT_EQ(st.gRecord, 8);
}

TEST_F(VariableTimer, AnyWrittenChangeStartsTheCountAgain) {
    chooseInterval("5");
    at(start.addSecs(4 * 60));
    // "Change Tag Now!" from the tray writes a change.
    f.IconFunction(2).press();
    ASSERT_EQ(st.gRecord, 4);
    at(start.addSecs(8 * 60));
    tick();
    EXPECT_EQ(st.gRecord, 4);
    at(start.addSecs(9 * 60));
    tick();
    EXPECT_EQ(st.gRecord, 5);
    expectSigFileHolds(5);
}

TEST_F(RotationTimer, AWrongIntervalWithoutOneSetKeepsTheFrequencyBefore) {
    chooseSequentialDaily();
    st.gInterval = 0;
    for (const char* entry : {"", "0", "abc"}) {
        SCOPED_TRACE(entry);
        t.dialogs.expectInputBox(kIntervalPrompt, QStringLiteral("Enter an Interval"),
                                 QString::fromUtf8(entry));
        t.dialogs.expectMsgBox(QStringLiteral("Wrong Interval, try again."), 1,
                               QStringLiteral("Sorry! Try Again!"), mb::Cancel);
        f.mnuSetupVariable.press();
        EXPECT_EQ(st.gFrequency.text(), QStringLiteral("Daily"));
        EXPECT_EQ(st.gInterval, 0);
        EXPECT_TRUE(f.mnuSetupDaily.checked());
        EXPECT_FALSE(f.mnuSetupVariable.checked());
        EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("On"));
        EXPECT_TRUE(f.tmrMain.enabled());
    }
    // "Variable" stored without an interval (a damaged file): nothing can rotate, and nothing says "On".
    st.gFrequency = Frequency::Variable;
    ApplyRotationMode(*t);
    EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("Off"));
    EXPECT_FALSE(f.tmrMain.enabled());
    EXPECT_FALSE(f.cmdTimer.enabled());
    EXPECT_EQ(WhyNothingRotates(*t).why, QStringLiteral("\"Variable\" has no interval of 1 to 59 minutes"));
}

TEST_F(VariableTimer, TheMomentOfTheLastChangeIsKeptAndCountedFromInTheNextRun) {
    chooseInterval("10");
    at(start.addSecs(10 * 60));
    tick();
    ASSERT_EQ(st.gRecord, 4);
    // Kept at once with the settings, and read back by the next run.
    EXPECT_EQ(stored("LastChangeTime"), start.addSecs(10 * 60).toUTC().toString(Qt::ISODate));
    st.lastChangeTime = QDateTime();
    LoadSettings(*t);
    EXPECT_EQ(st.lastChangeTime, start.addSecs(10 * 60));
    // The next run's first tick counts from there, not from its own start.
    at(start.addSecs(20 * 60));
    tick();
    EXPECT_EQ(st.gRecord, 5);
}

TEST_F(VariableTimer, NoIntervalOrAClockPutBackChangesNothing) {
    chooseInterval("2");
    st.gInterval = 0;  // as damaged settings could leave it
    at(start.addSecs(3600));
    tick();
    EXPECT_EQ(st.gRecord, 3);

    st.gInterval = 2;
    at(start.addSecs(-3600));
    tick();
    EXPECT_EQ(st.gRecord, 3);
    // Counted anew from the moment the clock went back to.
    at(start.addSecs(-3600 + 90));
    tick();
    EXPECT_EQ(st.gRecord, 3);
    at(start.addSecs(-3600 + 120));
    tick();
    EXPECT_EQ(st.gRecord, 4);
}

TEST_F(VariableTimer, AFailedSaveIsTriedAgainOnTheNextTick) {
    chooseInterval("1");
    st.gNeedSaveAs = -1;
    at(start.addSecs(60));
    t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must use Save As"), 16,
                           QStringLiteral("No Filename Selected"));
    tick();
    ASSERT_TRUE(t.dialogs.done());
    st.gNeedSaveAs = 0;
    at(start.addSecs(80));
    tick();
    expectSigFileHolds(5);
}

// ---- the timer button ---------------------------------------------------------------------------

TEST_F(RotationTimer, TheButtonByItsCaption) {
    struct Case {
        const char* caption;
        bool timerBefore;
        const char* captionAfter;
        bool timerAfter;
        const char* panelAfter;
    };
    const Case cases[] = {
        {"Start Timer", false, "Stop Timer", true, "On"},
        {"Stop Timer", true, "Start Timer", false, "Off"},
        {"Start &Timer", false, "Start &Timer", false, "before"},
        {"start timer", false, "start timer", false, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        f.cmdTimer.setCaption(QString::fromUtf8(c.caption));
        f.tmrMain.setEnabled(c.timerBefore);
        f.tmrMain.setInterval(65000);
        f.sbMain.setPanel(1, QStringLiteral("before"));
        f.cmdTimer.press();
        EXPECT_EQ(f.cmdTimer.caption(), QString::fromUtf8(c.captionAfter));
        EXPECT_EQ(f.tmrMain.enabled(), c.timerAfter);
        EXPECT_EQ(f.tmrMain.interval(), 65000);
        EXPECT_EQ(f.sbMain.panel(1), QString::fromUtf8(c.panelAfter));
    }
}

TEST_F(RotationTimer, TheContextItemStartsTheTimerAfterAStaticLoad) {
    // The state a load with "Static" leaves.
    f.tmrMain.setEnabled(false);
    f.tmrMain.setInterval(65000);
    f.cmdTimer.setCaption(QStringLiteral("Start Timer"));
    f.cmdTimer.setEnabled(false);
    f.mnuSetupStatic.press();
    t.dialogs.expectPopup(QStringLiteral("cmnuContext"), [this](MenuItemState& menu) {
        ASSERT_NE(std::ranges::find(menu.items(), &f.cmnuTimer), menu.items().end());
        f.cmnuTimer.press();
    });
    f.txtDisplay.onMouseDown(2);
    EXPECT_TRUE(f.tmrMain.enabled());
    EXPECT_EQ(f.tmrMain.interval(), 65000);
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
    EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("On"));
    tick();
    EXPECT_EQ(f.tmrMain.interval(), 65500);
    EXPECT_EQ(st.gRecord, 3);  // "Static": the tick changes nothing
    f.cmnuTimer.press();
    EXPECT_FALSE(f.tmrMain.enabled());
    EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("Off"));
}

}  // namespace
}  // namespace pemlyn::test
