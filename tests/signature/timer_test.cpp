// The rotation timer and the demonstration cycle on a real tagline database and real signature
// files, driven through the main window's form with a scripted clock.
#include "signature/timer.h"
#include "app/pathtools.h"
#include "app/settings.h"
#include "signature/rotation.h"
#include "support/test_app.h"
#include "tagline_db.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace pemlyn::test {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kHintText =
    QStringLiteral("Please open the Setup | Frequency Menu\r\nand select a Frequency Setting.");
const QString kIntervalPrompt = QStringLiteral(
    "How often do you want to change the tag? \r\nThis is the number of minutes not less than 1\r\nor "
    "greater than 59.");
const QDate kToday(2026, 3, 14);  // the scripted clock's day

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray("<missing>");
    }
    return f.readAll();
}

// Lets a test play a click that waits in the event queue when the tick lets events run.
class QueuedClickPump : public EventPump {
  public:
    std::function<void()> queued;
    int runs = 0;
    void DoEvents() override {
        ++runs;
        if (queued) {
            auto click = std::move(queued);
            queued = nullptr;
            click();
        }
    }
};

// Records the enabled state's changes of the given controls, in the order they happen.
class EnableLog {
  public:
    explicit EnableLog(const std::vector<ControlState*>& controls) {
        for (ControlState* control : controls) {
            last_[control] = control->enabled();
            QObject::connect(control, &ControlState::changed, &context_, [this, control] {
                if (control->enabled() != last_[control]) {
                    last_[control] = control->enabled();
                    log << control->name() +
                               (control->enabled() ? QStringLiteral(" on") : QStringLiteral(" off"));
                }
            });
        }
    }
    QStringList log;

  private:
    QObject context_;
    std::map<ControlState*, bool> last_;
};

class RotationTimer : public ::testing::Test {
  protected:
    TestApp t;
    FrmMain& f = t->frmMain;
    AppState& st = t->state;
    QString sigPath = t.path(QStringLiteral("signatur.pce"));

    void SetUp() override {
        openTaglines(20);
        t->gSig.SigFileName = sigPath;
        st.gNeedSaveAs = 0;
        st.gNoTag = 1;
        st.gTerminate = 1;
        st.gAlert = 1;  // no close warning: these runs close straight through
        st.gSpawn = 1;  // and launch nothing on the way
        t->gSig.Signature = QStringLiteral("Jane Doe");
        t->gSig.Tag = QStringLiteral("Tagline 3");
        f.txtDisplay.setText(QStringLiteral("Jane Doe\r\nTagline 3"));
        f.txtSignatureEditor.setText(QStringLiteral("Jane Doe"));
        // The files as the last change left them, today.
        t->gSig.SaveSig();
        ASSERT_EQ(st.gRecord, 3);
        ASSERT_EQ(st.gLastChange, kToday);
    }

    void openTaglines(int n) { OpenTaglineDb(t, NumberedTaglines(n)); }

    // Chooses the modes the way the user does: the sequencer item while the frequency is timed.
    void chooseSequentialDaily() {
        st.gFrequency = QStringLiteral("Daily");
        f.mnuSetupSequential.press();
        ASSERT_TRUE(t.dialogs.done());
        ASSERT_TRUE(f.tmrMain.enabled());
    }

    // A tick as the timer gives it: only while it runs.
    void tick() {
        ASSERT_TRUE(f.tmrMain.enabled()) << "the timer is stopped: no tick would come";
        f.tmrMain.tick();
    }

    // A tick that may end the program through the closing sequence: true when it did.
    bool tickEnds() {
        t.shell.endedWith = -1;
        try {
            f.tmrMain.tick();
        } catch (const ProgramEnded& end) {
            EXPECT_EQ(end.status, 0);
            return true;
        }
        return false;
    }

    void at(const QDateTime& moment) { t.clock.moment = moment; }
    void expectSigFileHolds(int record) {
        EXPECT_EQ(bytesOf(sigPath), QStringLiteral("Jane Doe\nTagline %1\n").arg(record).toUtf8());
    }
    QString stored(const char* key) {
        return t.settings.GetSetting(QStringLiteral("Pemlyn"), QStringLiteral("Settings"),
                                     QString::fromUtf8(key), QStringLiteral("<absent>"));
    }
    // Loaded without the start-up sequence, so that a tick can unload it.
    void loadForm() {
        f.onLoad = nullptr;
        f.load();
        ASSERT_TRUE(f.isLoaded());
    }
};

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
    st.gFrequency = QStringLiteral("Demo");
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
        st.gFrequency = QStringLiteral("Daily");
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
        ASSERT_EQ(menu.items().back(), &f.cmnuTimer);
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

// ---- the demonstration ------------------------------------------------------------------------

class Demo : public RotationTimer {
  protected:
    QByteArray sigBefore, bodyBefore, tagBefore;

