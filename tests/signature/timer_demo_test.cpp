// The demonstration cycle: started from the Setup menu, ticking taglines without writing them, and
// ended by "Stop Demo" with the modes, the tagline and the window as they were.
#include "timer_support.h"

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// ---- the demonstration ------------------------------------------------------------------------

class Demo : public RotationTimer {
  protected:
    // Snapshots taken once the daily sequential setup is in place, the state every demonstration
    // starts from.
    QByteArray sigBefore, bodyBefore, tagBefore;

    void SetUp() override {
        RotationTimer::SetUp();
        chooseSequentialDaily();
        sigBefore = bytesOf(sigPath);
        bodyBefore = bytesOf(st.gSigCachePath);
        tagBefore = bytesOf(st.gTagCachePath);
    }
    // gLastChange must also stay at kToday: demonstration ticks do not count as a tagline change.
    void expectFilesUntouched() {
        EXPECT_EQ(bytesOf(sigPath), sigBefore);
        EXPECT_EQ(bytesOf(st.gSigCachePath), bodyBefore);
        EXPECT_EQ(bytesOf(st.gTagCachePath), tagBefore);
        EXPECT_EQ(st.gLastChange, kToday);
    }
    // The order matters: the start test expects one "off" entry per control in exactly this order,
    // while the stop test expects its own order.
    std::vector<ControlState*> demoControls() {
        return {&f.cmdAdd,
                &f.cmdEdit,
                &f.cmdCancel,
                &f.cmdVariable,
                &f.cmdDelete,
                &f.cmdReload,
                &f.cmdSignatureDisplay,
                &f.cmdSaveSig,
                &f.cmdSignatureClear,
                &f.mnuFile,
                &f.mnuDB,
                &f.mnuSetup,
                &f.mnuOptionsWarn,
                &f.mnuOptionsTerm,
                &f.mnuOptionsDisable,
                &f.mnuOptionsSpawnConfig,
                &f.mnuOptionsSpawnMe,
                &f.cmnuContext,
                &f.dtaTagline,
                &f.dbcTagline};
    }
    void startDemo() {
        f.mnuSetupDemo.press();
        // The ASSERT ends only this helper, so callers go on even when the demonstration did not
        // start.
        ASSERT_TRUE(DemoRunning(*t));
    }
};

TEST_F(Demo, RefusedWithTheTaglineOffOrStaticMarked) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"tagline off", [this] { st.gNoTag = 0; }, "This won't work unless the tagline is enabled",
         "Turn on the Tagline!"},
        // The mark decides, whatever gSequencer holds.
        {"Static marked", [this] { f.mnuSetupStatic.setChecked(true); }, "First select Random or Sequential",
         "Select a Sequence"},
    };
    // Each case puts the tagline and the Static mark back at its end, so the next case starts from
    // the fixture's state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        t.dialogs.expectMsgBox(QString::fromUtf8(c.text), 0, QString::fromUtf8(c.title));
        f.mnuSetupDemo.press();
        EXPECT_TRUE(t.dialogs.done());
        EXPECT_FALSE(DemoRunning(*t));
        // A refusal leaves the frequency, the timer caption and interval, the saved frequency and
        // the buttons as they were.
        EXPECT_EQ(st.gFrequency.text(), QStringLiteral("Daily"));
        EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
        EXPECT_EQ(f.tmrMain.interval(), 65500);
        EXPECT_TRUE(st.demoSavedFrequency.text().isEmpty());
        EXPECT_TRUE(f.cmdAdd.enabled());
        st.gNoTag = 1;
        f.mnuSetupStatic.setChecked(false);
    }
    // A sequencer the mark does not show is no refusal.
    st.gSequencer = Sequencer::Static;
    startDemo();
}

