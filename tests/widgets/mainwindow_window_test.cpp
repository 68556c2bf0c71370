// The main window bound to frmMain: controls at their places, clicks and typing both ways, menus,
// the context menu, hiding to the tray and back, the tray menu, the help menu and the load.
#include "layout_check.h"
#include "mainwindow_support.h"
#include "widgets/helpwindow.h"
#include "widgets/statusbarwidget.h"
#include "widgets/taglinelist.h"

#include <QFile>
#include <QGroupBox>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include <algorithm>

namespace pemlyn::test {
namespace {

// Drives the main window through the form state it is bound to and checks that each side follows
// the other: control geometry from twips, clicks, typing and menu actions reaching the form's
// handlers, form state reaching the widgets, and the tray, help and load behaviour. The
// MainWindowTest fixture supplies form(), window, control() by object name, actionFor() for a form
// item, and a harness t. Each expected popup, modal, help call or What's This mode is registered
// on t.dialogs before the event that opens it, and t.dialogs.done() later confirms it was used.
// Several tests show the window first so that mouse and key events reach mapped widgets.
class MainWindowControls : public MainWindowTest {};

// One row of the designed layout: the control's object name, its parent's object name and its
// rectangle relative to that parent.
struct Placement {
    const char* name;
    const char* parent;  // "" for the client area
    // All four are in twips and are turned into pixels by twipsRect using the dpi of the widget
    // being checked.
    int left, top, width, height;
};

// A negative top is allowed, as fraSigWithTag at -15 shows: that frame starts slightly above the
// client area's top edge, and the comparison takes the rectangle as it stands.
TEST_F(MainWindowControls, EveryControlSitsAtItsDesignedPlace) {
    const Placement table[] = {
        {"fraSigWithTag", "", 105, -15, 7080, 1860},
        {"txtDisplay", "fraSigWithTag", 90, 240, 6900, 1215},
        {"cmdReload", "fraSigWithTag", 135, 1485, 1095, 300},
        {"cmdSignatureDisplay", "fraSigWithTag", 1485, 1485, 1095, 300},
        {"cmdSaveSig", "fraSigWithTag", 2880, 1485, 1095, 300},
        {"cmdSignatureClear", "fraSigWithTag", 4320, 1485, 1095, 300},
        {"cmdTimer", "fraSigWithTag", 5760, 1485, 1095, 300},
        {"fraSignatureName", "", 105, 1860, 7080, 1455},
        {"txtSignatureEditor", "fraSignatureName", 90, 225, 6900, 1110},
        {"fraTaglineDB", "", 105, 3315, 7080, 1740},
        {"dbcTagline", "fraTaglineDB", 75, 270, 6900, 315},
        {"txtTaglineEdit", "fraTaglineDB", 90, 630, 6900, 690},
        {"dtaTagline", "fraTaglineDB", 120, 1365, 1140, 300},
        {"cmdAdd", "fraTaglineDB", 1350, 1365, 960, 300},
        {"cmdEdit", "fraTaglineDB", 2475, 1365, 960, 300},
        {"cmdCancel", "fraTaglineDB", 3600, 1365, 960, 300},
        {"cmdVariable", "fraTaglineDB", 4785, 1365, 960, 300},
        {"cmdDelete", "fraTaglineDB", 5940, 1365, 960, 300},
        {"sbTop", "", 0, 5070, 7320, 375},
        {"sbMain", "", 0, 5445, 7320, 375},
    };
    for (const auto& p : table) {
        QWidget* widget = control(QString::fromLatin1(p.name));
        // The test stops on a missing control, because the parent check on the next lines would
        // dereference a null pointer.
        ASSERT_NE(widget, nullptr);
        const QString parent = QString::fromLatin1(p.parent);
        // An empty parent in the table stands for the client area widget, whose object name is
        // "clientArea".
        EXPECT_EQ(widget->parentWidget()->objectName(),
                  parent.isEmpty() ? QStringLiteral("clientArea") : parent)
            << p.name;
        // Each failure is labelled with the control name so that one bad row in the table can be
        // told from the rest.
        EXPECT_EQ(widget->geometry(), twipsRect(p.left, p.top, p.width, p.height, widget)) << p.name;
    }
    // The client area is exactly as tall as the lowest control reaches: sbMain starts at 5445 and
    // is 375 high, so 5445 + 375 = 5820 twips. Its width is the 7320 of both status bars.
    EXPECT_EQ(window->clientArea()->size(), twipsRect(0, 0, 7320, 5820, window.get()).size());
    // At 96 dpi: 488 x 388 pixels.
    if (window->logicalDpiX() == 96 && window->logicalDpiY() == 96) {
        // At 96 dpi there are 1440 / 96 = 15 twips per pixel, so 7320 / 15 = 488 and 5820 / 15 =
        // 388.
        EXPECT_EQ(window->clientArea()->size(), QSize(488, 388));
    }
}

// The designed size is the client area plus the menu bar's hinted height. The form must report
// that same size in twips, and after show() it becomes the minimum size while the maximum stays
// larger on both axes.
TEST_F(MainWindowControls, DesignedSizeNeverSmallerWithMinimiseButNoMaximise) {
    // Sized before it is first shown, so that the load can centre it.
    const QSize designed(window->clientArea()->width(),
                         window->menuBar()->sizeHint().height() + window->clientArea()->height());
    // Checked before show(), so this is the size the window was given at construction.
    EXPECT_EQ(window->size(), designed);
    EXPECT_EQ(form().width(), pixelsToTwipsX(designed.width(), window.get()));
    EXPECT_EQ(form().height(), pixelsToTwipsY(designed.height(), window.get()));
    window->show();
    // Lets the show and any resulting resize take effect before the title and sizes are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ostrel's Signature Generator"));
    // The user may make it larger, never smaller.
    EXPECT_EQ(window->minimumSize(), designed);
    EXPECT_GT(window->maximumSize().width(), designed.width());
    EXPECT_GT(window->maximumSize().height(), designed.height());
    // Once shown, the real menu bar height is used instead of its size hint, so the window must
    // still be exactly menu bar plus client area.
    EXPECT_EQ(window->height(), window->menuBar()->height() + window->clientArea()->height());
    const Qt::WindowFlags flags = window->windowFlags();
    // A minimise button must be present, because the tray tests depend on minimising to hide the
    // window.
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
    // The draft box: read-only, grey with blue text, always a vertical scroll bar.
    auto* draft = control<QPlainTextEdit>(QStringLiteral("txtDisplay"));
    EXPECT_TRUE(draft->isReadOnly());
    // The draft box's grey base and blue text come from its palette, so they are checked through
    // the palette roles.
    EXPECT_EQ(draft->palette().color(QPalette::Base), QColor(224, 224, 224));
    EXPECT_EQ(draft->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(draft->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(control<QPlainTextEdit>(QStringLiteral("txtSignatureEditor"))->isReadOnly());
    EXPECT_EQ(control<QGroupBox>(QStringLiteral("fraTaglineDB"))->palette().color(QPalette::WindowText),
              QColor(0, 128, 0));
    EXPECT_EQ(control<QGroupBox>(QStringLiteral("fraSignatureName"))->palette().color(QPalette::WindowText),
              QColor(192, 0, 0));
    // Controls and menu items with a help topic carry its What's This note.
    EXPECT_EQ(control(QStringLiteral("cmdTimer"))->whatsThis(), helpTopicText(208));
    EXPECT_EQ(control(QStringLiteral("sbMain"))->whatsThis(), helpTopicText(500));
    // Guards the comparison above: if both the topic text and the control's note were empty, they
    // would still be equal.
    EXPECT_FALSE(helpTopicText(208).isEmpty());
    // Menu items carry their topic note on their action, just as controls do.
    EXPECT_EQ(actionFor(form().mnuOptionsSpawnMe)->whatsThis(), helpTopicText(602));
}

// Each of the ten buttons gets a handler that records its name and is clicked in turn. A button
// disabled through the form must refuse the click, and caption and enabled state set on the form
// must reach the widget.
TEST_F(MainWindowControls, ClickingAButtonRunsItsHandlerOnlyWhileEnabled) {
    window->show();
    std::vector<QString> ran;
    for (ButtonState* b : {&form().cmdReload, &form().cmdSignatureDisplay, &form().cmdSaveSig,
                           &form().cmdSignatureClear, &form().cmdTimer, &form().cmdAdd, &form().cmdEdit,
                           &form().cmdCancel, &form().cmdVariable, &form().cmdDelete}) {
        // Capturing b by value gives each lambda its own button, so the recorded name identifies
        // which handler ran.
        b->onClick = [&ran, b] { ran.push_back(b->name()); };
        QTest::mouseClick(control<QPushButton>(b->name()), Qt::LeftButton);
        // Stops the test if the click ran no handler at all, since ran.back() on an empty vector
        // would be undefined.
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back(), b->name());
    }
    // One entry for each of the ten buttons clicked.
    EXPECT_EQ(ran.size(), 10u);
    form().cmdTimer.setEnabled(false);
    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdTimer")), Qt::LeftButton);
    // Still ten: the click on the disabled cmdTimer recorded nothing.
    EXPECT_EQ(ran.size(), 10u);
    // The form's captions reach the buttons.
    form().cmdTimer.setCaption(QStringLiteral("Stop Demo"));
    EXPECT_EQ(control<QPushButton>(QStringLiteral("cmdTimer"))->text(), QStringLiteral("Stop Demo"));
    form().cmdReload.setEnabled(false);
    EXPECT_FALSE(control<QPushButton>(QStringLiteral("cmdReload"))->isEnabled());
}

// The form keeps CR LF line ends and the widget plain LF. "Jo\r\nBloggs" set on the form shows as
// "Jo\nBloggs", and text typed into the widget is read back from the form with CR LF restored.
TEST_F(MainWindowControls, TextBoxesFollowTheFormBothWays) {
    window->show();
    auto* editor = control<QPlainTextEdit>(QStringLiteral("txtSignatureEditor"));
    form().txtSignatureEditor.setText(QStringLiteral("Jo\r\nBloggs"));
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Jo\nBloggs"));
    editor->setFocus();
    // Ctrl+End moves the caret past the existing text, so Return and the address are appended as a
    // third line.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("jo@example.org"));
    EXPECT_EQ(form().txtSignatureEditor.text(), QStringLiteral("Jo\r\nBloggs\r\njo@example.org"));

    auto* tagEdit = control<QPlainTextEdit>(QStringLiteral("txtTaglineEdit"));
    // Before the load, the tagline edit box still holds its design-time text, the control name
    // followed by ".Text".
    EXPECT_EQ(tagEdit->toPlainText(), QStringLiteral("txtTaglineEdit.Text"));
    form().txtTaglineEdit.setText(QString());
    EXPECT_TRUE(tagEdit->toPlainText().isEmpty());

    // The read-only draft box follows the form in the same way, with CR LF shown as LF.
    form().txtDisplay.setText(QStringLiteral("body\r\ntag"));
    EXPECT_EQ(control<QPlainTextEdit>(QStringLiteral("txtDisplay"))->toPlainText(),
              QStringLiteral("body\ntag"));
}

// The bar holds exactly the five menu titles, in order. actionFor gives null for an item of the
// context menu and for a tray icon function item, so those pop-ups have no action on the bar.
TEST_F(MainWindowControls, MenuBarHoldsTheFiveMenusAndNeverThePopUps) {
    QStringList titles;
    for (QAction* action : window->menuBar()->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("&File"), QStringLiteral("&Database"), QStringLiteral("&Setup"),
                           QStringLiteral("&Options"), QStringLiteral("&Help")}));
    EXPECT_EQ(actionFor(form().cmnuReload), nullptr);
    EXPECT_EQ(actionFor(form().IconFunction(1)), nullptr);

