#pragma once
// The command-line words. The argument text is one string (the arguments joined by single blanks);
// only the whole text counts, in any letter case: "START" is a word, "unload now" is not.
#include <QString>

namespace pemlyn {

// "start" or "unload": a run that rotates once and closes.
bool IsCommandLineRun(const QString& commandLine);
// "start": the closing also launches the configured program.
bool IsStartCommand(const QString& commandLine);

}  // namespace pemlyn
