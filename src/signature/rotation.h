#pragma once
// The rotation modes: the Setup menu items that choose the sequencer and the frequency, the procedure
// that brings the main window in line with them, and the three Options items beside them.
#include <QString>

#include <cstdint>
#include <optional>

namespace pemlyn {

class AppContext;

// The timed frequencies tick at this interval (not the 65000 ms the timer has by design).
constexpr int kTimedInterval = 65500;

// Brings the Setup marks, the sbMain panels 1 to 3, tmrMain, cmdTimer and the Options marks in line
// with gSequencer and gFrequency. Empties gFrequency when the sequencer is "Static". Shows nothing.
void ApplyRotationMode(AppContext& app);

// Setup menu, sequencer.
void mnuSetupStatic_Click(AppContext& app);
void mnuSetupRandom_Click(AppContext& app);
void mnuSetupSequential_Click(AppContext& app);
void mnuSetupShuffle_Click(AppContext& app);
// Setup menu, frequency. "Variable" asks for the interval in minutes.
void mnuSetupDaily_Click(AppContext& app);
void mnuSetupOnLoad_Click(AppContext& app);
void mnuSetupVariable_Click(AppContext& app);

// Options menu. Each click switches its option: the flag follows the new state of the mark.
void mnuOptionsWarn_Click(AppContext& app);
void mnuOptionsTerm_Click(AppContext& app);
void mnuOptionsDisable_Click(AppContext& app);
// "Windows Line Endings": the signature file's line breaks from its next write on (CR LF when
// checked, else LF).
void mnuOptionsCrLf_Click(AppContext& app);

// The interval typed into the input box as a 16-bit whole number (halves round to the even
// neighbour, as the classic conversion does); empty for a cancelled entry, text that is not a number,
// or a number that does not fit. The range 1 to 59 is checked by the caller.
std::optional<int16_t> IntervalFromEntry(const QString& entry);
// 1 to 59 minutes: an interval "Variable" can rotate by.
bool IntervalUsable(int16_t minutes);

// Why no timed or start-up rotation can happen with the modes as they are, and how to mend it, in
// the menus and in the settings file; `why` is empty when one can.
struct NoRotation {
    QString why;
    QString inMenus;
    QString inSettings;
};
NoRotation WhyNothingRotates(const AppContext& app);

}  // namespace pemlyn
