/*
 * Converts between twips and pixels at a device's logical resolution, 1440 twips to the inch.
 * Results are rounded to the nearest pixel. twipsRect builds pixel rectangles from design
 * coordinates.
 */
#include "widgets/twips.h"

#include <QPaintDevice>

#include <cmath>

namespace pemlyn {

namespace {
int dpiX(const QPaintDevice* device) {
    return device ? device->logicalDpiX() : 96;
}
int dpiY(const QPaintDevice* device) {
    return device ? device->logicalDpiY() : 96;
}
}  // namespace

int twipsToPixelsX(double twips, const QPaintDevice* device) {
    // Example: 750 twips at 96 dpi is 750*96/1440 = 50 pixels; at 120 dpi it is 62.5, which rounds
    // to 63.
    return static_cast<int>(std::lround(twips * dpiX(device) / 1440.0));
}

int twipsToPixelsY(double twips, const QPaintDevice* device) {
    return static_cast<int>(std::lround(twips * dpiY(device) / 1440.0));
}

double pixelsToTwipsX(int pixels, const QPaintDevice* device) {
    return pixels * 1440.0 / dpiX(device);
}

double pixelsToTwipsY(int pixels, const QPaintDevice* device) {
    return pixels * 1440.0 / dpiY(device);
}

QRect twipsRect(double left, double top, double width, double height, const QPaintDevice* device) {
    const int x = twipsToPixelsX(left, device);
    const int y = twipsToPixelsY(top, device);
    const int right = twipsToPixelsX(left + width, device);
    const int bottom = twipsToPixelsY(top + height, device);
    // Example at 96 dpi: left 100 and width 100 give x = 7 and right = 13, so the width is 6, not
    // round(6.67) = 7.
    return QRect(x, y, right - x, bottom - y);
}

}  // namespace pemlyn
