// Closing: the close warning, ExitProgram, and the spawning options, through the main window's form.
#include "app/closing.h"
#include "state/pathtools.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

class Closing : public ::testing::Test {
  protected:
    TestApp t;
    FrmMain& f = t->frmMain;
    AppState& st = t->state;

    void SetUp() override {
        // Without this the load would run the start-up sequence, which could overwrite the
        // sequencer, alert, spawn and record values assigned below.
        f.onLoad = nullptr;  // loaded without the start-up: the state is the test's
        f.load();
        f.setVisible(true);  // the user closes a window that is there
        st.gSequencer = Sequencer::Random;
        st.gFrequency = Frequency::Daily;
        // gAlert 0 leaves the warning on; NoWarningWhenItIsSwitchedOff sets 1 to suppress it.
        st.gAlert = 0;
        // gSpawn 1 leaves the mail reader unlaunched on close;
        // StartOnCloseSwitchesAndTwiceIsAsBefore shows 0 as "Start on Close".
        st.gSpawn = 1;
        st.gRecord = 5;
    }

    // Closing as the user does it (File ▸ Exit); true when the program ended.
    bool exitEnds() {
        // The program's end arrives as a ProgramEnded exception out of the menu press; a press
        // that returns means the close was refused or cancelled.
        try {
            f.mnuFileExit.press();
        } catch (const ProgramEnded& end) {
            EXPECT_EQ(end.status, 0);
            return true;
        }
        return false;
    }
    // Reads a key from the Pemlyn/Settings section; the "<absent>" default tells an unwritten key
    // from an empty one, which the Cancel and Demo tests rely on.
    QString stored(const char* key) {
        return t.settings.GetSetting(QStringLiteral("Pemlyn"), QStringLiteral("Settings"),
                                     QString::fromLatin1(key), QStringLiteral("<absent>"));
    }
    // The warning window, answered by `action` on the loaded form.
    void expectWarning(std::function<void(FrmWarn&)> action) {
        // Scripts the next modal window named "frmWarn": when the close shows it, `action` runs on
        // it, and what it presses answers the warning; the cast relies on that name being the
        // warning form.
        t.dialogs.expectModal(QStringLiteral("frmWarn"),
                              [action](FormState& form) { action(static_cast<FrmWarn&>(form)); });
    }
};

// A Static sequencer ends without a warning although gAlert 0 has it on; the close still saves
// settings, Record with a leading space as " 5".
TEST_F(Closing, NoWarningWithStaticWhateverTheAlertFlag) {
    st.gSequencer = Sequencer::Static;
    EXPECT_TRUE(exitEnds());
    EXPECT_EQ(stored("Record"), QStringLiteral(" 5"));
    EXPECT_EQ(stored("Alert"), QStringLiteral("0"));
}

// A separate TestApp whose main window is loaded but never made visible, closed directly by unload
// with the command line "unload".
TEST_F(Closing, NoWarningForAWindowNeverShownAsInACommandLineRun) {
    TestApp run;
    run->frmMain.onLoad = nullptr;
    run->frmMain.load();
    run->state.gSequencer = Sequencer::Random;
    run->state.gAlert = 0;
    run->state.gSpawn = 1;
    run->state.commandLine = QStringLiteral("unload");
    // No box is scripted: a warning would fail the test.
    try {
        run->frmMain.unload();
        ADD_FAILURE() << "the program did not end";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.status, 0);
    }
    // The empty default makes an unwritten Alert fail here, so this shows the close still saved
    // the setting.
    EXPECT_EQ(run.settings.GetSetting(QStringLiteral("Pemlyn"), QStringLiteral("Settings"),
                                      QStringLiteral("Alert"), QString()),
              QStringLiteral("0"));
}

// gAlert 1 suppresses the warning, and the saved "1" keeps it off for the next run.
TEST_F(Closing, NoWarningWhenItIsSwitchedOffAndTheNextRunWillNotWarnEither) {
    st.gAlert = 1;
    EXPECT_TRUE(exitEnds());
    EXPECT_EQ(stored("Alert"), QStringLiteral("1"));
}

TEST_F(Closing, TheWarningSaysWhyAndOkayCloses) {
    expectWarning([&](FrmWarn& warn) {
        EXPECT_EQ(warn.caption(), QStringLiteral("Pemlyn Warning: Frequncer is set."));
        EXPECT_EQ(
            warn.lblWarning.caption(),
            QStringLiteral("Pemlyn must be running in order for your tagline to be changed automatically.  "
                           "If you exit the program now, your Signature file will not be updated until the "
                           "next time you start Pemlyn.  Click on the 'Cancel' button to abort and then "
                           "minimize Pemlyn.  Otherwise Click on 'OK' to exit."));
        // The check box starts cleared.
        EXPECT_EQ(warn.chkWarn.value(), 0);
        // Centred on the screen.
        EXPECT_DOUBLE_EQ(warn.left(), (t.screen.width - warn.width()) / 2);
        // cmdWarning[0] is "Okay"; index 1, pressed in the Cancel tests, is "Cancel".
        warn.cmdWarning[0].press();
    });
    EXPECT_TRUE(exitEnds());
    // Okay leaves gDialogResult at 1; the title-bar test shows 2 for Cancel.
    EXPECT_EQ(st.gDialogResult, 1);
    EXPECT_EQ(stored("Record"), QStringLiteral(" 5"));
}

