#include "app/startup.h"

#include "forms/formplacement.h"
#include "signature/rotation.h"
#include "signature/timer.h"
#include "state/commandline.h"
#include "state/settings.h"
#include "tagdb/starter.h"
#include "ui/mainhandlers.h"

#include <QDir>

namespace pemlyn {

const QString kInstructionsText = QStringLiteral(
    "1. Go to 'File | Select Signature File' and select the signature file to use.\r\n"
    "    Or type your signature file here.\r\n"
    "2. Then select a tagline, click 'Display Draft' to show the draft signature.\r\n"
    "3. Lastly, save the revised signature file.");

namespace {

// The "On Load" marks: only the chosen frequency, the sequencer whose caption is stored, and the
// Options marks from their flags.
void showOnLoadMarks(AppContext& app) {
    FrmMain& f = app.frmMain;
    const AppState& st = app.state;
    f.mnuSetupDemo.setChecked(false);
    f.mnuSetupDaily.setChecked(false);
    f.mnuSetupVariable.setChecked(false);
    f.mnuSetupOnLoad.setChecked(true);
    f.mnuSetupRandom.setChecked(st.gSequencer == Sequencer::Random);
    f.mnuSetupShuffle.setChecked(st.gSequencer == Sequencer::Shuffle);
    f.mnuSetupSequential.setChecked(st.gSequencer == Sequencer::Sequential);
    f.mnuSetupStatic.setChecked(st.gSequencer == Sequencer::Static);
    f.mnuOptionsWarn.setChecked(st.warnOnClose());
    f.mnuOptionsTerm.setChecked(st.terminateAfterChange());
    f.mnuOptionsDisable.setChecked(!st.taglineOn());
}

}  // namespace

void SetCachePaths(AppContext& app) {
    app.state.gSigCachePath = app.programDir + QStringLiteral("/QV-0032.SMV");
    app.state.gTagCachePath = app.programDir + QStringLiteral("/QV-0033.SMV");
}

void frmMain_Load(AppContext& app) {
    FrmMain& f = app.frmMain;
    AppState& st = app.state;

    // The window keeps its designed size on every screen: scaling it by whole screen heights would
    // make it vanish (factor 0) on screens more than twice its height.
    QDir::setCurrent(app.programDir);
    app.gSig.DBIsOpen = 0;
    SetCachePaths(app);

    if (app.instance().PrevInstance()) {
        app.dialogs().MsgBox(QStringLiteral("Sorry, you can only have one instance ") +
                                 QStringLiteral("of Pemlyn running at any time."),
                             mb::Critical, QStringLiteral("Pemlyn is already running!"));
        app.shell().End(0);
        return;
    }

    CenterForm(f, 0, app.screen());
    // Shown only as pop-up menus.
    f.cmnuContext.setVisible(false);
    f.mnuHolder.setVisible(false);
    f.TrayIcon1.setText(QStringLiteral("Ostrel's Signature Generator"));

    LoadSettings(app);
    // A first start finds its default database installed, as an installer would have left it. Made
    // before the Signature Selection Screen can hold the start up: settings saved by a run that ended
    // there name the database, and the next start must find it rather than call it missing.
    InstallStarterDatabase(app);
    frmMain_RestorePlace(app);
    if (!st.lastChangeTime.isValid()) {
        // No change known yet: "Variable" counts from this start.
        st.lastChangeTime = app.clock().now();
    }

    const QString& sigFile = app.gSig.SigFileName;
    if (!sigFile.isEmpty() && sigFile != QLatin1String("unknown value")) {
        f.sbTop.setPanel(1, QStringLiteral("Sig =  ") + sigFile);
    } else {
        f.sbTop.setPanel(1, QStringLiteral("Select a Signature File"));
        f.txtSignatureEditor.setText(kInstructionsText);
        st.gNeedSaveAs = True;
    }

    app.gSig.ReadTag();
    app.gSig.StripSig();

    f.mnuOptionsSpawnMe.setChecked(st.spawnOnClose());
    f.mnuOptionsCrLf.setChecked(st.gWindowsLineEndings != 0);
    f.mnuOptionsSpawnConfig.setCaption(st.gSpawnProgram.FullPath.isEmpty() ? QStringLiteral("Not Configured")
                                                                           : st.gSpawnProgram.BaseName);

    f.setCaption(QStringLiteral("Ostrel's Signature Generator"));

    if (st.gSequencer != Sequencer::Static) {
        f.tmrMain.setEnabled(false);
        f.tmrMain.setInterval(500);
        f.tmrMain.setEnabled(true);
        f.cmdTimer.setCaption(QStringLiteral("Stop Timer"));
    } else {
        f.tmrMain.setEnabled(false);
        f.cmdTimer.setCaption(QStringLiteral("Start Timer"));
        f.cmdTimer.setEnabled(false);
    }

    const QString dbFileName = app.gSig.DBFileName;
    app.gSig.OpenDB(dbFileName);
    if (app.gSig.DBIsOpen == 0) {
        // Nothing open: the list shows nothing rather than a file the program could not open.
        f.dtaTagline.setDatabaseName(QString());
        f.dtaTagline.Refresh();
        f.dbcTagline.Refresh();
    }
    f.txtTaglineEdit.setText(QString());
    f.sbTop.setPanel(2, QStringLiteral("DB =  ") + app.gSig.DBFileName);

    // With the tagline disabled nothing rotates at start-up either: the window says so, and a
    // command-line run stays for it like one with "Static".
    if (st.gFrequency != Frequency::OnLoad || !st.taglineOn()) {
        ApplyRotationMode(app);
        return;
    }
    f.sbMain.setPanel(1, QStringLiteral("Off"));
    f.sbMain.setPanel(2, QStringLiteral("Sequencer = ") + st.gSequencer.text());
    f.sbMain.setPanel(3, QStringLiteral("Frequency = ") + st.gFrequency.text());
    showOnLoadMarks(app);
    f.tmrMain.setEnabled(false);
    f.cmdTimer.setEnabled(true);
    f.cmdTimer.setCaption(QStringLiteral("Start Timer"));
    if (ChangeAndSaveTag(app)) {
        // Kept at once: a session that ends this run by a signal must not lose the change.
        SaveSettings(app);
    }
    // A normal start always shows its window, "Terminate after changing tagline" or not: only a
    // timed change ends the program by that option, so the user can always reach the menus.
    if (IsCommandLineRun(st.commandLine)) {
        f.unload();
    }
}

}  // namespace pemlyn
