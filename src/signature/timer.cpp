// The rotation timer and the demonstration cycle.
#include "signature/timer.h"

#include "signature/rotation.h"
#include "state/appcontext.h"
#include "state/commandline.h"
#include "state/settings.h"

#include <vector>

namespace pemlyn {

namespace {

constexpr int kDemoInterval = 2500;
const QString kCrLf = QStringLiteral("\r\n");

// "Variable": gInterval minutes since the last change (stored with the settings), or, when none is
// known, since the first tick that looked.
bool intervalDue(AppContext& app) {
    AppState& st = app.state;
    if (st.gInterval <= 0) {
        return false;
    }
    const QDateTime now = app.clock().now();
    if (!st.lastChangeTime.isValid() || now < st.lastChangeTime) {
        // The clock was put back: count anew rather than wait for the old moment to come round.
        st.lastChangeTime = now;
        return false;
    }
    return st.lastChangeTime.msecsTo(now) >= static_cast<qint64>(st.gInterval) * 60 * 1000;
}

// What the demonstration turns off, in this order.
std::vector<ControlState*> demoControls(FrmMain& f) {
    return {&f.cmdAdd,
            &f.cmdEdit,
            &f.cmdCancel,
            &f.cmdVariable,
            &f.cmdDelete,
            &f.cmdReload,
            &f.cmdSignatureDisplay,
            &f.cmdSaveSig,
            &f.cmdSignatureClear,
            &f.mnuFile,
            &f.mnuDB,
            &f.mnuSetup,
            &f.mnuOptionsWarn,
            &f.mnuOptionsTerm,
            &f.mnuOptionsDisable,
            &f.mnuOptionsCrLf,
            &f.mnuOptionsOtherSigs,
            &f.mnuOptionsSpawnConfig,
            &f.mnuOptionsSpawnMe,
            &f.cmnuContext,
            &f.dtaTagline,
            &f.dbcTagline};
}

// ... and what its end turns on again, in this order.
std::vector<ControlState*> demoEndControls(FrmMain& f) {
    return {&f.cmdReload,
            &f.cmdSignatureDisplay,
            &f.cmdSaveSig,
            &f.cmdSignatureClear,
            &f.mnuFile,
            &f.mnuDB,
            &f.mnuOptionsWarn,
            &f.mnuOptionsTerm,
            &f.mnuOptionsDisable,
            &f.mnuOptionsCrLf,
            &f.mnuOptionsOtherSigs,
            &f.mnuOptionsSpawnConfig,
            &f.mnuOptionsSpawnMe,
            &f.cmdAdd,
            &f.cmdEdit,
            &f.cmdCancel,
            &f.cmdVariable,
            &f.cmdDelete,
            &f.mnuSetup,
            &f.cmnuContext,
            &f.dtaTagline,
            &f.dbcTagline};
}

void showTimerStopped(FrmMain& f) {
    f.tmrMain.setEnabled(false);
    f.sbMain.setPanel(1, QStringLiteral("Off"));
    f.cmdTimer.setCaption(QStringLiteral("Start Timer"));
}

// The saved tagline back in the draft and the editor: what the demonstration showed is forgotten.
void showSavedTagline(AppContext& app) {
    app.gSig.ReadTag();
    app.frmMain.txtDisplay.setText(app.gSig.Signature + kCrLf + app.gSig.Tag);
    app.frmMain.txtSignatureEditor.setText(app.gSig.Signature);
}

void endDemo(AppContext& app) {
    AppState& st = app.state;
    FrmMain& f = app.frmMain;

    f.tmrMain.setEnabled(false);
    st.gFrequency = st.demoSavedFrequency;
    st.gSequencer = st.demoSavedSequencer;
    app.gSig.ReadTag();
    st.demoSavedFrequency = FrequencyMode();
    st.demoSavedSequencer = SequencerMode();
    f.mnuSetupDemo.setChecked(false);
    for (ControlState* control : demoEndControls(f)) {
        // The editor's multi-purpose button comes back only if it was usable before: at rest a press
        // would write into whatever record the recordset holds.
        control->setEnabled(control == &f.cmdVariable ? f.savedVariableEnabled : true);
    }

    // The actions with their own guards and boxes; they set the button and the timer anew.
    switch (st.gSequencer.kind()) {
        case Sequencer::Random:
            mnuSetupRandom_Click(app);
            break;
        case Sequencer::Sequential:
            mnuSetupSequential_Click(app);
            break;
        case Sequencer::Shuffle:
            mnuSetupShuffle_Click(app);
            break;
        case Sequencer::Static:
            mnuSetupStatic_Click(app);
            break;
        case Sequencer::Unrecognised:
            break;
    }
    if (st.gFrequency == Frequency::Variable) {
        mnuSetupVariable_Click(app);
    } else if (st.gFrequency == Frequency::Daily) {
        mnuSetupDaily_Click(app);
    }
    // Nothing took the caption over (no timed frequency, or the sequencer refused): a stopped timer
    // the user can start, rather than a button that would end a demonstration that is over.
    if (f.cmdTimer.caption() == QLatin1String("Stop Demo")) {
        showTimerStopped(f);
    }

    SaveSettings(app);
    f.txtDisplay.setText(app.gSig.Signature + kCrLf + app.gSig.Tag);
    f.txtSignatureEditor.setText(app.gSig.Signature);
}

}  // namespace

bool DemoRunning(const AppContext& app) {
    return app.frmMain.mnuSetupDemo.checked();
}

bool ChangeAndSaveTag(AppContext& app) {
    AppState& st = app.state;
    // SaveSig stamps the moment when it records the change; an unset stamp afterwards means it did not.
    const QDateTime before = st.lastChangeTime;
    st.lastChangeTime = QDateTime();
    // A run that picked nothing (no database, a damaged one, one held elsewhere) writes nothing.
    if (app.gSig.ChangeTag()) {
        app.gSig.SaveSig();
    }
    if (st.lastChangeTime.isValid()) {
        return true;
    }
    st.lastChangeTime = before;
    return false;
}

void UnloadAfterRotation(AppContext& app, bool changed) {
    if (IsCommandLineRun(app.state.commandLine) || (changed && app.state.terminateAfterChange())) {
        app.frmMain.unload();
    }
}

void tmrMain_Timer(AppContext& app) {
    AppState& st = app.state;
    FrmMain& f = app.frmMain;

    // A click queued before the tick is handled first.
    app.events().DoEvents();
    if (st.gFrequency == Frequency::Demo) {
        f.mnuSetupDemo.setEnabled(false);
    }

    bool changed = false;
    // With the tagline function off the window shows the rotation as off: no automatic change.
    const bool taglineOn = st.taglineOn();
    if (st.gFrequency == Frequency::Daily) {
        // Only the day of the month counts: 31 January to 1 February changes, a month later on the
        // same day does not.
        if (taglineOn && app.clock().today().day() != st.gLastChange.day()) {
            changed = ChangeAndSaveTag(app);
        }
    } else if (st.gFrequency == Frequency::Demo) {
        const bool demoRunning = DemoRunning(app);
        app.gSig.ChangeTag();
        if (demoRunning && !DemoRunning(app)) {
            // The pick pressed "Stop Demo" (too few records); its tagline is a demonstration one.
            showSavedTagline(app);
        }
    } else if (st.gFrequency == Frequency::Variable) {
        if (taglineOn && intervalDue(app)) {
            changed = ChangeAndSaveTag(app);
        }
    }

    if (changed) {
        // Kept at once: a session that ends this run by a signal must not lose the change.
        SaveSettings(app);
    }
    f.mnuSetupDemo.setEnabled(true);
    if (st.gFrequency != Frequency::Demo) {
        f.tmrMain.setInterval(kTimedInterval);
    }
    UnloadAfterRotation(app, changed);
}

void cmdTimer_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    const QString caption = f.cmdTimer.caption();
    if (caption == QLatin1String("Start Timer")) {
        // The interval stays as last set.
        f.tmrMain.setEnabled(true);
        f.sbMain.setPanel(1, QStringLiteral("On"));
        f.cmdTimer.setCaption(QStringLiteral("Stop Timer"));
    } else if (caption == QLatin1String("Stop Timer")) {
        showTimerStopped(f);
    } else if (caption == QLatin1String("Stop Demo")) {
        if (DemoRunning(app)) {
            endDemo(app);
        } else {
            // No demonstration to end: its saved modes are empty and must not be restored.
            showTimerStopped(f);
        }
    }
}

