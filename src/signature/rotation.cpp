// The rotation modes (module AppMain's ApplyRotationMode and the Setup and Options items).
#include "signature/rotation.h"

#include "core/vbtext.h"
#include "state/appcontext.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace pemlyn {

namespace {

// Called only from ApplyRotationMode, after applyFrequency. Each Options mark is set from its
// AppState flag, so the marks follow the state rather than the last click. The spawn item's
// caption reads "Not Configured" while gSpawnProgram has no full path, and otherwise shows only
// its base name.
void applyOptionMarks(AppContext& app) {
    const AppState& st = app.state;
    FrmMain& f = app.frmMain;
    f.mnuOptionsWarn.setChecked(st.warnOnClose());
    f.mnuOptionsTerm.setChecked(st.terminateAfterChange());
    f.mnuOptionsDisable.setChecked(!st.taglineOn());
    f.mnuOptionsCrLf.setChecked(st.gWindowsLineEndings != 0);
    f.mnuOptionsSpawnMe.setChecked(st.spawnOnClose());
    f.mnuOptionsSpawnConfig.setCaption(st.gSpawnProgram.FullPath.isEmpty() ? QStringLiteral("Not Configured")
                                                                           : st.gSpawnProgram.BaseName);
}

// Stage 2: the frequency, after "Random", "Shuffle" or "Sequential".
void applyFrequency(AppContext& app) {
    AppState& st = app.state;
    FrmMain& f = app.frmMain;
    const QString sequencer = QStringLiteral("Sequencer = ") + st.gSequencer.text();
    const QString frequency = QStringLiteral("Frequency = ") + st.gFrequency.text();
    // Daily and Variable share the timed branch below. Variable is tested first on its own, so
    // that an unusable interval never reaches it.
    const bool daily = st.gFrequency == Frequency::Daily;
    const bool variable = st.gFrequency == Frequency::Variable;

    // This must come before the timed branch. With Variable and gInterval 0 or 60, the panel says
    // "Off", only the Variable mark is checked and the button is disabled, so the user sees which
    // frequency lacks its minutes.
    if (variable && !IntervalUsable(st.gInterval)) {
        // No interval: nothing can rotate, so nothing runs or says "On".
        f.sbMain.setPanel(1, QStringLiteral("Off"));
        f.sbMain.setPanel(2, sequencer);
        f.sbMain.setPanel(3, frequency);
        f.mnuSetupDaily.setChecked(false);
        f.mnuSetupVariable.setChecked(true);
        f.mnuSetupOnLoad.setChecked(false);
        f.mnuSetupDemo.setChecked(false);
        f.tmrMain.setEnabled(false);
        f.cmdTimer.setCaption(QStringLiteral("Start Timer"));
        f.cmdTimer.setEnabled(false);
    } else if (daily || variable) {
        f.sbMain.setPanel(1, QStringLiteral("On"));
        f.sbMain.setPanel(2, sequencer);
        f.sbMain.setPanel(3, frequency);
        f.mnuSetupDaily.setChecked(daily);
        f.mnuSetupVariable.setChecked(variable);
        f.mnuSetupOnLoad.setChecked(false);
        f.mnuSetupDemo.setChecked(false);
        // The button before the timer, so that a tick never meets a stale caption.
        f.cmdTimer.setEnabled(true);
        f.cmdTimer.setCaption(QStringLiteral("Stop Timer"));
        f.tmrMain.setEnabled(true);
        // Both timed frequencies get the same timer period. gInterval is not applied to tmrMain
        // here.
        f.tmrMain.setInterval(kTimedInterval);
    } else if (st.gFrequency == Frequency::OnLoad) {
        f.sbMain.setPanel(1, QStringLiteral("Off"));
        f.sbMain.setPanel(2, sequencer);
        f.sbMain.setPanel(3, frequency);
        f.mnuSetupDaily.setChecked(false);
        f.mnuSetupVariable.setChecked(false);
        f.mnuSetupOnLoad.setChecked(true);
        f.mnuSetupDemo.setChecked(false);
        // In this branch cmdTimer's enabled state is left as it was; only its caption changes.
        f.cmdTimer.setCaption(QStringLiteral("Start Timer"));
        f.tmrMain.setEnabled(false);
    } else {
        // "Demo", empty or unrecognised: panel 1, the Demo mark, the button and the timer stay.
        f.sbMain.setPanel(
            2, st.gFrequency == Frequency::Demo ? QStringLiteral("Cycling db . . .") : QStringLiteral("N/A"));
        f.sbMain.setPanel(3, frequency);
        f.mnuSetupDaily.setChecked(false);
        f.mnuSetupVariable.setChecked(false);
        f.mnuSetupOnLoad.setChecked(false);
    }
}

// While the tagline is disabled nothing rotates: the panels say "Off" and the timer stops, whatever
// sequencer and frequency are chosen (their marks still show the choice).
void showTaglineDisabled(FrmMain& f) {
    // Neither the Setup marks nor cmdTimer's caption are touched here. Only the panels, the
    // button's enabled state and the timer change.
    f.sbMain.setPanel(1, QStringLiteral("Off"));
    f.sbMain.setPanel(2, QStringLiteral("Sequencer = Off"));
    f.sbMain.setPanel(3, QStringLiteral("Frequency = Off"));
    f.cmdTimer.setEnabled(false);
    f.tmrMain.setEnabled(false);
}

// The one sequencer mark that is set, if any.
void setSequencerMarks(FrmMain& f, Sequencer checked) {
    // For each named mode exactly one mark is checked. Passing Sequencer::Unrecognised clears all
    // four.
    f.mnuSetupStatic.setChecked(checked == Sequencer::Static);
    f.mnuSetupRandom.setChecked(checked == Sequencer::Random);
    f.mnuSetupShuffle.setChecked(checked == Sequencer::Shuffle);
    f.mnuSetupSequential.setChecked(checked == Sequencer::Sequential);
}

// Random, Shuffle and Sequential need a database to pick from; afterwards the user is reminded to choose a
// frequency unless a timed one is already chosen.
void chooseSequencer(AppContext& app, Sequencer mode) {
    // Without a database, gSequencer keeps its old value, and the marks and panels stay as they
    // were.
    if (app.gSig.DBFileName.isEmpty()) {
        app.gSig.ReportNoDatabase();
        return;
    }
    app.state.gSequencer = mode;
    // The rotation is applied first because the check below reads the frequency marks that
    // applyFrequency has just set. On Load does not count there, so choosing a sequencer with On
    // Load still shows the reminder.
    ApplyRotationMode(app);
    const FrmMain& f = app.frmMain;
    if (!f.mnuSetupVariable.checked() && !f.mnuSetupDaily.checked()) {
        app.dialogs().MsgBox(QStringLiteral("Please open the Setup | Frequency Menu\r\n"
                                            "and select a Frequency Setting."),
                             mb::Information, QStringLiteral("Select Frequency"));
    }
}

}  // namespace

