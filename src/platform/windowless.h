#pragma once
// A run without windows: the form's timer is the only source of events. Its first tick does the
// run's work at once: the wait before it is the time a window would be there to be used, and there
// is none.
#include "forms/controls.h"

namespace pemlyn {

enum class WindowlessEnd {
    Unloaded,     // the form has unloaded: the run is over
    NeedsWindow,  // the form stays loaded with nothing more to do without a window
};

// Ticks `timer` once if `form` is loaded and the timer runs. Returns whether the form unloaded, or
// stays loaded (the timer is stopped, or the tick left it loaded: what remains is a window's work).
WindowlessEnd RunWindowless(FormState& form, TimerState& timer);

}  // namespace pemlyn
