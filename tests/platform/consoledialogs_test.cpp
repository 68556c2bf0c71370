// Boxes without a display: one line each on standard error, answered at once with the default.
#include "platform/consoledialogs.h"
#include "forms/dialogforms.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// Each test gets a fresh fixture, so `lines` holds exactly what `dialogs` wrote during that test
// and can be compared whole.
class ConsoleDialogsTest : public ::testing::Test {
  protected:
    QStringList lines;
    // `lines` is declared before `dialogs`, so it exists as long as the callback that appends to
    // it.
    ConsoleDialogs dialogs{[this](const QString& line) { lines << line; }};
};

TEST_F(ConsoleDialogsTest, AMessageBoxIsOneLineAndTakesItsDefaultButton) {
    // Each style's default button decides the answer; without a DefaultButton flag the first
    // button is taken.
    const struct {
        int style;
        int answer;
    } cases[] = {
        {mb::OkOnly, mb::Ok},
        {mb::Critical, mb::Ok},
        {mb::OkCancel, mb::Ok},
        {mb::OkCancel | mb::Critical, mb::Ok},
        {mb::OkCancel | mb::DefaultButton2, mb::Cancel},
        {mb::YesNo, mb::Yes},
        {mb::YesNo | mb::DefaultButton2, mb::No},
        {mb::YesNoCancel | mb::DefaultButton3, mb::Cancel},
        {mb::RetryCancel, mb::Retry},
        {mb::OkOnly | mb::DefaultButton3, mb::Ok},  // no third button: the last one
    };
    for (const auto& c : cases) {
        // Cleared on each pass so every case is checked for exactly one line of its own.
        lines.clear();
        EXPECT_EQ(dialogs.MsgBox(QStringLiteral("Text"), c.style, QStringLiteral("Title")), c.answer)
            << c.style;
        // The line is the same whatever the style: only the title and the text appear.
        EXPECT_EQ(lines, QStringList{QStringLiteral("Pemlyn: Title: Text")}) << c.style;
    }
}

TEST_F(ConsoleDialogsTest, LineBreaksBecomeBlanksAndAnEmptyTitleIsTheProgramsName) {
    // " \r\n" inside the text collapses to a single blank, the trailing "\r\n" leaves nothing, and
    // the empty title is shown as "Pemlyn".
    dialogs.MsgBox(QStringLiteral("Sorry, you can only have one instance \r\nof Pemlyn running.\r\n"), 16,
                   QString());
    EXPECT_EQ(lines, QStringList{QStringLiteral(
                         "Pemlyn: Pemlyn: Sorry, you can only have one instance of Pemlyn running.")});
}

TEST_F(ConsoleDialogsTest, AnInputBoxIsAnsweredWithItsDefaultText) {
    // The default text comes back as the answer without any input being read.
    EXPECT_EQ(dialogs.InputBox(QStringLiteral("Minutes?"), QStringLiteral("Interval"), QStringLiteral("5")),
              QStringLiteral("5"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Pemlyn: Interval: Minutes?")});
}

TEST_F(ConsoleDialogsTest, AFileDialogIsCancelled) {
    CommonDialogState dialog;
    dialog.DialogTitle = QStringLiteral("Select the Program to Spawn");
    // A leftover name shows that cancelling clears it rather than keeping the old value.
    dialog.FileName = QStringLiteral("/left/over");
    dialogs.ShowOpen(dialog);
    EXPECT_TRUE(dialog.FileName.isEmpty());
    ASSERT_EQ(lines.size(), 1);
    // Only the prefix is fixed here; the rest of the line is not checked.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Pemlyn: Select the Program to Spawn: ")))
        << lines[0].toStdString();
}

TEST_F(ConsoleDialogsTest, AWindowRunsItsLoadReportsItsTextAndTakesItsDefaultButton) {
    FrmStatus status;
    int done = 0;
    // The caption set during load is what gets reported, so load has to run before the line is
    // written.
    status.onLoad = [&] {
        status.lblStatus.setCaption(QStringLiteral("Sequencer is set to: Random\r\nMore"));
    };
    // Clicking the default button is what closes the window; `done` proves it was clicked exactly
    // once.
    status.cmdDone.onClick = [&] {
        ++done;
        status.unload();
    };
    dialogs.ShowModal(status);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(status.isLoaded());
    // The title "Pemlyn Status" comes from the form itself, not from the test.
    EXPECT_EQ(lines, QStringList{QStringLiteral("Pemlyn: Pemlyn Status: Sequencer is set to: Random More")});
}

TEST_F(ConsoleDialogsTest, AWindowWithoutADefaultButtonIsClosedByItsFrame) {
    FrmAbout about;
    int unloads = 0;
    // With no default button, the window is closed from outside, which fires onUnload once.
    about.onUnload = [&](int*) { ++unloads; };
    dialogs.ShowModal(about);
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(about.isLoaded());
    // A window that closes itself while it loads is not reported.
    FrmSig sig;
    // `lines` is cleared first, so the empty check covers only this window.
    sig.onLoad = [&] { sig.unload(); };
    lines.clear();
    dialogs.ShowModal(sig);
    EXPECT_TRUE(lines.isEmpty());
}

}  // namespace
}  // namespace pemlyn::test

