#include "ui/mainhandlers.h"

#include "ui/statuslogic.h"

#include <algorithm>

namespace pemlyn {

namespace {
// Pop-up menus: centred on the pointer (4), either mouse button chooses (2).
constexpr int kPopupStyle = 6;

// WinHelp commands.
constexpr int kHelpContext = 1;
constexpr int kHelpContents = 3;
constexpr int kHelpOnHelp = 4;

QString programHelpFile(const AppContext& app) {
    return app.programDir + QStringLiteral("/Pemlyn.hlp");
}
}  // namespace

void frmMain_Resize(AppContext& app) {
    FrmMain& form = app.frmMain;
    if (!form.visible() || form.windowState() == FormState::WindowState::Normal) {
        return;
    }
    if (!app.shell().SystemTrayAvailable()) {
        return;  // no way back from hiding: stay minimised in the task bar
    }
    form.setVisible(false);
}

void frmMain_RestorePlace(AppContext& app) {
    FrmMain& f = app.frmMain;
    const WindowPlace& kept = app.state.mainWindowPlace;
    if (kept.isEmpty()) {
        return;
    }
    const double screenWidth = app.screen().widthTwips();
    const double screenHeight = app.screen().heightTwips();
    // The border, title bar and menu bar around the client area, as the window has them now.
    const double aroundWidth = std::max(0.0, f.width() - f.clientWidth());
    const double aroundHeight = std::max(0.0, f.height() - f.clientHeight());
    f.setClientSize(std::min(kept.width, screenWidth - aroundWidth),
                    std::min(kept.height, screenHeight - aroundHeight));
    const double width = f.clientWidth() + aroundWidth;
    const double height = f.clientHeight() + aroundHeight;
    const bool fits = kept.left >= 0 && kept.top >= 0 && kept.left + width <= screenWidth &&
                      kept.top + height <= screenHeight;
    // A place off the screen (a smaller screen, or one no longer there): centred, as at a first start.
    f.setTop(fits ? kept.top : screenHeight / 2.0 - height / 2.0);
    f.setLeft(fits ? kept.left : screenWidth / 2.0 - width / 2.0);
}

void TrayIcon1_Restore(AppContext& app) {
    // Normal first, so that the resize this causes does not hide the window again.
    app.frmMain.setWindowState(FormState::WindowState::Normal);
    app.frmMain.setVisible(true);
}

void TrayIcon1_Menu(AppContext& app) {
    app.dialogs().PopupMenu(app.frmMain.mnuHolder, kPopupStyle);
}

void IconFunction_Click(AppContext& app, int index) {
    switch (index) {
        case 1:
            TrayIcon1_Restore(app);
            break;
        case 2:
            // Only a new pick is written: a refused one leaves the signature file as it is.
            if (app.gSig.ChangeTag()) {
                app.gSig.SaveSig();
            }
            break;
        case 4:
            ShowStatusWindow(app);
            break;
        case 5:
            ShowAboutWindow(app);
            break;
        case 7:
            app.frmMain.unload();
            break;
        default:
            break;  // the separators
    }
}

void txtDisplay_MouseDown(AppContext& app, int button) {
    if (button == 2) {
        app.frmMain.cmnuUndoDelete.setEnabled(app.gSig.CanUndoDelete());
        app.dialogs().PopupMenu(app.frmMain.cmnuContext, kPopupStyle);
    }
}

void cmnuFind_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    if (!f.dbcTagline.enabled()) {
        return;
    }
    f.txtFind.setVisible(true);
    f.txtFind.SetFocus();
}

void mnuHelpWhatThis_Click(AppContext& app) {
    app.dialogs().EnterWhatsThisMode();
}

void mnuHelpHelp_Click(AppContext& app) {
    CommonDialogState& dialog = app.frmMain.CommonDialog1;
    dialog.HelpFile = QStringLiteral("Winhlp32.hlp");
    dialog.HelpCommand = kHelpOnHelp;
    app.dialogs().ShowHelp(dialog);
}

void mnuHelpContents_Click(AppContext& app) {
    CommonDialogState& dialog = app.frmMain.CommonDialog1;
    dialog.HelpFile = programHelpFile(app);
    dialog.HelpCommand = kHelpContents;
    app.dialogs().ShowHelp(dialog);
}

void mnuHelpRevision_Click(AppContext& app) {
    CommonDialogState& dialog = app.frmMain.CommonDialog1;
    dialog.HelpFile = programHelpFile(app);
    dialog.HelpCommand = kHelpContext;
    dialog.HelpContext = 5;
    app.dialogs().ShowHelp(dialog);
}

void mnuHelpAbout_Click(AppContext& app) {
    ShowAboutWindow(app);
}

void ShowControlHelp(AppContext& app, int helpContextId) {
    CommonDialogState help;
    help.HelpFile = programHelpFile(app);
    if (helpContextId > 0) {
        help.HelpCommand = kHelpContext;
        help.HelpContext = helpContextId;
    } else {
        help.HelpCommand = kHelpContents;
    }
    app.dialogs().ShowHelp(help);
}

}  // namespace pemlyn