    // Design states.
    EXPECT_TRUE(actionFor(form().mnuSetupStatic)->isChecked());
    EXPECT_TRUE(actionFor(form().mnuSetupVariable)->isEnabled());
    EXPECT_TRUE(actionFor(form().mnuOptionsWarn)->isChecked());
    EXPECT_TRUE(actionFor(form().mnuFileBar1)->isSeparator());
    EXPECT_EQ(actionFor(form().mnuOptionsSpawnConfig)->text(), QStringLiteral("Spawn not Configured"));
    // Checked with ASSERT because mnuSetupSeq must own a submenu; the design checks assume it
    // exists.
    ASSERT_NE(actionFor(form().mnuSetupSeq)->menu(), nullptr);

    // The state drives the marks and captions.
    form().mnuSetupRandom.setChecked(true);
    form().mnuSetupStatic.setChecked(false);
    EXPECT_TRUE(actionFor(form().mnuSetupRandom)->isChecked());
    EXPECT_FALSE(actionFor(form().mnuSetupStatic)->isChecked());
    // A caption set on the form replaces the action's text.
    form().mnuOptionsSpawnConfig.setCaption(QStringLiteral("thunderbird"));
    EXPECT_EQ(actionFor(form().mnuOptionsSpawnConfig)->text(), QStringLiteral("thunderbird"));
}

// Triggering an action directly, without showing the window, still reaches the form item's
// onClick. The items come from four of the menus, and they must run in the order they were
// triggered.
TEST_F(MainWindowControls, ChoosingAMenuItemRunsItsHandler) {
    std::vector<QString> ran;
    for (MenuItemState* item : {&form().mnuFileSelect, &form().mnuDBSort, &form().mnuSetupDaily,
                                &form().mnuOptionsDisable, &form().mnuOptionsSpawnMe}) {
        // Capturing item by value lets each handler record its own name.
        item->onClick = [&ran, item] { ran.push_back(item->name()); };
        actionFor(*item)->trigger();
    }
    EXPECT_EQ(ran, (std::vector<QString>{QStringLiteral("mnuFileSelect"), QStringLiteral("mnuDBSort"),
                                         QStringLiteral("mnuSetupDaily"), QStringLiteral("mnuOptionsDisable"),
                                         QStringLiteral("mnuOptionsSpawnMe")}));
    // A handler that leaves the mark alone leaves it alone.
    EXPECT_FALSE(actionFor(form().mnuOptionsDisable)->isChecked());
}

// Takes the real mouse path: a click at the centre of the File title on the bar, a wait of up to
// 2000 ms for its menu to open, then a click at the centre of the Save Settings item. The handler
// must run exactly once.
TEST_F(MainWindowControls, ChoosingAMenuItemWithTheMouseRunsItsHandler) {
    window->show();
    // Menu geometry and popup menus need a mapped window, so the test waits until the window is
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    int saves = 0;
    form().mnuFileSaveSettings.onClick = [&] { ++saves; };
    QMenuBar* bar = window->menuBar();
    QAction* file = bar->actions().first();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    QMenu* menu = file->menu();
    QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 2000);
    QTest::mouseClick(menu, Qt::LeftButton, {},
                      menu->actionGeometry(actionFor(form().mnuFileSaveSettings)).center());
    EXPECT_EQ(saves, 1);
}

