#pragma once
// Where a window opens on the screen.
#include "core/ports.h"
#include "forms/controls.h"

#include <cstdint>

namespace pemlyn {

// Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Places `window` by a placement code: 10 top left, 11 top right, 20 bottom left, 21 bottom right,
// anything else centred (a half twip may remain). Sizes are taken in whole twips; top is set
// before left. Every window calls this with code 0 while it loads.
void CenterForm(FormState& window, int16_t code, const Screen& screen);

}  // namespace pemlyn
