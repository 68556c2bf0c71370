// The main window as people use it: access keys, F10 and Alt, F1 on the focused control, the focus
// at start, locked boxes, colours, the status panels' long paths and the navigator's arrows.
#include "mainwindow_support.h"
#include "widgets/statusbarwidget.h"
#include "widgets/taglinelist.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace pemlyn::test {
namespace {

// Fixture for the key tests. Its helpers bring the window to the front, report the focused widget
// and the open menu, close menus, and swap each button's handler for one that records the button's
// name in clicks. Tests that check clicks must call recordClicks before sending keys.
class MainWindowKeys : public MainWindowTest {
  protected:
    // The window shown and active, as a user has it in front of them.
    void showActive() {
        window->show();
        // A key sent by QTest goes to the focused widget, so the window must be active before any
        // test presses a key.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Returns nullptr when no widget has focus, so callers assert it is non-null before reading
    // its name.
    QWidget* focused() const { return QApplication::focusWidget(); }

    // qobject_cast yields nullptr both when no pop-up is open and when the pop-up is not a QMenu,
    // so a null result means "no menu open".
    QMenu* openPopup() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    // Escape closes the open menu, and Escape again leaves the menu bar.
    void closePopups() {
        // Each Escape closes only the topmost pop-up, so an open submenu needs several. The cap of
        // four stops a pop-up that refuses to close from looping forever.
        for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i) {
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        }
        // With the pop-ups gone, the bar can still hold an active menu title under keyboard
        // navigation. One more Escape clears it, which AltAndAMenuLetter checks through
        // activeAction() being null.
        if (window->menuBar()->activeAction()) {
            QTest::keyClick(window->menuBar(), Qt::Key_Escape);
        }
        // The offscreen platform does not hand the activation back from a closed pop-up by itself.
        window->activateWindow();
        // EXPECT rather than ASSERT: a window that stays inactive is reported, and the calling
        // test still runs its own checks.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Every button's click records its name instead of running the program's handler.
    void recordClicks() {
        // The buttons whose access keys the tests probe. Each is enabled so that a disabled button
        // cannot hide a missed key. Its handler is replaced, so Delete, Save and the rest never
        // touch the loaded taglines.
        for (ButtonState* b : {&form().cmdReload, &form().cmdSignatureDisplay, &form().cmdSaveSig,
                               &form().cmdSignatureClear, &form().cmdTimer, &form().cmdAdd, &form().cmdEdit,
                               &form().cmdCancel, &form().cmdVariable, &form().cmdDelete}) {
            b->setEnabled(true);
            // Records the form's name, for example "cmdReload", which the tests compare with the
            // names in their case tables.
            b->onClick = [this, b] { clicks.push_back(b->name()); };
        }
    }

    // A button pressed by its key clicks after a short animation.
    bool waitForClick() {
        // Polls at most 100 times, 10 ms apart, so it waits about one second at most. It returns
        // as soon as one click has arrived.
        for (int i = 0; i < 100 && clicks.empty(); ++i) {
            QTest::qWait(10);
        }
        // False when no click came in time. The caller then fails with the button's name attached.
        return !clicks.empty();
    }

    // Button names in the order they were clicked. Tests clear it per case or check that it stayed
    // empty.
    std::vector<QString> clicks;
};

// Each Alt+letter must open its named menu, and focus must return to the signature editor after
// closing. The D and S keys are also in the Delete and Save captions, yet no button may fire.
TEST_F(MainWindowKeys, AltAndAMenuLetterOpensThatMenuEvenWhereAButtonHasTheLetter) {
    recordClicks();
    showActive();
    const struct {
        Qt::Key key;
        const char* menu;
    } cases[] = {{Qt::Key_D, "mnuDB"},
                 {Qt::Key_S, "mnuSetup"},
                 {Qt::Key_F, "mnuFile"},
                 {Qt::Key_H, "mnuHelp"},
                 {Qt::Key_O, "mnuOptions"}};
    for (const auto& c : cases) {
        // Sent to the focused widget, the way a real key press goes, not to the menu bar directly.
        QTest::keyClick(focused(), c.key, Qt::AltModifier);
        QMenu* menu = openPopup();
        ASSERT_NE(menu, nullptr) << c.menu;
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(c.menu));
        closePopups();
        EXPECT_EQ(openPopup(), nullptr);
        EXPECT_EQ(window->menuBar()->activeAction(), nullptr);
        ASSERT_NE(focused(), nullptr);
        EXPECT_EQ(focused()->objectName(), QStringLiteral("txtSignatureEditor"));  // back where it was
    }
    // "&Delete" and "&Save" gave their letters to the menus: nothing was pressed.
    QTest::qWait(200);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(MainWindowKeys, AltOOpensTheOptionsMenuAndTypesNothing) {
    showActive();
    // Saved so the editor's text can be compared afterwards. An 'o' typed into the editor by Alt+O
    // would show up as a change.
    const QString before = form().txtSignatureEditor.text();
    QTest::keyClick(focused(), Qt::Key_O, Qt::AltModifier);
    QMenu* menu = openPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("mnuOptions"));
    closePopups();
    EXPECT_EQ(form().txtSignatureEditor.text(), before);
    // The ampersand stays in the action text, which is what gives the menu O as its access key.
    EXPECT_EQ(actionFor(form().mnuOptions)->text(), QStringLiteral("&Options"));
}

TEST_F(MainWindowKeys, AfterAddTheCaretIsInTheTaglineBoxAndTypingReplacesThePrompt) {
    loadAndShow({QStringLiteral("Apple"), QStringLiteral("Banana")});
    showActive();
    const QString timerBefore = form().cmdTimer.caption();
    // A real click on cmdAdd, so the focus change it causes is the program's own doing.
    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("txtTaglineEdit"));
    QTest::keyClicks(focused(), QStringLiteral("A new one"));
    EXPECT_EQ(form().txtTaglineEdit.text(), QStringLiteral("A new one"));
    // Space presses a focused push button, so an unchanged timer caption shows the spaces reached
    // the text box and no button.
    EXPECT_EQ(form().cmdTimer.caption(), timerBefore) << "its spaces pressed no button";
    EXPECT_TRUE(form().lblTagCount.visible());
    // "A new one" has 9 characters, so the count label reads 9/255.
    EXPECT_EQ(control<QLabel>(QStringLiteral("lblTagCount"))->text(), QStringLiteral("9/255"));
}

