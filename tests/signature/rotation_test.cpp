// The rotation modes: ApplyRotationMode over every row of its tables, the Setup menu's sequencer,
// frequency and interval items, and the three Options items, pressed through the program's wiring.
#include "signature/rotation.h"
#include "state/settings.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace pemlyn::test {
namespace {

// Exact text of the hint box. A Random, Sequential or Shuffle press shows it whenever the
// frequency in force is neither Daily nor Variable, including an empty one that Static left
// behind. The "\r\n" break is compared as written.
const QString kHintText =
    QStringLiteral("Please open the Setup | Frequency Menu\r\nand select a Frequency Setting.");
// Exact prompt of the Variable input box, compared verbatim, including the space before the first
// "\r\n".
const QString kIntervalPrompt = QStringLiteral(
    "How often do you want to change the tag? \r\nThis is the number of minutes not less than 1\r\nor "
    "greater than 59.");

// ---- ApplyRotationMode, table by table ----------------------------------------------------------

// A mark or switch after the procedure: set, cleared, or left as it was.
enum class Mark { Set, Clear, Kept };
// One-letter aliases keep each row's eight marks on a single readable line of the table.
constexpr Mark S = Mark::Set;
constexpr Mark C = Mark::Clear;
constexpr Mark K = Mark::Kept;

// One case for ApplyRotationMode: the sequencer and frequency texts it starts from, and everything
// the window should show after the call.
struct ModeRow {
    // Goes through SequencerMode::fromText and must come back unchanged from text(). Case counts:
    // the "shuffle" and "random" rows behave like "Bogus" and "", with panels showing N/A and Off.
    const char* sequencer;
    const char* frequency;
    // Static rows expect "" here: the procedure empties whatever frequency was set.
    const char* frequencyAfter;
    // nullptr: the panel keeps what it showed.
    const char* panel1;
    // nullptr here means the same as for panel1: the "before N" text seeded by the test stays.
    const char* panel2;
    const char* panel3;
    // Static, Random, Shuffle, Sequential, Daily, Variable, On Load, Demo.
    std::array<Mark, 8> setupMarks;
    // Expected state of tmrMain before the disabled-tagline override; the test forces it off
    // whenever the rotation is shown off.
    Mark timer;
    bool timedInterval;  // 65500 ms, else the interval is kept
    // Expected enabled state of cmdTimer, subject to the same disabled-tagline override as the
    // timer.
    Mark button;
    const char* caption;  // nullptr: kept
    bool optionMarks;     // stage 3 ran
};

// Every row of the stage tables, seen through the table of resulting panels.
const ModeRow kModeRows[] = {
    {"Static",
     "Daily",
     "",
     "Off",
     "Sequencer = Static",
     "N/A",
     {S, C, C, C, C, C, K, C},
     C,
     false,
     C,
     nullptr,
     false},
    {"Static",
     "On Load",
     "",
     "Off",
     "Sequencer = Static",
     "N/A",
     {S, C, C, C, C, C, K, C},
     C,
     false,
     C,
     nullptr,
     false},
    {"Static",
     "",
     "",
     "Off",
     "Sequencer = Static",
     "N/A",
     {S, C, C, C, C, C, K, C},
     C,
     false,
     C,
     nullptr,
     false},
    {"Random",
     "Daily",
     "Daily",
     "On",
     "Sequencer = Random",
     "Frequency = Daily",
     {C, S, C, C, S, C, C, C},
     S,
     true,
     S,
     "Stop Timer",
     true},
    {"Sequential",
     "Daily",
     "Daily",
     "On",
     "Sequencer = Sequential",
     "Frequency = Daily",
     {C, C, C, S, S, C, C, C},
     S,
     true,
     S,
     "Stop Timer",
     true},
    {"Random",
     "Variable",
     "Variable",
     "On",
     "Sequencer = Random",
     "Frequency = Variable",
     {C, S, C, C, C, S, C, C},
     S,
     true,
     S,
     "Stop Timer",
     true},
    {"Sequential",
     "Variable",
     "Variable",
     "On",
     "Sequencer = Sequential",
     "Frequency = Variable",
     {C, C, C, S, C, S, C, C},
     S,
     true,
     S,
     "Stop Timer",
     true},
    {"Random",
     "On Load",
     "On Load",
     "Off",
     "Sequencer = Random",
     "Frequency = On Load",
     {C, S, C, C, C, C, S, C},
     C,
     false,
     K,
     "Start Timer",
     true},
    {"Sequential",
     "On Load",
     "On Load",
     "Off",
     "Sequencer = Sequential",
     "Frequency = On Load",
     {C, C, C, S, C, C, S, C},
     C,
     false,
     K,
     "Start Timer",
     true},
    {"Random",
     "Demo",
     "Demo",
     nullptr,
     "Cycling db . . .",
     "Frequency = Demo",
     {C, S, C, C, C, C, C, K},
     K,
     false,
     K,
     nullptr,
     true},
    {"Sequential",
     "Demo",
     "Demo",
     nullptr,
     "Cycling db . . .",
     "Frequency = Demo",
     {C, C, C, S, C, C, C, K},
     K,
     false,
     K,
     nullptr,
     true},
    {"Shuffle",
     "Daily",
     "Daily",
     "On",
     "Sequencer = Shuffle",
     "Frequency = Daily",
     {C, C, S, C, S, C, C, C},
     S,
     true,
     S,
     "Stop Timer",
     true},
    {"Shuffle",
     "On Load",
     "On Load",
     "Off",
     "Sequencer = Shuffle",
     "Frequency = On Load",
     {C, C, S, C, C, C, S, C},
     C,
     false,
     K,
     "Start Timer",
     true},
    {"Shuffle",
     "Demo",
     "Demo",
     nullptr,
     "Cycling db . . .",
     "Frequency = Demo",
     {C, C, S, C, C, C, C, K},
     K,
     false,
     K,
     nullptr,
     true},
    {"shuffle",
     "Daily",
     "Daily",
     "Off",
     "Sequencer = N/A",
     "Frequency = Off",
     {C, C, C, C, C, C, K, K},
     C,
     false,
     C,
     nullptr,
     false},
    {"Random", "", "", nullptr, "N/A", "Frequency = ", {C, S, C, C, C, C, C, K}, K, false, K, nullptr, true},
    {"Sequential",
     "Weekly",
     "Weekly",
     nullptr,
     "N/A",
     "Frequency = Weekly",
     {C, C, C, S, C, C, C, K},
     K,
     false,
     K,
     nullptr,
     true},
    {"",
     "Daily",
     "Daily",
     "Off",
     "Sequencer = N/A",
     "Frequency = Off",
     {C, C, C, C, C, C, K, K},
     C,
     false,
     C,
     nullptr,
     false},
    {"random",
     "Variable",
     "Variable",
     "Off",
     "Sequencer = N/A",
     "Frequency = Off",
     {C, C, C, C, C, C, K, K},
     C,
     false,
     C,
     nullptr,
     false},
    {"Bogus",
     "On Load",
     "On Load",
     "Off",
     "Sequencer = N/A",
     "Frequency = Off",
     {C, C, C, C, C, C, K, K},
     C,
     false,
     C,
     nullptr,
     false},
};

// The flags of the Options marks, two ways round, so that a mark that follows its flag shows.
struct OptionFlags {
    // Stored flags whose marks are checked when the flag is 0. Flag set 0 has alert 1, so
    // mnuOptionsWarn should end unchecked.
    int16_t alert, terminate, noTag, spawn;
    // Passed through SplitPath into gSpawnProgram; the spawn caption below is derived from it.
    const char* program;
    // Caption expected on mnuOptionsSpawnConfig when stage 3 ran. An empty program gives "Not
    // Configured".
    const char* spawnCaption;
};
// The two sets take opposite values for every flag, so each Options mark is seen ending both
// checked and unchecked.
const OptionFlags kFlagSets[] = {{1, 0, 0, 1, "C:\\Mail\\Eudora.exe", "Eudora"},
                                 {0, 1, 1, 0, "", "Not Configured"}};

// Checked state a mark should end in, given the state it started in. Set gives true and Clear
// gives false. Kept gives back `before`, so Kept with before = true is true.
bool expected(Mark mark, bool before) {
    return mark == Mark::Set || (mark == Mark::Kept && before);
}

// Runs 20 rows × 2 flag sets × 2 starting states, 80 cases in all, each on a fresh TestApp.
TEST(ApplyRotationMode, EveryRowOfTheStageTables) {
    for (const ModeRow& row : kModeRows) {
        for (const OptionFlags& flags : kFlagSets) {
            // Starting every mark, switch and panel both ways is what tells Kept apart from Set
            // and Clear.
            for (const bool before : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "sequencer \"" << row.sequencer << "\", frequency \"" << row.frequency
                             << "\", marks before " << before << ", program \"" << flags.program << "\"");
                // A new application per case keeps marks, panels and timers from leaking between
                // cases.
                TestApp t;
                FrmMain& f = t->frmMain;
                AppState& st = t->state;
                st.gSequencer = SequencerMode::fromText(QString::fromUtf8(row.sequencer));
                st.gFrequency = FrequencyMode::fromText(QString::fromUtf8(row.frequency));
                // Without this, the Variable rows would have no minutes to run by.
                st.gInterval = 5;  // "Variable" has its minutes
                st.gAlert = flags.alert;
                st.gTerminate = flags.terminate;
                st.gNoTag = flags.noTag;
                st.gSpawn = flags.spawn;
                st.gSpawnProgram = SplitPath(QString::fromUtf8(flags.program));
                // The order here is the order of ModeRow::setupMarks.
                MenuItemState* setup[] = {&f.mnuSetupStatic,     &f.mnuSetupRandom, &f.mnuSetupShuffle,
                                          &f.mnuSetupSequential, &f.mnuSetupDaily,  &f.mnuSetupVariable,
                                          &f.mnuSetupOnLoad,     &f.mnuSetupDemo};
                MenuItemState* options[] = {&f.mnuOptionsWarn, &f.mnuOptionsTerm, &f.mnuOptionsDisable,
                                            &f.mnuOptionsSpawnMe};
                // Every mark starts at `before`, so a mark the procedure never touches shows up as
                // Kept.
                for (MenuItemState* item : setup) {
                    item->setChecked(before);
                }
                for (MenuItemState* item : options) {
                    item->setChecked(before);
                }
                // Seeded panel texts let a row with a nullptr panel be checked for "left alone"
                // instead of for some new value.
                for (int panel = 1; panel <= 3; ++panel) {
                    f.sbMain.setPanel(panel, QStringLiteral("before %1").arg(panel));
                }
                f.tmrMain.setEnabled(before);
                // 500 differs from 65500, so an interval the procedure did not set is visible.
                f.tmrMain.setInterval(500);
                f.cmdTimer.setEnabled(before);
                // "Start &Timer", with its ampersand, matches neither "Start Timer" nor "Stop
                // Timer", so a kept caption can be told from a set one.
                f.cmdTimer.setCaption(QStringLiteral("Start &Timer"));

                // One call per case. Everything checked below is its result, measured against the
                // seeded state.
                ApplyRotationMode(*t);

                EXPECT_EQ(st.gFrequency.text(), QString::fromUtf8(row.frequencyAfter));
                // The sequencer text stays as given even when it names no mode, such as "Bogus" or
                // "".
                EXPECT_EQ(st.gSequencer.text(), QString::fromUtf8(row.sequencer));
                // With the tagline disabled nothing rotates: stage 2's rows end showing it off.
                const bool disabledShown =
                    row.optionMarks && flags.noTag == 0 && std::string(row.frequency) != "Demo";
                // A row's own panels, replaced when the tagline shows disabled. Random/Daily with
                // flag set 0 (noTag 0) thus expects Off, "Sequencer = Off" and "Frequency = Off",
                // with the timer and button off, despite the row's Set.
                const char* panels[] = {row.panel1, row.panel2, row.panel3};
                if (disabledShown) {
                    panels[0] = "Off";
                    panels[1] = "Sequencer = Off";
                    panels[2] = "Frequency = Off";
                }
                for (int panel = 1; panel <= 3; ++panel) {
                    const char* want = panels[panel - 1];
                    // A nullptr panel must still hold the "before N" text seeded above.
                    EXPECT_EQ(f.sbMain.panel(panel),
                              want ? QString::fromUtf8(want) : QStringLiteral("before %1").arg(panel))
                        << "panel " << panel;
                }
                // `i` indexes the row's marks and the `setup` items together.
                for (size_t i = 0; i < row.setupMarks.size(); ++i) {
                    EXPECT_EQ(setup[i]->checked(), expected(row.setupMarks[i], before))
                        << setup[i]->name().toStdString();
                }
                // A disabled tagline overrides the row: the timer must be off whatever the row
                // says.
                EXPECT_EQ(f.tmrMain.enabled(), !disabledShown && expected(row.timer, before)) << "tmrMain";
                // Only the Daily and Variable rows under a working sequencer set 65500 ms. All
                // other rows keep the seeded 500.
                EXPECT_EQ(f.tmrMain.interval(), row.timedInterval ? 65500 : 500);
                EXPECT_EQ(f.cmdTimer.enabled(), !disabledShown && expected(row.button, before)) << "cmdTimer";
                EXPECT_EQ(f.cmdTimer.caption(),
                          row.caption ? QString::fromUtf8(row.caption) : QStringLiteral("Start &Timer"));
                // Stage 3 sets every Options mark from its flag, checked exactly when the flag is
                // 0, and rebuilds the spawn caption from the program.
                if (row.optionMarks) {
                    EXPECT_EQ(f.mnuOptionsWarn.checked(), flags.alert == 0);
                    EXPECT_EQ(f.mnuOptionsTerm.checked(), flags.terminate == 0);
                    EXPECT_EQ(f.mnuOptionsDisable.checked(), flags.noTag == 0);
                    EXPECT_EQ(f.mnuOptionsSpawnMe.checked(), flags.spawn == 0);
                    EXPECT_EQ(f.mnuOptionsSpawnConfig.caption(), QString::fromUtf8(flags.spawnCaption));
                } else {
                    // Without stage 3, the marks keep their seeded state and the spawn caption
                    // stays "Spawn not Configured" for both programs. That text differs from
                    // either stage-3 caption.
                    for (MenuItemState* item : options) {
                        EXPECT_EQ(item->checked(), before) << item->name().toStdString();
                    }
                    EXPECT_EQ(f.mnuOptionsSpawnConfig.caption(), QStringLiteral("Spawn not Configured"));
                }
            }
        }
    }
}