void mnuSetupDemo_Click(AppContext& app) {
    AppState& st = app.state;
    FrmMain& f = app.frmMain;

    if (!st.taglineOn()) {
        app.dialogs().MsgBox(QStringLiteral("This won't work unless the tagline is enabled"), mb::OkOnly,
                             QStringLiteral("Turn on the Tagline!"));
        return;
    }
    // The mark, not gSequencer, says whether a sequence is chosen.
    if (f.mnuSetupStatic.checked()) {
        app.dialogs().MsgBox(QStringLiteral("First select Random or Sequential"), mb::OkOnly,
                             QStringLiteral("Select a Sequence"));
        return;
    }
    st.demoSavedFrequency = st.gFrequency;
    st.demoSavedSequencer = st.gSequencer;
    f.tmrMain.setEnabled(false);
    f.mnuSetupDemo.setChecked(true);
    f.mnuSetupVariable.setChecked(false);
    f.mnuSetupDaily.setChecked(false);
    f.cmdTimer.setCaption(QStringLiteral("Stop Demo"));
    f.cmdTimer.setEnabled(true);
    f.savedVariableEnabled = f.cmdVariable.enabled();
    for (ControlState* control : demoControls(f)) {
        control->setEnabled(false);
    }
    f.sbMain.setPanel(1, QStringLiteral("On"));
    f.sbMain.setPanel(2, QStringLiteral("Cycling db . . . "));
    st.gFrequency = Frequency::Demo;
    f.tmrMain.setInterval(kDemoInterval);
    f.tmrMain.setEnabled(true);
}

}  // namespace pemlyn
