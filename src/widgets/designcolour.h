#pragma once
// The designed colours (forms/design.h, 0xRRGGBB) as Qt colours.
#include "forms/design.h"

#include <QColor>

namespace pemlyn {

inline QColor designColour(uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

}  // namespace pemlyn