TEST_F(Closing, CancelKeepsTheProgramRunningAndSavesNothing) {
    expectWarning([](FrmWarn& warn) { warn.cmdWarning[1].press(); });
    EXPECT_FALSE(exitEnds());
    EXPECT_TRUE(f.isLoaded());
    // "<absent>" proves Cancel returns before any setting is written.
    EXPECT_EQ(stored("Record"), QStringLiteral("<absent>"));
}

TEST_F(Closing, ClosingTheWarningByItsTitleBarAnswersCancel) {
    // The stale 1 must be overwritten, or this close would read it as Okay and end the program.
    st.gDialogResult = 1;            // an older "Done" from another window
    // The action presses nothing, so the scripted window closes through its frame, which has to
    // count as Cancel (2).
    expectWarning([](FrmWarn&) {});  // closed without a button: the scripted window's frame
    EXPECT_FALSE(exitEnds());
    EXPECT_EQ(st.gDialogResult, 2);
    EXPECT_TRUE(f.isLoaded());
}

TEST_F(Closing, TheCheckBoxSwitchesTheWarningOffForTheNextRun) {
    // Checked and "Okay": saved as off.
    expectWarning([](FrmWarn& warn) {
        // The value is set before the press so the check box's click handler sees the new state.
        warn.chkWarn.setValue(1);
        warn.chkWarn.press();
        warn.cmdWarning[0].press();
    });
    EXPECT_TRUE(exitEnds());
    EXPECT_EQ(stored("Alert"), QStringLiteral("1"));
}

TEST_F(Closing, TheCheckBoxTwiceLeavesTheWarningOn) {
    expectWarning([](FrmWarn& warn) {
        // Checked and then cleared, each followed by a press, the box is back where it started, so
        // Alert is saved as "0".
        for (int value : {1, 0}) {
            warn.chkWarn.setValue(value);
            warn.chkWarn.press();
        }
        warn.cmdWarning[0].press();
    });
    EXPECT_TRUE(exitEnds());
    EXPECT_EQ(stored("Alert"), QStringLiteral("0"));
}

TEST_F(Closing, CheckedAndCancelledTheRunGoesOnWithoutWarningsButTheMarkStays) {
    // The menu mark is set first so the test can see that Cancel leaves it alone.
    f.mnuOptionsWarn.setChecked(true);
    expectWarning([](FrmWarn& warn) {
        warn.chkWarn.setValue(1);
        warn.chkWarn.press();
        warn.cmdWarning[1].press();
    });
    EXPECT_FALSE(exitEnds());
    // Although the close was cancelled, the check box already set gAlert to 1 for the rest of this
    // run.
    EXPECT_EQ(st.gAlert, 1);
    EXPECT_TRUE(f.mnuOptionsWarn.checked());
    // This second close finds gAlert 1 and ends with no warning scripted.
    EXPECT_TRUE(exitEnds()) << "the next close does not warn";
}

TEST_F(Closing, CancellingFromTheTrayWhileHiddenLeavesTheWindowHiddenAndNormal) {
    f.setVisible(true);
    f.setWindowState(FormState::WindowState::Minimized);
    t.shell.trayAvailable = true;
    // With the tray available, a minimised window is hidden on resize; the assert confirms that
    // before the close.
    f.onResize();  // minimised: hidden in the tray
    ASSERT_FALSE(f.visible());
    expectWarning([](FrmWarn& warn) { warn.cmdWarning[1].press(); });
    // This tray command leads to the close warning, which the script cancels.
    f.IconFunction(7).press();
    EXPECT_TRUE(f.isLoaded());
    EXPECT_FALSE(f.visible());
    // After the cancel, the window is no longer minimised but it is still hidden.
    EXPECT_EQ(f.windowState(), FormState::WindowState::Normal);
}

TEST_F(Closing, RefusedWhileTheDemonstrationRuns) {
    // gAlert 1 keeps the warning out, so the only box expected is the refusal.
    st.gAlert = 1;
    f.mnuSetupDemo.setChecked(true);
    t.dialogs.expectMsgBox(QStringLiteral("Turn off the db cycle Demo first!"), 16,
                           QStringLiteral("Error: Terminate Demo"));
    EXPECT_FALSE(exitEnds());
    EXPECT_TRUE(f.isLoaded());
    // Refused before anything is saved: Record is still unwritten.
    EXPECT_EQ(stored("Record"), QStringLiteral("<absent>"));
}

