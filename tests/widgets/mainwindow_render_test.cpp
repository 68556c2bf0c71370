// Renders the main window and its menus to build/render/ so that they can be looked at, and checks
// what a user would see: every caption fits its control, the controls lie inside the client area
// and their frames without overlapping, and the menus' items lie inside their menus.
#include "layout_check.h"
#include "mainwindow_support.h"
#include "widgets/classicfont.h"
#include "widgets/classicwidgets.h"
#include "widgets/statusbarwidget.h"
#include "widgets/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionButton>

namespace pemlyn::test {
namespace {

class MainWindowRender : public MainWindowTest {
  protected:
    // The design puts the draft frame 15 twips above the client area: only the blank top of its
    // caption line is cut off.
    std::vector<Overhang> designOverhangs() const {
        // The count while adding stands on the tagline frame's caption line, right of the caption.
        return {{QStringLiteral("fraSigWithTag"), QMargins(0, twipsToPixelsY(15, window.get()), 0, 0)},
                {QStringLiteral("lblTagCount"), QMargins(), true}};
    }
};

TEST_F(MainWindowRender, TheLoadedWindowIsTidy) {
    loadAndShow({QStringLiteral("A bird in the hand is worth two in the bush."),
                 QStringLiteral("Time flies like an arrow; fruit flies like a banana."),
                 QStringLiteral("Don't panic.")});
    form().txtDisplay.setText(QStringLiteral("Jo Bloggs\r\njo@example.org\r\nDon't panic."));
    form().sbTop.setPanel(1, QStringLiteral("Sig =  /home/jo/.signature"));
    form().sbMain.setPanel(1, QStringLiteral("Off"));
    form().sbMain.setPanel(2, QStringLiteral("Sequencer = Static"));
    form().sbMain.setPanel(3, QStringLiteral("Frequency = Daily"));
    render(window.get(), QStringLiteral("frmMain"));

    expectTidyLayout(window->clientArea(), designOverhangs());
    // The menu bar above the client area, both inside the window.
    const std::vector<Placed> parts = {
        {QStringLiteral("menu bar"), window->menuBar()->geometry(), 0, {}, {}},
        {QStringLiteral("client area"), window->clientArea()->geometry(), 0, {}, {}}};
    const QStringList faults = layoutFaults(window->size(), parts);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowRender, AddingShowsTheCountOnTheFramesEdge) {
    loadAndShow({QStringLiteral("Don't panic.")});
    form().cmdAdd.press();
    form().txtTaglineEdit.setTextFromUser(QString(300, QLatin1Char('x')));
    QCoreApplication::processEvents();
    render(window.get(), QStringLiteral("frmMain-adding"));

    auto* count = control<QLabel>(QStringLiteral("lblTagCount"));
    ASSERT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("300/255"));
    EXPECT_GE(count->width(), count->fontMetrics().horizontalAdvance(count->text()));
    // On the frame's top edge, clear of its caption and of the list below.
    auto* frame = control<QGroupBox>(QStringLiteral("fraTaglineDB"));
    const int captionEnd = frame->fontMetrics().horizontalAdvance(frame->title()) + 20;
    EXPECT_GT(count->x(), captionEnd);
    EXPECT_LE(count->geometry().bottom(), control<QWidget>(QStringLiteral("dbcTagline"))->y());
    EXPECT_LE(count->geometry().right(), frame->width());
}

TEST_F(MainWindowRender, TheMenusAndPopupsAreTidy) {
    window->show();
    QCoreApplication::processEvents();
    int index = 0;
    for (QAction* action : window->menuBar()->actions()) {
        QMenu* menu = action->menu();
        ASSERT_NE(menu, nullptr);
        expectTidyMenu(menu);
        render(menu, QStringLiteral("frmMain-menu%1").arg(++index));
        for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
            expectTidyMenu(sub);
            render(sub, QStringLiteral("frmMain-") + sub->objectName());
        }
    }
    for (MenuItemState* popup : {&form().cmnuContext, &form().mnuHolder}) {
        std::unique_ptr<QMenu> menu(buildMenu(*popup, nullptr, MenuTriggers::ReturnOnly));
        menu->setFont(classicUiFont());
        expectTidyMenu(menu.get());
        render(menu.get(), QStringLiteral("frmMain-") + popup->name());
    }
    const QStringList faults = layoutFaults(window->menuBar()->size(), itemsOf(window->menuBar()));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MainWindowRender, EveryCaptionFitsItsControl) {
    window->show();
    QCoreApplication::processEvents();
    // The designed captions and the ones the program puts on the timer button.
    std::vector<QString> timerCaptions = {QStringLiteral("Start &Timer"), QStringLiteral("Start Timer"),
                                          QStringLiteral("Stop Timer"), QStringLiteral("Stop Demo")};
    for (auto* button : window->findChildren<QPushButton*>()) {
        std::vector<QString> captions = {button->text()};
        if (button->objectName() == QLatin1String("cmdTimer")) {
            captions = timerCaptions;
        }
        for (const QString& caption : captions) {
            const int textWidth = button->fontMetrics().horizontalAdvance(withoutAccessKeys(caption));
            // The text and at least two pixels of air either side inside the button's bevel.
            EXPECT_LE(textWidth + 8, button->width()) << caption.toStdString();
            EXPECT_LE(button->fontMetrics().height() + 4, button->height()) << caption.toStdString();
        }
    }
    // Every frame is the classic one: its caption stands whole in its top line.
    const auto frames = window->findChildren<QGroupBox*>();
    EXPECT_EQ(frames.size(), 3);
    for (auto* frame : frames) {
        auto* classic = qobject_cast<ClassicFrame*>(frame);
        ASSERT_NE(classic, nullptr) << frame->objectName().toStdString();
        const QRect caption = classic->captionRect();
        EXPECT_GE(caption.width(), frame->fontMetrics().horizontalAdvance(frame->title()))
            << frame->title().toStdString();
        EXPECT_LT(caption.right(), classic->lineRect().right()) << frame->title().toStdString();
        EXPECT_LT(caption.top(), classic->lineRect().top());
        EXPECT_GT(caption.bottom(), classic->lineRect().top());
    }
    // The menu titles fit the bar on one line.
    QMenuBar* bar = window->menuBar();
    int right = 0;
    for (QAction* action : bar->actions()) {
        right = std::max(right, bar->actionGeometry(action).right());
        EXPECT_EQ(bar->actionGeometry(action).top(), bar->actionGeometry(bar->actions().first()).top());
    }
    EXPECT_LT(right, bar->width());
}

}  // namespace
}  // namespace pemlyn::test