// ---- the Setup menu -------------------------------------------------------------------------------

class SetupMenu : public ::testing::Test {
  protected:
    // Members initialise in declaration order, so `t` must stay above `f` and `st`, which are
    // references into it.
    TestApp t;
    FrmMain& f = t->frmMain;
    AppState& st = t->state;

    // A database file name lets the sequencer items get past the "No Database Loaded" box, which
    // they show when the name is empty.
    void SetUp() override { t->gSig.DBFileName = t.path(QStringLiteral("Pemlyn32.mdb")); }
    // Scripts a single hint box, style 64, to be used by the next press. An unused or missing box
    // shows in dialogs.done().
    void expectHint() { t.dialogs.expectMsgBox(kHintText, 64, QStringLiteral("Select Frequency")); }
    // Checks all three status-bar panels in order, left to right.
    void expectPanels(const QString& p1, const QString& p2, const QString& p3) {
        EXPECT_EQ(f.sbMain.panel(1), p1);
        EXPECT_EQ(f.sbMain.panel(2), p2);
        EXPECT_EQ(f.sbMain.panel(3), p3);
    }
};

// Static/Daily is the first row of the stage table, seen here on the designed start state.
TEST_F(SetupMenu, FreshSettingsLeaveNoFrequencyAndTheTimerOff) {
    // The first-run modes: "Static" and "Daily".
    st.gSequencer = Sequencer::Static;
    st.gFrequency = Frequency::Daily;
    // Static empties the frequency, so panel 3 reads N/A and the timer and its button go off.
    ApplyRotationMode(*t);
    EXPECT_TRUE(st.gFrequency.text().isEmpty());
    expectPanels(QStringLiteral("Off"), QStringLiteral("Sequencer = Static"), QStringLiteral("N/A"));
    EXPECT_FALSE(f.tmrMain.enabled());
    EXPECT_FALSE(f.cmdTimer.enabled());
}