// R, P, V, T, A, C and E belong to no menu, so each presses its button. The menus took D, S, F, H
// and O.
TEST_F(MainWindowKeys, ButtonsKeepTheLettersNoMenuTakes) {
    recordClicks();
    showActive();
    const struct {
        Qt::Key key;
        const char* button;
    } cases[] = {{Qt::Key_R, "cmdReload"},  {Qt::Key_P, "cmdSignatureDisplay"},
                 {Qt::Key_V, "cmdSaveSig"}, {Qt::Key_T, "cmdTimer"},
                 {Qt::Key_A, "cmdAdd"},     {Qt::Key_C, "cmdCancel"},
                 {Qt::Key_E, "cmdEdit"}};
    for (const auto& c : cases) {
        // Cleared per case so each case must produce exactly its own button's click.
        clicks.clear();
        QTest::keyClick(focused(), c.key, Qt::AltModifier);
        // A key-pressed button clicks only after a short animation, so the test polls instead of
        // checking at once.
        ASSERT_TRUE(waitForClick()) << c.button;
        EXPECT_EQ(clicks, std::vector<QString>{QString::fromLatin1(c.button)});
        EXPECT_EQ(openPopup(), nullptr) << c.button;
    }
    // The captions the form holds are the designed ones; the buttons show which keys they have.
    EXPECT_EQ(form().cmdDelete.caption(), QStringLiteral("&Delete"));
    // Delete's D belongs to mnuDB, so the button drops the ampersand and shows plain text. The
    // form's caption stays "&Delete".
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdDelete"))->text(), QStringLiteral("Delete"));
    // S belongs to mnuSetup, so Save loses its marker too. Clear Editor's C goes to cmdCancel
    // instead.
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdVariable"))->text(), QStringLiteral("Save"));
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdSignatureClear"))->text(),
              QStringLiteral("Clear Editor"));
    // E belongs to no menu, so Edit keeps its access key.
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdEdit"))->text(), QStringLiteral("&Edit"));
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdReload"))->text(), QStringLiteral("&Reload"));
    // A caption the program sets later follows the same rule.
    form().cmdVariable.setCaption(QStringLiteral("Save Tag"));
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdVariable"))->text(), QStringLiteral("Save Tag"));
    // A marker given later on a menu's letter is stripped in the same way.
    form().cmdVariable.setCaption(QStringLiteral("&Save"));
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdVariable"))->text(), QStringLiteral("Save"));
}

