// The real dialogs: message boxes by style number, input boxes, the open-file dialog, modal forms,
// pop-up menus; the event pump and the screen.
#include "mainwindow_support.h"
#include "widgets/modalregistry.h"
#include "widgets/qtdialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

namespace pemlyn::test {
namespace {

// Runs `action` on the modal window once it is open (the caller then blocks in it).
void whenModal(std::function<void(QWidget*)> action, int attempts = 200) {
    // The check is polled every 10 ms, first once and then up to `attempts` more times (about 2 s
    // by default). It is scheduled before the caller's blocking call, so it runs inside the
    // modal's own event loop. Giving up records a failure but closes nothing.
    QTimer::singleShot(10, [action = std::move(action), attempts]() mutable {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            action(modal);
        } else if (attempts > 0) {
            whenModal(std::move(action), attempts - 1);
        } else {
            ADD_FAILURE() << "no modal window opened";
        }
    });
}

// Runs `action` on the open pop-up menu.
void whenPopup(std::function<void(QMenu*)> action, int attempts = 200) {
    // Same polling as whenModal, but it waits for the active pop-up and only accepts it when that
    // pop-up is a visible QMenu.
    QTimer::singleShot(10, [action = std::move(action), attempts]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            action(menu);
        } else if (attempts > 0) {
            whenPopup(std::move(action), attempts - 1);
        } else {
            ADD_FAILURE() << "no pop-up menu opened";
        }
    });
}

// One message-box case: the style number passed to MsgBox, the expected icon, the expected set of
// buttons, the button to press and the answer it should return.
struct BoxCase {
    int style;
    QMessageBox::Icon icon;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton press;
    int answer;
};

TEST(RealMsgBox, StyleNumbersGiveButtonsIconsAndAnswers) {
    guiApp();
    // In the table, style 1 adds Cancel to OK, 16 gives the critical icon and 64 the information
    // icon, and sums combine them: 17 is critical with OK and Cancel, 65 is information with OK
    // and Cancel.
    const BoxCase cases[] = {
        {0, QMessageBox::NoIcon, {QMessageBox::Ok}, QMessageBox::Ok, 1},
        {1, QMessageBox::NoIcon, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Cancel, 2},
        {1, QMessageBox::NoIcon, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Ok, 1},
        {16, QMessageBox::Critical, {QMessageBox::Ok}, QMessageBox::Ok, 1},
        {17, QMessageBox::Critical, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Cancel, 2},
        {64, QMessageBox::Information, {QMessageBox::Ok}, QMessageBox::Ok, 1},
        {65, QMessageBox::Information, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Ok, 1},
    };
    QtDialogs dialogs;
    for (const BoxCase& c : cases) {
        QString text;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<QMessageBox::StandardButton> buttons;
        // The box is gone once MsgBox returns, so its text, title, icon and buttons are copied
        // into locals while it is open.
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons()) {
                buttons << box->standardButton(b);
            }
            // The first button is the default one.
            EXPECT_EQ(box->defaultButton(), box->button(c.buttons.first()));
            box->button(c.press)->click();
        });
        // The text goes in with CR LF; the expectation below requires the box to show plain LF.
        const int answer =
            dialogs.MsgBox(QStringLiteral("Line one\r\nLine two"), c.style, QStringLiteral("Title"));
        EXPECT_EQ(answer, c.answer) << "style " << c.style;
        EXPECT_EQ(icon, c.icon) << "style " << c.style;
        // Both lists are sorted because the order of the buttons on screen depends on the
        // platform's layout.
        std::sort(buttons.begin(), buttons.end());
        QList<QMessageBox::StandardButton> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(buttons, expected) << "style " << c.style;
        EXPECT_EQ(text, QStringLiteral("Line one\nLine two"));
        EXPECT_EQ(title, QStringLiteral("Title"));
    }
}

