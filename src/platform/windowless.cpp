#include "platform/windowless.h"

#include <thread>

namespace pemlyn {

WindowlessEnd RunWindowless(FormState& form, TimerState& timer, const Sleep& sleep) {
    if (!form.isLoaded()) {
        return WindowlessEnd::Unloaded;
    }
    if (!timer.enabled() || timer.interval() <= 0) {
        return WindowlessEnd::NeedsWindow;
    }
    sleep(std::chrono::milliseconds(timer.interval()));
    timer.tick();
    return form.isLoaded() ? WindowlessEnd::NeedsWindow : WindowlessEnd::Unloaded;
}

void SleepFor(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

}  // namespace pemlyn