TEST_F(MainWindowKeys, F10EntersTheMenuBarAtItsFirstMenu) {
    showActive();
    // F10 opens the first menu's pop-up directly, not just the bar.
    QTest::keyClick(focused(), Qt::Key_F10);
    QMenu* menu = openPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("mnuFile"));
    // The arrow keys go on along the bar.
    QTest::keyClick(menu, Qt::Key_Right);
    menu = openPopup();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("mnuDB"));
    closePopups();
}

TEST_F(MainWindowKeys, TheUnderlinedLettersShowWithoutAnyKeyAndAltAloneChangesNothing) {
    recordClicks();
    showActive();
    for (QWidget* widget : {static_cast<QWidget*>(window->menuBar()),
                            static_cast<QWidget*>(control(QStringLiteral("cmdReload")))}) {
        // A nonzero hint means underlines are drawn at all times, not only while Alt is held. Both
        // the menu bar and a button are checked.
        EXPECT_NE(widget->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, widget), 0);
    }
    QWidget* editor = focused();
    ASSERT_NE(editor, nullptr);
    // A lone Alt press and release with no letter. It must neither open a menu nor press a button.
    QTest::keyPress(editor, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(editor, Qt::Key_Alt, Qt::NoModifier);
    // Gives any delayed menu or animated click time to appear before the two checks.
    QTest::qWait(150);
    EXPECT_EQ(openPopup(), nullptr);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(MainWindowKeys, FocusStartsInTheSignatureEditor) {
    loadAndShow({QStringLiteral("alpha"), QStringLiteral("beta")});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_NE(focused(), nullptr);
    // No click or key came first, so this is the focus the window sets itself on load.
    EXPECT_EQ(focused()->objectName(), QStringLiteral("txtSignatureEditor"));
}

TEST_F(MainWindowKeys, TheFirstDownInTheTaglineListAfterTheLoadMovesOn) {
    loadAndShow({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TaglineCombo* list = window->taglineList();
    ASSERT_EQ(form().dbcTagline.text(), QStringLiteral("alpha"));
    // Clicking the list's edit line gives the combo focus without changing the current tagline.
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton, {}, list->lineEdit()->rect().center());
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(focused(), Qt::Key_Down);
    // The first Down after the load moves from alpha to beta, not to alpha again.
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("beta"));
    // After the list is read again (as the tagline editor does), it goes on from the text shown.
    form().dbcTagline.Refresh();
    QTest::keyClick(focused(), Qt::Key_Down);
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("gamma"));
}

// ---- F1 -----------------------------------------------------------------------------------------

