#pragma once
// Number-to-text the way the stored files and the boxes have always shown numbers.
#include <QString>

namespace pemlyn {

// One character for the sign, a blank for zero and positive numbers: " 1", " 0", "-1".
inline QString Str(qint64 n) {
    return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n);
}

}  // namespace pemlyn