// Panel text set on the form appears in the widgets. Panels 4 and 5 of the main bar show the date
// and time of the harness clock in the locale's short format, not the system clock.
TEST_F(MainWindowControls, StatusBarsShowThePanelsTheDateAndTheTime) {
    form().sbTop.setPanel(1, QStringLiteral("Sig =  /tmp/sig.txt"));
    form().sbTop.setPanel(2, QStringLiteral("DB =  /tmp/tags.mdb"));
    form().sbMain.setPanel(1, QStringLiteral("On"));
    form().sbMain.setPanel(2, QStringLiteral("Sequencer = Random"));
    StatusBarWidget* top = window->topStatusBar();
    StatusBarWidget* main = window->mainStatusBar();
    EXPECT_EQ(top->panelText(1), QStringLiteral("Sig =  /tmp/sig.txt"));
    EXPECT_EQ(top->panelText(2), QStringLiteral("DB =  /tmp/tags.mdb"));
    EXPECT_EQ(main->panelText(1), QStringLiteral("On"));
    EXPECT_EQ(main->panelText(2), QStringLiteral("Sequencer = Random"));
    const QLocale locale;
    EXPECT_EQ(main->panelText(4), locale.toString(t.clock.moment.date(), QLocale::ShortFormat));
    EXPECT_EQ(main->panelText(5), locale.toString(t.clock.moment.time(), QLocale::ShortFormat));
    // The bar keeps the clock current by itself.
    t.clock.moment = t.clock.moment.addDays(1).addSecs(3600);
    main->updateClock();
    EXPECT_EQ(main->panelText(4), locale.toString(t.clock.moment.date(), QLocale::ShortFormat));
    EXPECT_EQ(main->panelText(5), locale.toString(t.clock.moment.time(), QLocale::ShortFormat));

    // Sizes: the top panels share the bar; the fitted panels are at least 750 twips wide and the
    // two mode panels share what is left.
    EXPECT_NEAR(top->panelRect(1).width(), top->panelRect(2).width(), 1);
    // Together the two panels must fill the bar, allowing up to 4 pixels for frames and gaps.
    EXPECT_GE(top->panelRect(1).width() + top->panelRect(2).width(), top->width() - 4);
    // 750 twips is the narrowest any main panel may be, which is 50 pixels at 96 dpi.
    const int minimum = twipsToPixelsX(750, main);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_GE(main->panelRect(i).width(), minimum) << i;
    }
    EXPECT_NEAR(main->panelRect(2).width(), main->panelRect(3).width(), 1);
    // The last panel must reach within 2 pixels of the bar's right edge without passing it.
    EXPECT_LE(main->panelRect(5).right(), main->width());
    EXPECT_GE(main->panelRect(5).right(), main->width() - 2);
}

