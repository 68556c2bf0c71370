/*
 * Checks the real Qt windows behind the status, About, thanks and signature-choice forms. The
 * layout tests build each window on its form and compare sizes and child geometry with twip
 * rectangles converted by twipsRect; another test checks window type, buttons, titles and colours.
 * WindowFlow points the app's dialogs at WindowDialogs so the Show functions open real modal
 * windows. whenShown queues an action that runs inside the modal loop: it finds the window by
 * object name, clicks or types, then lets the window close so the Show call returns. SigWindow
 * writes a signature file first, then checks which marked text becomes the signature body and
 * which dialog result is stored.
 */
#include "app/wiring.h"
#include "dialog_test_support.h"
#include "signature/frmsig.h"
#include "ui/statuslogic.h"
#include "widgets/binders.h"
#include "widgets/sigdialog.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pemlyn {
namespace {

using test::guiApp;
using test::openWindow;
using test::whenShown;

std::string S(const QString& s) {
    return s.toStdString();
}

// A child's object name and its designed rectangle in twips, relative to the window.
struct Place {
    const char* name;
    double left, top, width, height;
};

// Builds the window on a fresh form and checks the window's size, that its size is fixed, and
// where each named child sits.
template <class Form, class Window>
void expectPlaces(const std::vector<Place>& places, double width, double height) {
    // The application must exist before any widget is made.
    guiApp();
    Form form;
    Window window(form);
    EXPECT_EQ(window.size(), twipsRect(0, 0, width, height, &window).size());
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "fixed size";
    for (const Place& p : places) {
        // The template keyword is needed because Window is a dependent type.
        auto* child = window.template findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(child, nullptr) << p.name;
        // Twips are converted for this window's screen, so the pixel checks hold at any screen
        // resolution.
        EXPECT_EQ(child->geometry(), twipsRect(p.left, p.top, p.width, p.height, &window)) << p.name;
    }
}

TEST(DialogWidgets, StatusControlsSitAtTheirPlaces) {
    expectPlaces<FrmStatus, StatusDialog>({{"Frame1", 120, 60, 5895, 1575},
                                           {"txtStatusSig", 120, 240, 5595, 1215},
                                           {"Frame2", 120, 1680, 5355, 1695},
                                           {"lblStatus", 120, 240, 5055, 1335},
                                           {"cmdDone", 5640, 1800, 315, 1515}},
                                          6165, 3435);
}

TEST(DialogWidgets, AboutControlsSitAtTheirPlaces) {
    expectPlaces<FrmAbout, AboutDialog>({{"txtAbout", 135, 45, 4095, 2685},
                                         {"txtCopyRight", 900, 2835, 2175, 735},
                                         {"cmdBye", 3240, 3015, 855, 435},
                                         {"imgClock", 225, 2970, 480, 480}},
                                        4410, 3675);
}

TEST(DialogWidgets, SurpriseControlsSitAtTheirPlaces) {
    expectPlaces<FrmSurprise, SurpriseDialog>(
        {{"Image1", 120, 120, 3375, 2130}, {"txtMe", 3660, 120, 3465, 2115}}, 7260, 2370);
}

TEST(DialogWidgets, SigControlsSitAtTheirPlaces) {
    expectPlaces<FrmSig, SigDialog>({{"lblInstructions", 180, 120, 5895, 675},
                                     {"txtBox", 60, 1020, 7095, 1755},
                                     {"cmdSig0", 6360, 60, 795, 375},
                                     {"cmdSig1", 6360, 540, 795, 375}},
                                    7215, 2850);
}

// Every window is a plain dialog with no minimise, maximise or context-help button, and has an
// icon.
TEST(DialogWidgets, WindowFlags) {
    guiApp();
    FrmStatus status;
    FrmAbout about;
    FrmSurprise surprise;
    FrmSig sig;
    StatusDialog statusWindow(status);
    AboutDialog aboutWindow(about);
    SurpriseDialog surpriseWindow(surprise);
    SigDialog sigWindow(sig);
    for (QDialog* window :
         std::initializer_list<QDialog*>{&statusWindow, &aboutWindow, &surpriseWindow, &sigWindow}) {
        const Qt::WindowFlags flags = window->windowFlags();
        // Masking with WindowType_Mask compares only the window type, leaving out the hint bits.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << S(window->objectName());
        EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint) << S(window->objectName());
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint) << S(window->objectName());
        EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint) << S(window->objectName());
        EXPECT_FALSE(window->windowIcon().isNull());
    }
    // The About window has no control box.
    EXPECT_FALSE(aboutWindow.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(aboutWindow.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(statusWindow.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(surpriseWindow.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(sigWindow.windowFlags() & Qt::WindowCloseButtonHint);
    // Captions and colours.
    EXPECT_EQ(S(statusWindow.windowTitle()), "Pemlyn Status");
    EXPECT_EQ(S(aboutWindow.windowTitle()), "About Ostrel's Signature Generator");
    EXPECT_EQ(S(surpriseWindow.windowTitle()), "Thanks for using Ostrel's Signature Generator");
    EXPECT_EQ(S(sigWindow.windowTitle()), "Signature Selection Screen");
    auto* copyright = aboutWindow.findChild<QPlainTextEdit*>(QStringLiteral("txtCopyRight"));
    EXPECT_EQ(copyright->palette().color(QPalette::Base), QColor(255, 255, 192));
    EXPECT_TRUE(copyright->font().bold());
    auto* label = statusWindow.findChild<QLabel*>(QStringLiteral("lblStatus"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The default button is the one that Enter presses.
    EXPECT_TRUE(statusWindow.findChild<QPushButton*>(QStringLiteral("cmdDone"))->isDefault());
    auto* instructions = sigWindow.findChild<QLabel*>(QStringLiteral("lblInstructions"));
    EXPECT_EQ(instructions->palette().color(QPalette::WindowText), QColor(128, 64, 64));
    // For choosing the signature part, not for editing it; Enter presses "Done".
    EXPECT_TRUE(sigWindow.findChild<QPlainTextEdit*>(QStringLiteral("txtBox"))->isReadOnly());
    EXPECT_TRUE(sigWindow.findChild<QPushButton*>(QStringLiteral("cmdSig0"))->isDefault());
}

// ---- the windows as the program shows them -------------------------------------------------------

class WindowFlow : public ::testing::Test {
  protected:
    // Sending modal forms to WindowDialogs opens them as real windows, and any other dialog is a
    // failure.
    void SetUp() override {
        guiApp();
        t->ports.dialogs = &windows;
    }
    test::TestApp t;
    test::WindowDialogs windows;
};

// Centred in twips, at (28800 - 6165) / 2 = 11317.5 and (16200 - 3435) / 2 = 6382.5, then
// converted to pixels for the window's screen.
TEST_F(WindowFlow, StatusShowsItsTextsCentredAndDoneClosesIt) {
    t.screen.width = 28800;
    t.screen.height = 16200;
    t->state.gSequencer = Sequencer::Random;
    t->state.gFrequency = Frequency::Daily;
    t->gSig.Signature = QStringLiteral("Jo\r\nSomewhere");
    t->gSig.Tag = QStringLiteral("Carpe diem.");
    // gNoTag 0 switches the tagline function off in the label, but the box still shows the tag.
    t->state.gNoTag = 0;
    QString shownSig, shownLabel;
    QPoint at;
    QPoint expected;
    // Queued before the call, so it runs once the status window's own event loop starts.
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmStatus"));
        ASSERT_NE(window, nullptr);
        shownSig = window->findChild<QPlainTextEdit*>(QStringLiteral("txtStatusSig"))->toPlainText();
        shownLabel = window->findChild<QLabel*>(QStringLiteral("lblStatus"))->text();
        at = window->pos();
        expected = QPoint(twipsToPixelsX((28800 - 6165) / 2.0, window),
                          twipsToPixelsY((16200 - 3435) / 2.0, window));
        // Without this click the window would stay open and ShowStatusWindow would not return.
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdDone")), Qt::LeftButton);
    });
    ShowStatusWindow(*t);

    EXPECT_EQ(windows.shown, std::vector<QString>{QStringLiteral("frmStatus")});
    // The widget shows LF where the form text has CR LF.
    EXPECT_EQ(S(shownSig), "Jo\nSomewhere\nCarpe diem.\n");
    EXPECT_TRUE(shownLabel.contains(QStringLiteral("Sequencer is set to: Random"))) << S(shownLabel);
    EXPECT_TRUE(shownLabel.contains(QStringLiteral("Tagline function disabled"))) << S(shownLabel);
    EXPECT_EQ(at, expected);
}

TEST_F(WindowFlow, StatusEnterPressesDone) {
    bool closed = false;
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmStatus"));
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window, Qt::Key_Return);
        closed = !window->isVisible();
        // Closes the window if Enter did not, so a failure ends the test and does not hang it.
        if (!closed) {
            window->close();
        }
    });
    ShowStatusWindow(*t);
    EXPECT_TRUE(closed);
}

