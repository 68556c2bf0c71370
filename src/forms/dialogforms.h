#pragma once
// The small windows as plain state. Their load and click logic lives with the subsystem that owns
// them; the widgets only bind.
#include "forms/controls.h"
#include "forms/design.h"

namespace pemlyn {

// The extraction dialog: the user marks the signature body inside the existing signature file.
class FrmSig : public FormState {
    Q_OBJECT
  public:
    explicit FrmSig(QObject* parent = nullptr) : FormState(QStringLiteral("frmSig"), parent) {
        setCaption(QStringLiteral("Signature Selection Screen"));
        setSize(design::frmSig.width, design::frmSig.height);
        cmdSig[0].setCaption(QStringLiteral("Done"));
        cmdSig[1].setCaption(QStringLiteral("Cancel"));
        // The text is there to choose from, not to edit: Enter means "Done".
        txtBox.setLocked(true);
    }
    ClickableState* defaultButton() override { return &cmdSig[0]; }
    LabelState lblInstructions{QStringLiteral("lblInstructions")};
    TextBoxState txtBox{QStringLiteral("txtBox")};
    ButtonState cmdSig[2] = {ButtonState{QStringLiteral("cmdSig")}, ButtonState{QStringLiteral("cmdSig")}};
};

class FrmStatus : public FormState {
    Q_OBJECT
  public:
    explicit FrmStatus(QObject* parent = nullptr) : FormState(QStringLiteral("frmStatus"), parent) {
        setCaption(QStringLiteral("Pemlyn Status"));
        setSize(design::frmStatus.width, design::frmStatus.height);
        Frame1.setCaption(QStringLiteral("Signature File"));
        Frame2.setCaption(QStringLiteral("Pemlyn Settings"));
        txtStatusSig.setLocked(true);
        cmdDone.setCaption(QStringLiteral("&Done"));
    }
    FrameState Frame1{QStringLiteral("Frame1")};
    TextBoxState txtStatusSig{QStringLiteral("txtStatusSig")};
    FrameState Frame2{QStringLiteral("Frame2")};
    LabelState lblStatus{QStringLiteral("lblStatus")};
    ButtonState cmdDone{QStringLiteral("cmdDone")};

    QString promptText() const override { return lblStatus.caption(); }
    ClickableState* defaultButton() override { return &cmdDone; }
};

class FrmAbout : public FormState {
    Q_OBJECT
  public:
    explicit FrmAbout(QObject* parent = nullptr) : FormState(QStringLiteral("frmAbout"), parent) {
        setCaption(QStringLiteral("About Ostrel's Signature Generator"));
        setSize(design::frmAbout.width, design::frmAbout.height);
        txtAbout.setLocked(true);
        txtCopyRight.setLocked(true);
        cmdBye.setCaption(QStringLiteral("Bye!"));
    }
    TextBoxState txtAbout{QStringLiteral("txtAbout")};
    TextBoxState txtCopyRight{QStringLiteral("txtCopyRight")};
    ButtonState cmdBye{QStringLiteral("cmdBye")};
    ClickableState imgClock{QStringLiteral("imgClock")};  // onClick is its double-click
};

class FrmSurprise : public FormState {
    Q_OBJECT
  public:
    explicit FrmSurprise(QObject* parent = nullptr) : FormState(QStringLiteral("frmSurprise"), parent) {
        setCaption(QStringLiteral("Thanks for using Ostrel's Signature Generator"));
        setSize(design::frmSurprise.width, design::frmSurprise.height);
        txtMe.setLocked(true);
    }
    ClickableState Image1{QStringLiteral("Image1")};
    TextBoxState txtMe{QStringLiteral("txtMe")};
};

// The close warning: the signature file will not change while the program is not running.
class FrmWarn : public FormState {
    Q_OBJECT
  public:
    explicit FrmWarn(QObject* parent = nullptr) : FormState(QStringLiteral("frmWarn"), parent) {
        setCaption(QStringLiteral("Pemlyn Warning: Frequncer is set."));
        setSize(design::frmWarn.width, design::frmWarn.height);
        cmdWarning[0].setCaption(QStringLiteral("Okay"));
        cmdWarning[1].setCaption(QStringLiteral("Cancel"));
        chkWarn.setCaption(QStringLiteral("Show this alert next time? (checked means no)"));
    }
    LabelState lblWarning{QStringLiteral("lblWarning")};
    ButtonState cmdWarning[2] = {ButtonState{QStringLiteral("cmdWarning")},
                                 ButtonState{QStringLiteral("cmdWarning")}};
    CheckBoxState chkWarn{QStringLiteral("chkWarn")};
    // Set once a button has answered; a window closed without an answer answers "Cancel".
    bool answered = false;

    QString promptText() const override { return lblWarning.caption(); }
    ClickableState* defaultButton() override { return &cmdWarning[0]; }
};

}  // namespace pemlyn
