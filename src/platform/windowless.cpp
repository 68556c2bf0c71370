/*
 * Ticks a loaded form's running timer once and reports whether that tick unloaded the form.
 */
#include "platform/windowless.h"

namespace pemlyn {

WindowlessEnd RunWindowless(FormState& form, TimerState& timer) {
    if (!form.isLoaded()) {
        return WindowlessEnd::Unloaded;
    }
    if (!timer.enabled() || timer.interval() <= 0) {
        return WindowlessEnd::NeedsWindow;
    }
    timer.tick();
    return form.isLoaded() ? WindowlessEnd::NeedsWindow : WindowlessEnd::Unloaded;
}

}  // namespace pemlyn
