#pragma once
// The whole program: reads its arguments, puts the real ports together, runs the start-up, and then
// either ends, ticks once without windows (a command-line run), or shows the main window.
#include "state/windowsystem.h"

namespace pemlyn {

// Returns the exit status. `linked`: the widgets' entry point when they are linked in; null to
// load them from the module beside the program when first needed.
int RunProgram(int& argc, char** argv, OpenWindowSystemFunction linked);

// The argument text: the arguments after the program's name joined by single blanks.
QString ArgumentText(int argc, char** argv);

// What a start that needs its window says where no display can be opened.
QString NeedsDesktopMessage();
// What "pemlyn --help" and "pemlyn --version" print.
QString UsageText();
QString VersionLine();

}  // namespace pemlyn
