/*
 * Places a window in twips from the screen and window sizes, each passed through RoundHalfEven
 * first, and stores top before left.
 */
#include "forms/formplacement.h"

#include "core/vbtext.h"

#include <cmath>

namespace pemlyn {

void CenterForm(FormState& window, int16_t code, const Screen& screen) {
    const double screenHeight = RoundHalfEven(screen.heightTwips());
    const double screenWidth = RoundHalfEven(screen.widthTwips());
    const double formWidth = RoundHalfEven(window.width());
    const double formHeight = RoundHalfEven(window.height());

    // Start in the bottom right corner.
    double left = screenWidth - formWidth;
    double top = screenHeight - formHeight;
    switch (code) {
        case 10:
            left = 0;
            top = 0;
            break;
        case 11:
            top = 0;
            break;
        case 20:
            left = 0;
            break;
        case 21:
            break;
        default:
            // Example: a 15360 by 11520 screen and a 7215 by 2850 window give top 4335 and left
            // 4072.5.
            top = screenHeight / 2.0 - formHeight / 2.0;
            left = screenWidth / 2.0 - formWidth / 2.0;
            break;
    }
    window.setTop(top);
    window.setLeft(left);
}

}  // namespace pemlyn