TEST_F(MainWindowKeys, F1ShowsTheHelpTopicOfTheFocusedControlOrTheContents) {
    showActive();
    // Help must always open this file in the test's home folder, whatever control has focus.
    const QString pemlynHelp = t.home() + QStringLiteral("/Pemlyn.hlp");
    form().CommonDialog1.HelpContext = 77;  // what the last help command left
    const struct {
        const char* control;
        int command;
        int context;
    } cases[] = {
        {"cmdAdd", 1, 304},   {"txtSignatureEditor", 1, 207},
        {"cmdTimer", 1, 208}, {"dbcTagline", 1, 302},  // the focus is in the list's edit line
        {"txtDisplay", 3, 0},                          // no topic: the contents
    };
    for (const auto& c : cases) {
        QWidget* widget = control(QString::fromLatin1(c.control));
        ASSERT_NE(widget, nullptr);
        // Qt gives no focus to a disabled widget, so each control is enabled first.
        widget->setEnabled(true);
        widget->setFocus(Qt::TabFocusReason);
        // The tagline combo passes focus to its edit line, so a child holding focus also counts.
        ASSERT_TRUE(widget->hasFocus() || widget->isAncestorOf(focused())) << c.control;
        CommonDialogState shown;
        // The hook copies the dialog state at the moment help is shown, so the checks below read
        // what F1 set.
        t.dialogs.expectShowHelp([&](CommonDialogState& d) { shown = d; });
        QTest::keyClick(focused(), Qt::Key_F1);
        EXPECT_TRUE(t.dialogs.done()) << c.control;
        EXPECT_EQ(shown.HelpFile, pemlynHelp) << c.control;
        EXPECT_EQ(shown.HelpCommand, c.command) << c.control;
        // The context is compared only for command 1. The contents case (command 3) carries no
        // topic to check.
        if (c.command == 1) {
            EXPECT_EQ(shown.HelpContext, c.context) << c.control;
        }
    }
    // The shared file dialog keeps what the help menu left in it.
    EXPECT_EQ(form().CommonDialog1.HelpContext, 77);
}

TEST_F(MainWindowKeys, F1OnAMenuItemShowsItsTopic) {
    showActive();
    QAction* startOnClose = actionFor(form().mnuOptionsSpawnMe);
    ASSERT_NE(startOnClose, nullptr);
    auto* menu = qobject_cast<QMenu*>(startOnClose->parent());
    ASSERT_NE(menu, nullptr);
    // The menu is opened by hand and its item made active, so F1 reaches the menu with that item
    // chosen.
    menu->popup(window->mapToGlobal(QPoint(20, 20)));
    menu->setActiveAction(startOnClose);
    int topic = 0;
    t.dialogs.expectShowHelp([&](CommonDialogState& d) { topic = d.HelpContext; });
    QTest::keyClick(menu, Qt::Key_F1);
    EXPECT_TRUE(t.dialogs.done());
    // 602 is the topic expected for mnuOptionsSpawnMe.
    EXPECT_EQ(topic, 602);
    // The menu closed for the help window.
    EXPECT_FALSE(menu->isVisible());
    // An item without a topic: the contents.
    menu->popup(window->mapToGlobal(QPoint(20, 20)));
    // A second item, on the same menu opened again.
    menu->setActiveAction(actionFor(form().mnuOptionsSpawnConfig));
    t.dialogs.expectShowHelp([&](CommonDialogState& d) { EXPECT_EQ(d.HelpContext, 601); });
    QTest::keyClick(menu, Qt::Key_F1);
    EXPECT_TRUE(t.dialogs.done());
}

// ---- locked boxes and colours -----------------------------------------------------------------------

TEST_F(MainWindowKeys, LockedBoxesShowNoCaret) {
    auto* draft = control<QPlainTextEdit>(QStringLiteral("txtDisplay"));
    auto* editor = control<QPlainTextEdit>(QStringLiteral("txtTaglineEdit"));
    // The draft box starts with a zero-width caret.
    EXPECT_EQ(draft->cursorWidth(), 0);
    // Kept so unlocking can be checked to bring back exactly the same width.
    const int caret = editor->cursorWidth();
    EXPECT_GT(caret, 0);
    // Locking both hides the caret (width 0) and makes the box read-only. Unlocking restores the
    // caret.
    form().txtTaglineEdit.setLocked(true);
    EXPECT_EQ(editor->cursorWidth(), 0);
    EXPECT_TRUE(editor->isReadOnly());
    form().txtTaglineEdit.setLocked(false);
    EXPECT_EQ(editor->cursorWidth(), caret);
}

