#pragma once
// A run without windows: the form's timer is the only source of events, so the run sleeps until
// its tick is due and then ticks, without any event loop or window system.
#include "forms/controls.h"

#include <chrono>
#include <functional>

namespace pemlyn {

enum class WindowlessEnd {
    Unloaded,     // the form has unloaded: the run is over
    NeedsWindow,  // the form stays loaded with nothing more to do without a window
};

// Ticks `timer` while `form` is loaded and the timer runs. Returns once the form has unloaded, the
// timer has stopped, or a tick left the form loaded (the run's one tick is done: what remains is a
// window's work). `sleep` waits; tests give one that only records.
using Sleep = std::function<void(std::chrono::milliseconds)>;
WindowlessEnd RunWindowless(FormState& form, TimerState& timer, const Sleep& sleep);

// Sleeps for real.
void SleepFor(std::chrono::milliseconds time);

}  // namespace pemlyn
