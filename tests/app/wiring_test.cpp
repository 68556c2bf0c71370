// The one wiring: every clickable control, menu item, tray item and timer of every window runs a
// handler, pressed the way the user presses it.
#include "app/wiring.h"
#include "platform/settingsstore.h"
#include "support/test_app.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// The items a user can choose: leaves that are not separators and not disabled by design.
void choosableItems(MenuItemState& menu, std::vector<MenuItemState*>& out) {
    // A menu with sub-items is only a container, so the walk descends into it and never collects
    // it; only leaves reach the separator and enabled checks.
    for (MenuItemState* item : menu.items()) {
        if (!item->items().empty()) {
            choosableItems(*item, out);
        } else if (!item->isSeparator() && item->enabled()) {
            out.push_back(item);
        }
    }
}

// Gives "Form.name" for every clickable control without onClick, every timer without onTimer,
// every choosable menu leaf without onClick, and the form's own onLoad. Controls that are neither
// clickable nor timers, such as labels and frames, are passed over; an empty result means fully
// wired.
std::vector<QString> unwired(FormState& form, const std::vector<ControlState*>& controls,
                             const std::vector<MenuItemState*>& menus) {
    std::vector<QString> missing;
    auto check = [&](const QString& name, bool wired) {
        if (!wired) {
            missing.push_back(form.name() + QLatin1Char('.') + name);
        }
    };
    for (ControlState* control : controls) {
        // qobject_cast yields null for any other control type, so each control is checked at most
        // once, as a clickable first.
        if (auto* clickable = qobject_cast<ClickableState*>(control)) {
            check(control->name(), bool(clickable->onClick));
        } else if (auto* timer = qobject_cast<TimerState*>(control)) {
            check(control->name(), bool(timer->onTimer));
        }
    }
    for (MenuItemState* menu : menus) {
        std::vector<MenuItemState*> items;
        choosableItems(*menu, items);
        for (MenuItemState* item : items) {
            check(item->name(), bool(item->onClick));
        }
    }
    // onLoad is checked for every form, so a form with no controls at all can still be reported.
    check(QStringLiteral("onLoad"), bool(form.onLoad));
    return missing;
}

TEST(Wiring, EveryControlOfTheMainWindowRunsAHandler) {
    TestApp t;
    FrmMain& f = t->frmMain;
    const std::vector<QString> missing = unwired(f, f.controls(), f.menuBar());
    // GoogleTest streams the message only when the expectation fails, so front() and size() - 1
    // are never evaluated on an empty vector.
    EXPECT_TRUE(missing.empty()) << missing.front().toStdString() << " and " << missing.size() - 1
                                 << " more have no handler";
    // A resize and a mouse-down are neither clicks nor timers, so unwired() cannot see them and
    // they are checked one by one.
    EXPECT_TRUE(bool(f.onResize));
    EXPECT_TRUE(bool(f.txtDisplay.onMouseDown));
}

TEST(Wiring, EveryControlOfTheSmallWindowsRunsAHandler) {
    TestApp t;
    FrmSig sig;
    WireForm(*t, sig);
    FrmStatus status;
    WireForm(*t, status);
    FrmAbout about;
    WireForm(*t, about);
    FrmSurprise surprise;
    // The surprise form is wired with the about form passed as well.
    WireForm(*t, surprise, &about);
    FrmWarn warn;
    WireForm(*t, warn);
    // The small forms expose no control list here, so each form's controls are named by hand;
    // labels and frames in the list are skipped by unwired() unless they are clickable.
    const std::pair<FormState*, std::vector<ControlState*>> forms[] = {
        {&sig, {&sig.lblInstructions, &sig.txtBox, &sig.cmdSig[0], &sig.cmdSig[1]}},
        {&status, {&status.Frame1, &status.txtStatusSig, &status.Frame2, &status.lblStatus, &status.cmdDone}},
        {&about, {&about.txtAbout, &about.txtCopyRight, &about.cmdBye, &about.imgClock}},
        {&surprise, {&surprise.Image1, &surprise.txtMe}},
        {&warn, {&warn.lblWarning, &warn.cmdWarning[0], &warn.cmdWarning[1], &warn.chkWarn}},
    };
    for (const auto& [form, controls] : forms) {
        // These forms have no menus, so only their controls and onLoad are checked.
        const std::vector<QString> missing = unwired(*form, controls, {});
        EXPECT_TRUE(missing.empty()) << missing.front().toStdString();
    }
}

TEST(Wiring, FileSaveSettingsPressedFromTheMenuWritesTheSettingsFile) {
    TestApp t;
    t->state.gSequencer = Sequencer::Random;
    t->state.gFrequency = Frequency::Daily;
    t->state.gRecord = 42;
    // No signature file yet: the settings are written, then the signature save refuses.
    t->state.gNeedSaveAs = -1;
    t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must use Save As"), 16,
                           QStringLiteral("No Filename Selected"));
    t->frmMain.mnuFileSaveSettings.press();
    QSettings written(t.settingsFile(), QSettings::IniFormat);
    written.beginGroup(QStringLiteral("Settings"));
    EXPECT_EQ(written.value(QStringLiteral("Sequencer")).toString(), QStringLiteral("Random"));
    EXPECT_EQ(written.value(QStringLiteral("Frequency")).toString(), QStringLiteral("Daily"));
    // The record number is stored with a leading space, so 42 reads back as " 42".
    EXPECT_EQ(written.value(QStringLiteral("Record")).toString(), QStringLiteral(" 42"));
}

TEST(Wiring, FileExitRunsTheClosingSequence) {
    TestApp t;
    // With onLoad cleared, load() shows the form without running the start-up handler.
    t->frmMain.onLoad = nullptr;  // the start-up is not what this is about
    t->frmMain.load();
    t->state.gSequencer = Sequencer::Static;  // no close warning
    t->state.gSpawn = 1;
    t->state.gRecord = 7;
    // Exit ends the program by throwing ProgramEnded, which the test catches instead of leaving
    // the process.
    EXPECT_THROW(t->frmMain.mnuFileExit.press(), ProgramEnded);
    // The closing sequence ends the program with status 0.
    EXPECT_EQ(t.shell.endedWith, 0);
    QSettings written(t.settingsFile(), QSettings::IniFormat);
    // The closing sequence saves the settings too, so the record set just before exit, 7, is in
    // the file as " 7".
    EXPECT_EQ(written.value(QStringLiteral("Settings/Record")).toString(), QStringLiteral(" 7"));
}

}  // namespace
}  // namespace pemlyn::test