    void SetUp() override {
        RotationTimer::SetUp();
        chooseSequentialDaily();
        sigBefore = bytesOf(sigPath);
        bodyBefore = bytesOf(st.gSigCachePath);
        tagBefore = bytesOf(st.gTagCachePath);
    }
    void expectFilesUntouched() {
        EXPECT_EQ(bytesOf(sigPath), sigBefore);
        EXPECT_EQ(bytesOf(st.gSigCachePath), bodyBefore);
        EXPECT_EQ(bytesOf(st.gTagCachePath), tagBefore);
        EXPECT_EQ(st.gLastChange, kToday);
    }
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        t.dialogs.expectMsgBox(QString::fromUtf8(c.text), 0, QString::fromUtf8(c.title));
        f.mnuSetupDemo.press();
        EXPECT_TRUE(t.dialogs.done());
        EXPECT_FALSE(DemoRunning(*t));
        EXPECT_EQ(st.gFrequency, QStringLiteral("Daily"));
        EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
        EXPECT_EQ(f.tmrMain.interval(), 65500);
        EXPECT_TRUE(f.savedFrequency.isEmpty());
        EXPECT_TRUE(f.cmdAdd.enabled());
        st.gNoTag = 1;
        f.mnuSetupStatic.setChecked(false);
    }
    // A sequencer the mark does not show is no refusal.
    st.gSequencer = QStringLiteral("Static");
    startDemo();
}

TEST_F(Demo, StartTurnsTheWindowIntoTheDemonstration) {
    EnableLog log(demoControls());
    startDemo();
    QStringList expected;
    for (ControlState* control : demoControls()) {
        expected << control->name() + QStringLiteral(" off");
    }
    EXPECT_EQ(log.log, expected);

    EXPECT_EQ(f.savedFrequency, QStringLiteral("Daily"));
    EXPECT_EQ(f.savedSequencer, QStringLiteral("Sequential"));
    EXPECT_EQ(st.gFrequency, QStringLiteral("Demo"));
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
    f.mnuOptionsTerm.press();
    startDemo();
    tick();
    EXPECT_TRUE(f.isLoaded());
}

TEST_F(Demo, StopDemoRestoresTheModesTheTaglineAndTheWindow) {
    startDemo();
    tick();
    tick();
    ASSERT_EQ(st.gRecord, 5);
    EnableLog log(demoControls());
    f.cmdTimer.press();

    EXPECT_FALSE(DemoRunning(*t));
    EXPECT_EQ(st.gFrequency, QStringLiteral("Daily"));
    EXPECT_EQ(st.gSequencer, QStringLiteral("Sequential"));
    EXPECT_TRUE(f.savedFrequency.isEmpty());
    EXPECT_TRUE(f.savedSequencer.isEmpty());
    QStringList expected;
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
    t.dialogs.expectInputBox(kIntervalPrompt, QStringLiteral("Enter an Interval"), QStringLiteral("5"));
    f.mnuSetupVariable.press();
    startDemo();
    t.dialogs.expectInputBox(kIntervalPrompt, QStringLiteral("Enter an Interval"), QStringLiteral("12"));
    f.cmdTimer.press();
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_EQ(st.gInterval, 12);
    EXPECT_EQ(st.gFrequency, QStringLiteral("Variable"));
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
    EXPECT_EQ(t.dialogs.offered(), (std::vector<QString>{QStringLiteral("5"), QStringLiteral("1")}));
    EXPECT_EQ(st.gInterval, 1);
    EXPECT_EQ(st.gFrequency, QStringLiteral("Variable"));
    EXPECT_EQ(stored("Interval"), QStringLiteral(" 1"));
    EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("On"));
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
    // And it still rotates: a minute after the last change the tick changes the tagline.
    at(t.clock.moment.addSecs(61));
    tick();
    EXPECT_EQ(st.gRecord, 4);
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
        EXPECT_EQ(st.gFrequency, QStringLiteral("Daily"));
        EXPECT_EQ(st.gInterval, 0);
        EXPECT_TRUE(f.mnuSetupDaily.checked());
        EXPECT_FALSE(f.mnuSetupVariable.checked());
        EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("On"));
        EXPECT_TRUE(f.tmrMain.enabled());
    }
    // "Variable" stored without an interval (a damaged file): nothing can rotate, and nothing says "On".
    st.gFrequency = QStringLiteral("Variable");
    ApplyRotationMode(*t);
    EXPECT_EQ(f.sbMain.panel(1), QStringLiteral("Off"));
    EXPECT_FALSE(f.tmrMain.enabled());
    EXPECT_FALSE(f.cmdTimer.enabled());
    EXPECT_EQ(WhyNothingRotates(*t).why, QStringLiteral("\"Variable\" has no interval of 1 to 59 minutes"));
}

TEST_F(Demo, NoFrequencyToRestoreLeavesTheTimerStopped) {
    st.gFrequency.clear();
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
    EXPECT_EQ(st.gSequencer, QStringLiteral("Random"));
    EXPECT_EQ(stored("Sequencer"), QStringLiteral("Random"));
}

TEST_F(Demo, ChosenWhileTheButtonIsDisabled) {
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
    tick();
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_FALSE(DemoRunning(*t));
    EXPECT_EQ(st.gFrequency, QStringLiteral("Daily"));
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
    EXPECT_EQ(f.tmrMain.interval(), 65500);
    EXPECT_TRUE(f.mnuSetupDemo.enabled());
    // The demonstration's pick is forgotten with it.
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("Tagline 3"));
    EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("Jane Doe\r\nTagline 3"));
    expectFilesUntouched();
}

TEST_F(Demo, AStopDemoClickWaitingBeforeTheTickEndsItFirst) {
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
