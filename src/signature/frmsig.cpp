#include "signature/frmsig.h"

#include "app/appcontext.h"
#include "app/wiring.h"
#include "forms/formplacement.h"
#include "signature/sigfiles.h"
#include "signature/textfiles.h"

namespace pemlyn {

namespace {

const QString kInstructions = QStringLiteral(
    "Use your mouse to highlight the signature part of the file you just opened. If your file did not "
    "include a tagline, then select the entire file. ");

}  // namespace

void cmdSig_Click(AppContext& app, FrmSig& form, int index) {
    // A dialog that closed itself in its load (unreadable file) takes no answer.
    if (!form.isLoaded()) {
        return;
    }
    switch (index) {
        case 0:  // Done
            app.gSig.Signature.clear();
            app.gSig.Signature = form.txtBox.selText();
            app.state.gDialogResult = 1;
            form.unload();
            break;
        case 1:  // Cancel
            app.state.gDialogResult = 2;
            form.unload();
            break;
        default:
            break;
    }
}

void frmSig_Load(AppContext& app, FrmSig& form) {
    CenterForm(form, 0, app.screen());
    form.lblInstructions.setCaption(kInstructions);
    const QString& fileName = app.gSig.SigFileName;
    try {
        form.txtBox.setText(ReadTextFile(fileName));
    } catch (const PemlynError& e) {
        ReportReadError(app, fileName, e);
        form.unload();
    }
}

bool ShowFrmSig(AppContext& app) {
    FrmSig form;
    WireForm(app, form);
    bool loadedFine = false;
    const auto previousLoad = form.onLoad;
    form.onLoad = [&] {
        previousLoad();
        loadedFine = form.isLoaded();
    };
    app.dialogs().ShowModal(form);
    return loadedFine;
}

}  // namespace pemlyn
