// Finding a tagline in the main window through the keys: Ctrl+F opens the find bar over the list,
// typing finds any part of a tagline (letter case and accents aside), Enter and F3 go on, Shift+F3
// back, Escape closes; the match is the list's current tagline, as a click in the list makes it.
#include "layout_check.h"
#include "mainwindow_support.h"
#include "widgets/findbar.h"
#include "widgets/taglinelist.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

namespace pemlyn::test {
namespace {

class MainWindowFind : public MainWindowTest {
  protected:
    void SetUp() override {
        // In the list's order: rows 0 to 5.
        loadAndShow({QStringLiteral("A café on the corner"), QStringLiteral("Beware of the dog"),
                     QStringLiteral("Crème brûlée for two"), QStringLiteral("Dogs and CATS"),
                     QStringLiteral("Every CAFE closes"), QStringLiteral("Fish for supper")});
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        bar = window->findBar();
        ASSERT_NE(bar, nullptr);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k, modifiers);
        QCoreApplication::processEvents();
    }
    void type(const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QCoreApplication::processEvents();
    }
    QString current() { return form().dbcTagline.text(); }

    FindBar* bar = nullptr;
};

TEST_F(MainWindowFind, CtrlFTypingF3ShiftF3AndEscape) {
    EXPECT_FALSE(bar->isVisible());
    ASSERT_EQ(current(), QStringLiteral("A café on the corner"));
    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar->edit());

    // Typing finds from the current tagline on; accents and case aside.
    type(QStringLiteral("CREME"));
    EXPECT_EQ(current(), QStringLiteral("Crème brûlée for two"));
    EXPECT_EQ(window->taglineList()->currentIndex(), 2);
    EXPECT_EQ(window->taglineList()->lineEdit()->text(), current());
    EXPECT_EQ(bar->note(), QString());

    // A text that is nowhere: said, and the tagline stays.
    type(QStringLiteral("x"));
    EXPECT_EQ(bar->note(), QStringLiteral("Not found"));
    EXPECT_EQ(current(), QStringLiteral("Crème brûlée for two"));

    bar->edit()->selectAll();
    type(QStringLiteral("cafe"));
    EXPECT_EQ(current(), QStringLiteral("Every CAFE closes"));  // from the current one on
    key(Qt::Key_F3);
    EXPECT_EQ(current(), QStringLiteral("A café on the corner"));
    EXPECT_EQ(bar->note(), QStringLiteral("From the top"));
    key(Qt::Key_Return);
    EXPECT_EQ(current(), QStringLiteral("Every CAFE closes"));
    EXPECT_EQ(bar->note(), QString());
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(current(), QStringLiteral("A café on the corner"));
    key(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(current(), QStringLiteral("Every CAFE closes"));
    EXPECT_EQ(bar->note(), QStringLiteral("From the bottom"));

    bar->edit()->selectAll();
    type(QStringLiteral("dog"));
    EXPECT_EQ(current(), QStringLiteral("Beware of the dog"));  // round from the top
    key(Qt::Key_Enter);
    EXPECT_EQ(current(), QStringLiteral("Dogs and CATS"));

    // Escape closes the bar; the found tagline stays the list's, and F3 still goes on.
    key(Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(form().txtFind.visible());
    EXPECT_TRUE(window->taglineList()->hasFocus());
    EXPECT_EQ(current(), QStringLiteral("Dogs and CATS"));
    key(Qt::Key_F3);
    EXPECT_EQ(current(), QStringLiteral("Beware of the dog"));
    // Reopened, it holds the text looked for, selected for typing over.
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(bar->edit()->text(), QStringLiteral("dog"));
    EXPECT_TRUE(t.dialogs.shown().empty());
}

TEST_F(MainWindowFind, TheContextItemOpensTheBarAndTheWindowStaysTidy) {
    t.dialogs.expectPopup(QStringLiteral("cmnuContext"), [this](MenuItemState& menu) {
        ASSERT_NE(std::ranges::find(menu.items(), &form().cmnuFind), menu.items().end());
        form().cmnuFind.press();
    });
    QWidget* draft = control<QPlainTextEdit>(QStringLiteral("txtDisplay"))->viewport();
    QTest::mousePress(draft, Qt::RightButton, {}, QPoint(20, 20));
    QTest::mouseRelease(draft, Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_TRUE(bar->isVisible());
    type(QStringLiteral("brulee"));
    EXPECT_EQ(current(), QStringLiteral("Crème brûlée for two"));
    render(window.get(), QStringLiteral("frmMain-find"));
    // Inside the tagline frame, below the list, over the editor box only.
    QWidget* list = control(QStringLiteral("dbcTagline"));
    EXPECT_EQ(bar->parentWidget()->objectName(), QStringLiteral("fraTaglineDB"));
    EXPECT_GE(bar->y(), list->geometry().bottom());
    EXPECT_LE(bar->geometry().bottom(), control(QStringLiteral("txtTaglineEdit"))->geometry().bottom());
    EXPECT_LE(bar->geometry().bottom(), control(QStringLiteral("cmdAdd"))->y());
    expectTidyLayout(window->clientArea(),
                     {{QStringLiteral("fraSigWithTag"), QMargins(0, twipsToPixelsY(15, window.get()), 0, 0)},
                      {QStringLiteral("lblTagCount"), QMargins(), true},
                      {QStringLiteral("findBar"), QMargins(), false, true}});
    // Its parts fit it.
    for (QWidget* part : bar->findChildren<QWidget*>()) {
        EXPECT_TRUE(bar->rect().contains(part->geometry())) << part->metaObject()->className();
    }
    EXPECT_GE(bar->edit()->width(), bar->width() / 2);
    // Typed text in the toolkit's colours, not the frame's green.
    EXPECT_EQ(bar->edit()->palette().color(QPalette::Text),
              QApplication::palette(bar->edit()).color(QPalette::Text));
    EXPECT_TRUE(t.dialogs.done());
}

TEST_F(MainWindowFind, FindsWhatTheListHoldsNowAndNothingDuringTheDemo) {
    key(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("fish"));
    ASSERT_EQ(current(), QStringLiteral("Fish for supper"));
    // Deleted: no longer found. Added: found.
    form().cmdDelete.press();
    form().cmdVariable.press();
    ASSERT_EQ(form().txtTaglineEdit.text(), QStringLiteral("Tagline deleted!"));
    form().cmdAdd.press();
    form().txtTaglineEdit.setText(QStringLiteral("Goldfish bowl"));
    form().cmdVariable.press();
    bar->edit()->setFocus();
    bar->edit()->selectAll();
    type(QStringLiteral("fish"));
    EXPECT_EQ(current(), QStringLiteral("Goldfish bowl"));
    key(Qt::Key_F3);
    EXPECT_EQ(current(), QStringLiteral("Goldfish bowl"));  // the only one
    key(Qt::Key_Escape);

    // While the list is disabled (the demonstration) the bar neither opens nor finds.
    form().dbcTagline.setEnabled(false);
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(bar->isVisible());
    form().cmnuFind.press();
    EXPECT_FALSE(bar->isVisible());
    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_EQ(current(), QStringLiteral("Goldfish bowl"));
    form().dbcTagline.setEnabled(true);
}

}  // namespace
}  // namespace pemlyn::test
