#include "ui/mainhandlers.h"

#include "ui/statuslogic.h"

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

MainWindowHooks& mainWindowHooks(FrmMain& form) {
    if (auto* hooks = form.findChild<MainWindowHooks*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *hooks;
    }
    return *new MainWindowHooks(&form);
}

void frmMain_Resize(AppContext& app) {
    FrmMain& form = app.frmMain;
    if (!form.visible() || form.windowState() == FormState::WindowState::Normal) {
        return;
    }
    if (!mainWindowHooks(form).trayAvailable) {
        return;  // no way back from hiding: stay minimised in the task bar
    }
    form.setVisible(false);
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
            app.gSig.ChangeTag();
            app.gSig.SaveSig();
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
        app.dialogs().PopupMenu(app.frmMain.cmnuContext, kPopupStyle);
    }
}

void mnuHelpWhatThis_Click(AppContext& app) {
    if (const auto& enter = mainWindowHooks(app.frmMain).enterWhatsThisMode) {
        enter();
    }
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

void WireMainHandlers(AppContext& app) {
    FrmMain& f = app.frmMain;
    AppContext* a = &app;
    f.onResize = [a] { frmMain_Resize(*a); };

    for (int index = 1; index <= 7; ++index) {
        f.IconFunction(index).onClick = [a, index] { IconFunction_Click(*a, index); };
    }

    f.txtDisplay.onMouseDown = [a](int button) { txtDisplay_MouseDown(*a, button); };
    // The context menu runs the buttons' actions directly, also while a button is disabled.
    const std::pair<MenuItemState*, ButtonState*> context[] = {{&f.cmnuReload, &f.cmdReload},
                                                               {&f.cmnuDisplay, &f.cmdSignatureDisplay},
                                                               {&f.cmnuSave, &f.cmdSaveSig},
                                                               {&f.cmnuClear, &f.cmdSignatureClear},
                                                               {&f.cmnuTimer, &f.cmdTimer}};
    for (const auto& [item, button] : context) {
        item->onClick = [button] { button->press(); };
    }

    f.mnuHelpWhatThis.onClick = [a] { mnuHelpWhatThis_Click(*a); };
    f.mnuHelpHelp.onClick = [a] { mnuHelpHelp_Click(*a); };
    f.mnuHelpContents.onClick = [a] { mnuHelpContents_Click(*a); };
    f.mnuHelpRevision.onClick = [a] { mnuHelpRevision_Click(*a); };
    f.mnuHelpAbout.onClick = [a] { mnuHelpAbout_Click(*a); };
}

}  // namespace pemlyn
