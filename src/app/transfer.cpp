#include "app/transfer.h"

#include "app/settings.h"
#include "tagdb/dbfiles.h"
#include "tagdb/importexport.h"
#include "tagdb/repair.h"
#include "tagdb/starter.h"

namespace pemlyn {

std::optional<TransferRequest> ParseTransferArguments(const QStringList& arguments) {
    if (arguments == QStringList{QStringLiteral("--check")}) {
        return TransferRequest{TransferRequest::Kind::Check, QString()};
    }
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--check") && !arguments[1].isEmpty()) {
        return TransferRequest{TransferRequest::Kind::Check, arguments[1]};
    }
    if (arguments.size() != 2 || arguments[1].isEmpty()) {
        return std::nullopt;
    }
    if (arguments[0] == QLatin1String("--import")) {
        return TransferRequest{TransferRequest::Kind::Import, arguments[1]};
    }
    if (arguments[0] == QLatin1String("--export")) {
        return TransferRequest{TransferRequest::Kind::Export, arguments[1]};
    }
    return std::nullopt;
}

namespace {

// The summary box's lines, for a terminal.
QString withLineFeeds(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

int RunTransfer(AppContext& app, const TransferRequest& request,
                const std::function<void(const QString&)>& out) {
    // The running program holds its database for itself; say so rather than fail on the lock.
    const bool ownFile = request.kind == TransferRequest::Kind::Check && !request.file.isEmpty();
    if (!ownFile && app.instance().PrevInstance()) {
        app.dialogs().MsgBox(QStringLiteral("Pemlyn is running: close it first, or use its Database menu."),
                             mb::Critical, QStringLiteral("Pemlyn is already running!"));
        return 1;
    }
    LoadSettings(app);
    if (request.kind == TransferRequest::Kind::Check) {
        // Nothing is made or opened here beyond the one file, and no box is shown.
        return CheckTaglineDatabase(ownFile ? request.file : app.gSig.DBFileName, out);
    }
    InstallStarterDatabase(app);
    const QString dbFileName = app.gSig.DBFileName;
    app.gSig.OpenDB(dbFileName);
    if (app.gSig.DBIsOpen == 0) {
        return 1;
    }
    int status = 1;
    if (request.kind == TransferRequest::Kind::Import) {
        const ImportResult result = ImportIntoOpenDatabase(app, request.file);
        if (result.outcome == ImportOutcome::Done) {
            out(withLineFeeds(ImportSummaryText(result.summary)));
            status = 0;
        }
    } else if (ConfirmReplace(app.dialogs(), request.file, QStringLiteral("Export Taglines"))) {
        const std::optional<long> written =
            ExportToFile(app, request.file, ExportKindForName(request.file), ExportOrder::ByRecordNumber);
        if (written) {
            out(QStringLiteral("Taglines written to %1: %2").arg(request.file).arg(*written));
            status = 0;
        }
    }
    app.gSig.CloseDB();
    return status;
}

}  // namespace pemlyn
