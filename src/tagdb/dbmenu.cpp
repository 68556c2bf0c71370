// The Database menu: "Select DB", "Create DB", "Save DB as" and "Compact / Sort".
#include "tagdb/dbmenu.h"

#include "tagdb/dbfiles.h"
#include "tagdb/importmenu.h"
#include "tagdb/jetfile.h"

#include <QFileInfo>

namespace pemlyn {

const QString kNewDatabasePrompt = QStringLiteral(
    "Enter the name of the new database. Include the '.mdb'\r\n"
    "extension. The database will be created in the program directory and become the active "
    "database.\r\n");

namespace {

// OFN_HIDEREADONLY, OFN_FILEMUSTEXIST, OFN_NOREADONLYRETURN and OFN_LONGNAMES: only an existing file
// that may be written.
constexpr long kSelectDbFlags = 2134020;

// The typed name, exactly as typed, in the program directory.
QString inProgramDir(const AppContext& app, const QString& name) {
    return app.programDir + QStringLiteral("/") + name;
}

// Why a copy failed, in the words of the one who asked for it.
QString copyFailure(int number) {
    switch (number) {
        case err::FileInUse:
            return QStringLiteral("The database is still in use.");
        case err::BadFileName:
            return QStringLiteral("The name is not a valid file name.");
        default:
            return WriteFailureReason(number);
    }
}

}  // namespace

void mnuDBSelect_Click(AppContext& app) {
    CommonDialogState& dialog = app.frmMain.CommonDialog1;
    dialog.InitDir = app.programDir;
    dialog.Filter = QStringLiteral("Pemlyn Database (*.mdb)|*.mdb");
    dialog.FilterIndex = 1;
    dialog.Flags = kSelectDbFlags;
    dialog.DialogTitle = QStringLiteral("Select the Database to Use");
    app.dialogs().ShowOpen(dialog);
    const QString name = dialog.FileName;
    if (name.isEmpty()) {
        return;
    }
    // A database of the old program is never opened, and so never written: its taglines can come
    // into a new database instead.
    if (IsJetFile(name)) {
        OfferJetImport(app, name);
        return;
    }
    app.gSig.OpenDB(name);
}

void mnuDBCreate_Click(AppContext& app) {
    const QString name =
        app.dialogs().InputBox(kNewDatabasePrompt, QStringLiteral("Creating New Database"), QString());
    if (name.isEmpty()) {
        return;
    }
    QString path = inProgramDir(app, name);
    // The engine adds ".mdb" to a name without extension: go on with the file it really makes, so that
    // the new database becomes the active one.
    const QString file = QFileInfo(path).fileName();
    if (!file.isEmpty() && !file.contains(QLatin1Char('.'))) {
        path += QStringLiteral(".mdb");
    }
    app.gSig.CloseDB();
    app.gSig.CreateDB(path);
    app.gSig.OpenDB(path);
    if (app.gSig.DBIsOpen != 0 && app.gSig.DBFileName == path) {
        app.frmMain.sbTop.showMessage(QStringLiteral("Database created: ") + path);
    }
}

void mnuDBSaveAs_Click(AppContext& app) {
    cSig& sig = app.gSig;
    if (sig.DBIsOpen == 0) {
        app.gSig.ReportNoDatabase();
        return;
    }
    const QString name =
        app.dialogs().InputBox(kNewDatabasePrompt, QStringLiteral("Copying the Open Database"), QString());
    if (name.isEmpty()) {
        return;
    }
    const QString active = sig.DBFileName;
    const QString target = inProgramDir(app, name);
    if (SameFile(target, active)) {
        app.dialogs().MsgBox(QStringLiteral("The database ") + active +
                                 QStringLiteral(" is the one in use: a copy needs another name."),
                             mb::Critical, QStringLiteral("Copying the Open Database"));
        return;
    }
    if (!ConfirmReplace(app.dialogs(), target, QStringLiteral("Copying the Open Database"))) {
        return;
    }

    // Released first: until every engine object has let go, recent changes wait in the log beside
    // the file, and a copy of the file alone would lack them.
    sig.CloseDB();
    try {
        if (HasJournal(active)) {
            throw PemlynError(err::FileInUse,
                              QStringLiteral("Could not use '%1'; file already in use.").arg(active));
        }
        CopyFileReplacing(active, target);
    } catch (const PemlynError& e) {
        app.dialogs().MsgBox(
            QStringLiteral("The database could not be copied to ") + target + QStringLiteral(".\r\n") +
                copyFailure(e.number()) + QStringLiteral("\r\nThe database in use stays as it was."),
            mb::Critical, QStringLiteral("Pemlyn Database Error #") + QString::number(e.number()));
        sig.OpenDB(active);
        return;
    }
    sig.OpenDB(target);
    if (sig.DBIsOpen != 0 && sig.DBFileName == target) {
        app.frmMain.sbTop.showMessage(QStringLiteral("Database copied to ") + target);
    }
}

void mnuDBSort_Click(AppContext& app) {
    app.gSig.SortDB();
}

}  // namespace pemlyn
