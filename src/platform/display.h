#pragma once
// Whether a window system can be reached, decided from the environment before any toolkit starts
// (the toolkit ends the process when it cannot open its display).
#include <QString>

#include <optional>

namespace pemlyn {

// The toolkit platform that reaches a display, or nothing when none can be opened:
// - QT_QPA_PLATFORM set: the caller chose, taken as given ("" here: nothing to tell the toolkit);
// - an X display named by DISPLAY that accepts a connection: "xcb";
// - a Wayland socket named by WAYLAND_DISPLAY, when the toolkit has its Wayland platform: "wayland".
// Always "" on Windows.
std::optional<QString> FindDisplay();

}  // namespace pemlyn
