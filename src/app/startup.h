#pragma once
// The main window's load: the start-up sequence.
#include "state/appcontext.h"

namespace pemlyn {

// What the signature editor shows while no signature file is known: four lines.
extern const QString kInstructionsText;

// gSigCachePath and gTagCachePath: the two cache files in the program directory.
void SetCachePaths(AppContext& app);

// The load handler of frmMain: the whole start-up.
void frmMain_Load(AppContext& app);

}  // namespace pemlyn
