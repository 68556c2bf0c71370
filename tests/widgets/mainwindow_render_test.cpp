// Renders the main window to build/render/frmMain.png so that it can be looked at, and checks that
// every caption the window shows fits its control.
#include "mainwindow_support.h"
#include "widgets/statusbarwidget.h"

#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionButton>

namespace pemlyn::test {
namespace {

QString withoutAccessKeys(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

class MainWindowRender : public MainWindowTest {};

TEST_F(MainWindowRender, WritesThePictureOfTheLoadedWindow) {
    loadAndShow({QStringLiteral("A bird in the hand is worth two in the bush."),
                 QStringLiteral("Time flies like an arrow; fruit flies like a banana."),
                 QStringLiteral("Don't panic.")});
    form().txtDisplay.setText(QStringLiteral("Jo Bloggs\r\njo@example.org\r\nDon't panic."));
    form().sbTop.setPanel(1, QStringLiteral("Sig =  /home/jo/.signature"));
    form().sbMain.setPanel(1, QStringLiteral("Off"));
    form().sbMain.setPanel(2, QStringLiteral("Sequencer = Static"));
    form().sbMain.setPanel(3, QStringLiteral("Frequency = Daily"));
    QCoreApplication::processEvents();

    const QString dir = QStringLiteral(PEMLYN_BUILD_DIR "/render");
    QDir().mkpath(dir);
    const QPixmap picture = window->grab();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(dir + QStringLiteral("/frmMain.png")));
}

TEST_F(MainWindowRender, WritesThePicturesOfTheMenus) {
    const QString dir = QStringLiteral(PEMLYN_BUILD_DIR "/render");
    QDir().mkpath(dir);
    window->show();
    int index = 0;
    for (QAction* action : window->menuBar()->actions()) {
        QMenu* menu = action->menu();
        ASSERT_NE(menu, nullptr);
        menu->adjustSize();
        const QPixmap picture = menu->grab();
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(picture.save(dir + QStringLiteral("/frmMain-menu%1.png").arg(++index)));
    }
    for (MenuItemState* popup : {&form().cmnuContext, &form().mnuHolder}) {
        std::unique_ptr<QMenu> menu(buildMenu(*popup, nullptr, MenuTriggers::ReturnOnly));
        menu->setFont(classicUiFont());
        menu->adjustSize();
        EXPECT_TRUE(
            menu->grab().save(dir + QStringLiteral("/frmMain-") + popup->name() + QStringLiteral(".png")));
    }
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
    for (auto* frame : window->findChildren<QGroupBox*>()) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.lineWidth = 1;
        const QRect label =
            frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        EXPECT_GE(label.width(), frame->fontMetrics().horizontalAdvance(frame->title()))
            << frame->title().toStdString();
        EXPECT_LE(label.right(), frame->width()) << frame->title().toStdString();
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
