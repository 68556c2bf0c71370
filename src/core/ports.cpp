/*
 * Derives a message box's buttons and default answer from its style number.
 */
#include "core/ports.h"

#include <algorithm>

namespace pemlyn::mb {

std::vector<int> Buttons(int style) {
    switch (style & 0x0F) {
        case OkCancel:
            return {Ok, Cancel};
        case AbortRetryIgnore:
            return {Abort, Retry, Ignore};
        case YesNoCancel:
            return {Yes, No, Cancel};
        case YesNo:
            return {Yes, No};
        case RetryCancel:
            return {Retry, Cancel};
        default:
            return {Ok};
    }
}

int DefaultAnswer(int style) {
    const std::vector<int> buttons = Buttons(style);
    // Bits 8–9 pick the button, clamped to the last: YesNo+DefaultButton3 (516) gives index 2,
    // clamped to 1, so No.
    const size_t index = std::min<size_t>(static_cast<size_t>((style >> 8) & 0x3), buttons.size() - 1);
    return buttons[index];
}

}  // namespace pemlyn::mb
