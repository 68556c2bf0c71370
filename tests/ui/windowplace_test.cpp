// The main window at load: the size and place the settings kept, where they still suit the screen.
#include "support/temp_settings.h"
#include "support/test_app.h"
#include "ui/mainhandlers.h"

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// Client sizes are compared. Each kept size has the 120 x 600 frame added when it is checked
// against the screen: the off-screen case centres an 11100 x 9330 outer window. A kept size
// smaller than 7320 x 5820 is raised to it, and one larger than the screen is cut to 28800 - 120
// by 16200 - 600.
TEST(WindowPlace, TheKeptSizeAndPlaceWhereTheyStillSuitTheScreen) {
    // A screen of 28800 x 16200 twips; border, title and menu bar take 120 x 600 twips round the
    // client area.
    const struct {
        const char* what;
        WindowPlace kept;
        double left, top, width, height;
    } cases[] = {
        {"nothing kept: as CenterForm put it", {}, 100, 200, 7320, 5820},
        {"kept and on the screen", {1200, 900, 10980, 8730}, 1200, 900, 10980, 8730},
        {"off the screen: centred",
         {30000, 900, 10980, 8730},
         28800 / 2.0 - 11100 / 2.0,
         16200 / 2.0 - 9330 / 2.0,
         10980,
         8730},
        {"above the screen: centred",
         {1200, -50, 10980, 8730},
         28800 / 2.0 - 11100 / 2.0,
         16200 / 2.0 - 9330 / 2.0,
         10980,
         8730},
        {"smaller than designed", {1200, 900, 5000, 4000}, 1200, 900, 7320, 5820},
        {"larger than the screen", {0, 0, 40000, 30000}, 0, 0, 28680, 15600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp t;
        FrmMain& f = t->frmMain;
        // The outer size is set so that the designed client area is 7320 x 5820 before the kept
        // place is applied.
        f.setSize(7320 + 120, 5820 + 600);
        f.setLeft(100);
        f.setTop(200);
        // An empty WindowPlace stands for nothing kept and leaves the window at 100, 200.
        t->state.mainWindowPlace = c.kept;
        frmMain_RestorePlace(*t);
        EXPECT_DOUBLE_EQ(f.left(), c.left);
        EXPECT_DOUBLE_EQ(f.top(), c.top);
        EXPECT_DOUBLE_EQ(f.clientWidth(), c.width);
        EXPECT_DOUBLE_EQ(f.clientHeight(), c.height);
    }
}

// The MainWindow setting holds left, top, client width and client height separated by spaces, and
// load applies them.
TEST(WindowPlace, TheLoadTakesItFromTheSettings) {
    TestApp t;
    TempSettings settings(*t);
    settings.store.SaveSetting(QStringLiteral("Pemlyn"), QStringLiteral("Settings"),
                               QStringLiteral("MainWindow"), QStringLiteral("1500 750 9000 7000"));
    t->frmMain.setSize(7320 + 120, 5820 + 600);
    t->frmMain.load();
    EXPECT_DOUBLE_EQ(t->frmMain.left(), 1500);
    EXPECT_DOUBLE_EQ(t->frmMain.top(), 750);
    EXPECT_DOUBLE_EQ(t->frmMain.clientWidth(), 9000);
    EXPECT_DOUBLE_EQ(t->frmMain.clientHeight(), 7000);
}

}  // namespace
}  // namespace pemlyn::test
