#include "forms/formplacement.h"

#include <cmath>

namespace pemlyn {

double RoundHalfEven(double value) {
    // Independent of the floating-point rounding mode.
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff < 0.5) {
        return floor;
    }
    if (diff > 0.5) {
        return floor + 1.0;
    }
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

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
            top = screenHeight / 2.0 - formHeight / 2.0;
            left = screenWidth / 2.0 - formWidth / 2.0;
            break;
    }
    window.setTop(top);
    window.setLeft(left);
}

}  // namespace pemlyn
