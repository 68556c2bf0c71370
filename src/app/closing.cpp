#include "app/closing.h"

#include "app/wiring.h"
#include "forms/formplacement.h"
#include "signature/timer.h"
#include "state/commandline.h"
#include "state/pathtools.h"
#include "state/settings.h"

namespace pemlyn {

const QString kCloseWarningText = QStringLiteral(
    "Pemlyn must be running in order for your tagline to be changed automatically.  If you exit the "
    "program now, your Signature file will not be updated until the next time you start Pemlyn.  Click on "
    "the 'Cancel' button to abort and then minimize Pemlyn.  Otherwise Click on 'OK' to exit.");

void frmMain_Unload(AppContext& app, int* cancel) {
    FrmMain& f = app.frmMain;
    AppState& st = app.state;
    if (f.windowState() == FormState::WindowState::Minimized) {
        // Only the tray icon shows it from now on.
        f.setVisible(false);
        f.setWindowState(FormState::WindowState::Normal);
    }
    // A reminder for someone about to close the window: a run that never showed it (a command-line
    // run from cron or autostart) has nobody to remind and nothing to minimise.
    if (st.gSequencer != Sequencer::Static && st.warnOnClose() && f.hasBeenShown()) {
        FrmWarn warn;
        WireForm(app, warn);
        app.dialogs().ShowModal(warn);
        if (st.gDialogResult == 2) {
            *cancel = True;
            return;
        }
    }
    ExitProgram(app);
    // Only a refusal comes back here.
    *cancel = True;
}

void ExitProgram(AppContext& app) {
    AppState& st = app.state;
    if (DemoRunning(app)) {
        app.dialogs().MsgBox(QStringLiteral("Turn off the db cycle Demo first!"), mb::Critical,
                             QStringLiteral("Error: Terminate Demo"));
        return;
    }
    SaveSettings(app);
    if (IsStartCommand(st.commandLine) || st.spawnOnClose()) {
        if (!app.launcher().start(st.gSpawnProgram.FullPath)) {
            app.dialogs().MsgBox(QStringLiteral("Can't spawn the Mail Reader"), mb::Critical,
                                 QStringLiteral("Pemlyn Critical Error: Spawning Program"));
        }
    }
    app.shell().End(0);
}

void KeepForSessionEnd(AppContext& app) {
    AppState& st = app.state;
    if (!st.settingsLoaded) {
        return;  // what would be written are the defaults, over the user's settings
    }
    const FrequencyMode frequency = st.gFrequency;
    const SequencerMode sequencer = st.gSequencer;
    if (DemoRunning(app)) {
        st.gFrequency = st.demoSavedFrequency;
        st.gSequencer = st.demoSavedSequencer;
    }
    SaveSettings(app);
    st.gFrequency = frequency;
    st.gSequencer = sequencer;
}

void EndSession(AppContext& app) {
    KeepForSessionEnd(app);
    app.shell().End(0);
}

void frmWarn_Load(AppContext& app, FrmWarn& form) {
    CenterForm(form, 0, app.screen());
    form.lblWarning.setCaption(kCloseWarningText);
}

void chkWarn_Click(AppContext& app, FrmWarn&) {
    int16_t& alert = app.state.gAlert;
    if (alert == 0) {
        alert = 1;
    } else if (alert == 1) {
        alert = 0;
    }
}

void cmdWarning_Click(AppContext& app, FrmWarn& form, int index) {
    app.state.gDialogResult = index == 0 ? 1 : 2;
    form.answered = true;
    form.unload();
}

void frmWarn_Unload(AppContext& app, FrmWarn& form) {
    // No button answered: the title bar or Escape closed it. Leaving an older answer in
    // gDialogResult would close the program on a "Done" given to another window.
    if (!form.answered) {
        app.state.gDialogResult = 2;
    }
}

void mnuOptionsSpawnConfig_Click(AppContext& app) {
    CommonDialogState& dialog = app.frmMain.CommonDialog1;
    try {
        dialog.InitDir = app.programDir;
        // Programs here carry no extension: the dialog opens on every file.
        dialog.Filter = QStringLiteral("Program Files (*.exe; *.com)|*.exe; *.com|All Files|*");
        dialog.FilterIndex = 2;
        dialog.Flags = kSpawnDialogFlags;
        dialog.DialogTitle = QStringLiteral("Select the Program to Spawn");
        app.dialogs().ShowOpen(dialog);
        if (dialog.FileName.isEmpty()) {
            return;
        }
        app.state.gSpawnProgram = SplitPath(dialog.FileName);
        app.frmMain.mnuOptionsSpawnConfig.setCaption(app.state.gSpawnProgram.BaseName);
    } catch (const PemlynError& e) {
        app.dialogs().MsgBox(QStringLiteral("Undocumented Error # ") + QString::number(e.number()),
                             mb::Critical, QStringLiteral("Pemlyn Critical Error"));
    }
}

void mnuOptionsSpawnMe_Click(AppContext& app) {
    AppState& st = app.state;
    st.setSpawnOnClose(!st.spawnOnClose());
    app.frmMain.mnuOptionsSpawnMe.setChecked(st.spawnOnClose());
}

}  // namespace pemlyn
