#include "signature/frmsig.h"

#include "core/textfiles.h"
#include "forms/formplacement.h"
#include "signature/sigfiles.h"
#include "signature/signaturefile.h"
#include "state/appcontext.h"

namespace pemlyn {

namespace {

const QString kInstructions = QStringLiteral(
    "Use your mouse to highlight the signature part of the file you just opened. If your file did not "
    "include a tagline, then select the entire file. ");

// The whole file less its own last line break, which is not part of the body: the tagline goes on
// the next line.
void selectWholeBody(FrmSig& form) {
    const QString& text = form.txtBox.text();
    qsizetype length = text.size();
    while (length > 0 && (text.at(length - 1) == u'\n' || text.at(length - 1) == u'\r')) {
        --length;
    }
    form.txtBox.setSelection(0, static_cast<int>(length));
}

}  // namespace

void cmdSig_Click(AppContext& app, FrmSig& form, int index) {
    // A dialog that closed itself in its load (unreadable file) takes no answer.
    if (!form.isLoaded()) {
        return;
    }
    switch (index) {
        case 0:  // Done
            // Nothing marked would make a body of nothing, and the next save would leave the
            // user's text out of the file: Done (or Enter) at once keeps the whole file instead.
            if (form.txtBox.selLength() == 0) {
                selectWholeBody(form);
            }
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
        form.txtBox.setText(ReadSignatureFile(fileName));
    } catch (const PemlynError& e) {
        ReportReadError(app, fileName, e);
        form.unload();
    }
}

QString frmSig_Unattended(AppContext& app, FrmSig& form) {
    // Nobody can mark the signature part: the whole file is kept, so that nothing of the user's
    // signature is lost (an old tagline in it stays too, until the part is chosen with a display).
    selectWholeBody(form);
    cmdSig_Click(app, form, 0);
    return QStringLiteral("all of ") + app.gSig.SigFileName +
           QStringLiteral(
               " is kept as your signature; start Pemlyn with a display to choose its "
               "signature part.");
}

void WireForm(AppContext& app, FrmSig& form) {
    form.onLoad = [&app, &form] { frmSig_Load(app, form); };
    form.onUnattended = [&app, &form] { return frmSig_Unattended(app, form); };
    for (int index = 0; index < 2; ++index) {
        form.cmdSig[index].onClick = [&app, &form, index] { cmdSig_Click(app, form, index); };
    }
}

bool ShowFrmSig(AppContext& app, bool* chosen) {
    FrmSig form;
    WireForm(app, form);
    bool loadedFine = false;
    const auto previousLoad = form.onLoad;
    form.onLoad = [&] {
        previousLoad();
        loadedFine = form.isLoaded();
    };
    // Done pressed by the user; a run without a display answers by the handler itself, keeping the
    // whole file only until the part can be chosen.
    bool done = false;
    const auto pressDone = form.cmdSig[0].onClick;
    form.cmdSig[0].onClick = [&] {
        pressDone();
        done = true;
    };
    app.dialogs().ShowModal(form);
    if (chosen) {
        *chosen = done && app.state.gDialogResult == 1;
    }
    return loadedFine;
}

}  // namespace pemlyn