// Save Sig clicked: the top bar says where the signature went, over its panels, for a few seconds.
TEST_F(MainWindowTest, SaveSigShowsANoteInTheStatusBarForAFewSeconds) {
    // Loads with one tagline and shows the window, so a signature can be saved.
    loadAndShow({QStringLiteral("Don't panic.")});
    const QString sigFile = t.path(QStringLiteral("signature"));
    t->gSig.SigFileName = sigFile;
    // With gNeedSaveAs cleared, the click is expected to write straight to sigFile. The final
    // check confirms that no dialog was shown.
    t->state.gNeedSaveAs = 0;
    form().sbTop.setPanel(1, QStringLiteral("Sig =  ") + sigFile);
    StatusBarWidget* top = window->topStatusBar();
    EXPECT_EQ(top->shownNote(), QString());
    // The note is shortened to 200 ms so that the wait below ends quickly. The real duration, 5000
    // ms, is checked separately.
    top->setNoteDuration(200);
    QTest::mouseClick(control<QPushButton>(QStringLiteral("cmdSaveSig")), Qt::LeftButton);
    // Lets the click's handler and the note's display run before the file and the note are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(sigFile));
    const QString note = QStringLiteral("Signature saved to ") + sigFile;
    EXPECT_EQ(top->shownNote(), note);
    // While the note covers the panels, the tooltip over any panel, here the second, shows the
    // note.
    EXPECT_EQ(top->toolTipAt(top->panelRect(2).center()), note);
    // Writes an image of the window with the note showing, so it can be looked at.
    render(window.get(), QStringLiteral("frmMain-note"));
    // The panels are as they were underneath, and come back when the time is up.
    EXPECT_EQ(top->panelText(1), QStringLiteral("Sig =  ") + sigFile);
    // Waits up to 3000 ms, well beyond the 200 ms set above, for the note to go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return top->shownNote().isEmpty(); }, 3000));
    // The form's own message is cleared as well, not just the widget's display.
    EXPECT_TRUE(form().sbTop.message().isEmpty());
    EXPECT_EQ(top->toolTipAt(top->panelRect(1).center()), QStringLiteral("Sig =  ") + sigFile);
    EXPECT_EQ(StatusBarWidget::kNoteMilliseconds, 5000);
    EXPECT_TRUE(t.dialogs.shown().empty());
}

