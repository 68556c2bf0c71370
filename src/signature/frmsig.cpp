#include "signature/frmsig.h"

#include "app/appcontext.h"
#include "signature/sigfiles.h"
#include "signature/textfiles.h"
#include "ui/formplacement.h"

namespace pemlyn {

namespace {

// The dialog's fixed size in twips.
constexpr double kWidth = 7215;
constexpr double kHeight = 2850;

const QString kInstructions = QStringLiteral(
    "Use your mouse to highlight the signature part of the file you just opened. If your file did not "
    "include a tagline, then select the entire file. ");

void cmdSigClick(AppContext& app, FrmSig& form, int index) {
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

}  // namespace

void WireFrmSig(AppContext& app, FrmSig& form) {
    form.onLoad = [&app, &form] {
        if (app.ports.screen) {
            CenterForm(form, 0, *app.ports.screen);
        }
        form.lblInstructions.setCaption(kInstructions);
        const QString& fileName = app.gSig.SigFileName;
        try {
            form.txtBox.setText(ReadTextFile(fileName));
        } catch (const PemlynError& e) {
            ReportReadError(app, fileName, e);
            form.unload();
        }
    };
    for (int index = 0; index < 2; ++index) {
        form.cmdSig[index].onClick = [&app, &form, index] { cmdSigClick(app, form, index); };
    }
}

bool ShowFrmSig(AppContext& app) {
    FrmSig form;
    form.setSize(kWidth, kHeight);
    WireFrmSig(app, form);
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
