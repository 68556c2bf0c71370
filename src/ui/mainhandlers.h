#pragma once
// The main window's own events: hiding to the tray and back, the tray menu, the draft box's context
// menu and the Help menu. The actions behind the buttons belong to the logic that owns them.
#include "app/appcontext.h"

#include <QObject>

#include <functional>

namespace pemlyn {

// What the window layer lends the handlers.
class MainWindowHooks : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Puts the window into the "What's This?" mode.
    std::function<void()> enterWhatsThisMode;
    // A hidden window can only come back through the tray icon: without a tray, minimising leaves
    // the window minimised in the task bar instead of hiding it.
    bool trayAvailable = true;
};

// The hooks of this main window, made on first use; they live as long as the form.
MainWindowHooks& mainWindowHooks(FrmMain& form);

// Installs every handler below on app.frmMain.
void WireMainHandlers(AppContext& app);

// Resize: a visible window that is no longer in the normal state hides.
void frmMain_Resize(AppContext& app);
// Tray icon: the restore event and the menu event.
void TrayIcon1_Restore(AppContext& app);
void TrayIcon1_Menu(AppContext& app);
// The tray menu, indexes 1 to 7.
void IconFunction_Click(AppContext& app, int index);
// A mouse button pressed in the draft box (1 left, 2 right, 4 middle).
void txtDisplay_MouseDown(AppContext& app, int button);
// Help menu.
void mnuHelpWhatThis_Click(AppContext& app);
void mnuHelpHelp_Click(AppContext& app);
void mnuHelpContents_Click(AppContext& app);
void mnuHelpRevision_Click(AppContext& app);
void mnuHelpAbout_Click(AppContext& app);

}  // namespace pemlyn
