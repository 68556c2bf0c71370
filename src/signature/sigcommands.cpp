// The signature commands: choosing and saving the signature file, building, saving and reloading
// the draft, and clearing the editor.
#include "signature/sigcommands.h"

#include "signature/sigfiles.h"

#include <QDir>
#include <QFile>

namespace pemlyn {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// OFN_HIDEREADONLY, OFN_FILEMUSTEXIST, OFN_NOREADONLYRETURN, OFN_EXPLORER, OFN_LONGNAMES.
constexpr long kSelectFlags = 2658308;
// OFN_OVERWRITEPROMPT, OFN_HIDEREADONLY, OFN_CREATEPROMPT, OFN_LONGNAMES.
constexpr long kSaveAsFlags = 2105350;

constexpr long kUnixFlags = kOfnForceShowHidden;
QString signatureFolder(const AppContext&) {
    return QDir::homePath();
}

}  // namespace

// Each list whole, so that nothing is put together at start-up. A Unix signature is a dot file in the
// home folder (~/.signature) or a *.sig beside it: the dialog opens there, on a filter for those
// names first, and shows dot files.
const QString kSelectSignatureFilter = QStringLiteral(
    "Unix Signatures (.signature, *.sig, *.txt)|.signature;.signature*;*.sig;*.txt|"
    "Eudora Primary (signature.pce)|*.pce|"
    "Eudora Alternate (signatur.alt)|*.alt|Pegasus Files (*.PMS)|*.pms|Text Files (*.txt)|*.txt|"
    "All Files (*.*)|*.*");
const QString kSaveSignatureAsFilter = QStringLiteral(
    "Unix Signatures (.signature, *.sig, *.txt)|.signature;.signature*;*.sig;*.txt|"
    "Eudora Primary (signatur.pce)|*.pce|"
    "Eudora Alternate (signatur.alt)|*.alt|Pegasus Files (*.PMS)|*.pms|Text Files (*.txt)|*.txt|"
    "All Files (*.*)|*.*");

void mnuFileSelect_Click(AppContext& app) {
    AppState& st = app.state;
    CommonDialogState& dialog = app.frmMain.CommonDialog1;
    try {
        dialog.InitDir = signatureFolder(app);
        dialog.Filter = kSelectSignatureFilter;
        dialog.FilterIndex = 1;
        dialog.Flags = kSelectFlags | kUnixFlags;
        dialog.DialogTitle = QStringLiteral("Select the Signature File to Use");
        app.dialogs().ShowOpen(dialog);
        const QString name = dialog.FileName;
        if (name.isEmpty()) {
            // Cancelled: the next save must name a file, even when one was known before.
            st.gNeedSaveAs = -1;
            return;
        }
        app.gSig.SigFileName = name;
        app.frmMain.sbTop.setPanel(1, QStringLiteral("Sig =  ") + name);
        st.gNeedSaveAs = 0;
        // Without the body cache StripSig takes the body from the newly chosen file.
        if (FileExists(st.gSigCachePath) && !QFile::remove(st.gSigCachePath)) {
            throw PemlynError(err::PathFileAccess, QStringLiteral("cannot delete ") + st.gSigCachePath);
        }
        app.gSig.StripSig();
    } catch (const PemlynError&) {
        st.gNeedSaveAs = -1;
    }
}

void mnuFileSave_Click(AppContext& app) {
    app.frmMain.cmdSaveSig.press();
}

void mnuFileSaveAs_Click(AppContext& app) {
    AppState& st = app.state;
    cSig& sig = app.gSig;
    CommonDialogState& dialog = app.frmMain.CommonDialog1;
    try {
        dialog.InitDir = signatureFolder(app);
        dialog.Filter = kSaveSignatureAsFilter;
        dialog.Flags = kSaveAsFlags | kUnixFlags;
        dialog.DialogTitle = QStringLiteral("Save your Signature File As:");
        app.dialogs().ShowOpen(dialog);
        const QString name = dialog.FileName;
        if (name.isEmpty()) {
            if (sig.SigFileName.isEmpty()) {
                st.gNeedSaveAs = -1;
            }
            return;
        }
        sig.SigFileName = name;
        app.frmMain.sbTop.setPanel(1, QStringLiteral("Sig = ") + name);
        st.gNeedSaveAs = 0;
        sig.SaveSig();
        // Whether or not the save succeeded: SaveSig has reported its own failure.
        st.gLastChange = app.clock().today();
        app.frmMain.cmdReload.setEnabled(true);
    } catch (const PemlynError&) {
        if (sig.SigFileName.isEmpty()) {
            st.gNeedSaveAs = -1;
        }
    }
}

void cmdSaveSig_Click(AppContext& app) {
    cSig& sig = app.gSig;
    sig.Signature = app.frmMain.txtSignatureEditor.text();
    sig.Tag = app.frmMain.dbcTagline.text();
    // The file gets the draft box as it stands; the caches get the new body and tagline.
    sig.SaveSig();
}

void cmdSignatureDisplay_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    f.txtDisplay.setText(f.txtSignatureEditor.text() + kCrLf + TrimBlanks(f.dbcTagline.text()));
}

void cmdReload_Click(AppContext& app) {
    cSig& sig = app.gSig;
    sig.StripSig();
    sig.ReadTag();
    app.frmMain.txtDisplay.setText(sig.Signature + kCrLf + sig.Tag);
    app.frmMain.txtSignatureEditor.setText(sig.Signature);
}

void cmdSignatureClear_Click(AppContext& app) {
    app.frmMain.txtSignatureEditor.setText(QString());
}

}  // namespace pemlyn