TEST_F(MainWindowKeys, ColoursStayOnTheTextAreasAndTheListHighlightIsReadable) {
    auto* draft = control<QPlainTextEdit>(QStringLiteral("txtDisplay"));
    // Light grey background and blue text are set on the draft box itself.
    EXPECT_EQ(draft->palette().color(QPalette::Base), QColor(224, 224, 224));
    EXPECT_EQ(draft->palette().color(QPalette::Text), QColor(0, 0, 255));
    for (QScrollBar* bar : {draft->verticalScrollBar(), draft->horizontalScrollBar()}) {
        const QPalette standard = QApplication::palette(bar);
        // These six roles on both scroll bars must match the application palette, so the box's
        // colours do not reach its scroll bars.
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Button, QPalette::Window,
                          QPalette::Base, QPalette::Text}) {
            EXPECT_EQ(bar->palette().color(role), standard.color(role)) << role;
        }
    }
    QAbstractItemView* list = window->taglineList()->view();
    const QPalette standard = QApplication::palette(list);
    // List rows are green, but highlight and highlighted text stay standard, so the selected row
    // stays readable.
    EXPECT_EQ(list->palette().color(QPalette::Text), QColor(0, 128, 0));
    EXPECT_EQ(list->palette().color(QPalette::Highlight), standard.color(QPalette::Highlight));
    EXPECT_EQ(list->palette().color(QPalette::HighlightedText), standard.color(QPalette::HighlightedText));
    EXPECT_EQ(list->verticalScrollBar()->palette().color(QPalette::WindowText),
              QApplication::palette(list->verticalScrollBar()).color(QPalette::WindowText));
}

// ---- status panels and the navigator --------------------------------------------------------------

TEST_F(MainWindowKeys, ALongPathKeepsItsFileNameAndTheTooltipShowsItWhole) {
    window->show();
    StatusBarWidget* bar = window->topStatusBar();
    const QString db = QStringLiteral(
        "DB =  /home/josephine.bloggs-worthington/.local/share/Pemlyn/"
        "archive/2026/Pemlyn32.mdb");
    const QString sig = QStringLiteral(
        "Sig =  /home/josephine.bloggs-worthington/Mail/signatures/"
        "work-and-newsgroups.sig");
    // Panel 1 holds the signature path, panel 2 the database path. Both are longer than their
    // panels.
    form().sbTop.setPanel(1, sig);
    form().sbTop.setPanel(2, db);
    // Each tuple: panel index, full text, and the file name that must survive the cut.
    for (const auto& [panel, text, name] : {std::tuple{1, sig, QStringLiteral("/work-and-newsgroups.sig")},
                                            std::tuple{2, db, QStringLiteral("/Pemlyn32.mdb")}}) {
        const QString shown = bar->shownText(panel);
        // A differing text proves the display was cut.
        EXPECT_NE(shown, text);
        EXPECT_TRUE(shown.endsWith(name)) << shown.toStdString();
        // The prefix up to and including the first '/' must stay, for example "DB =  /" or "Sig =
        // /".
        EXPECT_TRUE(shown.startsWith(text.left(text.indexOf(QLatin1Char('/')) + 1))) << shown.toStdString();
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(shown), bar->panelRect(panel).width());
        // The tooltip at the panel's centre gives the whole text.
        EXPECT_EQ(bar->toolTipAt(bar->panelRect(panel).center()), text);
    }
    // A short text is shown whole; the clock panels have no tooltip.
    form().sbMain.setPanel(2, QStringLiteral("Sequencer = Static"));
    // The text fits, so it is shown unchanged.
    EXPECT_EQ(window->mainStatusBar()->shownText(2), QStringLiteral("Sequencer = Static"));
    // Panel 5 on the main bar has no tooltip.
    EXPECT_EQ(window->mainStatusBar()->toolTipAt(window->mainStatusBar()->panelRect(5).center()), QString());
}

