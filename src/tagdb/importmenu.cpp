/*
 * The Database menu's import and export commands, and the offer to move a legacy Jet database's
 * taglines into a new database. Both menu commands stop when no database is open, then ask for a
 * file through the shared common dialog that askForFile fills. The import passes the file to
 * ImportIntoOpenDatabase; the export also asks for an order and then calls ExportToFile.
 * OfferJetImport reads the Jet file, creates the database NewDatabaseFor names, and fills it under
 * a progress window. It opens that database only after a finished import, and removes the new
 * files after a failure or cancel.
 */
#include "tagdb/importmenu.h"

#include "tagdb/dbfiles.h"
#include "tagdb/importexport.h"
#include "tagdb/schema.h"

#include <QFileInfo>

namespace pemlyn {

namespace {

const QString kImportTitle = QStringLiteral("Import Taglines");
const QString kExportTitle = QStringLiteral("Export Taglines");

// OFN_HIDEREADONLY, OFN_FILEMUSTEXIST and OFN_LONGNAMES: an existing file, which is only read.
constexpr long kImportFlags = 2101252;
// OFN_OVERWRITEPROMPT, OFN_HIDEREADONLY, OFN_PATHMUSTEXIST, OFN_NOREADONLYRETURN and OFN_LONGNAMES.
constexpr long kExportFlags = 2132998;

const QString kImportFilter =
    QStringLiteral("Tagline Files (*)|*|Database (*.mdb)|*.mdb|Text List (*.txt)|*.txt");
const QString kExportFilter = QStringLiteral("Text List (*.txt)|*.txt|Fortune File (*)|*");

// True after the missing database has been reported, so each caller only has to return.
bool noDatabase(AppContext& app) {
    if (app.gSig.DBIsOpen != 0) {
        return false;
    }
    app.gSig.ReportNoDatabase();
    return true;
}

// The shared file dialog, opened in the program directory on the first filter; "" when cancelled.
QString askForFile(AppContext& app, const QString& filter, long flags, const QString& title) {
    // This is the same dialog state the caller sees: mnuDBExport_Click reads FilterIndex from it
    // after this call to choose the kind of file.
    CommonDialogState& dialog = app.frmMain.CommonDialog1;
    dialog.InitDir = app.programDir;
    dialog.Filter = filter;
    // The dialog is reset to the first filter on every call, so a filter picked earlier does not
    // carry over.
    dialog.FilterIndex = 1;
    dialog.Flags = flags;
    dialog.DialogTitle = title;
    app.dialogs().ShowOpen(dialog);
    return dialog.FileName;
}

}  // namespace

void mnuDBImport_Click(AppContext& app) {
    if (noDatabase(app)) {
        return;
    }
    const QString name = askForFile(app, kImportFilter, kImportFlags, QStringLiteral("Import Taglines From"));
    if (name.isEmpty()) {
        return;
    }
    const ImportResult result = ImportIntoOpenDatabase(app, name);
    // Only a done import gets the summary here; every other outcome has already been reported in a
    // box.
    if (result.outcome == ImportOutcome::Done) {
        app.dialogs().MsgBox(ImportSummaryText(result.summary), mb::Information, kImportTitle);
    }
}

void mnuDBExport_Click(AppContext& app) {
    if (noDatabase(app)) {
        return;
    }
    const CommonDialogState& dialog = app.frmMain.CommonDialog1;
    const QString name =
        askForFile(app, kExportFilter, kExportFlags, QStringLiteral("Export the Taglines To"));
    if (name.isEmpty()) {
        return;
    }
    // Filter 2 is "Fortune File (*)". Any other index, including the default 1, writes a text
    // list.
    const TaglineFileKind kind =
        dialog.FilterIndex == 2 ? TaglineFileKind::Fortune : TaglineFileKind::TextList;
    if (!ConfirmReplace(app.dialogs(), name, kExportTitle)) {
        return;
    }
    const int order = app.dialogs().MsgBox(
        QStringLiteral("Export the taglines in alphabetical order?\r\n") +
            QStringLiteral("Yes: in the order of their text. No: in the order of their record numbers."),
        mb::YesNoCancel + mb::Question, kExportTitle);
    // Cancel, or any answer other than Yes or No, ends the export before anything is written.
    if (order != mb::Yes && order != mb::No) {
        return;
    }
    const std::optional<long> written =
        ExportToFile(app, name, kind, order == mb::Yes ? ExportOrder::ByText : ExportOrder::ByRecordNumber);
    // Null means ExportToFile has already shown its failure in a box.
    if (!written) {
        return;
    }
    QString text = QStringLiteral("%1 taglines were written to ").arg(*written) + name + QLatin1Char('.');
    if (kind == TaglineFileKind::Fortune) {
        text += QStringLiteral("\r\nRun strfile on it to make the index that fortune reads.");
    }
    app.dialogs().MsgBox(text, mb::Information, kExportTitle);
}

QString NewDatabaseFor(const AppContext& app, const QString& jetFile) {
    // completeBaseName drops only the last suffix, so "my.tags.mdb" gives the base "my.tags".
    const QString base = app.programDir + QLatin1Char('/') + QFileInfo(jetFile).completeBaseName();
    // Tries "<base>.mdb", then "<base> (2).mdb", "(3)" and so on, and returns the first free name.
    // If old.mdb is taken, the result is "old (2).mdb".
    for (int i = 1;; ++i) {
        const QString candidate =
            base + (i == 1 ? QString() : QStringLiteral(" (%1)").arg(i)) + QStringLiteral(".mdb");
        const QFileInfo info(candidate);
        // QFileInfo::exists follows symlinks, so a dangling link counts as absent; the isSymLink
        // test keeps such a name from being handed out.
        if (!info.exists() && !info.isSymLink()) {
            return candidate;
        }
    }
}

void OfferJetImport(AppContext& app, const QString& jetFile) {
    const QString target = NewDatabaseFor(app, jetFile);
    const int answer = app.dialogs().MsgBox(
        jetFile + QStringLiteral(" is an old Jet (Access) database, which Pemlyn cannot use as it is.\r\n") +
            QStringLiteral("Import its taglines into the new database ") + target +
            QStringLiteral("? The old file stays as it is."),
        mb::OkCancel + mb::Question, QStringLiteral("Select the Database to Use"));
    if (answer != mb::Ok) {
        return;
    }

    std::optional<ImportSummary> summary;
    // Tells the catch whether the target was made by this call, so it never removes a file that
    // was there before.
    bool created = false;
    try {
        const std::optional<QStringList> taglines = ReadTaglineSource(app, jetFile);
        // Null means the user cancelled the choice of a column, and nothing has been created yet.
        if (!taglines) {
            return;
        }
        if (!HoldsTaglines(*taglines)) {
            app.dialogs().MsgBox(
                QStringLiteral("The file ") + jetFile +
                    QStringLiteral(" holds no taglines.\r\nThe database in use stays as it was."),
                mb::Exclamation, kImportTitle);
            return;
        }
        auto db = engine::DBEngine::Workspaces(0)->CreateDatabase(target,
                                                                  QString::fromLatin1(engine::dbLangGeneral));
        created = true;
        CreateTaglineTable(*db);
        {
            const std::unique_ptr<Progress> progress = app.dialogs().ShowProgress(
                QStringLiteral("Importing the taglines of ") + QFileInfo(jetFile).fileName(), kImportTitle);
            summary = AddTaglines(*db, *taglines, *progress);
        }
        db->Close();
    } catch (const PemlynError& e) {
        if (created) {
            RemoveDatabaseFiles(target);
        }
        app.dialogs().MsgBox(
            QStringLiteral("The taglines could not be imported from ") + jetFile + QStringLiteral(".\r\n") +
                e.description() + QStringLiteral("\r\nThe database in use stays as it was."),
            mb::Critical, QStringLiteral("Pemlyn Import Error #") + QString::number(e.number()));
        return;
    }
    // A null summary without a throw means the import was cancelled in the progress window, so the
    // partly filled file is removed.
    if (!summary) {
        RemoveDatabaseFiles(target);
        app.dialogs().MsgBox(
            QStringLiteral("The import was cancelled.\r\nThe database in use stays as it was."),
            mb::Information, kImportTitle);
        return;
    }
    app.gSig.OpenDB(target);
    // The summary is shown only if OpenDB actually left the new database open.
    if (app.gSig.DBIsOpen != 0 && app.gSig.DBFileName == target) {
        app.dialogs().MsgBox(ImportSummaryText(*summary), mb::Information, kImportTitle);
    }
}

}  // namespace pemlyn