TEST_F(Closing, TheMailReaderIsLaunchedWhenAskedFor) {
    st.gAlert = 1;
    const QString reader = QStringLiteral("/usr/bin/thunderbird");
    // By the cases, the program is launched when gSpawn is 0 or when the whole command line is
    // "start" in any letter case; "start now" and "unload" with gSpawn 1 do not launch.
    const struct {
        const char* commandLine;
        int16_t spawn;
        bool launches;
    } cases[] = {{"", 0, true},      {"", 1, false},       {"START", 1, true},
                 {"start", 0, true}, {"unload", 1, false}, {"start now", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        st.commandLine = QString::fromLatin1(c.commandLine);
        st.gSpawn = c.spawn;
        // The program, the shell's end record and the launcher's list are reset on each pass, so
        // one case's launch cannot count for the next.
        st.gSpawnProgram = SplitPath(reader);
        t.shell.endedWith = -1;
        t.launcher.started.clear();
        if (c.launches) {
            t.launcher.expectStart(reader);
        }
        EXPECT_TRUE(exitEnds());
        EXPECT_EQ(t.launcher.started.size(), c.launches ? 1 : 0);
        // The close unloaded the form; loading it again gives the next case a form to close, and
        // onLoad is still null from SetUp, so no start-up runs.
        f.load();
    }
}

TEST_F(Closing, AFailedLaunchIsReportedAndTheProgramStillEnds) {
    st.gAlert = 1;
    // With gSpawn 0 and no program chosen, the launch is tried with an empty path.
    st.gSpawn = 0;  // "Start on Close", and no program chosen
    // The launcher is scripted to fail: the error box must appear and the program must still end.
    t.launcher.expectStart(QString(), false);
    t.dialogs.expectMsgBox(QStringLiteral("Can't spawn the Mail Reader"), 16,
                           QStringLiteral("Pemlyn Critical Error: Spawning Program"));
    EXPECT_TRUE(exitEnds());
    EXPECT_EQ(stored("Spawn"), QStringLiteral(" 0")) << "saved before the launch";
}

TEST_F(Closing, ChoosingTheProgramToLaunch) {
    t.dialogs.expectShowOpen([&](CommonDialogState& d) {
        EXPECT_EQ(d.InitDir, t.home());
        // The flags are compared as one whole number.
        EXPECT_EQ(d.Flags, 2658308);
        EXPECT_EQ(d.DialogTitle, QStringLiteral("Select the Program to Spawn"));
        EXPECT_TRUE(d.Filter.startsWith(QStringLiteral("Program Files (*.exe; *.com)|*.exe; *.com")));
        // Programs here have no extension: the dialog opens on every file.
        EXPECT_EQ(d.Filter, QStringLiteral("Program Files (*.exe; *.com)|*.exe; *.com|All Files|*"));
        // FilterIndex 2 selects the second pair, "All Files|*", so that extensionless programs are
        // listed.
        EXPECT_EQ(d.FilterIndex, 2);
        // Setting FileName is how the script answers the dialog; leaving it unset, as in the
        // second press, is a cancel.
        d.FileName = QStringLiteral("/usr/bin/thunderbird");
    });
    f.mnuOptionsSpawnConfig.press();
    EXPECT_EQ(st.gSpawnProgram.FullPath, QStringLiteral("/usr/bin/thunderbird"));
    // The menu caption becomes the chosen file's bare name.
    EXPECT_EQ(f.mnuOptionsSpawnConfig.caption(), QStringLiteral("thunderbird"));
    EXPECT_NE(st.gSpawn, 0) << "choosing does not switch the launch on";

    // Cancelled: the earlier choice stays.
    t.dialogs.expectShowOpen([](CommonDialogState&) {});
    f.mnuOptionsSpawnConfig.press();
    EXPECT_EQ(st.gSpawnProgram.FullPath, QStringLiteral("/usr/bin/thunderbird"));
    EXPECT_EQ(f.mnuOptionsSpawnConfig.caption(), QStringLiteral("thunderbird"));

    t.dialogs.expectShowOpen(
        [](CommonDialogState& d) { d.FileName = QStringLiteral("C:\\EUDORA\\EUDORA.EXE"); });
    f.mnuOptionsSpawnConfig.press();
    EXPECT_EQ(f.mnuOptionsSpawnConfig.caption(), QStringLiteral("EUDORA"));
}

// Each press flips gSpawn between 1 and 0 and flips the menu mark with it, checked when gSpawn is
// 0.
TEST_F(Closing, StartOnCloseSwitchesAndTwiceIsAsBefore) {
    ASSERT_EQ(st.gSpawn, 1);
    f.mnuOptionsSpawnMe.press();
    EXPECT_EQ(st.gSpawn, 0);
    EXPECT_TRUE(f.mnuOptionsSpawnMe.checked());
    f.mnuOptionsSpawnMe.press();
    EXPECT_EQ(st.gSpawn, 1);
    EXPECT_FALSE(f.mnuOptionsSpawnMe.checked());
}

}  // namespace
}  // namespace pemlyn::test