// Pressing Static empties the Daily frequency. The Random press that follows therefore shows the
// hint, even though Daily was in force before.
TEST_F(SetupMenu, RandomRightAfterStaticAsksForAFrequency) {
    st.gFrequency = Frequency::Daily;
    f.mnuSetupStatic.press();
    expectHint();
    f.mnuSetupRandom.press();
    // done() confirms that the scripted hint was shown, and nothing else.
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_EQ(st.gSequencer.text(), QStringLiteral("Random"));
    // These are the Random/"" row's panels: "Off", "N/A", and "Frequency = " with nothing after
    // it.
    expectPanels(QStringLiteral("Off"), QStringLiteral("N/A"), QStringLiteral("Frequency = "));
    EXPECT_TRUE(f.mnuSetupRandom.checked());
    EXPECT_FALSE(f.mnuSetupStatic.checked());
}

// "Shuffle" is chosen as "Random" is (a database first, the hint without a timed frequency) and is
// stored under its own name; loading the name gives the mode back.
TEST_F(SetupMenu, ShuffleIsChosenLikeRandomAndStoredByItsName) {
    st.gFrequency = Frequency::Daily;
    f.mnuSetupShuffle.press();
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_EQ(st.gSequencer, Sequencer::Shuffle);
    expectPanels(QStringLiteral("On"), QStringLiteral("Sequencer = Shuffle"),
                 QStringLiteral("Frequency = Daily"));
    EXPECT_TRUE(f.mnuSetupShuffle.checked());
    EXPECT_FALSE(f.mnuSetupRandom.checked());
    // Help context 701 belongs to the Shuffle item itself.
    EXPECT_EQ(f.mnuSetupShuffle.helpContextId(), 701);

    // Saving writes the mode's name, "Shuffle", under Pemlyn/Settings/Sequencer.
    SaveSettings(*t);
    EXPECT_EQ(t.settings.GetSetting(QStringLiteral("Pemlyn"), QStringLiteral("Settings"),
                                    QStringLiteral("Sequencer"), {}),
              QStringLiteral("Shuffle"));
    // Set to Static first, so the load below has to change the mode back to show that it read it.
    st.gSequencer = Sequencer::Static;
    LoadSettings(*t);
    EXPECT_EQ(st.gSequencer, Sequencer::Shuffle);

    // Under On Load, re-choosing Shuffle after Static must again pass through the hint.
    st.gFrequency = Frequency::OnLoad;
    f.mnuSetupStatic.press();
    expectHint();
    f.mnuSetupShuffle.press();
    EXPECT_TRUE(f.mnuSetupShuffle.checked());
    EXPECT_FALSE(f.mnuSetupStatic.checked());

    f.mnuSetupStatic.press();
    // Clearing the name after Static is in force makes the next Shuffle press refused with the
    // style-16 box.
    t->gSig.DBFileName.clear();
    t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must first select a database."), 16,
                           QStringLiteral("No Database Loaded"));
    f.mnuSetupShuffle.press();
    // A refused press leaves both the mode and the Static mark as they were.
    EXPECT_EQ(st.gSequencer, Sequencer::Static);
    EXPECT_FALSE(f.mnuSetupShuffle.checked());
}

