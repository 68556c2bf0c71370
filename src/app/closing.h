#pragma once
// Closing: the main window's unload with its close warning, ExitProgram (save, launch the mail
// reader, end), and the two "Spawning Options" items that choose what is launched.
#include "forms/dialogforms.h"
#include "state/appcontext.h"

namespace pemlyn {

// The unload handler of frmMain. Sets *cancel when the close is refused (the warning answered
// "Cancel", or ExitProgram refused); otherwise the program ends inside it.
void frmMain_Unload(AppContext& app, int* cancel);

// Saves the settings, launches the configured program when asked to, and ends the program at once.
// Returns only when it refuses: while the demonstration runs.
void ExitProgram(AppContext& app);

// The session is ending (a signal, the desktop's logout): keeps the settings as an unload does,
// without the close warning and without launching anything, and ends the program. The modes the
// demonstration stood in for are the ones kept. Before the settings were read, nothing is written.
void EndSession(AppContext& app);
// The desktop asks to keep what is open before the session ends: the settings, as EndSession
// keeps them; the program goes on.
void KeepForSessionEnd(AppContext& app);

// The warning window.
extern const QString kCloseWarningText;
void frmWarn_Load(AppContext& app, FrmWarn& form);
void chkWarn_Click(AppContext& app, FrmWarn& form);
// 0 "Okay" answers 1, 1 "Cancel" answers 2; then the window closes.
void cmdWarning_Click(AppContext& app, FrmWarn& form, int index);
// Closing the window by its title bar or Escape answers "Cancel".
void frmWarn_Unload(AppContext& app, FrmWarn& form);

// Options ▸ Spawning Options.
void mnuOptionsSpawnConfig_Click(AppContext& app);
void mnuOptionsSpawnMe_Click(AppContext& app);

// The open-file flags of the program dialog: hide read-only, file must exist, no read-only return,
// explorer style, long names.
constexpr long kSpawnDialogFlags = 2658308;

}  // namespace pemlyn
