#pragma once
// Twips: the unit the windows were designed in, 1440 to the logical inch, so 15 twips are one
// pixel at 96 dpi.
#include <QRect>

class QPaintDevice;

namespace pemlyn {

// A null device counts as 96 dpi.
int twipsToPixelsX(double twips, const QPaintDevice* device);
int twipsToPixelsY(double twips, const QPaintDevice* device);
double pixelsToTwipsX(int pixels, const QPaintDevice* device);
double pixelsToTwipsY(int pixels, const QPaintDevice* device);
// The far edges are rounded on their own, so that neighbours that touch in twips touch in pixels.
QRect twipsRect(double left, double top, double width, double height, const QPaintDevice* device);

}  // namespace pemlyn
