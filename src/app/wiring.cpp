/*
 * Connects each event slot of the main form, and of every warning form, to the handler that runs
 * it. Every slot gets a small lambda that holds the AppContext and calls one function with it, so
 * the context must outlive both forms. WireApplication runs once for frmMain; WireForm runs for
 * each FrmWarn as it is created. The draft box's context-menu items forward to their buttons'
 * press() rather than to handlers of their own.
 */
#include "app/wiring.h"

#include "app/closing.h"
#include "app/startup.h"
#include "signature/frmsig.h"
#include "signature/rotation.h"
#include "signature/sigcommands.h"
#include "signature/timer.h"
#include "state/settings.h"
#include "tagdb/dbmenu.h"
#include "tagdb/editor.h"
#include "tagdb/importmenu.h"
#include "ui/mainhandlers.h"
#include "ui/statuslogic.h"

namespace pemlyn {

void WireApplication(AppContext& app) {
    FrmMain& f = app.frmMain;
    // The lambdas copy this pointer, not the context; f is a reference into the same context, so
    // form and context go together.
    AppContext* a = &app;

    f.onLoad = [a] { frmMain_Load(*a); };
    f.onResize = [a] { frmMain_Resize(*a); };
    // Only unload carries an argument: its cancel pointer is handed on unchanged to
    // frmMain_Unload.
    f.onUnload = [a](int* cancel) { frmMain_Unload(*a, cancel); };

    // File menu.
    f.mnuFileSelect.onClick = [a] { mnuFileSelect_Click(*a); };
    f.mnuFileSave.onClick = [a] { mnuFileSave_Click(*a); };
    f.mnuFileSaveAs.onClick = [a] { mnuFileSaveAs_Click(*a); };
    f.mnuFileSaveSettings.onClick = [a] { mnuFileSaveSettings_Click(*a); };
    f.mnuFileExit.onClick = [a] { a->frmMain.unload(); };

    // Rotation: the Setup menu, the three Options items beside it, the timer and its button.
    f.mnuSetupStatic.onClick = [a] { mnuSetupStatic_Click(*a); };
    f.mnuSetupRandom.onClick = [a] { mnuSetupRandom_Click(*a); };
    f.mnuSetupSequential.onClick = [a] { mnuSetupSequential_Click(*a); };
    f.mnuSetupDaily.onClick = [a] { mnuSetupDaily_Click(*a); };
    f.mnuSetupVariable.onClick = [a] { mnuSetupVariable_Click(*a); };
    f.mnuSetupOnLoad.onClick = [a] { mnuSetupOnLoad_Click(*a); };
    f.mnuSetupDemo.onClick = [a] { mnuSetupDemo_Click(*a); };
    f.mnuOptionsWarn.onClick = [a] { mnuOptionsWarn_Click(*a); };
    f.mnuOptionsTerm.onClick = [a] { mnuOptionsTerm_Click(*a); };
    f.mnuOptionsDisable.onClick = [a] { mnuOptionsDisable_Click(*a); };
    f.mnuOptionsCrLf.onClick = [a] { mnuOptionsCrLf_Click(*a); };
    f.cmdTimer.onClick = [a] { cmdTimer_Click(*a); };
    f.tmrMain.onTimer = [a] { tmrMain_Timer(*a); };

    // Closing: what is launched on the way out.
    f.mnuOptionsSpawnConfig.onClick = [a] { mnuOptionsSpawnConfig_Click(*a); };
    f.mnuOptionsSpawnMe.onClick = [a] { mnuOptionsSpawnMe_Click(*a); };
    // Signature buttons.
    f.cmdReload.onClick = [a] { cmdReload_Click(*a); };
    f.cmdSignatureDisplay.onClick = [a] { cmdSignatureDisplay_Click(*a); };
    f.cmdSaveSig.onClick = [a] { cmdSaveSig_Click(*a); };
    f.cmdSignatureClear.onClick = [a] { cmdSignatureClear_Click(*a); };

    // Database menu.
    f.mnuDBSelect.onClick = [a] { mnuDBSelect_Click(*a); };
    f.mnuDBCreate.onClick = [a] { mnuDBCreate_Click(*a); };
    f.mnuDBSaveAs.onClick = [a] { mnuDBSaveAs_Click(*a); };
    f.mnuDBSort.onClick = [a] { mnuDBSort_Click(*a); };
    f.mnuDBImport.onClick = [a] { mnuDBImport_Click(*a); };
    f.mnuDBExport.onClick = [a] { mnuDBExport_Click(*a); };

    // Tagline editor.
    f.cmdAdd.onClick = [a] { cmdAdd_Click(*a); };
    f.cmdEdit.onClick = [a] { cmdEdit_Click(*a); };
    f.cmdDelete.onClick = [a] { cmdDelete_Click(*a); };
    f.cmdCancel.onClick = [a] { cmdCancel_Click(*a); };
    f.cmdVariable.onClick = [a] { cmdVariable_Click(*a); };
    f.cmnuUndoDelete.onClick = [a] { cmnuUndoDelete_Click(*a); };
    // The count follows the text, whoever changed it, and the editor's state.
    f.txtTaglineEdit.onChange = [a] { ShowTagCount(*a); };
    QObject::connect(&f.txtTaglineEdit, &ControlState::changed, [a] { ShowTagCount(*a); });
    // The Variable button's changed signal also recounts; with no context object given, each
    // connection lasts as long as its sender.
    QObject::connect(&f.cmdVariable, &ControlState::changed, [a] { ShowTagCount(*a); });

    // Help menu.
    f.mnuHelpWhatThis.onClick = [a] { mnuHelpWhatThis_Click(*a); };
    f.mnuHelpHelp.onClick = [a] { mnuHelpHelp_Click(*a); };
    f.mnuHelpContents.onClick = [a] { mnuHelpContents_Click(*a); };
    f.mnuHelpRevision.onClick = [a] { mnuHelpRevision_Click(*a); };
    f.mnuHelpAbout.onClick = [a] { mnuHelpAbout_Click(*a); };

    // The draft box's context menu runs the buttons' actions directly, also while a button is
    // disabled.
    f.txtDisplay.onMouseDown = [a](int button) { txtDisplay_MouseDown(*a, button); };
    // Each pair maps a context-menu item to the button whose press() it triggers, so a new
    // draft-box action needs only one more pair here. Only the button pointer is captured, so the
    // button must live as long as the item.
    const std::pair<MenuItemState*, ButtonState*> context[] = {{&f.cmnuReload, &f.cmdReload},
                                                               {&f.cmnuDisplay, &f.cmdSignatureDisplay},
                                                               {&f.cmnuSave, &f.cmdSaveSig},
                                                               {&f.cmnuClear, &f.cmdSignatureClear},
                                                               {&f.cmnuTimer, &f.cmdTimer}};
    for (const auto& [item, button] : context) {
        item->onClick = [button] { button->press(); };
    }

    // The tray icon's menu; its "Change Tag Now!" is in the context menu too.
    for (int index = 1; index <= 7; ++index) {
        // index is copied into each lambda, so item 3 calls IconFunction_Click(*a, 3); capturing
        // it by reference would leave every item holding the ended loop variable.
        f.IconFunction(index).onClick = [a, index] { IconFunction_Click(*a, index); };
    }
    // Passing 2 makes this item do exactly what the tray menu's IconFunction(2) does.
    f.cmnuChangeTag.onClick = [a] { IconFunction_Click(*a, 2); };
    f.cmnuFind.onClick = [a] { cmnuFind_Click(*a); };
}

void WireForm(AppContext& app, FrmWarn& form) {
    // form is captured by reference, so its handlers may fire only while that FrmWarn exists; each
    // new FrmWarn needs its own call.
    form.onLoad = [&app, &form] { frmWarn_Load(app, form); };
    // The cancel pointer is dropped, so frmWarn_Unload has no way to stop the unload.
    form.onUnload = [&app, &form](int*) { frmWarn_Unload(app, form); };
    form.chkWarn.onClick = [&app, &form] { chkWarn_Click(app, form); };
    for (int index = 0; index < 2; ++index) {
        // The two warning buttons, indices 0 and 1, share one handler that tells them apart by the
        // copied index.
        form.cmdWarning[index].onClick = [&app, &form, index] { cmdWarning_Click(app, form, index); };
    }
}

}  // namespace pemlyn