TEST_F(Demo, StartTurnsTheWindowIntoTheDemonstration) {
    // The log records every enabled change of the listed controls while the demonstration starts.
    EnableLog log(demoControls());
    startDemo();
    QStringList expected;
    for (ControlState* control : demoControls()) {
        expected << control->name() + QStringLiteral(" off");
    }
    EXPECT_EQ(log.log, expected);

    // The modes are saved so Stop Demo can restore them, and the frequency shows as "Demo"
    // meanwhile.
    EXPECT_EQ(st.demoSavedFrequency.text(), QStringLiteral("Daily"));
    EXPECT_EQ(st.demoSavedSequencer.text(), QStringLiteral("Sequential"));
    EXPECT_EQ(st.gFrequency.text(), QStringLiteral("Demo"));
    EXPECT_TRUE(f.mnuSetupDemo.checked());
    EXPECT_FALSE(f.mnuSetupDaily.checked());
    EXPECT_FALSE(f.mnuSetupVariable.checked());
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Demo"));
    EXPECT_TRUE(f.cmdTimer.enabled());
    EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("On"));
    EXPECT_EQ(f.sbMain.panel(2), QStringLiteral("Cycling db . . . "));
    EXPECT_TRUE(f.tmrMain.enabled());
    EXPECT_EQ(f.tmrMain.interval(), 2500);
    // Options and Help stay open, with every Options item unavailable; the tray menu works.
    EXPECT_TRUE(f.mnuOptions.enabled());
    EXPECT_TRUE(f.mnuHelp.enabled());
    EXPECT_TRUE(f.mnuOptionsSpawn.enabled());
    EXPECT_TRUE(f.mnuHolder.enabled());
    EXPECT_TRUE(f.mnuHelpAbout.enabled());
}

TEST_F(Demo, TicksShowTaglinesWithoutWritingAnything) {
    startDemo();
    // Sequential order stands at record 3 before the demonstration, so the four ticks show records
    // 4 to 7, body and tagline joined by CR LF.
    for (int record = 4; record <= 7; ++record) {
        tick();
        EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("Jane Doe\r\nTagline %1").arg(record));
        EXPECT_TRUE(f.mnuSetupDemo.enabled());
        EXPECT_EQ(f.tmrMain.interval(), 2500);
    }
    expectFilesUntouched();
    EXPECT_EQ(st.gRecord, 7);
}

TEST_F(Demo, DemoTicksNeverEndTheRunThemselves) {
    loadForm();
    // Even with mnuOptionsTerm pressed, a demonstration tick leaves the form loaded.
    f.mnuOptionsTerm.press();
    startDemo();
    tick();
    EXPECT_TRUE(f.isLoaded());
}

TEST_F(Demo, StopDemoRestoresTheModesTheTaglineAndTheWindow) {
    startDemo();
    tick();
    tick();
    // Two ticks moved the counter from 3 to 5.
    ASSERT_EQ(st.gRecord, 5);
    EnableLog log(demoControls());
    f.cmdTimer.press();

    EXPECT_FALSE(DemoRunning(*t));
    EXPECT_EQ(st.gFrequency.text(), QStringLiteral("Daily"));
    EXPECT_EQ(st.gSequencer.text(), QStringLiteral("Sequential"));
    EXPECT_TRUE(st.demoSavedFrequency.text().isEmpty());
    EXPECT_TRUE(st.demoSavedSequencer.text().isEmpty());
    QStringList expected;
    // Re-enabling follows this order, which is not the order in which the start turned them off.
    for (const char* name : {"cmdReload",         "cmdSignatureDisplay",
                             "cmdSaveSig",        "cmdSignatureClear",
                             "mnuFile",           "mnuDB",
                             "mnuOptionsWarn",    "mnuOptionsTerm",
                             "mnuOptionsDisable", "mnuOptionsSpawnConfig",
                             "mnuOptionsSpawnMe", "cmdAdd",
                             "cmdEdit",           "cmdCancel",
                             "cmdVariable",       "cmdDelete",
                             "mnuSetup",          "cmnuContext",
                             "dtaTagline",        "dbcTagline"}) {
        expected << QString::fromUtf8(name) + QStringLiteral(" on");
    }
    EXPECT_EQ(log.log, expected);

    // The daily rotation again.
    EXPECT_TRUE(f.mnuSetupSequential.checked());
    EXPECT_TRUE(f.mnuSetupDaily.checked());
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
    EXPECT_TRUE(f.tmrMain.enabled());
    EXPECT_EQ(f.tmrMain.interval(), 65500);
    EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("On"));
    EXPECT_EQ(f.sbMain.panel(2), QStringLiteral("Sequencer = Sequential"));

    // The tagline shown before; the files as they were; the last pick's counter stored.
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("Tagline 3"));
    EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("Jane Doe\r\nTagline 3"));
    EXPECT_EQ(f.txtSignatureEditor.text(), QStringLiteral("Jane Doe"));
    expectFilesUntouched();
    EXPECT_EQ(st.gRecord, 5);
    EXPECT_EQ(stored("Record"), QStringLiteral(" 5"));
    EXPECT_EQ(stored("Sequencer"), QStringLiteral("Sequential"));
    EXPECT_EQ(stored("Frequency"), QStringLiteral("Daily"));
}

