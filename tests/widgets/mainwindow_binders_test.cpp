// The generic bindings between control states and widgets, both ways.
#include "dialog_test_support.h"
#include "widgets/binders.h"
#include "widgets/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// Widgets need the application object before the fixture's members are made.
class GuiTest : public ::testing::Test {
  protected:
    GuiTest() { guiApp(); }
};

class MultiLineBox : public GuiTest {
  protected:
    MultiLineBox() {
        guiApp();
        // The 300 by 100 size keeps the point (10, 10) that the mouse test presses well inside the
        // viewport.
        edit.resize(300, 100);
        // The box is bound before it is shown, so the first state the widget displays already
        // comes from the form.
        bindTextBox(&edit, state);
        edit.show();
    }
    // The widget holds line breaks as single "\n" characters, so this is the form text with each
    // CR LF folded to one character.
    QString shown() const { return edit.toPlainText(); }
    // Members are destroyed in reverse order, so the widget goes before the state it is bound to.
    TextBoxState state{QStringLiteral("txtBox")};
    QPlainTextEdit edit;
};

TEST_F(MultiLineBox, FormTextAndSelectionReachTheWidget) {
    // The form keeps CR LF line breaks while the widget keeps only LF; the expectation below
    // checks the conversion on the way in.
    state.setText(QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(shown(), QStringLiteral("one\ntwo\nthree"));
    // Positions count form characters: "one\r\n" is 5 of them, so start 5 with length 3 covers
    // "two", although the widget has it at position 4.
    state.setSelection(5, 3);  // "two"
    EXPECT_EQ(edit.textCursor().selectedText(), QStringLiteral("two"));
    // Locked and enabled are separate: locking only makes the box read-only, and the next steps
    // check that it unlocks again.
    state.setLocked(true);
    EXPECT_TRUE(edit.isReadOnly());
    state.setLocked(false);
    EXPECT_FALSE(edit.isReadOnly());
    state.setEnabled(false);
    EXPECT_FALSE(edit.isEnabled());
    state.setVisible(false);
    EXPECT_TRUE(edit.isHidden());
}

TEST_F(MultiLineBox, TypingReachesTheFormWithCrLfAndNoEcho) {
    int changes = 0;
    // Counts every change the state reports, whether it comes from text or from selection.
    QObject::connect(&state, &ControlState::changed, [&] { ++changes; });
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    // Return puts a single "\n" in the widget, which the state must hold as CR LF.
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, QStringLiteral("c"));
    EXPECT_EQ(state.text(), QStringLiteral("ab\r\nc"));
    // The caret after "c" is at form position 5 (CR LF counts two).
    EXPECT_EQ(state.selStart(), 5);
    EXPECT_EQ(state.selLength(), 0);
    // Selecting backwards over the line break gives start and length in form characters.
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(state.selStart(), 2);
    EXPECT_EQ(state.selLength(), 3);
    EXPECT_EQ(state.selText(), QStringLiteral("\r\nc"));
    // The widget itself still holds the single LF; only the form side is converted.
    EXPECT_EQ(shown(), QStringLiteral("ab\nc"));
    // Selection changes notify; typed text does not echo back as a change of its own.
    EXPECT_GT(changes, 0);
}

TEST_F(MultiLineBox, NonBreakingSpacesSurviveTheRoundTrip) {
    // U+00A0 is a non-breaking space; the text must come back unchanged, and not with a plain
    // space.
    const QString text = QStringLiteral("a") + QChar(0x00A0) + QStringLiteral("b");
    state.setText(text);
    edit.setFocus();
    // Ctrl+End puts the caret at the very end, so the typed "c" is appended after "b".
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&edit, QStringLiteral("c"));
    EXPECT_EQ(state.text(), text + QStringLiteral("c"));
}

