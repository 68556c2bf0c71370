#pragma once
// The main window's load: the start-up sequence.
#include "app/appcontext.h"

namespace pemlyn {

// The load handler of frmMain.
void frmMain_Load(AppContext& app);

}  // namespace pemlyn