// Each frequency is tried with Random and then Sequential on the same fixture, so each press
// starts from the sequencer the press before chose.
TEST_F(SetupMenu, OnlyDailyAndVariableSpareTheHint) {
    struct Case {
        const char* frequency;
        bool hint;
    };
    // "Hourly" is not a known frequency and, like "", still gets the hint.
    const Case cases[] = {{"Daily", false}, {"Variable", false}, {"On Load", true},
                          {"Demo", true},   {"", true},          {"Hourly", true}};
    for (const Case& c : cases) {
        for (MenuItemState* item : {&f.mnuSetupRandom, &f.mnuSetupSequential}) {
            SCOPED_TRACE(std::string(c.frequency) + " then " + item->name().toStdString());
            st.gFrequency = FrequencyMode::fromText(QString::fromUtf8(c.frequency));
            if (c.hint) {
                expectHint();
            }
            item->press();
            EXPECT_TRUE(t.dialogs.done());
            // The sequencer's stored text equals the caption of the item pressed.
            EXPECT_EQ(st.gSequencer.text(), item->caption());
            EXPECT_TRUE(item->checked());
        }
    }
}

TEST_F(SetupMenu, SequencerWithoutADatabaseNameChangesNothing) {
    st.gSequencer = Sequencer::Static;
    st.gFrequency = Frequency::Daily;
    // Establishes the Static display first, so the refused presses can be checked against it.
    ApplyRotationMode(*t);
    // Clearing the name only after the apply means the presses below, not the apply, meet the
    // missing database.
    t->gSig.DBFileName.clear();
    for (MenuItemState* item : {&f.mnuSetupRandom, &f.mnuSetupSequential}) {
        // Each press shows its own box, so the box is scripted again inside the loop.
        t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must first select a database."), 16,
                               QStringLiteral("No Database Loaded"));
        item->press();
        EXPECT_TRUE(t.dialogs.done());
        EXPECT_EQ(st.gSequencer.text(), QStringLiteral("Static"));
        expectPanels(QStringLiteral("Off"), QStringLiteral("Sequencer = Static"), QStringLiteral("N/A"));
        EXPECT_TRUE(f.mnuSetupStatic.checked());
        EXPECT_FALSE(item->checked());
    }
}

