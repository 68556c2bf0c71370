#pragma once
// The extraction dialog: the user marks the signature body inside the existing signature file.
#include "forms/dialogforms.h"

namespace pemlyn {

class AppContext;

// The dialog's load: the file's text to mark. An unreadable file is reported and closes the dialog.
void frmSig_Load(AppContext& app, FrmSig& form);
// Done (0): the marked text becomes the body, gDialogResult 1. Cancel (1): gDialogResult 2.
void cmdSig_Click(AppContext& app, FrmSig& form, int index);

// Without a display nobody can mark the part: Done on the whole text. Returns what to report.
QString frmSig_Unattended(AppContext& app, FrmSig& form);

// Shows the dialog modally on gSig.SigFileName. The answer is in gDialogResult (1 Done, 2 Cancel) and,
// on Done, the chosen body in gSig.Signature. False when the file could not be read: the failure has
// been shown, the dialog closed at once, and nothing else changed. `chosen`, when given, tells whether
// the user pressed Done (not the frame, not a run without a display that kept the whole file).
bool ShowFrmSig(AppContext& app, bool* chosen = nullptr);

// The dialog's events and buttons, each time one is created.
void WireForm(AppContext& app, FrmSig& form);

}  // namespace pemlyn