TEST_F(Demo, TheEditorsButtonComesBackAsItWas) {
    // cmdVariable gets back whatever enabled state it had before the start, while cmdAdd comes
    // back on in both passes.
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before);
        f.cmdVariable.setEnabled(before);
        startDemo();
        EXPECT_FALSE(f.cmdVariable.enabled());
        f.cmdTimer.press();
        EXPECT_EQ(f.cmdVariable.enabled(), before);
        EXPECT_TRUE(f.cmdAdd.enabled());
    }
}

TEST_F(Demo, ASavedVariableAsksForTheIntervalAgain) {
    // Choosing Variable asks for an interval; the saved Variable frequency makes Stop Demo ask
    // again, and the new answer 12 is kept and stored.
    t.dialogs.expectInputBox(kIntervalPrompt, QStringLiteral("Enter an Interval"), QStringLiteral("5"));
    f.mnuSetupVariable.press();
    startDemo();
    t.dialogs.expectInputBox(kIntervalPrompt, QStringLiteral("Enter an Interval"), QStringLiteral("12"));
    f.cmdTimer.press();
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_EQ(st.gInterval, 12);
    EXPECT_EQ(st.gFrequency.text(), QStringLiteral("Variable"));
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
    EXPECT_EQ(stored("Interval"), QStringLiteral(" 12"));
}

TEST_F(Demo, ACancelledIntervalAfterwardsKeepsTheIntervalThatWasSet) {
    t.dialogs.expectInputBox(kIntervalPrompt, QStringLiteral("Enter an Interval"), QStringLiteral("1"));
    f.mnuSetupVariable.press();
    ASSERT_EQ(st.gInterval, 1);
    startDemo();
    // Stop Demo asks again; the box offers the interval in use, and the user cancels it.
    t.dialogs.expectInputBox(kIntervalPrompt, QStringLiteral("Enter an Interval"), QString());
    t.dialogs.expectMsgBox(QStringLiteral("Wrong Interval, try again."), 1,
                           QStringLiteral("Sorry! Try Again!"), mb::Cancel);
    f.cmdTimer.press();
    EXPECT_TRUE(t.dialogs.done());
    // The first box offered "5" and the second the interval in use, "1".
    EXPECT_EQ(t.dialogs.offered(), (std::vector<QString>{QStringLiteral("5"), QStringLiteral("1")}));
    EXPECT_EQ(st.gInterval, 1);
    EXPECT_EQ(st.gFrequency.text(), QStringLiteral("Variable"));
    EXPECT_EQ(stored("Interval"), QStringLiteral(" 1"));
    EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("On"));
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
    // And it still rotates: a minute after the last change the tick changes the tagline.
    at(t.clock.moment.addSecs(61));
    tick();
    EXPECT_EQ(st.gRecord, 4);
}

