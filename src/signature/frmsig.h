#pragma once
// The extraction dialog: the user marks the signature body inside the existing signature file.
#include "ui/forms/dialogforms.h"

namespace pemlyn {

class AppContext;

// Gives the dialog its load and button logic.
void WireFrmSig(AppContext& app, FrmSig& form);

// Shows the dialog modally on gSig.SigFileName. The answer is in gDialogResult (1 Done, 2 Cancel) and,
// on Done, the chosen body in gSig.Signature. False when the file could not be read: the failure has
// been shown, the dialog closed at once, and nothing else changed.
bool ShowFrmSig(AppContext& app);

}  // namespace pemlyn