// After Random under Daily, the timer runs and the button reads "Stop Timer".
TEST_F(SetupMenu, StaticStopsARunningTimerButKeepsTheCaption) {
    st.gFrequency = Frequency::Daily;
    f.mnuSetupRandom.press();
    ASSERT_TRUE(f.tmrMain.enabled());
    ASSERT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
    f.mnuSetupStatic.press();
    EXPECT_FALSE(f.tmrMain.enabled());
    EXPECT_FALSE(f.cmdTimer.enabled());
    // Static switches the timer and the button off but leaves the caption "Stop Timer" as it was.
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
    expectPanels(QStringLiteral("Off"), QStringLiteral("Sequencer = Static"), QStringLiteral("N/A"));
    EXPECT_TRUE(st.gFrequency.text().isEmpty());
    EXPECT_FALSE(f.mnuSetupDaily.checked());
}

// Under Static, a frequency press does not stick: each one is emptied again, and panel 3 stays
// N/A.
TEST_F(SetupMenu, AFrequencyChosenUnderStaticIsEmptiedAgain) {
    f.mnuSetupStatic.press();
    for (MenuItemState* item : {&f.mnuSetupDaily, &f.mnuSetupOnLoad}) {
        item->press();
        EXPECT_TRUE(st.gFrequency.text().isEmpty()) << item->name().toStdString();
        EXPECT_EQ(f.sbMain.panel(3), QStringLiteral("N/A"));
        EXPECT_FALSE(f.mnuSetupDaily.checked());
    }
}