TEST_F(Demo, NoFrequencyToRestoreLeavesTheTimerStopped) {
    // With no frequency set, choosing Random shows only the hint, and Stop Demo has nothing to
    // restore: the hint again and a stopped timer.
    st.gFrequency = Frequency::None;
    t.dialogs.expectMsgBox(kHintText, 64, QStringLiteral("Select Frequency"));
    f.mnuSetupRandom.press();
    startDemo();
    t.dialogs.expectMsgBox(kHintText, 64, QStringLiteral("Select Frequency"));
    f.cmdTimer.press();
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_FALSE(DemoRunning(*t));
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Start Timer"));
    EXPECT_TRUE(f.cmdTimer.enabled());
    EXPECT_FALSE(f.tmrMain.enabled());
    EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("Off"));
    EXPECT_EQ(f.sbMain.panel(2), QStringLiteral("N/A"));
    // A second press starts the timer, it does not end a demonstration again.
    f.cmdTimer.press();
    EXPECT_TRUE(f.tmrMain.enabled());
    EXPECT_EQ(st.gSequencer.text(), QStringLiteral("Random"));
    EXPECT_EQ(stored("Sequencer"), QStringLiteral("Random"));
}

TEST_F(Demo, ChosenWhileTheButtonIsDisabled) {
    // Static, then Random, then On Load leave the timer button disabled; the demonstration enables
    // it as "Stop Demo".
    f.mnuSetupStatic.press();
    t.dialogs.expectMsgBox(kHintText, 64, QStringLiteral("Select Frequency"));
    f.mnuSetupRandom.press();
    f.mnuSetupOnLoad.press();
    ASSERT_FALSE(f.cmdTimer.enabled());
    ASSERT_EQ(f.cmdTimer.caption(), QStringLiteral("Start Timer"));
    startDemo();
    EXPECT_TRUE(f.cmdTimer.enabled());
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Demo"));
    // Ended, the "On Load" rotation is back with its stopped timer.
    t.dialogs.expectMsgBox(kHintText, 64, QStringLiteral("Select Frequency"));
    f.cmdTimer.press();
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Start Timer"));
    EXPECT_FALSE(f.tmrMain.enabled());
    EXPECT_TRUE(f.mnuSetupOnLoad.checked());
}

TEST_F(Demo, EndedByThePickOnASmallDatabase) {
    // The fixture's database is closed and replaced by one with four records, fewer than the five
    // the pick asks for.
    t->gSig.CloseDB();
    const QString small = t.path(QStringLiteral("small.mdb"));
    CreateTaglineFile(small);
    t->gSig.OpenDB(small);
    ASSERT_TRUE(t->gSig.DBIsOpen);
    auto& rs = *t->gSig.recordset();
    for (const QString& text : NumberedTaglines(4)) {
        rs.AddNew();
        rs.SetValue(QStringLiteral("TagText"), text);
        rs.Update();
    }
    startDemo();
    t.dialogs.expectMsgBox(QStringLiteral("Please create at least 5 records"), 16,
                           QStringLiteral("Please populate the database"));
    // The first tick's pick shows the box and ends the demonstration, restoring Daily and the
    // earlier tagline.
    tick();
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_FALSE(DemoRunning(*t));
    EXPECT_EQ(st.gFrequency.text(), QStringLiteral("Daily"));
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
    EXPECT_EQ(f.tmrMain.interval(), 65500);
    EXPECT_TRUE(f.mnuSetupDemo.enabled());
    // The demonstration's pick is forgotten with it.
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("Tagline 3"));
    EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("Jane Doe\r\nTagline 3"));
    expectFilesUntouched();
}

TEST_F(Demo, AStopDemoClickWaitingBeforeTheTickEndsItFirst) {
    // The pump runs the queued click during the next tick; it is set only after the first tick so
    // that tick runs as usual.
    QueuedClickPump pump;
    t->ports.events = &pump;
    startDemo();
    tick();
    ASSERT_EQ(f.txtDisplay.text(), QStringLiteral("Jane Doe\r\nTagline 4"));
    pump.queued = [this] { f.cmdTimer.press(); };
    tick();
    EXPECT_FALSE(DemoRunning(*t));
    // The tick then found the daily rotation on the same day: nothing more was picked.
    EXPECT_EQ(st.gRecord, 4);
    EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("Jane Doe\r\nTagline 3"));
    EXPECT_EQ(f.tmrMain.interval(), 65500);
}

}  // namespace
}  // namespace pemlyn::test
