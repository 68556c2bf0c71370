// The close warning as the program shows it: its controls, the real check box and buttons, Enter,
// Escape and the frame.
#include "app/closing.h"
#include "app/wiring.h"
#include "dialog_test_support.h"
#include "layout_check.h"
#include "widgets/twips.h"
#include "widgets/warndialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

TEST(WarnWindow, ControlsSitAtTheirPlacesAndTheLayoutIsTidy) {
    guiApp();
    TestApp t;
    FrmWarn form;
    WireForm(*t, form);
    WarnDialog window(form);
    form.load();
    // The size comes from twips converted at the window's own DPI, so it follows the screen. At 96
    // dpi, where 15 twips make a pixel, 5280 by 1590 twips is 352 by 106 pixels.
    EXPECT_EQ(window.size(), twipsRect(0, 0, 5280, 1590, &window).size());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pemlyn Warning: Frequncer is set."));
    EXPECT_FALSE(window.windowIcon().isNull());
    // Places are given in twips. Each child must match twipsRect exactly, so any change in
    // rounding or placing fails here by name.
    const struct {
        const char* name;
        double left, top, width, height;
    } places[] = {{"lblWarning", 60, 60, 4155, 975},
                  {"cmdWarning0", 4380, 120, 795, 375},
                  {"cmdWarning1", 4380, 660, 795, 375},
                  {"chkWarn", 60, 1260, 3855, 255}};
    for (const auto& p : places) {
        auto* child = window.findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(child, nullptr) << p.name;
        EXPECT_EQ(child->geometry(), twipsRect(p.left, p.top, p.width, p.height, &window)) << p.name;
    }
    auto* label = window.findChild<QLabel*>(QStringLiteral("lblWarning"));
    EXPECT_EQ(label->text(), kCloseWarningText);
    // The whole paragraph fits its label.
    EXPECT_LE(label->heightForWidth(label->width()), label->height());
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("cmdWarning0"))->text(), QStringLiteral("Okay"));
    // Being the default button is what lets Enter answer Okay in EnterPressesOkay.
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("cmdWarning0"))->isDefault());
    EXPECT_EQ(window.findChild<QCheckBox*>(QStringLiteral("chkWarn"))->text(),
              QStringLiteral("Show this alert next time? (checked means no)"));
    // It starts unchecked, so the single click in TheCheckBoxAndOkay checks it and turns gAlert
    // from 0 to 1.
    EXPECT_FALSE(window.findChild<QCheckBox*>(QStringLiteral("chkWarn"))->isChecked());
    render(&window, QStringLiteral("frmWarn"));
    expectTidyLayout(&window);
}

class WarnFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        guiApp();
        t->ports.dialogs = &windows;
        // gAlert starts at 0 so that a 1 afterwards can only come from the check box.
        t->state.gAlert = 0;
    }
    // Shows the warning as the unload does; `user` plays on the open window.
    void showWarning(std::function<void(QDialog*)> user) {
        FrmWarn form;
        WireForm(*t, form);
        // The callback is armed before ShowModal because ShowModal does not return until the
        // window closes. If `user` left the window open, closing it here lets ShowModal return and
        // the test end.
        whenShown([&] {
            QDialog* window = openWindow(QStringLiteral("frmWarn"));
            ASSERT_NE(window, nullptr);
            user(window);
            if (window->isVisible()) {
                ADD_FAILURE() << "the warning stayed open";
                window->close();
            }
        });
        windows.ShowModal(form);
        // Whatever the answer, the form must be unloaded once the window is gone.
        EXPECT_FALSE(form.isLoaded());
    }
    TestApp t;
    WindowDialogs windows;
};

TEST_F(WarnFlow, TheCheckBoxAndOkay) {
    showWarning([](QDialog* window) {
        QTest::mouseClick(window->findChild<QCheckBox*>(QStringLiteral("chkWarn")), Qt::LeftButton);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdWarning0")), Qt::LeftButton);
    });
    // A result of 1 is Okay, and ticking the box stored 1 in gAlert.
    EXPECT_EQ(t->state.gDialogResult, 1);
    EXPECT_EQ(t->state.gAlert, 1);
}

TEST_F(WarnFlow, EnterPressesOkay) {
    showWarning([](QDialog* window) { QTest::keyClick(window, Qt::Key_Return); });
    EXPECT_EQ(t->state.gDialogResult, 1);
    // Enter alone leaves the box unchecked, so gAlert stays 0.
    EXPECT_EQ(t->state.gAlert, 0);
}

TEST_F(WarnFlow, CancelEscapeAndTheFrameAnswerCancel) {
    const std::function<void(QDialog*)> ways[] = {
        [](QDialog* window) {
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdWarning1")), Qt::LeftButton);
        },
        [](QDialog* window) { QTest::keyClick(window, Qt::Key_Escape); },
        [](QDialog* window) { window->close(); },
    };
    for (const auto& way : ways) {
        // The result is reset to 1 before each way. A 2 afterwards must then come from that way
        // and not from the round before.
        t->state.gDialogResult = 1;
        showWarning(way);
        EXPECT_EQ(t->state.gDialogResult, 2);
    }
}

}  // namespace
}  // namespace pemlyn::test