// Shown through the dialogs port directly, so the test holds the form and can check that closing
// by the frame unloads it.
TEST_F(WindowFlow, StatusClosesByItsFrame) {
    FrmStatus form;
    WireForm(*t, form);
    bool unloadedByClose = false;
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmStatus"));
        ASSERT_NE(window, nullptr);
        window->close();
        unloadedByClose = !form.isLoaded();
    });
    windows.ShowModal(form);
    EXPECT_TRUE(unloadedByClose);
}

TEST_F(WindowFlow, AboutByeClosesIt) {
    QString about;
    bool byeClosed = false;
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmAbout"));
        ASSERT_NE(window, nullptr);
        about = window->findChild<QPlainTextEdit*>(QStringLiteral("txtAbout"))->toPlainText();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdBye")), Qt::LeftButton);
        byeClosed = !window->isVisible();
        if (!byeClosed) {
            window->close();
        }
    });
    ShowAboutWindow(*t);
    EXPECT_TRUE(byeClosed);
    // The About text as shown, with LF breaks: an empty first line, the name line, then the
    // version line.
    EXPECT_TRUE(about.startsWith(QStringLiteral("\nOstrel's Signature Generator\n Version: 1.0.3\n")))
        << S(about);
}

// Esc must close the About window, even though it has no close button.
TEST_F(WindowFlow, AboutEscapeClosesIt) {
    FrmAbout form;
    WireForm(*t, form);
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmAbout"));
        ASSERT_NE(window, nullptr);
        // If Esc did not close the window, the failure is recorded and the window is closed by
        // hand so the modal call returns.
        QTest::keyClick(window, Qt::Key_Escape);
        if (window->isVisible()) {
            ADD_FAILURE() << "Esc left the About window open";
            window->close();
        }
    });
    windows.ShowModal(form);
    EXPECT_FALSE(form.isLoaded());
}