TEST_F(MainWindowControls, TrayTipFollowsTheForm) {
    form().TrayIcon1.setText(QStringLiteral("Ostrel's Signature Generator"));
    EXPECT_EQ(window->trayIcon()->toolTip(), QStringLiteral("Ostrel's Signature Generator"));
    EXPECT_FALSE(window->trayIcon()->icon().isNull());
}

// ---- context menu -----------------------------------------------------------------------------

class MainWindowContextMenu : public MainWindowTest {
  protected:
    // Mouse events on a QPlainTextEdit are delivered to its viewport, so the viewport is kept as
    // the press target.
    void SetUp() override {
        window->show();
        draft = control<QPlainTextEdit>(QStringLiteral("txtDisplay"))->viewport();
    }
    // A press and release at (20, 20), inside the draft box's visible area.
    void press(Qt::MouseButton button) {
        QTest::mousePress(draft, button, {}, QPoint(20, 20));
        QTest::mouseRelease(draft, button, {}, QPoint(20, 20));
    }
    QWidget* draft = nullptr;
};

// Left and middle presses show nothing. A right press shows exactly one popup, cmnuContext, and
// the style it is shown with must be 6.
TEST_F(MainWindowContextMenu, RightPressShowsTheContextMenuLeftPressNothing) {
    press(Qt::LeftButton);
    press(Qt::MiddleButton);
    EXPECT_TRUE(t.dialogs.shown().empty());
    // The popup has to be expected before the press that opens it, so it is registered only after
    // the left and middle presses.
    t.dialogs.expectPopup(QStringLiteral("cmnuContext"));
    press(Qt::RightButton);
    ASSERT_EQ(t.dialogs.shown().size(), 1u);
    EXPECT_EQ(t.dialogs.shown()[0].style, 6);
}

// Each context menu item runs the same handler as its matching button, even while that button is
// disabled. The popup callback first checks that the item belongs to the menu, then presses it.
TEST_F(MainWindowContextMenu, ItemsRunTheButtonsActionsEvenWhileTheButtonsAreDisabled) {
    struct Pair {
        MenuItemState* item;
        ButtonState* button;
    };
    const Pair pairs[] = {{&form().cmnuReload, &form().cmdReload},
                          {&form().cmnuDisplay, &form().cmdSignatureDisplay},
                          {&form().cmnuSave, &form().cmdSaveSig},
                          {&form().cmnuClear, &form().cmdSignatureClear},
                          {&form().cmnuTimer, &form().cmdTimer}};
    for (const Pair& p : pairs) {
        // A fresh counter for each pair; the handler captures it by reference, so it is read after
        // the press.
        int runs = 0;
        p.button->onClick = [&runs] { ++runs; };
        p.button->setEnabled(false);
        t.dialogs.expectPopup(QStringLiteral("cmnuContext"), [&p](MenuItemState& menu) {
            // A failing ASSERT inside the lambda ends only the lambda, which leaves runs at 0 and
            // fails the check below.
            ASSERT_NE(std::ranges::find(menu.items(), p.item), menu.items().end());
            p.item->press();
        });
        press(Qt::RightButton);
        EXPECT_EQ(runs, 1) << p.item->name().toStdString();
    }
}