TEST(RealMsgBox, EscapeAnswersCancelWhereThereIsOneElseOk) {
    guiApp();
    QtDialogs dialogs;
    // Escape gives 2 where the box has Cancel (styles 1 and 17) and 1 where it has only OK (0 and
    // 64).
    for (const auto& [style, answer] :
         {std::pair{1, 2}, std::pair{17, 2}, std::pair{0, 1}, std::pair{64, 1}}) {
        whenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        EXPECT_EQ(dialogs.MsgBox(QStringLiteral("Sure?"), style, QStringLiteral("Q")), answer) << style;
    }
    // No title: the program's name.
    QString title;
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // An empty title must not give a blank bar; the box takes the program's name instead.
    dialogs.MsgBox(QStringLiteral("x"), 0, QString());
    EXPECT_EQ(title, QStringLiteral("Pemlyn"));
}

TEST(RealMsgBox, BoxesAreWideEnoughForTheirTitles) {
    guiApp();
    QtDialogs dialogs;
    const QString title = QStringLiteral("Pemlyn Critical Error - OpenDB Routine");
    int width = 0;
    int needed = 0;
    // Records the box's width and the width the title bar needs, then closes the box with Escape;
    // the same lambda is used for both boxes.
    auto measure = [&](QWidget* modal) {
        width = modal->width();
        needed = titleBarWidth(title, modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    };
    whenModal(measure);
    dialogs.MsgBox(QStringLiteral("Error # 3024"), 16, title);
    // The title whole in a bold face larger than the box's own, besides the bar's buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The needed width must be more than the bold title alone, so it also leaves room for the
    // bar's buttons.
    EXPECT_GT(needed, QFontMetrics(bold).horizontalAdvance(title));
    EXPECT_GE(width, needed);

    whenModal(measure);
    dialogs.InputBox(QStringLiteral("Name?"), title, QString());
    EXPECT_GE(width, needed);
}

TEST(RealInputBox, ReturnsTheTextOrEmptyOnCancel) {
    guiApp();
    QtDialogs dialogs;
    QString prompt;
    whenModal([&](QWidget* modal) {
        auto* input = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(input, nullptr);
        prompt = input->labelText();
        EXPECT_EQ(input->textValue(), QStringLiteral("default"));
        // Replaces the default text before accepting, so the returned value must be what the
        // dialog held, not the default.
        input->setTextValue(QStringLiteral("typed.mdb"));
        input->accept();
    });
    EXPECT_EQ(
        dialogs.InputBox(QStringLiteral("Name?"), QStringLiteral("Create DB"), QStringLiteral("default")),
        QStringLiteral("typed.mdb"));
    EXPECT_EQ(prompt, QStringLiteral("Name?"));
    // Rejecting gives an empty string, not the default text.
    whenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(
        dialogs.InputBox(QStringLiteral("Name?"), QStringLiteral("Create DB"), QStringLiteral("default")),
        QString());
}

TEST(FileDialogFilters, DescriptionPatternPairsBecomeNameFilters) {
    // Each "description|pattern" pair becomes one filter. Patterns split on ";" with spaces
    // trimmed, and each gets an upper-case twin: "*.exe; *.com" becomes "*.exe *.EXE *.com *.COM",
    // while "*.*" gets no twin.
    EXPECT_EQ(qtNameFilters(QStringLiteral("Pemlyn Database (*.mdb)|*.mdb")),
              QStringList{QStringLiteral("Pemlyn Database (*.mdb) (*.mdb *.MDB)")});
    EXPECT_EQ(qtNameFilters(QStringLiteral("Program Files (*.exe; *.com)|*.exe; *.com")),
              QStringList{QStringLiteral("Program Files (*.exe; *.com) (*.exe *.EXE *.com *.COM)")});
    EXPECT_EQ(qtNameFilters(QStringLiteral("Eudora Primary (signature.pce)|*.pce|Eudora Alternate "
                                           "(signatur.alt)|*.alt|Pegasus Files (*.PMS)|*.pms|Text Files "
                                           "(*.txt)|*.txt|All Files (*.*)|*.*")),
              (QStringList{QStringLiteral("Eudora Primary (signature.pce) (*.pce *.PCE)"),
                           QStringLiteral("Eudora Alternate (signatur.alt) (*.alt *.ALT)"),
                           QStringLiteral("Pegasus Files (*.PMS) (*.pms *.PMS)"),
                           QStringLiteral("Text Files (*.txt) (*.txt *.TXT)"),
                           QStringLiteral("All Files (*.*) (*.*)")}));
    // An empty filter string gives no filters at all.
    EXPECT_TRUE(qtNameFilters(QString()).isEmpty());
    // A description without its pattern is dropped.
    EXPECT_EQ(qtNameFilters(QStringLiteral("Text (*.txt)|*.txt|Dangling")).size(), 1);
}

class RealFileDialog : public ::testing::Test {
  protected:
    // The temporary folder holds an empty tags.mdb. FilterIndex 2 picks the second pair, the
    // database filter. The current folder is saved first because ShowOpen can change it.
    RealFileDialog() {
        guiApp();
        oldCurrent = QDir::currentPath();
        dialog.InitDir = dir.path();
        dialog.Filter = QStringLiteral("Text Files (*.txt)|*.txt|Pemlyn Database (*.mdb)|*.mdb");
        dialog.FilterIndex = 2;
        dialog.DialogTitle = QStringLiteral("Select the Database to Use");
        // Opening for writing creates the empty file; the QFile closes it when it goes out of
        // scope.
        QFile file(dir.filePath(QStringLiteral("tags.mdb")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The current folder is restored, so a change made by one test does not carry into the next.
    ~RealFileDialog() override { QDir::setCurrent(oldCurrent); }

    // Types `name` into the open file dialog and presses Open.
    static void choose(QFileDialog* fileDialog, const QString& name) {
        // "fileNameEdit" is the name of the line edit inside Qt's own widget-based file dialog; if
        // it is missing, the ASSERT only returns from this helper.
        auto* edit = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QTemporaryDir dir;
    QString oldCurrent;
    CommonDialogState dialog;
    QtDialogs dialogs;
};

TEST_F(RealFileDialog, ShowsTheSettingsAndReturnsTheChosenPath) {
    dialog.Flags = 2134020;  // hide read-only, file must exist, no read-only return, long names
    QString title;
    QString filter;
    QString shownDir;
    whenModal([&](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(fileDialog, nullptr);
        title = fileDialog->windowTitle();
        // The selected filter is read while the dialog is open; the expectation below requires it
        // without the added pattern list.
        filter = fileDialog->selectedNameFilter();
        shownDir = fileDialog->directory().absolutePath();
        choose(fileDialog, QStringLiteral("tags.mdb"));
    });
    dialogs.ShowOpen(dialog);
    EXPECT_EQ(title, QStringLiteral("Select the Database to Use"));
    EXPECT_EQ(filter, QStringLiteral("Pemlyn Database (*.mdb)"));  // shown without the patterns
    EXPECT_EQ(dialog.FilterIndex, 2);
    EXPECT_EQ(QDir(shownDir), QDir(dir.path()));
    // Paths are compared through QFileInfo, so different spellings of the same path still match.
    EXPECT_EQ(QFileInfo(dialog.FileName), QFileInfo(dir.filePath(QStringLiteral("tags.mdb"))));
    EXPECT_TRUE(QFileInfo(dialog.FileName).isAbsolute());
    // The chosen file's folder is now the current one.
    EXPECT_EQ(QDir(QDir::currentPath()), QDir(dir.path()));
}

TEST_F(RealFileDialog, CancelGivesAnEmptyName) {
    dialog.FileName = QStringLiteral("left over");
    whenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    dialogs.ShowOpen(dialog);
    EXPECT_TRUE(dialog.FileName.isEmpty());
}

TEST_F(RealFileDialog, FileMustExistRefusesAMissingFileAndStaysOpen) {
    dialog.Flags = 0x1000;
    bool refused = false;
    whenModal([&](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(fileDialog, nullptr);
        // The inner wait is set up before the missing name is chosen, so it catches the warning
        // box that opens over the file dialog; refused is true only if that box is a QMessageBox
        // other than the file dialog.
        whenModal([&, fileDialog](QWidget* box) {
            refused = qobject_cast<QMessageBox*>(box) != nullptr && box != fileDialog;
            qobject_cast<QDialog*>(box)->accept();
            // Still open: now choose one that is there.
            QTimer::singleShot(0, [fileDialog] { choose(fileDialog, QStringLiteral("tags.mdb")); });
        });
        choose(fileDialog, QStringLiteral("missing.mdb"));
    });
    dialogs.ShowOpen(dialog);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(dialog.FileName.endsWith(QStringLiteral("tags.mdb")));
}

TEST_F(RealFileDialog, WithoutFileMustExistANewNameIsReturnedAndNoChangeDirKeepsTheFolder) {
    dialog.Flags = 0x200000 | 0x8;
    const QString before = QDir::currentPath();
    whenModal([](QWidget* modal) { choose(qobject_cast<QFileDialog*>(modal), QStringLiteral("new.txt")); });
    dialogs.ShowOpen(dialog);
    EXPECT_EQ(QFileInfo(dialog.FileName).fileName(), QStringLiteral("new.txt"));
    // The folder after ShowOpen must equal the one before it, unlike the first file-dialog test.
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(RealFileDialog, CreatePromptAsksBeforeANewFile) {
    dialog.Flags = 2105350;  // overwrite prompt, hide read-only, create prompt, long names
    int asked = 0;
    whenModal([&](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        // The nested wait answers the create question with Yes so that the new name is returned;
        // asked must end at exactly 1.
        whenModal([&](QWidget* box) {
            ++asked;
            auto* question = qobject_cast<QMessageBox*>(box);
            ASSERT_NE(question, nullptr);
            EXPECT_TRUE(question->text().contains(QStringLiteral("Do you want to create it?")));
            question->button(QMessageBox::Yes)->click();
        });
        choose(fileDialog, QStringLiteral("brand new.txt"));
    });
    dialogs.ShowOpen(dialog);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(QFileInfo(dialog.FileName).fileName(), QStringLiteral("brand new.txt"));
}

// A form whose window has one button that unloads the form.
class FrmProbe : public FormState {
  public:
    // The only control is cmdClose, whose handler the fixture sets to unload the form.
    FrmProbe() : FormState(QStringLiteral("frmProbe")) {}
    ButtonState cmdClose{QStringLiteral("cmdClose")};
};

class ProbeDialog : public FormDialog {
  public:
    // Creates the dialog window for a FrmProbe with its control box shown, and places cmdClose at
    // 120, 120, 1095 wide and 300 high, bound to the form's button state.
    ProbeDialog(FrmProbe& form, QWidget* parent)
        : FormDialog(form, design::Size{1500, 600}, ControlBox::Shown, parent) {
        bindButton(place<QPushButton>(this, QStringLiteral("cmdClose"), 120, 120, 1095, 300), form.cmdClose);
    }
};

class RealModal : public ::testing::Test {
  protected:
    RealModal() {
        guiApp();
        // Registering ProbeDialog for FrmProbe lets ShowModal build a window for this form;
        // without it the form has no window, as the death test shows.
        registerWindow<FrmProbe, ProbeDialog>();
        form.onLoad = [this] { ++loads; };
        form.cmdClose.onClick = [this] { form.unload(); };
        form.onQueryUnload = [this](int* cancel) { *cancel = refuse ? 1 : 0; };
    }
    FrmProbe form;
    QtDialogs dialogs;
    int loads = 0;
    bool refuse = false;
};

TEST_F(RealModal, LoadsShowsAndReturnsWhenTheFormUnloads) {
    bool wasVisible = false;
    whenModal([&](QWidget* modal) {
        // Read while the modal is open, so it shows the form was loaded and visible during the
        // call, not after it.
        wasVisible = form.isLoaded() && form.visible();
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("cmdClose")), Qt::LeftButton);
    });
    dialogs.ShowModal(form);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(form.isLoaded());
    // After the call returns, no modal window may be left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(RealModal, ClosingByTheFrameUnloadsAndARefusalKeepsItOpen) {
    int closeAttempts = 0;
    refuse = true;
    whenModal([&](QWidget* modal) {
        ++closeAttempts;
        // The refusal keeps both the window and the form; then refuse is cleared, so the Escape
        // below is allowed to unload.
        modal->close();  // refused: still open
        EXPECT_TRUE(modal->isVisible());
        EXPECT_TRUE(form.isLoaded());
        refuse = false;
        QTest::keyClick(modal, Qt::Key_Escape);  // Escape closes it like the frame
    });
    dialogs.ShowModal(form);
    EXPECT_EQ(closeAttempts, 1);
    EXPECT_FALSE(form.isLoaded());
}

TEST_F(RealModal, AFormWithoutAWindowFailsLoudly) {
    // A form that no window shows is a program fault: it must not pass for a window that was
    // shown and closed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            FormState lonely(QStringLiteral("frmNobody"));
            int events = 0;
            lonely.onLoad = [&] { ++events; };
            dialogs.ShowModal(lonely);
        },
        "no window is registered for the form frmNobody");
}

class RealPopup : public ::testing::Test {
  protected:
    // Builds First, a separator and Second under a hidden menu; each handler appends its name to
    // `ran`, so the test can see which item ran.
    RealPopup() {
        guiApp();
        first = &menu.add(QStringLiteral("mnuFirst"), QStringLiteral("First"));
        menu.add(QStringLiteral("mnuBar"), QStringLiteral("-"));
        second = &menu.add(QStringLiteral("mnuSecond"), QStringLiteral("Second"));
        menu.setVisible(false);  // pop-up menus are invisible in the menu bar
        first->onClick = [this] { ran << QStringLiteral("first"); };
        second->onClick = [this] { ran << QStringLiteral("second"); };
    }
    // Looks only at the pop-up's own top-level actions, matching text exactly; returns nullptr if
    // none match.
    static QAction* actionNamed(QMenu* popup, const QString& text) {
        for (QAction* action : popup->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    MenuItemState menu{QStringLiteral("mnuPop"), QStringLiteral("Pop")};
    MenuItemState* first;
    MenuItemState* second;
    QStringList ran;
    QtDialogs dialogs;
};

TEST_F(RealPopup, TheChosenItemRunsBeforeTheCallReturns) {
    QStringList shown;
    whenPopup([&](QMenu* popup) {
        for (QAction* action : popup->actions()) {
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QAction* action = actionNamed(popup, QStringLiteral("Second"));
        ASSERT_NE(action, nullptr);
        // A right-button click on an item also chooses it.
        QTest::mouseClick(popup, Qt::RightButton, {}, popup->actionGeometry(action).center());
    });
    dialogs.PopupMenu(menu, 6);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("First"), QStringLiteral("-"), QStringLiteral("Second")}));
    // The handler's entry is already in `ran` when PopupMenu returns, so the item runs inside the
    // call.
    EXPECT_EQ(ran, QStringList{QStringLiteral("second")});
}

TEST_F(RealPopup, EscapeChoosesNothingAndADisabledMenuOffersNothing) {
    whenPopup([](QMenu* popup) { QTest::keyClick(popup, Qt::Key_Escape); });
    dialogs.PopupMenu(menu, 6);
    EXPECT_TRUE(ran.isEmpty());

    // Disabling the menu must disable every item it shows; separators are left out of the check.
    menu.setEnabled(false);
    bool allDisabled = true;
    whenPopup([&](QMenu* popup) {
        for (QAction* action : popup->actions()) {
            allDisabled = allDisabled && (!action->isEnabled() || action->isSeparator());
        }
        QTest::mouseClick(popup, Qt::LeftButton, {},
                          popup->actionGeometry(actionNamed(popup, QStringLiteral("First"))).center());
        // A click on a disabled item may leave the menu open, so Escape closes it to let PopupMenu
        // return.
        if (popup->isVisible()) {
            QTest::keyClick(popup, Qt::Key_Escape);
        }
    });
    dialogs.PopupMenu(menu, 6);
    EXPECT_TRUE(allDisabled);
    EXPECT_TRUE(ran.isEmpty());
}

TEST(RealPorts, WhatsThisModeIsTheToolkits) {
    guiApp();
    QtDialogs dialogs;
    dialogs.EnterWhatsThisMode();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();
}

TEST(RealPorts, ScreenInTwips) {
    guiApp();
    QtScreen screen;
    const QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    // Twips are pixels × 1440 / logical DPI: for example, 1920 pixels at 96 dpi give 28800 twips.
    EXPECT_DOUBLE_EQ(screen.widthTwips(), primary->size().width() * 1440.0 / primary->logicalDotsPerInchX());
    EXPECT_DOUBLE_EQ(screen.heightTwips(),
                     primary->size().height() * 1440.0 / primary->logicalDotsPerInchY());
    EXPECT_GT(screen.widthTwips(), 0);
}

}  // namespace
}  // namespace pemlyn::test
