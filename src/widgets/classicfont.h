#pragma once
// The font the windows were designed for: the classic 8-point dialog font.
#include <QFont>

namespace pemlyn {

// Where the classic face is missing, the nearest sans face is scaled so that its average character
// is as wide as the classic one's, so that captions fit the designed control sizes.
QFont classicUiFont();

// The classic face at a design size such as 9.75 points, bold; a substitute face keeps the ratio
// that classicUiFont gave it.
QFont boldClassicFont(double pointSize);

}  // namespace pemlyn