TEST_F(SetupMenu, FrequencyItemsAfterASequencer) {
    st.gFrequency = Frequency::Daily;
    f.mnuSetupSequential.press();
    // On Load is not timed. The timer stops and the caption reads "Start Timer", ready to start by
    // hand.
    f.mnuSetupOnLoad.press();
    EXPECT_EQ(st.gFrequency.text(), QStringLiteral("On Load"));
    EXPECT_TRUE(f.mnuSetupOnLoad.checked());
    EXPECT_FALSE(f.mnuSetupDaily.checked());
    EXPECT_FALSE(f.tmrMain.enabled());
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Start Timer"));
    // Going back to Daily re-arms the timer at 65500 ms and shows "Stop Timer".
    f.mnuSetupDaily.press();
    EXPECT_EQ(st.gFrequency.text(), QStringLiteral("Daily"));
    EXPECT_TRUE(f.mnuSetupDaily.checked());
    EXPECT_FALSE(f.mnuSetupOnLoad.checked());
    EXPECT_TRUE(f.tmrMain.enabled());
    EXPECT_EQ(f.tmrMain.interval(), 65500);
    EXPECT_EQ(f.cmdTimer.caption(), QStringLiteral("Stop Timer"));
}

// ---- "Variable" and its interval -------------------------------------------------------------

TEST_F(SetupMenu, VariableIsChoosableFromTheStart) {
    // Checked on a fresh fixture, before any sequencer or frequency has been chosen.
    EXPECT_TRUE(f.mnuSetupVariable.enabled());
    EXPECT_TRUE(f.mnuSetupFreq.enabled());
}

TEST_F(SetupMenu, IntervalEntries) {
    struct Case {
        const char* entry;
        std::optional<int16_t> minutes;  // empty: refused
    };
    // Accepted entries round half to even ("5.5"→6, "6.5"→6, "1.5"→2) and must land in 1..59.
    // "59.5" rounds to 60 and is refused, as is "0.5"→0. Spaces around a number are ignored, and
    // "1e1" reads as 10.
    const Case cases[] = {
        {"1", 1},    {"59", 59},        {"5", 5},      {" 7 ", 7},    {"5.5", 6},    {"6.5", 6},  {"1.5", 2},
        {"1e1", 10}, {"0", {}},         {"60", {}},    {"-3", {}},    {"59.5", {}},  {"0.5", {}}, {"", {}},
        {"abc", {}}, {"5 minutes", {}}, {"40000", {}}, {"1e300", {}}, {"1,000", {}}, {"nan", {}}, {"inf", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("entry \"") + c.entry + "\"");
        // A running daily rotation to see whether the window is refreshed.
        st.gSequencer = Sequencer::Random;
        st.gFrequency = Frequency::Daily;
        // 7 is the value that every refused entry must leave in place.
        st.gInterval = 7;
        // Starts each case from a running Random/Daily rotation, so the window's refresh after the
        // press can be checked.
        ApplyRotationMode(*t);
        // The scripted input box answers with the case's entry as typed.
        t.dialogs.expectInputBox(kIntervalPrompt, QStringLiteral("Enter an Interval"),
                                 QString::fromUtf8(c.entry));
        // A refused entry brings the style-1 "Wrong Interval" box. Answering Cancel ends the
        // attempt, yet Variable is still chosen.
        if (!c.minutes) {
            t.dialogs.expectMsgBox(QStringLiteral("Wrong Interval, try again."), 1,
                                   QStringLiteral("Sorry! Try Again!"), mb::Cancel);
        }
        f.mnuSetupVariable.press();
        EXPECT_TRUE(t.dialogs.done());
        EXPECT_EQ(st.gFrequency.text(), QStringLiteral("Variable"));
        // A refused entry keeps the interval that was set, which "Variable" then runs by.
        EXPECT_EQ(st.gInterval, c.minutes.value_or(7));
        EXPECT_TRUE(f.mnuSetupVariable.checked());
        EXPECT_FALSE(f.mnuSetupDaily.checked());
        EXPECT_EQ(f.sbMain.panel(3), QStringLiteral("Frequency = Variable"));
        // Whatever the entry, Variable ends with the timer running.
        EXPECT_TRUE(f.tmrMain.enabled());
    }
}

// The scripted dialogs do not see an input box's default text: this one answers with it.
class DefaultAnswerDialogs : public Dialogs {
  public:
    // The default text of the last input box, kept so the test can read it afterwards.
    QString defaultText;
    // Every message box is answered OK.
    int MsgBox(const QString&, int, const QString&) override { return mb::Ok; }
    // Answers with the offered default, as a user pressing Enter would.
    QString InputBox(const QString&, const QString&, const QString& defaultAnswer) override {
        defaultText = defaultAnswer;
        return defaultAnswer;
    }
    // The remaining overrides do nothing or refuse: no open, help, modal or popup work, silent
    // progress, and -1 from ChooseItem.
    void ShowOpen(CommonDialogState&) override {}
    void ShowHelp(CommonDialogState&) override {}
    void ShowModal(FormState&) override {}
    void PopupMenu(MenuItemState&, int) override {}
    void EnterWhatsThisMode() override {}
    std::unique_ptr<Progress> ShowProgress(const QString&, const QString&) override {
        return std::make_unique<SilentProgress>();
    }
    int ChooseItem(const QString&, const QString&, const QStringList&) override { return -1; }
};

