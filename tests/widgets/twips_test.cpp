// Twips, the unit the windows were designed in, and pixels.
#include "widgets/twips.h"
#include "dialog_test_support.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace pemlyn {
namespace {

using test::guiApp;

TEST(TwipConversion, FifteenTwipsArePixelAt96Dpi) {
    guiApp();
    QWidget widget;
    const int dpi = widget.logicalDpiX();
    EXPECT_EQ(twipsToPixelsX(1440, &widget), dpi);
    EXPECT_EQ(twipsToPixelsX(15 * 96, &widget), dpi);
    EXPECT_DOUBLE_EQ(pixelsToTwipsX(dpi, &widget), 1440.0);
    // Touching controls touch in pixels too.
    const QRect a = twipsRect(105, 0, 1095, 300, &widget);
    const QRect b = twipsRect(1200, 0, 1095, 300, &widget);
    EXPECT_EQ(a.right() + 1, b.left());
}

}  // namespace
}  // namespace pemlyn