TEST_F(MainWindowKeys, TheNavigatorShowsAShortCaptionAndNamesItsArrows) {
    window->show();
    DataNavigator* navigator = window->navigator();
    EXPECT_EQ(navigator->objectName(), QStringLiteral("dtaTagline"));
    EXPECT_EQ(form().dtaTagline.caption(), QStringLiteral("dtaTagline"));
    // The form's caption is "dtaTagline", but the navigator shows "Tags".
    EXPECT_EQ(navigator->shownCaption(), QStringLiteral("Tags"));
    // Whole, between the arrows.
    EXPECT_LE(navigator->fontMetrics().horizontalAdvance(navigator->shownCaption()),
              navigator->captionRect().width());
    // The caption lies strictly between Previous's right edge and Next's left edge.
    EXPECT_GT(navigator->captionRect().left(), navigator->buttonRect(DataNavigator::Previous).right());
    EXPECT_LT(navigator->captionRect().right(), navigator->buttonRect(DataNavigator::Next).left());
    const struct {
        DataNavigator::Button button;
        const char* tip;
    } arrows[] = {{DataNavigator::First, "First tagline"},
                  {DataNavigator::Previous, "Previous tagline"},
                  {DataNavigator::Next, "Next tagline"},
                  {DataNavigator::Last, "Last tagline"}};
    for (const auto& a : arrows) {
        EXPECT_EQ(navigator->toolTipAt(navigator->buttonRect(a.button).center()), QString::fromLatin1(a.tip));
    }
    // A short caption shown whole has no tooltip.
    EXPECT_EQ(navigator->toolTipAt(navigator->captionRect().center()), QString());
    // A caption the program gives it is shown instead, and named whole where it is cut.
    form().dtaTagline.setCaption(QStringLiteral("A caption far too long for the space"));
    // A caption set by the program replaces "Tags" as given.
    EXPECT_EQ(navigator->shownCaption(), QStringLiteral("A caption far too long for the space"));
    // It is too long for the space, so its tooltip gives it whole.
    EXPECT_EQ(navigator->toolTipAt(navigator->captionRect().center()),
              QStringLiteral("A caption far too long for the space"));
}

TEST(ElidedPath, CutsTheFoldersAndKeepsTheFileName) {
    guiApp();
    // A fixed family and pixel size. The widths in the cases are measured with the same metrics,
    // so each case is judged against the font actually used.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    // U+2026, the single-character ellipsis the shown text must contain exactly when it was cut.
    const QString ellipsis(QChar(0x2026));
    const QString unix = QStringLiteral("DB =  /home/jo/.local/share/Pemlyn/Pemlyn32.mdb");
    const QString windows = QStringLiteral("Sig =  C:\\Program Files\\Eudora Mail\\signatur.pce");
    const struct {
        QString text;
        int width;
        QString start;  // what the shown text starts and ends with
        QString end;
    } cases[] = {
        {unix, metrics.horizontalAdvance(unix), unix, unix},
        {unix, metrics.horizontalAdvance(unix) - 1, QStringLiteral("DB =  /home/jo/"),
         QStringLiteral("/Pemlyn32.mdb")},
        {unix, metrics.horizontalAdvance(QStringLiteral("DB =  /ho/Pemlyn32.mdb")) + 1, QStringLiteral("DB"),
         ellipsis + QStringLiteral("/Pemlyn32.mdb")},
        {windows, metrics.horizontalAdvance(windows) / 2 + 20, QStringLiteral("Sig"),
         QStringLiteral("\\signatur.pce")},
        // Too narrow for the file name: the middle goes.
        {unix, metrics.horizontalAdvance(QStringLiteral("Pemlyn32")), QStringLiteral("D"),
         QStringLiteral("b")},
        {QStringLiteral("Sequencer = Sequential and more"), 60, QStringLiteral("Seq"), QStringLiteral("re")},
    };
    // Cases: the full width keeps the text whole; one pixel less drops middle folders but keeps
    // "DB =  /home/jo/" and "/Pemlyn32.mdb"; a width just past "DB =  /ho/Pemlyn32.mdb" leaves the
    // ellipsis right before the file name; Windows backslashes work the same way; narrower than
    // "Pemlyn32" cuts into the middle of the file name; a text that is not a path still keeps its
    // start and end.
    for (const auto& c : cases) {
        const QString shown = elidedPath(c.text, metrics, c.width);
        EXPECT_LE(metrics.horizontalAdvance(shown), c.width) << shown.toStdString();
        EXPECT_TRUE(shown.startsWith(c.start)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(c.end)) << shown.toStdString();
        // The ellipsis appears only when the text was changed, and every changed text has one.
        EXPECT_EQ(shown.contains(ellipsis), shown != c.text) << shown.toStdString();
    }
}

}  // namespace
}  // namespace pemlyn::test
