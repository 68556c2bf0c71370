#pragma once
// Where a window opens on the screen.
#include "core/ports.h"
#include "forms/controls.h"

#include <cstdint>

namespace pemlyn {

// Places `window` by a placement code: 10 top left, 11 top right, 20 bottom left, 21 bottom right,
// anything else centred (a half twip may remain). Sizes are taken in whole twips; top is set
// before left. Every window calls this with code 0 while it loads.
void CenterForm(FormState& window, int16_t code, const Screen& screen);

}  // namespace pemlyn
