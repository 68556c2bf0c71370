#pragma once
// The main window's load: the start-up sequence.
#include "app/appcontext.h"

namespace pemlyn {

// The load handler of frmMain.
void frmMain_Load(AppContext& app);

// Installs frmMain_Load as the main window's load handler.
void WireStartup(AppContext& app);

}  // namespace pemlyn