void ApplyRotationMode(AppContext& app) {
    AppState& st = app.state;
    FrmMain& f = app.frmMain;

    // Static returns early. mnuSetupOnLoad and the Options marks are left as they were, and
    // gFrequency is emptied, so a later Daily or On Load click is emptied again while Static stays
    // chosen.
    if (st.gSequencer == Sequencer::Static) {
        st.gFrequency = Frequency::None;
        f.sbMain.setPanel(1, QStringLiteral("Off"));
        f.sbMain.setPanel(2, QStringLiteral("Sequencer = ") + st.gSequencer.text());
        f.sbMain.setPanel(3, QStringLiteral("N/A"));
        setSequencerMarks(f, Sequencer::Static);
        f.mnuSetupDaily.setChecked(false);
        f.mnuSetupVariable.setChecked(false);
        f.mnuSetupDemo.setChecked(false);
        f.tmrMain.setEnabled(false);
        f.cmdTimer.setEnabled(false);
        return;
    }
    // Panels 2 and 3 are written here, and applyFrequency writes them again for every frequency
    // except Demo, whose panel 2 it replaces. Sequential sets panel 2 alone.
    if (st.gSequencer == Sequencer::Random || st.gSequencer == Sequencer::Shuffle) {
        f.sbMain.setPanel(2, QStringLiteral("Sequencer = ") + st.gSequencer.text());
        f.sbMain.setPanel(3, QStringLiteral("Frequency = ") + st.gFrequency.text());
        setSequencerMarks(f, st.gSequencer.kind());
    } else if (st.gSequencer == Sequencer::Sequential) {
        f.sbMain.setPanel(2, QStringLiteral("Sequencer = Sequential"));
        setSequencerMarks(f, Sequencer::Sequential);
    } else {
        f.sbMain.setPanel(1, QStringLiteral("Off"));
        f.sbMain.setPanel(2, QStringLiteral("Sequencer = N/A"));
        f.sbMain.setPanel(3, QStringLiteral("Frequency = Off"));
        setSequencerMarks(f, Sequencer::Unrecognised);
        f.mnuSetupDaily.setChecked(false);
        f.mnuSetupVariable.setChecked(false);
        f.tmrMain.setEnabled(false);
        f.cmdTimer.setEnabled(false);
        return;
    }
    // The order matters. applyFrequency may start the timer, and the disabled-tagline override
    // runs last so that its "Off" panels and stopped timer win. Demo is exempt and keeps what
    // applyFrequency left.
    applyFrequency(app);
    applyOptionMarks(app);
    if (!st.taglineOn() && st.gFrequency != Frequency::Demo) {
        showTaglineDisabled(f);
    }
}

