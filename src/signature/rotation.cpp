// The rotation modes (module AppMain's ApplyRotationMode and the Setup and Options items).
#include "signature/rotation.h"

#include "app/appcontext.h"
#include "core/vbtext.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace pemlyn {

namespace {

// The timed frequencies tick at this interval (not the 65000 ms the timer has by design).
constexpr int kTimedInterval = 65500;

void applyOptionMarks(AppContext& app) {
    const AppState& st = app.state;
    FrmMain& f = app.frmMain;
    f.mnuOptionsWarn.setChecked(st.gAlert == 0);
    f.mnuOptionsTerm.setChecked(st.gTerminate == 0);
    f.mnuOptionsDisable.setChecked(st.gNoTag == 0);
    f.mnuOptionsCrLf.setChecked(st.gWindowsLineEndings != 0);
    f.mnuOptionsSpawnMe.setChecked(st.gSpawn == 0);
    f.mnuOptionsSpawnConfig.setCaption(st.gSpawnProgram.FullPath.isEmpty() ? QStringLiteral("Not Configured")
                                                                           : st.gSpawnProgram.BaseName);
}

// Stage 2: the frequency, after "Random" or "Sequential".
void applyFrequency(AppContext& app) {
    AppState& st = app.state;
    FrmMain& f = app.frmMain;
    const QString sequencer = QStringLiteral("Sequencer = ") + st.gSequencer;
    const QString frequency = QStringLiteral("Frequency = ") + st.gFrequency;
    const bool daily = st.gFrequency == QLatin1String("Daily");
    const bool variable = st.gFrequency == QLatin1String("Variable");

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
        f.tmrMain.setInterval(kTimedInterval);
    } else if (st.gFrequency == QLatin1String("On Load")) {
        f.sbMain.setPanel(1, QStringLiteral("Off"));
        f.sbMain.setPanel(2, sequencer);
        f.sbMain.setPanel(3, frequency);
        f.mnuSetupDaily.setChecked(false);
        f.mnuSetupVariable.setChecked(false);
        f.mnuSetupOnLoad.setChecked(true);
        f.mnuSetupDemo.setChecked(false);
        f.cmdTimer.setCaption(QStringLiteral("Start Timer"));
        f.tmrMain.setEnabled(false);
    } else {
        // "Demo", empty or unrecognised: panel 1, the Demo mark, the button and the timer stay.
        f.sbMain.setPanel(2, st.gFrequency == QLatin1String("Demo") ? QStringLiteral("Cycling db . . .")
                                                                    : QStringLiteral("N/A"));
        f.sbMain.setPanel(3, frequency);
        f.mnuSetupDaily.setChecked(false);
        f.mnuSetupVariable.setChecked(false);
        f.mnuSetupOnLoad.setChecked(false);
    }
}

// While the tagline is disabled nothing rotates: the panels say "Off" and the timer stops, whatever
// sequencer and frequency are chosen (their marks still show the choice).
void showTaglineDisabled(FrmMain& f) {
    f.sbMain.setPanel(1, QStringLiteral("Off"));
    f.sbMain.setPanel(2, QStringLiteral("Sequencer = Off"));
    f.sbMain.setPanel(3, QStringLiteral("Frequency = Off"));
    f.cmdTimer.setEnabled(false);
    f.tmrMain.setEnabled(false);
}

void setSequencerMarks(FrmMain& f, bool isStatic, bool random, bool sequential) {
    f.mnuSetupStatic.setChecked(isStatic);
    f.mnuSetupRandom.setChecked(random);
    f.mnuSetupSequential.setChecked(sequential);
}

// Random and Sequential need a database to pick from; afterwards the user is reminded to choose a
// frequency unless a timed one is already chosen.
void chooseSequencer(AppContext& app, const QString& mode) {
    if (app.gSig.DBFileName.isEmpty()) {
        app.gSig.ReportNoDatabase();
        return;
    }
    app.state.gSequencer = mode;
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

    if (st.gSequencer == QLatin1String("Static")) {
        st.gFrequency.clear();
        f.sbMain.setPanel(1, QStringLiteral("Off"));
        f.sbMain.setPanel(2, QStringLiteral("Sequencer = ") + st.gSequencer);
        f.sbMain.setPanel(3, QStringLiteral("N/A"));
        setSequencerMarks(f, true, false, false);
        f.mnuSetupDaily.setChecked(false);
        f.mnuSetupVariable.setChecked(false);
        f.mnuSetupDemo.setChecked(false);
        f.tmrMain.setEnabled(false);
        f.cmdTimer.setEnabled(false);
        return;
    }
    if (st.gSequencer == QLatin1String("Random")) {
        f.sbMain.setPanel(2, QStringLiteral("Sequencer = ") + st.gSequencer);
        f.sbMain.setPanel(3, QStringLiteral("Frequency = ") + st.gFrequency);
        setSequencerMarks(f, false, true, false);
    } else if (st.gSequencer == QLatin1String("Sequential")) {
        f.sbMain.setPanel(2, QStringLiteral("Sequencer = Sequential"));
        setSequencerMarks(f, false, false, true);
    } else {
        f.sbMain.setPanel(1, QStringLiteral("Off"));
        f.sbMain.setPanel(2, QStringLiteral("Sequencer = N/A"));
        f.sbMain.setPanel(3, QStringLiteral("Frequency = Off"));
        setSequencerMarks(f, false, false, false);
        f.mnuSetupDaily.setChecked(false);
        f.mnuSetupVariable.setChecked(false);
        f.tmrMain.setEnabled(false);
        f.cmdTimer.setEnabled(false);
        return;
    }
    applyFrequency(app);
    applyOptionMarks(app);
    if (st.gNoTag == 0 && st.gFrequency != QLatin1String("Demo")) {
        showTaglineDisabled(f);
    }
}