TEST_F(WindowFlow, DoubleClickOnTheIconOpensThanksAndClosesAbout) {
    bool aboutVisibleDuringThanks = true;
    bool thanksShown = false;
    QString greeting;
    whenShown([&] {
        QDialog* about = openWindow(QStringLiteral("frmAbout"));
        ASSERT_NE(about, nullptr);
        // Queued before the double-click. Opening the thanks window starts a nested modal loop,
        // and this action runs inside it.
        whenShown([&, about] {
            QDialog* thanks = openWindow(QStringLiteral("frmSurprise"));
            thanksShown = thanks != nullptr;
            aboutVisibleDuringThanks = about->isVisible();
            if (!thanks) {
                return;
            }
            greeting = thanks->findChild<QPlainTextEdit*>(QStringLiteral("txtMe"))->toPlainText();
            auto* picture = thanks->findChild<QLabel*>(QStringLiteral("Image1"));
            // The picture shows a custom bitmap cursor and holds a pixmap.
            EXPECT_EQ(picture->cursor().shape(), Qt::BitmapCursor);
            EXPECT_FALSE(picture->pixmap().isNull());
            QTest::mouseClick(picture, Qt::LeftButton);
            if (thanks->isVisible()) {
                ADD_FAILURE() << "a click on the picture left the thanks window open";
                thanks->close();
            }
        });
        // Runs to completion only after the thanks window's loop ends.
        QTest::mouseDClick(about->findChild<QLabel*>(QStringLiteral("imgClock")), Qt::LeftButton);
    });
    ShowAboutWindow(*t);

    // About is shown first and then thanks, and nothing else is shown.
    EXPECT_EQ(windows.shown,
              (std::vector<QString>{QStringLiteral("frmAbout"), QStringLiteral("frmSurprise")}));
    EXPECT_TRUE(thanksShown);
    EXPECT_FALSE(aboutVisibleDuringThanks);
    EXPECT_TRUE(greeting.endsWith(QStringLiteral("https://pemlyn.example.org/"))) << S(greeting);
    // Neither window is still visible after both calls return.
    EXPECT_EQ(openWindow(QStringLiteral("frmAbout")), nullptr);
    EXPECT_EQ(openWindow(QStringLiteral("frmSurprise")), nullptr);
}

