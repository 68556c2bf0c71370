#pragma once
// The main window's own events: hiding to the tray and back, the tray menu, the draft box's context
// menu and the Help menu. The actions behind the buttons belong to the logic that owns them.
#include "state/appcontext.h"

namespace pemlyn {

// Resize: a visible window that is no longer in the normal state hides.
void frmMain_Resize(AppContext& app);
// At load, after the settings: the main window takes the size and place it had when the settings
// were kept, where that still lies on the screen; else that size, centred; never larger than the
// screen nor smaller than designed. Without a kept place it stays as CenterForm put it.
void frmMain_RestorePlace(AppContext& app);
// Tray icon: the restore event and the menu event.
void TrayIcon1_Restore(AppContext& app);
void TrayIcon1_Menu(AppContext& app);
// The tray menu, indexes 1 to 7.
void IconFunction_Click(AppContext& app, int index);
// A mouse button pressed in the draft box (1 left, 2 right, 4 middle).
void txtDisplay_MouseDown(AppContext& app, int button);
// Context menu "Find Tagline..." (and Ctrl+F): the find bar over the tagline list opens, ready for
// typing; not while the list is disabled.
void cmnuFind_Click(AppContext& app);
// Help menu.
void mnuHelpWhatThis_Click(AppContext& app);
void mnuHelpHelp_Click(AppContext& app);
void mnuHelpContents_Click(AppContext& app);
void mnuHelpRevision_Click(AppContext& app);
void mnuHelpAbout_Click(AppContext& app);
// F1: the help topic of the control that has the focus (its help context id), or the contents
// when it has none. The program's help file, as the help menu uses it; the shared file dialog's
// properties stay as they were.
void ShowControlHelp(AppContext& app, int helpContextId);

}  // namespace pemlyn