namespace pemlyn::test {
namespace {

TEST_F(ConsoleDialogsTest, LongWorkShowsAProgressLineAtEveryTenthAndNeverCancels) {
    // A zero delay makes progress show at once; with the default delay, short work stays silent.
    dialogs.setProgressDelay(std::chrono::milliseconds(0));
    {
        const std::unique_ptr<Progress> progress =
            dialogs.ShowProgress(QStringLiteral("Importing"), QStringLiteral("Import"));
        // Twenty-one reports give eleven lines: for example, 50 of 1000 is 5% and prints nothing,
        // while 100 of 1000 is 10% and prints a line.
        for (long done = 0; done <= 1000; done += 50) {
            // Report always returns true, because there is nobody to press cancel.
            EXPECT_TRUE(progress->Report(done, 1000));
        }
    }
    QStringList expected;
    for (int percent = 0; percent <= 100; percent += 10) {
        expected << QStringLiteral("Pemlyn: Import: Importing %1%").arg(percent);
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(ConsoleDialogsTest, QuietLongWorkShowsNoProgressButBoxesStill) {
    dialogs.setProgressDelay(std::chrono::milliseconds(0));
    // Hiding progress silences only progress; a box still writes its line.
    dialogs.setProgressShown(false);
    {
        const std::unique_ptr<Progress> progress =
            dialogs.ShowProgress(QStringLiteral("Importing"), QStringLiteral("Import"));
        for (long done = 0; done <= 1000; done += 50) {
            EXPECT_TRUE(progress->Report(done, 1000));
        }
    }
    EXPECT_EQ(lines, QStringList());
    dialogs.MsgBox(QStringLiteral("Failed."), mb::Critical, QStringLiteral("Import"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("Pemlyn: Import: Failed.")});
}

TEST_F(ConsoleDialogsTest, ShortWorkShowsNothingAndAChoiceIsCancelled) {
    {
        const std::unique_ptr<Progress> progress =
            dialogs.ShowProgress(QStringLiteral("Quick"), QStringLiteral("Import"));
        // Under the default delay, even reaching 10 of 10 prints nothing.
        EXPECT_TRUE(progress->Report(0, 10));
        EXPECT_TRUE(progress->Report(10, 10));
    }
    EXPECT_TRUE(lines.isEmpty());
    // -1 means no item was chosen; the prompt is still written as one line.
    EXPECT_EQ(dialogs.ChooseItem(QStringLiteral("Pick one:"), QStringLiteral("Import"),
                                 {QStringLiteral("a"), QStringLiteral("b")}),
              -1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Pemlyn: Import: Pick one: (")));
}

}  // namespace
}  // namespace pemlyn::test