TEST_F(WindowFlow, SingleClickOnTheAboutIconDoesNothing) {
    whenShown([&] {
        QDialog* about = openWindow(QStringLiteral("frmAbout"));
        ASSERT_NE(about, nullptr);
        // A single click must not open the thanks window. Bye then closes About so that the call
        // returns.
        QTest::mouseClick(about->findChild<QLabel*>(QStringLiteral("imgClock")), Qt::LeftButton);
        EXPECT_TRUE(about->isVisible());
        QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("cmdBye")), Qt::LeftButton);
    });
    ShowAboutWindow(*t);
    EXPECT_EQ(windows.shown, std::vector<QString>{QStringLiteral("frmAbout")});
}

// ---- the extraction dialog: what the user marks is what Done takes -------------------------------

class SigWindow : public WindowFlow {
  protected:
    // Writes the signature file to the test's own path. ShowFrmSig then reads this file into
    // txtBox.
    void SetUp() override {
        WindowFlow::SetUp();
        t->gSig.SigFileName = t.path(QStringLiteral("signatur.pce"));
        QFile file(t->gSig.SigFileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when SetUp returns, so the bytes are on disk before the dialog reads
        // them.
        file.write(kFile);
    }
    // CR LF breaks. The widget shows them as LF, and the text taken by Done gets CR LF back.
    static constexpr const char* kFile = "Jo Bloggs\r\n12 High Street\r\n\r\n-- Old tagline\r\n";
};

TEST_F(SigWindow, DoneTakesTheMarkedTextWithItsLineBreaks) {
    t->gSig.Signature = QStringLiteral("old body");
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmSig"));
        ASSERT_NE(window, nullptr);
        auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("txtBox"));
        EXPECT_EQ(S(box->toPlainText()), "Jo Bloggs\n12 High Street\n\n-- Old tagline\n");
        // Mark the first two lines, as a mouse drag would.
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(0);
        // 24 widget characters. Done turns the LF into CR LF, giving "Jo Bloggs\r\n12 High
        // Street", and stores result 1.
        cursor.setPosition(static_cast<int>(QStringLiteral("Jo Bloggs\n12 High Street").size()),
                           QTextCursor::KeepAnchor);
        box->setTextCursor(cursor);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdSig0")), Qt::LeftButton);
    });
    ShowFrmSig(*t);
    EXPECT_EQ(S(t->gSig.Signature), "Jo Bloggs\r\n12 High Street");
    EXPECT_EQ(t->state.gDialogResult, 1);
}