void mnuSetupStatic_Click(AppContext& app) {
    // Unlike the other three sequencers, Static needs no database, so it is set directly.
    app.state.gSequencer = Sequencer::Static;
    ApplyRotationMode(app);
}

void mnuSetupRandom_Click(AppContext& app) {
    chooseSequencer(app, Sequencer::Random);
}

void mnuSetupShuffle_Click(AppContext& app) {
    chooseSequencer(app, Sequencer::Shuffle);
}

void mnuSetupSequential_Click(AppContext& app) {
    chooseSequencer(app, Sequencer::Sequential);
}

void mnuSetupDaily_Click(AppContext& app) {
    // Trace with Static chosen: gFrequency becomes Daily, and ApplyRotationMode's Static branch
    // empties it back to None.
    app.state.gFrequency = Frequency::Daily;
    ApplyRotationMode(app);
}

void mnuSetupOnLoad_Click(AppContext& app) {
    app.state.gFrequency = Frequency::OnLoad;
    ApplyRotationMode(app);
}

void mnuSetupVariable_Click(AppContext& app) {
    AppState& st = app.state;
    // This is kept so that a wrong or cancelled entry can restore the earlier frequency when no
    // usable interval exists.
    const FrequencyMode previousFrequency = st.gFrequency;
    st.gFrequency = Frequency::Variable;
    // The box offers the interval in use, so that OK (or Enter) keeps it.
    const QString offered =
        IntervalUsable(st.gInterval) ? QString::number(st.gInterval) : QStringLiteral("5");
    const QString entry =
        app.dialogs().InputBox(QStringLiteral("How often do you want to change the tag? \r\n"
                                              "This is the number of minutes not less than 1\r\n"
                                              "or greater than 59."),
                               QStringLiteral("Enter an Interval"), offered);
    // A cancelled box gives empty text and so no value. "60" parses but fails the range test, and
    // "0.4" rounds to 0 and fails too; both show the message below.
    const std::optional<int16_t> minutes = IntervalFromEntry(entry);
    if (minutes && IntervalUsable(*minutes)) {
        st.gInterval = *minutes;
        ApplyRotationMode(app);
        return;
    }
    // The box's answer is not read: OK and Cancel lead to the same path.
    app.dialogs().MsgBox(QStringLiteral("Wrong Interval, try again."), mb::OkCancel,
                         QStringLiteral("Sorry! Try Again!"));
    // A cancelled or wrong entry changes nothing: the interval that was set stays, and without one
    // the frequency chosen before stays too, so that a running rotation is never left unable to rotate.
    if (!IntervalUsable(st.gInterval)) {
        st.gFrequency = previousFrequency;
    }
    ApplyRotationMode(app);
}

bool IntervalUsable(int16_t minutes) {
    // Both ends are exclusive, so 1 to 59 passes, while 0, negatives and 60 or more fail.
    return minutes > 0 && minutes < 60;
}

// The marks are never the toolkit's to toggle: the click switches the flag and the mark shows it.
void mnuOptionsWarn_Click(AppContext& app) {
    MenuItemState& item = app.frmMain.mnuOptionsWarn;
    app.state.setWarnOnClose(!item.checked());
    // The mark is read back from the flag, so after the click the two always agree.
    item.setChecked(app.state.warnOnClose());
}

void mnuOptionsTerm_Click(AppContext& app) {
    MenuItemState& item = app.frmMain.mnuOptionsTerm;
    app.state.setTerminateAfterChange(!item.checked());
    item.setChecked(app.state.terminateAfterChange());
}

