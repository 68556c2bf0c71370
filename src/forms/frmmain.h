#pragma once
// The main window as plain state, every control under its own name.
#include "forms/controls.h"
#include "forms/datacontrol.h"

#include <array>

namespace pemlyn {

class FrmMain : public FormState {
    Q_OBJECT
  public:
    explicit FrmMain(QObject* parent = nullptr);

    // Draft frame.
    FrameState fraSigWithTag{QStringLiteral("fraSigWithTag")};
    TextBoxState txtDisplay{QStringLiteral("txtDisplay")};
    ButtonState cmdReload{QStringLiteral("cmdReload")};
    ButtonState cmdSignatureDisplay{QStringLiteral("cmdSignatureDisplay")};
    ButtonState cmdSaveSig{QStringLiteral("cmdSaveSig")};
    ButtonState cmdSignatureClear{QStringLiteral("cmdSignatureClear")};
    ButtonState cmdTimer{QStringLiteral("cmdTimer")};

    // Signature editor frame.
    FrameState fraSignatureName{QStringLiteral("fraSignatureName")};
    TextBoxState txtSignatureEditor{QStringLiteral("txtSignatureEditor")};

    // Tagline database frame.
    FrameState fraTaglineDB{QStringLiteral("fraTaglineDB")};
    DataControlState dtaTagline{QStringLiteral("dtaTagline")};
    BoundComboState dbcTagline{QStringLiteral("dbcTagline"), dtaTagline};
    TextBoxState txtTaglineEdit{QStringLiteral("txtTaglineEdit")};
    ButtonState cmdAdd{QStringLiteral("cmdAdd")};
    ButtonState cmdEdit{QStringLiteral("cmdEdit")};
    ButtonState cmdCancel{QStringLiteral("cmdCancel")};
    ButtonState cmdVariable{QStringLiteral("cmdVariable")};
    ButtonState cmdDelete{QStringLiteral("cmdDelete")};
    // How many of the 255 characters the text being added or edited takes.
    LabelState lblTagCount{QStringLiteral("lblTagCount")};
    // The find bar over the tagline list: its text is what is looked for; hidden until asked for.
    TextBoxState txtFind{QStringLiteral("txtFind")};

    StatusBarState sbTop{QStringLiteral("sbTop"), 2};
    StatusBarState sbMain{QStringLiteral("sbMain"), 5};
    TimerState tmrMain{QStringLiteral("tmrMain")};
    CommonDialogState CommonDialog1;
    ControlState TrayIcon1{QStringLiteral("TrayIcon1")};  // its text is the tip text

    // Menu bar, in order; the last two are shown only as pop-up menus.
    MenuItemState mnuFile{QStringLiteral("mnuFile"), QStringLiteral("&File")};
    MenuItemState mnuDB{QStringLiteral("mnuDB"), QStringLiteral("&Database")};
    MenuItemState mnuSetup{QStringLiteral("mnuSetup"), QStringLiteral("&Setup")};
    MenuItemState mnuOptions{QStringLiteral("mnuOptions"), QStringLiteral("&Options")};
    MenuItemState mnuHelp{QStringLiteral("mnuHelp"), QStringLiteral("&Help")};
    MenuItemState cmnuContext{QStringLiteral("cmnuContext"), QStringLiteral("Context Menu")};
    MenuItemState mnuHolder{QStringLiteral("mnuHolder"), QStringLiteral("Holder")};
    std::vector<MenuItemState*> menuBar() {
        return {&mnuFile, &mnuDB, &mnuSetup, &mnuOptions, &mnuHelp, &cmnuContext, &mnuHolder};
    }

    MenuItemState& mnuFileSelect;
    MenuItemState& mnuFileSave;
    MenuItemState& mnuFileSaveAs;
    MenuItemState& mnuFileBar1;
    MenuItemState& mnuFileSaveSettings;
    MenuItemState& mnuFileBar2;
    MenuItemState& mnuFileExit;

    MenuItemState& mnuDBSelect;
    MenuItemState& mnuDBCreate;
    MenuItemState& mnuDBSaveAs;
    MenuItemState& mnuDBBar1;
    MenuItemState& mnuDBSort;
    MenuItemState& mnuDBBar2;
    MenuItemState& mnuDBImport;
    MenuItemState& mnuDBExport;

    MenuItemState& mnuSetupSeq;
    MenuItemState& mnuSetupRandom;
    MenuItemState& mnuSetupSequential;
    MenuItemState& mnuSetupStatic;
    MenuItemState& mnuSetupBar1;
    MenuItemState& mnuSetupFreq;
    MenuItemState& mnuSetupDaily;
    MenuItemState& mnuSetupVariable;
    MenuItemState& mnuSetupOnLoad;
    MenuItemState& mnuSetupMar2;
    MenuItemState& mnuSetupDemo;

    MenuItemState& mnuOptionsWarn;
    MenuItemState& mnuOptionsTerm;
    MenuItemState& mnuOptionsDisable;
    MenuItemState& mnuOptionsCrLf;
    MenuItemState& mnuOptionsSpawn;
    MenuItemState& mnuOptionsSpawnConfig;
    MenuItemState& mnuOptionsSpawnMe;

    MenuItemState& mnuHelpWhatThis;
    MenuItemState& mnuHelpHelp;
    MenuItemState& mnuHelpBar1;
    MenuItemState& mnuHelpContents;
    MenuItemState& mnuHelpRevision;
    MenuItemState& mnuHelpBar2;
    MenuItemState& mnuHelpAbout;

    MenuItemState& cmnuReload;
    MenuItemState& cmnuDisplay;
    MenuItemState& cmnuSave;
    MenuItemState& cmnuClear;
    MenuItemState& cmnuTimer;
    // The tray's "Change Tag Now!", also where the mouse is.
    MenuItemState& cmnuChangeTag;
    MenuItemState& cmnuBar1;
    // The find bar over the tagline list (also Ctrl+F).
    MenuItemState& cmnuFind;
    // The tagline deleted last in this run comes back (also Ctrl+Z in the tagline list).
    MenuItemState& cmnuUndoDelete;

    // The tray menu's control array, indexes 1 to 7.
    MenuItemState& IconFunction(int index) { return *mnuHolder.items().at(static_cast<size_t>(index - 1)); }

    // The client area in twips: the designed size, or larger where the user made the window larger;
    // never smaller. The window follows it, and reports the user's resizing here.
    double clientWidth() const { return clientWidth_; }
    double clientHeight() const { return clientHeight_; }
    void setClientSize(double widthTwips, double heightTwips);

    // Whether the tagline editor's cmdVariable was enabled when the demonstration started.
    bool savedVariableEnabled = false;

    // Every control, for the bindings and for lookups by name in tests.
    std::vector<ControlState*> controls();

  private:
    double clientWidth_;
    double clientHeight_;
};

}  // namespace pemlyn
