#pragma once
// The windows as designed: sizes in twips and colours. The forms, the placement and the widgets read
// them from here.
#include <cstdint>

namespace pemlyn::design {

struct Size {
    double width;
    double height;
};

// The area inside each window's border (and, for frmMain, below its menu bar) that holds its
// controls. The small windows' sizes were given as outer sizes, but their controls reach to within a
// few pixels of those edges: they are the client areas, or the title bar would cut the controls off.
// A form takes its size from here until its window reports the real outer size.
inline constexpr Size frmMainClient{7320, 5820};
inline constexpr Size frmSig{7215, 2850};
inline constexpr Size frmStatus{6165, 3435};
inline constexpr Size frmAbout{4410, 3675};
inline constexpr Size frmSurprise{7260, 2370};
inline constexpr Size frmWarn{5280, 1590};

// Colours as 0xRRGGBB.
namespace colour {
inline constexpr uint32_t Blue = 0x0000FF;
inline constexpr uint32_t Green = 0x008000;
inline constexpr uint32_t DarkRed = 0xC00000;
inline constexpr uint32_t LightGrey = 0xE0E0E0;
inline constexpr uint32_t LightYellow = 0xFFFFC0;
inline constexpr uint32_t Black = 0x000000;
inline constexpr uint32_t Brown = 0x804040;  // the instructions of the extraction dialog
}  // namespace colour

}  // namespace pemlyn::design