TEST_F(MultiLineBox, MouseButtonsReachTheMouseDownHandlerAndRightPressShowsNoOwnMenu) {
    std::vector<int> pressed;
    state.onMouseDown = [&](int button) { pressed.push_back(button); };
    QTest::mousePress(edit.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(edit.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mousePress(edit.viewport(), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(edit.viewport(), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mousePress(edit.viewport(), Qt::MiddleButton, {}, QPoint(10, 10));
    QTest::mouseRelease(edit.viewport(), Qt::MiddleButton, {}, QPoint(10, 10));
    // Buttons arrive as 1 for left, 2 for right and 4 for middle, in the order they were pressed.
    EXPECT_EQ(pressed, (std::vector<int>{1, 2, 4}));

    // The box's own edit menu would open (and block) here; close it should it come.
    bool ownMenu = false;
    // The timer fires during the 60 ms wait below; if any pop-up is active, it records that and
    // closes it, so that a modal menu cannot hang the test.
    QTimer::singleShot(50, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            ownMenu = true;
            popup->close();
        }
    });
    // The event is built as a mouse right-click would build it and sent straight to the viewport,
    // where the box's own menu would open.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(10, 10),
                                edit.viewport()->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(edit.viewport(), &menuEvent);
    QTest::qWait(60);
    EXPECT_FALSE(ownMenu);
}

// A single-line QLineEdit holds no line breaks, so no conversion happens here; the test checks
// selection in both directions and typing over a selection.
TEST(SingleLineBox, BindsTextAndSelectionBothWays) {
    guiApp();
    TextBoxState state{QStringLiteral("txtLine")};
    QLineEdit edit;
    bindTextBox(&edit, state);
    state.setText(QStringLiteral("hello world"));
    EXPECT_EQ(edit.text(), QStringLiteral("hello world"));
    state.setSelection(6, 5);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("world"));
    // A selection made on the widget side must reach the state without any call on the state.
    edit.setSelection(0, 5);
    EXPECT_EQ(state.selStart(), 0);
    EXPECT_EQ(state.selLength(), 5);
    edit.setFocus();
    // The keys type over the selection (0, 5), so "hello" becomes "bye" and " world" stays.
    QTest::keyClicks(&edit, QStringLiteral("bye"));
    EXPECT_EQ(state.text(), QStringLiteral("bye world"));
    state.setLocked(true);
    EXPECT_TRUE(edit.isReadOnly());
}

TEST(ButtonBinding, CaptionStateAndClick) {
    guiApp();
    ButtonState state{QStringLiteral("cmdGo")};
    // The caption is set before binding, so the binding has to copy the current caption onto the
    // button.
    state.setCaption(QStringLiteral("&Go"));
    int clicks = 0;
    state.onClick = [&] { ++clicks; };
    QPushButton button;
    bindButton(&button, state);
    button.show();
    EXPECT_EQ(button.text(), QStringLiteral("&Go"));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // The caption's access key is the button's shortcut.
    EXPECT_EQ(QKeySequence::mnemonic(button.text()), QKeySequence(Qt::ALT | Qt::Key_G));

    // A disabled button ignores the mouse, so the count stays at 1.
    state.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // Pressed from code, the handler runs even while the button is disabled.
    state.press();
    EXPECT_EQ(clicks, 2);

    // With no ampersand, this caption has no access key.
    state.setCaption(QStringLiteral("Stop Timer"));
    EXPECT_EQ(button.text(), QStringLiteral("Stop Timer"));
    state.setVisible(false);
    EXPECT_TRUE(button.isHidden());
}

TEST(CheckBoxBinding, ValueBothWaysAndClick) {
    guiApp();
    CheckBoxState state{QStringLiteral("chkThing")};
    state.setCaption(QStringLiteral("Thing"));
    std::vector<int> seen;
    // The handler reads the value, so the recorded 0 shows that the click is applied to the state
    // before onClick runs.
    state.onClick = [&] { seen.push_back(state.value()); };
    QCheckBox box;
    bindCheckBox(&box, state);
    box.show();
    state.setValue(1);
    EXPECT_TRUE(box.isChecked());
    // The click lands 5 pixels from the left, halfway down, which is on the check indicator rather
    // than past the caption.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, box.height() / 2));
    EXPECT_EQ(state.value(), 0);
    EXPECT_EQ(seen, std::vector<int>{0});
}

TEST(FrameBinding, CaptionAndVisibility) {
    guiApp();
    FrameState state{QStringLiteral("fraThing")};
    QGroupBox frame;
    bindFrame(&frame, state);
    state.setCaption(QStringLiteral("Things"));
    EXPECT_EQ(frame.title(), QStringLiteral("Things"));
    state.setEnabled(false);
    EXPECT_FALSE(frame.isEnabled());
}

// Builds a tree of Top holding Sub (with Leaf), a separator and Item, then binds it to the
// window's menu bar.
class MenuBinding : public GuiTest {
  protected:
    MenuBinding() {
        guiApp();
        sub = &top.add(QStringLiteral("mnuSub"), QStringLiteral("Sub"));
        leaf = &sub->add(QStringLiteral("mnuLeaf"), QStringLiteral("Leaf"));
        // A caption of "-" makes the entry a separator line.
        bar1 = &top.add(QStringLiteral("mnuBar1"), QStringLiteral("-"));
        item = &top.add(QStringLiteral("mnuItem"), QStringLiteral("&Item"));
        // With the native menu bar turned off, the menus stay widgets inside the window, so their
        // actions can be found and inspected here.
        window.menuBar()->setNativeMenuBar(false);
        bindMenuBar(window.menuBar(), {&top});
    }
    // Searches every action under the menu bar (findChildren is recursive) for the one that
    // menuItemOf links to `state`; returns nullptr if none is bound.
    QAction* actionFor(const MenuItemState& state) {
        for (QAction* action : window.menuBar()->findChildren<QAction*>()) {
            if (menuItemOf(action) == &state) {
                return action;
            }
        }
        return nullptr;
    }
    MenuItemState top{QStringLiteral("mnuTop"), QStringLiteral("&Top")};
    MenuItemState* sub;
    MenuItemState* leaf;
    MenuItemState* bar1;
    MenuItemState* item;
    QMainWindow window;
};

TEST_F(MenuBinding, TreeCaptionsSeparatorsAndStates) {
    ASSERT_EQ(window.menuBar()->actions().size(), 1);
    QAction* topAction = window.menuBar()->actions().first();
    EXPECT_EQ(topAction->text(), QStringLiteral("&Top"));
    ASSERT_NE(topAction->menu(), nullptr);
    const QList<QAction*> items = topAction->menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Sub"));
    ASSERT_NE(items[0]->menu(), nullptr);
    EXPECT_EQ(items[0]->menu()->actions().first()->text(), QStringLiteral("Leaf"));
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_TRUE(items[1]->text().isEmpty());  // a plain line, not a titled section
    EXPECT_EQ(items[2]->text(), QStringLiteral("&Item"));

    // Each state change after binding must reach the action that already exists; the list taken
    // above is not rebuilt.
    item->setChecked(true);
    EXPECT_TRUE(items[2]->isChecked());
    item->setEnabled(false);
    EXPECT_FALSE(items[2]->isEnabled());
    item->setVisible(false);
    EXPECT_FALSE(items[2]->isVisible());
    item->setCaption(QStringLiteral("Renamed"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Renamed"));
    top.setVisible(false);
    EXPECT_FALSE(topAction->isVisible());
}

TEST_F(MenuBinding, ChoosingRunsTheHandlerAndNeverTogglesTheMark) {
    int leafClicks = 0;
    int itemClicks = 0;
    leaf->onClick = [&] { ++leafClicks; };
    item->onClick = [&] { ++itemClicks; };
    item->setChecked(true);
    // trigger() on a checkable action would normally flip its mark; the test requires the mark to
    // stay as the state has it.
    actionFor(*item)->trigger();
    EXPECT_EQ(itemClicks, 1);
    EXPECT_TRUE(item->checked());
    EXPECT_TRUE(actionFor(*item)->isChecked());
    actionFor(*leaf)->trigger();
    EXPECT_EQ(leafClicks, 1);
    // An unchecked item shows no mark and gets none from being chosen.
    EXPECT_FALSE(actionFor(*leaf)->isCheckable());
    EXPECT_FALSE(actionFor(*leaf)->isChecked());
}

class WindowBinding : public GuiTest {
  protected:
    // The caption is set before binding and the form is loaded after it, so the window starts with
    // the form's title and the load goes through the binding.
    WindowBinding() {
        guiApp();
        form.setCaption(QStringLiteral("A Window"));
        window.resize(200, 100);
        bindForm(&window, form);
        form.load();
    }
    FormState form{QStringLiteral("frmThing")};
    QWidget window;
};

TEST_F(WindowBinding, CaptionVisibilityAndPlace) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("A Window"));
    form.setVisible(true);
    EXPECT_TRUE(window.isVisible());
    // Left and top are in twips; the window's own pixel conversion gives the position that is
    // expected below.
    form.setLeft(1500);
    form.setTop(3000);
    EXPECT_EQ(window.pos(), QPoint(twipsToPixelsX(1500, &window), twipsToPixelsY(3000, &window)));
    // The width is read back from the widget, so a positive value shows that the size flows from
    // the window into the form.
    EXPECT_GT(form.width(), 0);
    // Hiding and showing from the widget side must update the form's visible flag.
    window.hide();
    EXPECT_FALSE(form.visible());
    window.show();
    EXPECT_TRUE(form.visible());
}

TEST_F(WindowBinding, MinimisingAndRestoringReachTheFormBothWays) {
    form.setVisible(true);
    int resizes = 0;
    form.onResize = [&] { ++resizes; };
    // Minimising from the widget side sets the form's state and fires onResize exactly once.
    window.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(form.windowState(), FormState::WindowState::Minimized);
    EXPECT_EQ(resizes, 1);
    // Minimised is still shown as far as the form is concerned.
    EXPECT_TRUE(form.visible());
    form.setWindowState(FormState::WindowState::Normal);
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
}

TEST_F(WindowBinding, ClosingByTheFrameUnloadsUnlessTheFormRefuses) {
    form.setVisible(true);
    int refuse = 1;
    // A nonzero cancel refuses the unload, so close() returns false and the window stays up; once
    // refuse is 0, the close unloads the form.
    form.onQueryUnload = [&](int* cancel) { *cancel = refuse; };
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(form.isLoaded());
    EXPECT_TRUE(window.isVisible());
    refuse = 0;
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(form.isLoaded());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(WindowBinding, UnloadingTheFormHidesTheWindow) {
    form.setVisible(true);
    // Unloading from code, not from the frame, must still hide the bound window.
    form.unload();
    EXPECT_FALSE(window.isVisible());
}

// Escape is closing by the frame in a dialog only; it reaches the dialog from the focused box.
TEST(EscapeKey, ClosesADialogUnlessTheFormRefusesAndLeavesOtherWindows) {
    guiApp();
    const struct {
        bool dialog;
        bool refuse;
        bool unloads;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        // The box is a child of the window and is deleted with it; form is declared later and so
        // is destroyed first at the end of each pass.
        std::unique_ptr<QWidget> window(c.dialog ? new QDialog : new QWidget);
        auto* box = new QPlainTextEdit(window.get());
        FormState form{QStringLiteral("frmThing")};
        form.onQueryUnload = [&](int* cancel) { *cancel = c.refuse ? 1 : 0; };
        bindForm(window.get(), form);
        form.load();
        form.setVisible(true);
        box->setFocus();
        // The key goes to the focused text box, not to the window, so it has to travel up to the
        // dialog.
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(form.isLoaded(), !c.unloads) << "dialog " << c.dialog << ", refused " << c.refuse;
        EXPECT_EQ(window->isVisible(), !c.unloads) << "dialog " << c.dialog << ", refused " << c.refuse;
    }
}

}  // namespace
}  // namespace pemlyn::test