TEST_F(SigWindow, SelectAllTakesTheWholeFile) {
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmSig"));
        ASSERT_NE(window, nullptr);
        auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("txtBox"));
        box->setFocus();
        // Ctrl+A marks the whole text, so the body becomes the file byte for byte, final CR LF
        // included.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdSig0")), Qt::LeftButton);
    });
    ShowFrmSig(*t);
    EXPECT_EQ(S(t->gSig.Signature), kFile);
    EXPECT_EQ(t->state.gDialogResult, 1);
}

TEST_F(SigWindow, KeyboardSelectionFromTheMiddle) {
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmSig"));
        ASSERT_NE(window, nullptr);
        auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("txtBox"));
        box->setFocus();
        // Line 2 and the empty line 3, marked with Shift+Down.
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdSig0")), Qt::LeftButton);
    });
    ShowFrmSig(*t);
    EXPECT_EQ(S(t->gSig.Signature), "12 High Street\r\n\r\n");
}

TEST_F(SigWindow, EnterWithNothingMarkedKeepsTheWholeFile) {
    t->gSig.Signature = QStringLiteral("old body");
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmSig"));
        ASSERT_NE(window, nullptr);
        auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("txtBox"));
        box->setFocus();
        // Enter presses Done with nothing marked.
        QTest::keyClick(box, Qt::Key_Return);
    });
    ShowFrmSig(*t);
    // The file less its final line break: the tagline goes on the next line.
    EXPECT_EQ(S(t->gSig.Signature), "Jo Bloggs\r\n12 High Street\r\n\r\n-- Old tagline");
    EXPECT_EQ(t->state.gDialogResult, 1);
}

TEST_F(SigWindow, CancelAndTheFrameLeaveTheBody) {
    t->gSig.Signature = QStringLiteral("old body");
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmSig"));
        ASSERT_NE(window, nullptr);
        auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("txtBox"));
        box->selectAll();
        // cmdSig1 cancels: the body stays unchanged even with all the text marked, and the result
        // is 2.
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdSig1")), Qt::LeftButton);
    });
    ShowFrmSig(*t);
    EXPECT_EQ(S(t->gSig.Signature), "old body");
    EXPECT_EQ(t->state.gDialogResult, 2);

    // Closing by the frame answers nothing: the last answer stays.
    t->state.gDialogResult = 7;
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmSig"));
        ASSERT_NE(window, nullptr);
        window->findChild<QPlainTextEdit*>(QStringLiteral("txtBox"))->selectAll();
        window->close();
    });
    ShowFrmSig(*t);
    EXPECT_EQ(S(t->gSig.Signature), "old body");
    EXPECT_EQ(t->state.gDialogResult, 7);
}

TEST_F(SigWindow, TheTextIsForChoosingTypingChangesNothingAndEnterPressesDone) {
    whenShown([&] {
        QDialog* window = openWindow(QStringLiteral("frmSig"));
        ASSERT_NE(window, nullptr);
        auto* box = window->findChild<QPlainTextEdit*>(QStringLiteral("txtBox"));
        EXPECT_TRUE(box->isReadOnly());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);  // end of the first line
        // The box is read-only, so the typed text is ignored.
        QTest::keyClicks(box, QStringLiteral(", MA"));
        QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);  // the first line marked
        EXPECT_EQ(S(box->toPlainText()), "Jo Bloggs\n12 High Street\n\n-- Old tagline\n");
        QTest::keyClick(box, Qt::Key_Return);
    });
    ShowFrmSig(*t);
    EXPECT_EQ(S(t->gSig.Signature), "Jo Bloggs");
    EXPECT_EQ(t->state.gDialogResult, 1);
}

}  // namespace
}  // namespace pemlyn