// ---- hiding to the tray and back --------------------------------------------------------------

class MainWindowTray : public MainWindowTest {
  protected:
    void SetUp() override {
        // Offscreen there is no notification area; these tests play the desktop that has one.
        t.shell.trayAvailable = true;
        form().load();  // a first start: no settings, the starter database
        form().setVisible(true);
        QCoreApplication::processEvents();
        // Every tray test starts from a loaded form whose window is really visible.
        ASSERT_TRUE(window->isVisible());
    }
    // Fails any tray test that left an expected popup or modal unused.
    void TearDown() override { EXPECT_TRUE(t.dialogs.done()); }

    // Adds the minimised flag to whatever window state is set, then lets the window react to the
    // change.
    void minimise() {
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
    }
};

// Moving the window updates the form's left and top in twips. Minimising hides both window and
// form, and a tray click brings the window back, in Normal state, at the same place.
TEST_F(MainWindowTray, MinimisingHidesAndTheTrayRestoresAtTheOldPlace) {
    const QPoint place(123, 77);
    window->move(place);
    QCoreApplication::processEvents();
    EXPECT_EQ(form().left(), pixelsToTwipsX(place.x(), window.get()));
    EXPECT_EQ(form().top(), pixelsToTwipsY(place.y(), window.get()));
    minimise();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(form().visible());
    EXPECT_EQ(form().windowState(), FormState::WindowState::Minimized);

    // The offscreen platform has no tray icon to click, so the activation signal is emitted
    // directly.
    emit window->trayIcon()->activated(QSystemTrayIcon::Trigger);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(form().windowState(), FormState::WindowState::Normal);
    EXPECT_TRUE(form().visible());
    EXPECT_EQ(window->pos(), place);

    // A double click restores as well.
    minimise();
    EXPECT_FALSE(window->isVisible());
    emit window->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    // No event processing is needed here: the double click restores the window before emit
    // returns.
    EXPECT_TRUE(window->isVisible());
}

// Pressing the tray menu's first item, Restore, while the window is already shown must not
// minimise or hide it.
TEST_F(MainWindowTray, RestoreWhileShownLeavesTheWindowShownAndNormal) {
    t.dialogs.expectPopup(QStringLiteral("mnuHolder"), [](MenuItemState& menu) { menu.items()[0]->press(); });
    emit window->trayIcon()->activated(QSystemTrayIcon::Context);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(form().windowState(), FormState::WindowState::Normal);
}

TEST_F(MainWindowTray, TrayMenuRestoreBringsTheHiddenWindowBack) {
    minimise();
    ASSERT_FALSE(window->isVisible());
    t.dialogs.expectPopup(QStringLiteral("mnuHolder"), [](MenuItemState& menu) {
        EXPECT_EQ(menu.items()[0]->caption(), QStringLiteral("Restore"));
        menu.items()[0]->press();
    });
    emit window->trayIcon()->activated(QSystemTrayIcon::Context);
    // The tray menu is shown with style 6, as the draft box's context menu is.
    EXPECT_EQ(t.dialogs.shown().back().style, 6);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(form().windowState(), FormState::WindowState::Normal);
}

