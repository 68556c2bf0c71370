#include "app/printsig.h"

#include "core/textfiles.h"
#include "signature/sigfiles.h"
#include "signature/timer.h"
#include "state/settings.h"
#include "tagdb/starter.h"

namespace pemlyn {

namespace {

bool signatureFileKnown(const QString& name) {
    return !name.isEmpty() && name != QLatin1String("unknown value");
}

// The file's bytes on `out`; 1 with a box when it cannot be read.
int printFile(AppContext& app, const QString& file, const std::function<void(const QByteArray&)>& out) {
    QByteArray bytes;
    try {
        bytes = ReadFileBytes(file);
    } catch (const PemlynError& e) {
        const QString what = QStringLiteral("The signature file ") + file;
        QString text;
        if (const auto* refused = dynamic_cast<const TextFileRefused*>(&e)) {
            text = what + u' ' + refused->reason();
        } else if (e.number() == err::FileNotFound || e.number() == err::PathNotFound) {
            text = what + QStringLiteral(" does not exist.");
        } else if (e.number() == err::PermissionDenied) {
            text = what + QStringLiteral(" cannot be read: permission denied.");
        } else {
            text = what + QStringLiteral(" could not be read (") + e.description() + QStringLiteral(").");
        }
        app.dialogs().MsgBox(text, mb::Critical,
                             QStringLiteral("Pemlyn Error # ") + QString::number(e.number()));
        return 1;
    }
    out(bytes);
    return 0;
}

}  // namespace

int RunPrint(AppContext& app, const PrintRequest& request, const std::function<HandOffAnswer()>& askRunning,
             const std::function<void(const QByteArray&)>& out,
             const std::function<void(const QString&)>& say) {
    AppState& st = app.state;
    st.gSigCachePath = app.programDir + QStringLiteral("/QV-0032.SMV");
    st.gTagCachePath = app.programDir + QStringLiteral("/QV-0033.SMV");
    LoadSettings(app);
    if (!signatureFileKnown(app.gSig.SigFileName)) {
        app.dialogs().MsgBox(
            QStringLiteral("No signature file is chosen yet: start Pemlyn and choose one with "
                           "File | Select Signature File."),
            mb::Critical, QStringLiteral("No Filename Selected"));
        return 1;
    }
    if (!request.next) {
        return printFile(app, app.gSig.SigFileName, out);
    }

    // A running window is the only writer of the signature: it makes the change.
    if (app.instance().PrevInstance()) {
        const HandOffAnswer answer = askRunning();
        if (answer.done) {
            return printFile(app, answer.text.isEmpty() ? app.gSig.SigFileName : answer.text, out);
        }
        say(QStringLiteral("Pemlyn: the tagline was not changed: ") + answer.text +
            QStringLiteral("; this is the current signature."));
        return printFile(app, app.gSig.SigFileName, out);
    }

    // A home set up with --set alone gets its starter database here, as a first unload would.
    InstallStarterDatabase(app);
    const QString dbFileName = app.gSig.DBFileName;
    if (FileExists(dbFileName) == 0) {
        // Said plainly: the window's box for it carries only the engine's number.
        app.dialogs().MsgBox(
            QStringLiteral("The tagline database ") + dbFileName +
                QStringLiteral(" does not exist. Choose one in Pemlyn with Database | Select DB."),
            mb::Critical, QStringLiteral("Pemlyn Database Error #3024"));
        return 1;
    }
    app.gSig.OpenDB(dbFileName);
    if (app.gSig.DBIsOpen == 0) {
        return 1;  // OpenDB has said why; nothing was written
    }
    app.gSig.ReadTag();
    app.gSig.StripSig();
    ChangeAndSaveTag(app);
    // The record and day reach the settings as at the end of any rotation run.
    SaveSettings(app);
    app.gSig.CloseDB();
    return printFile(app, app.gSig.SigFileName, out);
}

HandOffAnswer ChangeTagForPrint(AppContext& app, bool idle) {
    FrmMain& f = app.frmMain;
    if (!idle || RunningHandlers() > 0) {
        return {false,
                QStringLiteral("Pemlyn is busy with a command or waits for an answer in one of its windows")};
    }
    if (f.cmdTimer.caption() == QLatin1String("Stop Demo")) {
        return {false, QStringLiteral("Pemlyn is showing its demonstration")};
    }
    if (app.state.gNeedSaveAs == -1 || !signatureFileKnown(app.gSig.SigFileName)) {
        return {false, QStringLiteral("no signature file is chosen in the running Pemlyn")};
    }
    if (app.gSig.DBIsOpen == 0) {
        return {false, QStringLiteral("no tagline database is open in the running Pemlyn")};
    }
    // The tray's "Change Tag Now!".
    f.IconFunction(2).press();
    return {true, app.gSig.SigFileName};
}

}  // namespace pemlyn