void mnuSetupStatic_Click(AppContext& app) {
    app.state.gSequencer = QStringLiteral("Static");
    ApplyRotationMode(app);
}

void mnuSetupRandom_Click(AppContext& app) {
    chooseSequencer(app, QStringLiteral("Random"));
}

void mnuSetupSequential_Click(AppContext& app) {
    chooseSequencer(app, QStringLiteral("Sequential"));
}

void mnuSetupDaily_Click(AppContext& app) {
    app.state.gFrequency = QStringLiteral("Daily");
    ApplyRotationMode(app);
}

void mnuSetupOnLoad_Click(AppContext& app) {
    app.state.gFrequency = QStringLiteral("On Load");
    ApplyRotationMode(app);
}

void mnuSetupVariable_Click(AppContext& app) {
    AppState& st = app.state;
    const QString previousFrequency = st.gFrequency;
    st.gFrequency = QStringLiteral("Variable");
    // The box offers the interval in use, so that OK (or Enter) keeps it.
    const QString offered =
        IntervalUsable(st.gInterval) ? QString::number(st.gInterval) : QStringLiteral("5");
    const QString entry =
        app.dialogs().InputBox(QStringLiteral("How often do you want to change the tag? \r\n"
                                              "This is the number of minutes not less than 1\r\n"
                                              "or greater than 59."),
                               QStringLiteral("Enter an Interval"), offered);
    const std::optional<int16_t> minutes = IntervalFromEntry(entry);
    if (minutes && IntervalUsable(*minutes)) {
        st.gInterval = *minutes;
        ApplyRotationMode(app);
        return;
    }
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
    return minutes > 0 && minutes < 60;
}

// The marks are never the toolkit's to toggle: the click switches the flag and the mark shows it.
void mnuOptionsWarn_Click(AppContext& app) {
    MenuItemState& item = app.frmMain.mnuOptionsWarn;
    app.state.gAlert = item.checked() ? 1 : 0;
    item.setChecked(app.state.gAlert == 0);
}

void mnuOptionsTerm_Click(AppContext& app) {
    MenuItemState& item = app.frmMain.mnuOptionsTerm;
    app.state.gTerminate = item.checked() ? 1 : 0;
    item.setChecked(app.state.gTerminate == 0);
}

void mnuOptionsCrLf_Click(AppContext& app) {
    MenuItemState& item = app.frmMain.mnuOptionsCrLf;
    app.state.gWindowsLineEndings = item.checked() ? False : True;
    item.setChecked(app.state.gWindowsLineEndings != 0);
}

void mnuOptionsDisable_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    if (!f.mnuOptionsDisable.checked()) {
        f.mnuOptionsDisable.setChecked(true);
        showTaglineDisabled(f);
        for (MenuItemState* item : {&f.mnuSetupStatic, &f.mnuSetupSequential, &f.mnuSetupRandom,
                                    &f.mnuSetupVariable, &f.mnuSetupDaily}) {
            item->setChecked(false);
        }
        app.state.gNoTag = 0;
        return;
    }
    // The flag first: ApplyRotationMode sets the mark from it.
    app.state.gNoTag = 1;
    f.mnuOptionsDisable.setChecked(false);
    ApplyRotationMode(app);
}

NoRotation WhyNothingRotates(const AppContext& app) {
    const AppState& st = app.state;
    const QString sequencerHint =
        QStringLiteral("choose a sequencer and \"On Load\" or \"Daily\" in the Setup menu");
    const QString sequencerSettings = QStringLiteral("Sequencer=Random and Frequency=On Load");
    if (st.gSequencer == QLatin1String("Static")) {
        return {QStringLiteral("the sequencer is \"Static\" in the Setup menu"), sequencerHint,
                sequencerSettings};
    }
    if (st.gSequencer != QLatin1String("Random") && st.gSequencer != QLatin1String("Sequential")) {
        return {QStringLiteral("the sequencer \"%1\" is not one of Random, Sequential or Static")
                    .arg(st.gSequencer),
                sequencerHint, sequencerSettings};
    }
    if (st.gNoTag == 0) {
        return {QStringLiteral("\"Disable Tagline\" is checked in the Options menu"),
                QStringLiteral("uncheck \"Disable Tagline\" in the Options menu"), QStringLiteral("NoTag=1")};
    }
    const QString& frequency = st.gFrequency;
    if (frequency == QLatin1String("Variable") && !IntervalUsable(st.gInterval)) {
        return {QStringLiteral("\"Variable\" has no interval of 1 to 59 minutes"),
                QStringLiteral("choose \"Variable\" in the Setup menu and enter the minutes"),
                QStringLiteral("Interval=5")};
    }
    if (frequency != QLatin1String("Daily") && frequency != QLatin1String("Variable") &&
        frequency != QLatin1String("On Load")) {
        return {QStringLiteral("no frequency is chosen in the Setup menu"),
                QStringLiteral("choose \"On Load\" or \"Daily\" in the Setup menu"),
                QStringLiteral("Frequency=On Load")};
    }
    return {};
}

std::optional<int16_t> IntervalFromEntry(const QString& entry) {
    const QString text = entry.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // The user's own decimal sign first, then the point; thousands separators are not numbers here.
    bool ok = false;
    double value = 0;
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
    if (whole < std::numeric_limits<int16_t>::min() || whole > std::numeric_limits<int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int16_t>(whole);
}

}  // namespace pemlyn