void mnuOptionsCrLf_Click(AppContext& app) {
    MenuItemState& item = app.frmMain.mnuOptionsCrLf;
    // The option is held as the program's True/False integer. A checked mark means CR LF is now
    // being turned off.
    app.state.gWindowsLineEndings = item.checked() ? False : True;
    item.setChecked(app.state.gWindowsLineEndings != 0);
}

void mnuOptionsDisable_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    // Unchecked means the tagline is being disabled. The Setup marks are cleared, but gSequencer
    // and gFrequency stay untouched, and the On Load and Demo marks are not in the list.
    if (!f.mnuOptionsDisable.checked()) {
        f.mnuOptionsDisable.setChecked(true);
        showTaglineDisabled(f);
        for (MenuItemState* item : {&f.mnuSetupStatic, &f.mnuSetupSequential, &f.mnuSetupRandom,
                                    &f.mnuSetupShuffle, &f.mnuSetupVariable, &f.mnuSetupDaily}) {
            item->setChecked(false);
        }
        app.state.setTaglineOn(false);
        return;
    }
    // The flag first: ApplyRotationMode sets the mark from it.
    app.state.setTaglineOn(true);
    f.mnuOptionsDisable.setChecked(false);
    // The marks cleared when the tagline was disabled are rebuilt here from the unchanged
    // gSequencer and gFrequency.
    ApplyRotationMode(app);
}

NoRotation WhyNothingRotates(const AppContext& app) {
    const AppState& st = app.state;
    const QString sequencerHint =
        QStringLiteral("choose a sequencer and \"On Load\" or \"Daily\" in the Setup menu");
    const QString sequencerSettings = QStringLiteral("Sequencer=Random and Frequency=On Load");
    // The checks run in a fixed order and the first failure wins. The sequencer comes first, then
    // the disabled tagline, then the frequency. Both sequencer cases share one hint and one
    // settings line.
    if (st.gSequencer == Sequencer::Static) {
        return {QStringLiteral("the sequencer is \"Static\" in the Setup menu"), sequencerHint,
                sequencerSettings};
    }
    if (st.gSequencer == Sequencer::Unrecognised) {
        return {QStringLiteral("the sequencer \"%1\" is not one of Random, Shuffle, Sequential or Static")
                    .arg(st.gSequencer.text()),
                sequencerHint, sequencerSettings};
    }
    if (!st.taglineOn()) {
        return {QStringLiteral("\"Disable Tagline\" is checked in the Options menu"),
                QStringLiteral("uncheck \"Disable Tagline\" in the Options menu"), QStringLiteral("NoTag=1")};
    }
    const FrequencyMode& frequency = st.gFrequency;
    if (frequency == Frequency::Variable && !IntervalUsable(st.gInterval)) {
        return {QStringLiteral("\"Variable\" has no interval of 1 to 59 minutes"),
                QStringLiteral("choose \"Variable\" in the Setup menu and enter the minutes"),
                QStringLiteral("Interval=5")};
    }
    // Demo, None and any unrecognised frequency all land here, because only Daily, Variable and On
    // Load rotate.
    if (frequency != Frequency::Daily && frequency != Frequency::Variable && frequency != Frequency::OnLoad) {
        return {QStringLiteral("no frequency is chosen in the Setup menu"),
                QStringLiteral("choose \"On Load\" or \"Daily\" in the Setup menu"),
                QStringLiteral("Frequency=On Load")};
    }
    return {};
}

std::optional<int16_t> IntervalFromEntry(const QString& entry) {
    // The text is trimmed so that " 5 " is accepted. Empty text, which is also what a cancel
    // gives, yields no value.
    const QString text = entry.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The user's own decimal sign first, then the point; thousands separators are not numbers here.
    bool ok = false;
    double value = 0;
    // Each locale is a copy, so the option below never alters the system locale. For example,
    // under a German locale "2,5" parses there, while "2.5" is refused by it and parsed by the C
    // locale instead; both give 2.5, which rounds to 2.
    for (QLocale locale : {QLocale::system(), QLocale::c()}) {
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        value = locale.toDouble(text, &ok);
        if (ok) {
            break;
        }
    }
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    // To nearest, halves to even (5.5 gives 6, 6.5 gives 6).
    const double whole = RoundHalfEven(value);
    // The range is checked before the cast, because converting a double outside int16_t's range is
    // undefined. "40000" gives no value, while "-3" gives -3, which the caller then rejects.
    if (whole < std::numeric_limits<int16_t>::min() || whole > std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int16_t>(whole);
}

}  // namespace pemlyn
