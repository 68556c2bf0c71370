#pragma once
// Numbers and text the way the stored files and the boxes have always shown and read them.
#include <QString>

#include <cmath>

namespace pemlyn {

// One character for the sign, a blank for zero and positive numbers: " 1", " 0", "-1".
inline QString Str(qint64 n) {
    return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n);
}

// To the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4), whatever
// the floating-point rounding mode.
inline double RoundHalfEven(double value) {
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

}  // namespace pemlyn
