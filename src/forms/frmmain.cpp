/*
 * Builds the main window's state: the menu tree, design-time captions and flags, help topics and
 * the client size. Each menu item is added to its parent during member initialisation, so every
 * reference member binds to an item the parent holds. The tray menu is filled in the body, so
 * IconFunction can index it from 1. setClientSize keeps the client area at least the designed size
 * and emits changed only on a real change. controls() lists the non-menu controls for the bindings
 * and for lookups.
 */
#include "forms/frmmain.h"

#include "forms/design.h"

#include <algorithm>

namespace pemlyn {

// Members are initialised in their declaration order, not the order of this list. The parent menus
// are declared above the reference members, so they exist before these adds run. The order of the
// reference declarations therefore decides the order of items in each menu. Nested items such as
// mnuSetupRandom are added under mnuSetupSeq, which is itself initialised just before them.
FrmMain::FrmMain(QObject* parent)
    : FormState(QStringLiteral("frmMain"), parent),
      mnuFileSelect(mnuFile.add(QStringLiteral("mnuFileSelect"), QStringLiteral("Select Signature File"))),
      mnuFileSave(mnuFile.add(QStringLiteral("mnuFileSave"), QStringLiteral("Save Signature File"))),
      mnuFileSaveAs(mnuFile.add(QStringLiteral("mnuFileSaveAs"), QStringLiteral("Save Signature File As"))),
      mnuFileBar1(mnuFile.add(QStringLiteral("mnuFileBar1"), QStringLiteral("-"))),
      mnuFileSaveSettings(
          mnuFile.add(QStringLiteral("mnuFileSaveSettings"), QStringLiteral("Save Settings"))),
      mnuFileBar2(mnuFile.add(QStringLiteral("mnuFileBar2"), QStringLiteral("-"))),
      mnuFileExit(mnuFile.add(QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"))),
      mnuDBSelect(mnuDB.add(QStringLiteral("mnuDBSelect"), QStringLiteral("Select DB"))),
      mnuDBCreate(mnuDB.add(QStringLiteral("mnuDBCreate"), QStringLiteral("Create DB"))),
      mnuDBSaveAs(mnuDB.add(QStringLiteral("mnuDBSaveAs"), QStringLiteral("Save DB as"))),
      mnuDBBar1(mnuDB.add(QStringLiteral("mnuDBBar1"), QStringLiteral("-"))),
      mnuDBSort(mnuDB.add(QStringLiteral("mnuDBSort"), QStringLiteral("Compact / Sort"))),
      mnuDBBar2(mnuDB.add(QStringLiteral("mnuDBBar2"), QStringLiteral("-"))),
      mnuDBImport(mnuDB.add(QStringLiteral("mnuDBImport"), QStringLiteral("Import Taglines"))),
      mnuDBExport(mnuDB.add(QStringLiteral("mnuDBExport"), QStringLiteral("Export Taglines"))),
      mnuSetupSeq(mnuSetup.add(QStringLiteral("mnuSetupSeq"), QStringLiteral("Sequencer Settings"))),
      mnuSetupRandom(mnuSetupSeq.add(QStringLiteral("mnuSetupRandom"), QStringLiteral("Random"))),
      mnuSetupSequential(mnuSetupSeq.add(QStringLiteral("mnuSetupSequential"), QStringLiteral("Sequential"))),
      mnuSetupStatic(mnuSetupSeq.add(QStringLiteral("mnuSetupStatic"), QStringLiteral("Static"))),
      mnuSetupBar1(mnuSetup.add(QStringLiteral("mnuSetupBar1"), QStringLiteral("-"))),
      mnuSetupFreq(mnuSetup.add(QStringLiteral("mnuSetupFreq"), QStringLiteral("Frequency Settings"))),
      mnuSetupDaily(mnuSetupFreq.add(QStringLiteral("mnuSetupDaily"), QStringLiteral("Daily"))),
      mnuSetupVariable(mnuSetupFreq.add(QStringLiteral("mnuSetupVariable"), QStringLiteral("Variable"))),
      mnuSetupOnLoad(mnuSetupFreq.add(QStringLiteral("mnuSetupOnLoad"), QStringLiteral("On Load"))),
      mnuSetupMar2(mnuSetup.add(QStringLiteral("mnuSetupMar2"), QStringLiteral("-"))),
      mnuSetupDemo(mnuSetup.add(QStringLiteral("mnuSetupDemo"), QStringLiteral("Demo"))),
      mnuOptionsWarn(mnuOptions.add(QStringLiteral("mnuOptionsWarn"), QStringLiteral("Warning on Closing"))),
      mnuOptionsTerm(mnuOptions.add(QStringLiteral("mnuOptionsTerm"),
                                    QStringLiteral("Terminate after changing tagline"))),
      mnuOptionsDisable(
          mnuOptions.add(QStringLiteral("mnuOptionsDisable"), QStringLiteral("Disable Tagline"))),
      mnuOptionsCrLf(
          mnuOptions.add(QStringLiteral("mnuOptionsCrLf"), QStringLiteral("Windows Line Endings"))),
      mnuOptionsSpawn(mnuOptions.add(QStringLiteral("mnuOptionsSpawn"), QStringLiteral("Spawning Options"))),
      mnuOptionsSpawnConfig(mnuOptionsSpawn.add(QStringLiteral("mnuOptionsSpawnConfig"),
                                                QStringLiteral("Spawn not Configured"))),
      mnuOptionsSpawnMe(
          mnuOptionsSpawn.add(QStringLiteral("mnuOptionsSpawnMe"), QStringLiteral("Start on Close"))),
      mnuHelpWhatThis(mnuHelp.add(QStringLiteral("mnuHelpWhatThis"), QStringLiteral("What's This?"))),
      mnuHelpHelp(mnuHelp.add(QStringLiteral("mnuHelpHelp"), QStringLiteral("Help on Help"))),
      mnuHelpBar1(mnuHelp.add(QStringLiteral("mnuHelpBar1"), QStringLiteral("-"))),
      mnuHelpContents(mnuHelp.add(QStringLiteral("mnuHelpContents"), QStringLiteral("Contents"))),
      mnuHelpRevision(mnuHelp.add(QStringLiteral("mnuHelpRevision"), QStringLiteral("Revision History"))),
      mnuHelpBar2(mnuHelp.add(QStringLiteral("mnuHelpBar2"), QStringLiteral("-"))),
      mnuHelpAbout(mnuHelp.add(QStringLiteral("mnuHelpAbout"), QStringLiteral("About Pemlyn"))),
      cmnuReload(cmnuContext.add(QStringLiteral("cmnuReload"), QStringLiteral("Reload"))),
      cmnuDisplay(cmnuContext.add(QStringLiteral("cmnuDisplay"), QStringLiteral("Display Draft"))),
      cmnuSave(cmnuContext.add(QStringLiteral("cmnuSave"), QStringLiteral("Save Sig"))),
      cmnuClear(cmnuContext.add(QStringLiteral("cmnuClear"), QStringLiteral("Clear Editor"))),
      cmnuTimer(cmnuContext.add(QStringLiteral("cmnuTimer"), QStringLiteral("Start/Stop Timer"))),
      cmnuChangeTag(cmnuContext.add(QStringLiteral("cmnuChangeTag"), QStringLiteral("Change Tag Now!"))),
      cmnuBar1(cmnuContext.add(QStringLiteral("cmnuBar1"), QStringLiteral("-"))),
      cmnuFind(cmnuContext.add(QStringLiteral("cmnuFind"), QStringLiteral("Find Tagline...\tCtrl+F"))),
      cmnuUndoDelete(cmnuContext.add(QStringLiteral("cmnuUndoDelete"), QStringLiteral("Undo Delete"))),
      clientWidth_(design::frmMainClient.width),
      clientHeight_(design::frmMainClient.height) {
    setCaption(QStringLiteral("Ostrel's Signature Generator"));

    // The seven tray entries share the name IconFunction as a control array, separators counted:
    // IconFunction(1) is "Restore", IconFunction(4) is "Status" and IconFunction(7) is "Exit".
    const char* holder[] = {"Restore", "Change Tag Now!", "-", "Status", "About", "-", "Exit"};
    for (const char* caption : holder) {
        // The captions are plain char literals, hence fromLatin1.
        mnuHolder.add(QStringLiteral("IconFunction"), QString::fromLatin1(caption));
    }

    // Design-time captions and states.
    fraSigWithTag.setCaption(QStringLiteral("Signature and Tagline to be Used"));
    txtDisplay.setLocked(true);
    cmdReload.setCaption(QStringLiteral("&Reload"));
    cmdSignatureDisplay.setCaption(QStringLiteral("Dis&play Draft"));
    cmdSaveSig.setCaption(QStringLiteral("Sa&ve Sig"));
    cmdSignatureClear.setCaption(QStringLiteral("Clear &Editor"));
    // The caption offers to start because tmrMain is disabled below.
    cmdTimer.setCaption(QStringLiteral("Start &Timer"));
    fraSignatureName.setCaption(QStringLiteral("Signature Text Editor"));
    fraTaglineDB.setCaption(QStringLiteral("Tagline Database"));
    txtTaglineEdit.setText(QStringLiteral("txtTaglineEdit.Text"));
    dtaTagline.setCaption(QStringLiteral("dtaTagline"));
    cmdAdd.setCaption(QStringLiteral("&Add"));
    cmdEdit.setCaption(QStringLiteral("&Edit"));
    cmdCancel.setCaption(QStringLiteral("&Cancel"));
    cmdVariable.setCaption(QStringLiteral("&Save"));
    cmdDelete.setCaption(QStringLiteral("&Delete"));
    lblTagCount.setVisible(false);
    txtFind.setVisible(false);
    tmrMain.setEnabled(false);
    // The timer starts disabled, with an interval of 65000.
    tmrMain.setInterval(65000);
    // Initially Static is the checked sequencer mode and the warning on closing is on.
    mnuSetupStatic.setChecked(true);
    mnuOptionsWarn.setChecked(true);

    // Help topics of the controls.
    const std::pair<ControlState*, int> topics[] = {{&cmdReload, 203},
                                                    {&cmdSignatureDisplay, 204},
                                                    {&cmdSaveSig, 205},
                                                    {&cmdSignatureClear, 206},
                                                    {&txtSignatureEditor, 207},
                                                    {&cmdTimer, 208},
                                                    {&dtaTagline, 301},
                                                    {&dbcTagline, 302},
                                                    {&txtTaglineEdit, 303},
                                                    {&cmdAdd, 304},
                                                    {&cmdEdit, 305},
                                                    {&cmdCancel, 306},
                                                    {&cmdVariable, 307},
                                                    {&cmdDelete, 308},
                                                    {&sbTop, 500},
                                                    {&mnuDBImport, 401},
                                                    {&mnuDBExport, 402},
                                                    {&sbMain, 500},
                                                    {&mnuOptionsSpawnConfig, 601},
                                                    {&mnuOptionsSpawnMe, 602},
                                                    {&mnuOptionsCrLf, 603}};
    // Both status bars share topic 500. Menu items take topics too, through the same ControlState
    // pointer.
    for (const auto& [control, topic] : topics) {
        control->setHelpContextId(topic);
    }
}

void FrmMain::setClientSize(double widthTwips, double heightTwips) {
    // Example: a report of 7000 by 6000 twips becomes 7320 by 6000, since each side is kept at
    // least the designed client size.
    const double width = std::max(widthTwips, design::frmMainClient.width);
    const double height = std::max(heightTwips, design::frmMainClient.height);
    // Repeated identical reports from the window change nothing and emit nothing, so the window is
    // not moved in answer to its own report.
    if (width != clientWidth_ || height != clientHeight_) {
        clientWidth_ = width;
        clientHeight_ = height;
        emit changed();
    }
}

std::vector<ControlState*> FrmMain::controls() {
    // No menu items are listed here, since menuBar() reaches them, and CommonDialog1 is not listed
    // either.
    return {&fraSigWithTag,
            &txtDisplay,
            &cmdReload,
            &cmdSignatureDisplay,
            &cmdSaveSig,
            &cmdSignatureClear,
            &cmdTimer,
            &fraSignatureName,
            &txtSignatureEditor,
            &fraTaglineDB,
            &dtaTagline,
            &dbcTagline,
            &txtTaglineEdit,
            &cmdAdd,
            &cmdEdit,
            &cmdCancel,
            &cmdVariable,
            &cmdDelete,
            &lblTagCount,
            &txtFind,
            &sbTop,
            &sbMain,
            &tmrMain,
            &TrayIcon1};
}

}  // namespace pemlyn