// With no notification area, minimising leaves the window visible and minimised, and the form
// visible.
TEST_F(MainWindowTray, WithoutANotificationAreaMinimisingKeepsTheWindowInTheTaskBar) {
    t.shell.trayAvailable = false;
    minimise();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(form().visible());
    EXPECT_TRUE(window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(form().windowState(), FormState::WindowState::Minimized);
}

// The tray menu's items are used by position: 3 and 6 are separators, which do nothing beyond the
// two popups recorded. Items 4 and 5, at indices 3 and 4, open frmStatus and frmAbout modally.
TEST_F(MainWindowTray, SeparatorsDoNothingAndStatusAndAboutShowModally) {
    for (int index : {3, 6}) {
        t.dialogs.expectPopup(QStringLiteral("mnuHolder"), [index](MenuItemState& menu) {
            // Converts the 1-based position in the loop to the 0-based index into items().
            menu.items()[static_cast<size_t>(index - 1)]->press();
        });
        emit window->trayIcon()->activated(QSystemTrayIcon::Context);
    }
    EXPECT_EQ(t.dialogs.shown().size(), 2u);  // the two menus
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(form().isLoaded());

    // The chained expectation requires the frmStatus modal to follow this popup.
    t.dialogs.expectPopup(QStringLiteral("mnuHolder"), [](MenuItemState& menu) { menu.items()[3]->press(); })
        .expectModal(QStringLiteral("frmStatus"), {});
    emit window->trayIcon()->activated(QSystemTrayIcon::Context);
    t.dialogs.expectPopup(QStringLiteral("mnuHolder"), [](MenuItemState& menu) { menu.items()[4]->press(); })
        .expectModal(QStringLiteral("frmAbout"), {});
    emit window->trayIcon()->activated(QSystemTrayIcon::Context);
}

// Exit, the seventh tray item, must run onQueryUnload once and end the program with code 0, which
// the harness raises as ProgramEnded.
TEST_F(MainWindowTray, ExitRunsTheClosingSequence) {
    int closings = 0;
    form().onQueryUnload = [&](int*) { ++closings; };
    t.dialogs.expectPopup(QStringLiteral("mnuHolder"), [](MenuItemState& menu) {
        EXPECT_EQ(menu.items()[6]->caption(), QStringLiteral("Exit"));
        menu.items()[6]->press();
    });
    // The tray's menu event, without the toolkit's signal around it: the end of the program is a
    // test's exception here.
    EXPECT_THROW(TrayIcon1_Menu(*t), ProgramEnded);
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(t.shell.endedWith, 0);
}

// ---- change tag now ---------------------------------------------------------------------------

TEST_F(MainWindowTest, ChangeTagNowChangesAndWritesTheTaglineAlsoWithStatic) {
    loadAndShow({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                 QStringLiteral("four"), QStringLiteral("five"), QStringLiteral("six")});
    ASSERT_EQ(t->state.gSequencer.text(), QStringLiteral("Static"));
    const QString sigFile = t.path(QStringLiteral("sig.txt"));
    t->gSig.SigFileName = sigFile;
    t->gSig.Signature = QStringLiteral("Jo");
    t->state.gNeedSaveAs = 0;
    // Starting at record 2 with the Static sequencer, the tray change gives "three" and the
    // context menu change "four", leaving gRecord at 4. Each change moves on one record even while
    // the sequencer is Static.
    t->state.gRecord = 2;

    // The tray menu's item, then the same command in the draft box's context menu.
    const struct {
        const char* route;
        const char* tag;
    } routes[] = {{"tray", "three"}, {"context", "four"}};
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        // The same command is reached by two routes, and both are held to the same checks below.
        if (QLatin1String(r.route) == QLatin1String("tray")) {
            t.dialogs.expectPopup(QStringLiteral("mnuHolder"), [](MenuItemState& menu) {
                EXPECT_EQ(menu.items()[1]->caption(), QStringLiteral("Change Tag Now!"));
                menu.items()[1]->press();
            });
            emit window->trayIcon()->activated(QSystemTrayIcon::Context);
        } else {
            t.dialogs.expectPopup(QStringLiteral("cmnuContext"), [this](MenuItemState& menu) {
                ASSERT_NE(std::ranges::find(menu.items(), &form().cmnuChangeTag), menu.items().end());
                EXPECT_EQ(form().cmnuChangeTag.caption(), QStringLiteral("Change Tag Now!"));
                form().cmnuChangeTag.press();
            });
            QWidget* draft = control<QPlainTextEdit>(QStringLiteral("txtDisplay"))->viewport();
            QTest::mousePress(draft, Qt::RightButton, {}, QPoint(20, 20));
            QTest::mouseRelease(draft, Qt::RightButton, {}, QPoint(20, 20));
        }
        const QString tag = QString::fromLatin1(r.tag);
        EXPECT_EQ(t->gSig.Tag, tag);
        // The form's draft text is the signature, CR LF, then the tag.
        EXPECT_EQ(form().txtDisplay.text(), QStringLiteral("Jo\r\n") + tag);
        EXPECT_EQ(control<QPlainTextEdit>(QStringLiteral("txtDisplay"))->toPlainText(),
                  QStringLiteral("Jo\n") + tag);
        QFile file(sigFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file is written with LF line ends and a trailing newline, for example "Jo\nthree\n"
        // after the first change.
        EXPECT_EQ(file.readAll(), QByteArray("Jo\n") + tag.toLatin1() + '\n');
    }
    EXPECT_EQ(t->state.gRecord, 4);
    EXPECT_TRUE(t.dialogs.done());
}

// ---- help menu --------------------------------------------------------------------------------

TEST_F(MainWindowControls, HelpMenuFillsTheDialogAndShowsHelp) {
    const QString pemlynHelp = t.home() + QStringLiteral("/Pemlyn.hlp");
    // Each help expectation inspects the shared common dialog's help properties when help is
    // shown, and it is registered before the menu item is triggered.
    t.dialogs.expectShowHelp([&](CommonDialogState& d) {
        EXPECT_EQ(d.HelpFile, pemlynHelp);
        EXPECT_EQ(d.HelpCommand, 3);
    });
    actionFor(form().mnuHelpContents)->trigger();
    t.dialogs.expectShowHelp([](CommonDialogState& d) {
        EXPECT_EQ(d.HelpFile, QStringLiteral("Winhlp32.hlp"));
        EXPECT_EQ(d.HelpCommand, 4);
    });
    actionFor(form().mnuHelpHelp)->trigger();
    t.dialogs.expectShowHelp([&](CommonDialogState& d) {
        EXPECT_EQ(d.HelpFile, pemlynHelp);
        EXPECT_EQ(d.HelpCommand, 1);
        EXPECT_EQ(d.HelpContext, 5);
    });
    // Revision is the only help item here that sets a HelpContext, 5, alongside HelpCommand 1.
    actionFor(form().mnuHelpRevision)->trigger();
    t.dialogs.expectModal(QStringLiteral("frmAbout"), {});
    actionFor(form().mnuHelpAbout)->trigger();
    // The help properties stay on the shared dialog for its next use.
    EXPECT_EQ(form().CommonDialog1.HelpContext, 5);
}

// What's This must enter the context help mode, which the harness expects and done() confirms.
TEST_F(MainWindowControls, WhatsThisEntersTheContextHelpMode) {
    window->show();
    t.dialogs.expectWhatsThisMode();
    actionFor(form().mnuHelpWhatThis)->trigger();
    EXPECT_TRUE(t.dialogs.done());
}

// ---- the load -----------------------------------------------------------------------------------

TEST_F(MainWindowTest, LoadOpensTheDatabaseAndPreparesTheWindow) {
    // Three taglines out of order. The list must show them sorted as Alpha, beta, gamma, on the
    // first record.
    loadAndShow({QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma")});
    // Both cache paths sit in the harness home directory.
    EXPECT_EQ(t->state.gSigCachePath, t.home() + QStringLiteral("/QV-0032.SMV"));
    EXPECT_EQ(t->state.gTagCachePath, t.home() + QStringLiteral("/QV-0033.SMV"));
    EXPECT_FALSE(form().cmnuContext.visible());
    EXPECT_FALSE(form().mnuHolder.visible());
    EXPECT_EQ(form().TrayIcon1.text(), QStringLiteral("Ostrel's Signature Generator"));
    EXPECT_EQ(window->trayIcon()->toolTip(), QStringLiteral("Ostrel's Signature Generator"));
    // The load clears the design-time text of the tagline edit box, on the form and in the widget.
    EXPECT_TRUE(form().txtTaglineEdit.text().isEmpty());
    EXPECT_TRUE(control<QPlainTextEdit>(QStringLiteral("txtTaglineEdit"))->toPlainText().isEmpty());
    EXPECT_EQ(form().cmdTimer.caption(), QStringLiteral("Start Timer"));
    EXPECT_EQ(t->gSig.DBFileName, t.home() + QStringLiteral("/Pemlyn32.mdb"));
    EXPECT_TRUE(window->isVisible());
    // The tagline list shows the open database in text order, on its first record.
    TaglineCombo* list = window->taglineList();
    // Checked with ASSERT so that itemText() is never read past the end of a shorter list.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Alpha"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("gamma"));
    EXPECT_EQ(list->currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(form().dbcTagline.text(), QStringLiteral("Alpha"));
}

}  // namespace
}  // namespace pemlyn::test

namespace pemlyn::test {
namespace {

// The screen is 19200 by 14400 twips, and the load centres the form on it. For a width of 7320
// twips, left = 9600 - 3660 = 5940.
TEST_F(MainWindowTest, LoadCentresTheWindowOnTheScreen) {
    t.screen.width = 19200;
    t.screen.height = 14400;
    // The size the load sees: the window before the window system has framed it.
    const double width = std::round(form().width());
    const double height = std::round(form().height());
    // Confirms that the window already has its designed size before the load, so the centring uses
    // a real width.
    ASSERT_GT(width, 7000);
    loadAndShow({QStringLiteral("only one")});
    EXPECT_DOUBLE_EQ(form().left(), 19200 / 2.0 - width / 2.0);
    EXPECT_DOUBLE_EQ(form().top(), 14400 / 2.0 - height / 2.0);
    // The window's pixel position must agree with the form's centred twips.
    EXPECT_EQ(window->pos(), QPoint(twipsToPixelsX(form().left(), window.get()),
                                    twipsToPixelsY(form().top(), window.get())));
}

}  // namespace
}  // namespace pemlyn::test
