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

#include <map>

namespace pemlyn::test {
namespace {

class MainWindowRender : public MainWindowTest {
  protected:
    // The design puts the draft frame 15 twips above the client area: only the blank top of its
    // caption line is cut off.
    std::vector<Overhang> designOverhangs() const {
        // The count while adding stands on the tagline frame's caption line, right of the caption.
        // The find bar lies over the editor box while it is open.
        return {{QStringLiteral("fraSigWithTag"), QMargins(0, twipsToPixelsY(15, window.get()), 0, 0)},
                {QStringLiteral("lblTagCount"), QMargins(), true},
                {QStringLiteral("findBar"), QMargins(), false, true}};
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

// The window made half as large again and back: the signature boxes and the list grow, the buttons
// keep their places across their frames, the status bars stretch, the layout stays tidy; back at the
// designed size every control stands exactly where it stood.
TEST_F(MainWindowRender, TheWindowGrowsAndComesBackToItsDesign) {
    loadAndShow({QStringLiteral("Don't panic."), QStringLiteral("Time flies like an arrow.")});
    form().txtDisplay.setText(QStringLiteral("Jo Bloggs\r\njo@example.org\r\nDon't panic."));
    form().sbTop.setPanel(1, QStringLiteral("Sig =  /home/jo/.signature"));
    form().sbTop.setPanel(2, QStringLiteral("DB =  /home/jo/.local/share/Pemlyn/Pemlyn32.mdb"));
    QWidget* client = window->clientArea();
    const QSize designed = client->size();
    std::map<QString, QRect> atDesign;
    // The controls: the client area's and its frames' own.
    for (QWidget* w : client->findChildren<QWidget*>()) {
        const bool control = w->parentWidget() == client || qobject_cast<QGroupBox*>(w->parentWidget());
        if (control && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
            atDesign[w->objectName()] = w->geometry();
        }
    }
    auto geometry = [this](const char* name) { return control(QLatin1String(name))->geometry(); };

    const QSize large(designed.width() * 3 / 2, designed.height() * 3 / 2);
    window->resize(window->size() + (large - designed));
    QCoreApplication::processEvents();
    ASSERT_EQ(client->size(), large);
    const int dx = large.width() - designed.width();
    const int dy = large.height() - designed.height();
    render(window.get(), QStringLiteral("frmMain-large"));
    expectTidyLayout(client, designOverhangs());

    // The boxes take the room: both signature boxes the width and half the height each.
    for (const char* box : {"txtDisplay", "txtSignatureEditor"}) {
        EXPECT_EQ(geometry(box).width(), atDesign[QLatin1String(box)].width() + dx) << box;
    }
    EXPECT_EQ(geometry("txtDisplay").height() + geometry("txtSignatureEditor").height(),
              atDesign[QStringLiteral("txtDisplay")].height() +
                  atDesign[QStringLiteral("txtSignatureEditor")].height() + dy);
    EXPECT_EQ(geometry("dbcTagline").width(), atDesign[QStringLiteral("dbcTagline")].width() + dx);
    EXPECT_EQ(geometry("txtTaglineEdit").size(),
              atDesign[QStringLiteral("txtTaglineEdit")].size() + QSize(dx, 0));
    // The buttons keep their size, their row under the box and their places across the frame.
    for (const char* frame : {"fraSigWithTag", "fraTaglineDB"}) {
        QWidget* f = control(QLatin1String(frame));
        for (auto* b : f->findChildren<QPushButton*>()) {
            const QRect before = atDesign[b->objectName()];
            EXPECT_EQ(b->size(), before.size()) << b->objectName().toStdString();
            EXPECT_EQ(f->height() - b->geometry().bottom(),
                      atDesign[QLatin1String(frame)].height() - before.bottom())
                << b->objectName().toStdString();
            const double designedAt = (before.center().x() + 0.5) / atDesign[QLatin1String(frame)].width();
            EXPECT_NEAR((b->geometry().center().x() + 0.5) / f->width(), designedAt, 0.01)
                << b->objectName().toStdString();
        }
    }
    // The status bars stretch along the bottom; the springs share the width.
    for (const char* bar : {"sbTop", "sbMain"}) {
        EXPECT_EQ(geometry(bar).width(), large.width()) << bar;
        EXPECT_EQ(geometry(bar).top(), atDesign[QLatin1String(bar)].top() + dy) << bar;
    }
    EXPECT_EQ(geometry("sbMain").bottom(), large.height() - 1);
    StatusBarWidget* top = window->topStatusBar();
    EXPECT_GE(top->panelRect(2).right(), large.width() - 3);
    EXPECT_EQ(top->shownText(2), top->panelText(2));  // room enough for the whole path now
    // The form knows the size, in twips.
    EXPECT_NEAR(form().clientWidth(), pixelsToTwipsX(large.width(), window.get()), 1);
    EXPECT_NEAR(form().clientHeight(), pixelsToTwipsY(large.height(), window.get()), 1);

    // Never smaller than designed.
    window->resize(100, 100);
    QCoreApplication::processEvents();
    EXPECT_EQ(client->size(), designed);
    // Back at the design: every control where it stood, and the form at the designed twips.
    for (const auto& [name, rect] : atDesign) {
        EXPECT_EQ(control(name)->geometry(), rect) << name.toStdString();
    }
    EXPECT_EQ(form().clientWidth(), 7320);
    EXPECT_EQ(form().clientHeight(), 5820);
    expectTidyLayout(client, designOverhangs());
    render(window.get(), QStringLiteral("frmMain-designed"));

    // The form's size reaches the window, as the load's kept size does.
    form().setClientSize(7320 * 1.5, 5820 * 1.5);
    QCoreApplication::processEvents();
    EXPECT_EQ(client->size(),
              QSize(twipsToPixelsX(7320 * 1.5, window.get()), twipsToPixelsY(5820 * 1.5, window.get())));
    form().setClientSize(7320, 5820);
    QCoreApplication::processEvents();
    EXPECT_EQ(client->size(), designed);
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