TEST_F(SetupMenu, TheIntervalBoxOffersFiveMinutesOrTheIntervalInUse) {
    DefaultAnswerDialogs dialogs;
    // Routes the program's dialogs to this local object for the rest of the test.
    t->ports.dialogs = &dialogs;
    st.gFrequency = Frequency::Daily;
    f.mnuSetupRandom.press();
    f.mnuSetupVariable.press();
    // With no interval set by the test, the box offers 5, and answering with it stores 5.
    EXPECT_EQ(dialogs.defaultText, QStringLiteral("5"));
    EXPECT_EQ(st.gInterval, 5);
    // Once one is set, the box offers it.
    st.gInterval = 1;
    // Here the box offers the interval already in use, 1.
    f.mnuSetupVariable.press();
    EXPECT_EQ(dialogs.defaultText, QStringLiteral("1"));
    EXPECT_EQ(st.gInterval, 1);
    // Points the port back at the fixture's dialogs before the local object is destroyed at the
    // end of the body.
    t->ports.dialogs = &t.dialogs;
}

// Rounds half to even ("2.5"→2, "3.5"→4, "-2.5"→-2) and accepts the whole int16 range,
// -32768..32767. The 1..59 limit is applied by the menu handler, not here. 32768 overflows and an
// empty entry fails, both giving nullopt.
TEST(IntervalFromEntry, ConvertsLikeTheClassicIntegerConversion) {
    EXPECT_EQ(IntervalFromEntry(QStringLiteral("2.5")), std::optional<int16_t>(2));
    EXPECT_EQ(IntervalFromEntry(QStringLiteral("3.5")), std::optional<int16_t>(4));
    EXPECT_EQ(IntervalFromEntry(QStringLiteral("-2.5")), std::optional<int16_t>(-2));
    EXPECT_EQ(IntervalFromEntry(QStringLiteral("32767")), std::optional<int16_t>(32767));
    EXPECT_EQ(IntervalFromEntry(QStringLiteral("-32768")), std::optional<int16_t>(-32768));
    EXPECT_EQ(IntervalFromEntry(QStringLiteral("32768")), std::nullopt);
    EXPECT_EQ(IntervalFromEntry(QString()), std::nullopt);
}

// ---- the Options items ------------------------------------------------------------------------

TEST_F(SetupMenu, WarningAndTerminateSwitchTheirFlagAndMark) {
    struct Item {
        MenuItemState* item;
        int16_t* flag;
    };
    // Pairs each Options mark with the flag it stands for.
    const Item items[] = {{&f.mnuOptionsWarn, &st.gAlert}, {&f.mnuOptionsTerm, &st.gTerminate}};
    for (const Item& it : items) {
        SCOPED_TRACE(it.item->name().toStdString());
        // Starts from the fixture's own mark, not from the flag.
        const bool before = it.item->checked();
        it.item->press();
        EXPECT_EQ(it.item->checked(), !before);
        // The new flag comes from the mark's old state: a mark checked before the press gives 1.
        EXPECT_EQ(*it.flag, before ? 1 : 0);
        it.item->press();
        EXPECT_EQ(it.item->checked(), before);
        // A second press puts both the mark and the flag back, each inverted again.
        EXPECT_EQ(*it.flag, before ? 0 : 1);
    }
    // The marks as designed: the warning on, terminating off.
    EXPECT_TRUE(f.mnuOptionsWarn.checked());
    EXPECT_FALSE(f.mnuOptionsTerm.checked());
}

TEST_F(SetupMenu, AMarkThatDisagreesWithItsFlagIsWhatTheClickSwitches) {
    // After a load with "Static" the marks keep their design states whatever the flags say.
    st.gAlert = 1;
    ASSERT_TRUE(f.mnuOptionsWarn.checked());
    f.mnuOptionsWarn.press();
    EXPECT_FALSE(f.mnuOptionsWarn.checked());
    // The flag is derived from the mark's old, checked state, so it stays 1 while the mark clears.
    EXPECT_EQ(st.gAlert, 1);
}

TEST_F(SetupMenu, DisableTaglineShowsTheRotationOffAndBack) {
    // gNoTag 1 means the tagline is enabled. Checking Disable sets it to 0.
    st.gNoTag = 1;
    st.gFrequency = Frequency::Daily;
    f.mnuSetupSequential.press();
    ASSERT_TRUE(f.tmrMain.enabled());

    f.mnuOptionsDisable.press();
    EXPECT_TRUE(f.mnuOptionsDisable.checked());
    // Disabling clears the Setup marks and stops the timer and its button, but keeps gSequencer
    // and gFrequency for later.
    EXPECT_EQ(st.gNoTag, 0);
    expectPanels(QStringLiteral("Off"), QStringLiteral("Sequencer = Off"), QStringLiteral("Frequency = Off"));
    for (MenuItemState* item : {&f.mnuSetupStatic, &f.mnuSetupSequential, &f.mnuSetupRandom,
                                &f.mnuSetupVariable, &f.mnuSetupDaily}) {
        EXPECT_FALSE(item->checked()) << item->name().toStdString();
    }
    EXPECT_FALSE(f.cmdTimer.enabled());
    // Nothing can rotate: nothing runs.
    EXPECT_FALSE(f.tmrMain.enabled());
    EXPECT_EQ(st.gSequencer.text(), QStringLiteral("Sequential"));
    EXPECT_EQ(st.gFrequency.text(), QStringLiteral("Daily"));

    // Enabling again restores the marks, panels and button from the kept modes.
    f.mnuOptionsDisable.press();
    EXPECT_FALSE(f.mnuOptionsDisable.checked());
    EXPECT_EQ(st.gNoTag, 1);
    expectPanels(QStringLiteral("On"), QStringLiteral("Sequencer = Sequential"),
                 QStringLiteral("Frequency = Daily"));
    EXPECT_TRUE(f.mnuSetupSequential.checked());
    EXPECT_TRUE(f.mnuSetupDaily.checked());
    EXPECT_TRUE(f.cmdTimer.enabled());
}

TEST_F(SetupMenu, WhileTheTaglineIsDisabledNoSetupChoiceShowsItOn) {
    st.gNoTag = 1;
    st.gFrequency = Frequency::Daily;
    f.mnuSetupSequential.press();
    f.mnuOptionsDisable.press();
    ASSERT_EQ(st.gNoTag, 0);
    // One input box, for the Variable press answered with 3, and one hint, for the last Random
    // pressed with On Load in force. The scripted order follows the order of the presses.
    t.dialogs.expectInputBox(kIntervalPrompt, QStringLiteral("Enter an Interval"), QStringLiteral("3"));
    t.dialogs.expectMsgBox(kHintText, 64, QStringLiteral("Select Frequency"));
    // Random appears twice: the second time, On Load is in force, which brings the hint.
    for (MenuItemState* item : {&f.mnuSetupRandom, &f.mnuSetupDaily, &f.mnuSetupVariable,
                                &f.mnuSetupSequential, &f.mnuSetupOnLoad, &f.mnuSetupRandom}) {
        SCOPED_TRACE(item->name().toStdString());
        item->press();
        expectPanels(QStringLiteral("Off"), QStringLiteral("Sequencer = Off"),
                     QStringLiteral("Frequency = Off"));
        EXPECT_FALSE(f.tmrMain.enabled());
        EXPECT_FALSE(f.cmdTimer.enabled());
        EXPECT_TRUE(f.mnuOptionsDisable.checked());
    }
    EXPECT_TRUE(t.dialogs.done());
    // The reason reported for the idle rotation names the Options item.
    EXPECT_EQ(WhyNothingRotates(*t).why,
              QStringLiteral("\"Disable Tagline\" is checked in the Options menu"));
    // Enabled again: the choices made meanwhile run.
    f.mnuOptionsDisable.press();
    // The choices made while disabled now show. On Load is not timed, so panel 1 reads "Off".
    expectPanels(QStringLiteral("Off"), QStringLiteral("Sequencer = Random"),
                 QStringLiteral("Frequency = On Load"));
    // An empty reason means nothing stands in the way of rotation.
    EXPECT_EQ(WhyNothingRotates(*t).why, QString());
}

TEST_F(SetupMenu, DisableTaglineUnderStatic) {
    st.gNoTag = 1;
    f.mnuSetupStatic.press();
    f.mnuOptionsDisable.press();
    // Disabling clears even the Static mark.
    EXPECT_FALSE(f.mnuSetupStatic.checked());
    EXPECT_EQ(st.gNoTag, 0);
    f.mnuOptionsDisable.press();
    // "Static" ends in the first stage, which leaves the Options marks alone: the click clears it.
    EXPECT_FALSE(f.mnuOptionsDisable.checked());
    EXPECT_EQ(st.gNoTag, 1);
    // Static's mark and panels come back with the second click.
    EXPECT_TRUE(f.mnuSetupStatic.checked());
    expectPanels(QStringLiteral("Off"), QStringLiteral("Sequencer = Static"), QStringLiteral("N/A"));
}

}  // namespace
}  // namespace pemlyn::test
