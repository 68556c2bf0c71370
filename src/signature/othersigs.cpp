// Other signature files: templates filled with the tagline of every rotation, and their list in the
// Options menu.
#include "signature/othersigs.h"

#include "core/textfiles.h"
#include "signature/signaturefile.h"

#include <QDir>
#include <QFileInfo>

namespace pemlyn {

namespace {

const QString kTitle = QStringLiteral("Other Signature Files");
// Replaced by FillTemplate with letter case as written, so %tagline% in a template stays as it is.
const QString kPlaceholder = QStringLiteral("%TAGLINE%");
// OFN_HIDEREADONLY, OFN_FILEMUSTEXIST and OFN_LONGNAMES: an existing template.
constexpr long kTemplateFlags = 2101252;

// toHtmlEscaped leaves the single quote as it is, hence the extra step; CR LF is replaced before a
// lone LF, else "a\r\nb" would become "a\r<br>b" instead of "a<br>b".
QString escapedForHtml(const QString& text) {
    QString out = text.toHtmlEscaped();
    out.replace(u'\'', QStringLiteral("&#39;"));
    // A line break of the tagline is one in the page too.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    out.replace(u'\n', QStringLiteral("<br>"));
    return out;
}

// Why a file could not be used, in a few words.
QString reasonOf(const PemlynError& e) {
    // A refused file carries its own wording, which is used in place of the one picked by error
    // number.
    if (const auto* refused = dynamic_cast<const TextFileRefused*>(&e)) {
        return refused->reason();
    }
    switch (e.number()) {
        case err::FileNotFound:
            return QStringLiteral("does not exist");
        case err::PathNotFound:
            return QStringLiteral("is in a folder that does not exist");
        case err::PermissionDenied:
            return QStringLiteral("may not be written or read (permission denied)");
        case err::DiskFull:
            return QStringLiteral("does not fit on the disk");
        default:
            return QStringLiteral("could not be used (error %1)").arg(e.number());
    }
}

// One line of the Options list, e.g. "work: /home/u/w.txt → /home/u/w.sig (CR LF)".
QString describe(const OtherSignature& s) {
    return s.name + QStringLiteral(": ") + s.templateFile + QStringLiteral(" \u2192 ") + s.outputFile +
           (s.windowsLineEndings ? QStringLiteral(" (CR LF)") : QString());
}

// Asks in turn for the name, the template, the output file and the line endings; an empty answer
// or a clash at any step returns with the list unchanged, and the entry is only appended at the
// end.
void addOne(AppContext& app) {
    std::vector<OtherSignature>& list = app.state.otherSignatures;
    const QString name =
        app.dialogs()
            .InputBox(QStringLiteral("A short name for the new signature file (pemlyn --print --target NAME "
                                     "prints it):"),
                      kTitle, QString())
            .trimmed();
    // A name of blanks only counts as cancelled, since the answer was trimmed.
    if (name.isEmpty()) {
        return;
    }
    // Names are unique without regard to letter case, the way FindOtherSignature looks them up, so
    // "Work" is refused when "work" exists.
    if (FindOtherSignature(app, name)) {
        app.dialogs().MsgBox(QStringLiteral("There is a signature file named ") + name +
                                 QStringLiteral(" already: choose another name."),
                             mb::Exclamation, kTitle);
        return;
    }
    CommonDialogState& dialog = app.frmMain.CommonDialog1;
    dialog.InitDir = QDir::homePath();
    dialog.Filter = QStringLiteral("Templates (*.txt;*.html;*.htm)|*.txt;*.html;*.htm|All Files (*.*)|*.*");
    dialog.FilterIndex = 1;
    dialog.Flags = kTemplateFlags;
    dialog.DialogTitle = QStringLiteral("Choose the Template (%TAGLINE% in it becomes the tagline)");
    // Cleared so that an empty name after the dialog means no template was chosen.
    dialog.FileName.clear();
    app.dialogs().ShowOpen(dialog);
    const QString templateFile = dialog.FileName;
    if (templateFile.isEmpty()) {
        return;
    }
    const QFileInfo info(templateFile);
    // The offer sits next to the template: /home/u/work.html gives /home/u/work.sig.html,
    // /home/u/a.b.txt gives /home/u/a.b.sig.
    const QString offered = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".sig") +
                            (IsHtmlTemplate(templateFile) ? QStringLiteral(".html") : QString());
    const QString output = app.dialogs()
                               .InputBox(QStringLiteral("The signature file to write from ") + templateFile +
                                             QStringLiteral(":"),
                                         kTitle, offered)
                               .trimmed();
    if (output.isEmpty()) {
        return;
    }
    // A relative answer is taken from the home folder ("sigs/w.sig" becomes <home>/sigs/w.sig);
    // backslashes count as separators.
    const QString outputPath = QFileInfo(QDir::home(), QDir::fromNativeSeparators(output)).absoluteFilePath();
    // A rotation reads the template and writes the main file, so an output on either would
    // overwrite one of them.
    if (QFileInfo(outputPath) == info || outputPath == app.gSig.SigFileName) {
        app.dialogs().MsgBox(QStringLiteral("The file to write must be another one than the template and the "
                                            "main signature file."),
                             mb::Exclamation, kTitle);
        return;
    }
    // No is the default button: only an explicit Yes gives CR LF.
    const bool crlf = app.dialogs().MsgBox(QStringLiteral("End the lines of ") + outputPath +
                                               QStringLiteral(" the Windows way (CR LF)?"),
                                           mb::YesNo | mb::Question | mb::DefaultButton2, kTitle) == mb::Yes;
    // The template is kept as an absolute path, so it is found whatever the current folder later
    // is.
    list.push_back({name, info.absoluteFilePath(), outputPath, crlf});
}

}  // namespace

// Only the last suffix counts, letter case ignored: "Sig.HTM" is HTML, "page.html.txt" is not.
bool IsHtmlTemplate(const QString& templateFile) {
    const QString suffix = QFileInfo(templateFile).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

// Works on a copy, since replace changes the string it is called on.
QString FillTemplate(const QString& templateText, const QString& tagline, bool html) {
    QString text = templateText;
    return text.replace(kPlaceholder, html ? escapedForHtml(tagline) : tagline);
}

// Each template is read again on every call, so edits to it show in the next rotation.
bool WriteOtherSignatures(AppContext& app, const QString& tagline) {
    QStringList failures;
    for (const OtherSignature& s : app.state.otherSignatures) {
        QString templateText;
        try {
            templateText = ReadSignatureFile(s.templateFile);
            // The file gets one line break after its last line, as the signature file does.
            if (templateText.endsWith(QStringLiteral("\r\n"))) {
                templateText.chop(2);
            }
        } catch (const PemlynError& e) {
            failures << s.name + QStringLiteral(": the template ") + s.templateFile + u' ' + reasonOf(e) +
                            u'.';
            // A template that cannot be read leaves its output file as it was.
            continue;
        }
        try {
            const PreparedSignature out = PrepareSignatureFile(
                s.outputFile, FillTemplate(templateText, tagline, IsHtmlTemplate(s.templateFile)),
                s.windowsLineEndings ? LineBreak::CrLf : LineBreak::Lf);
            // Commit is reached only when preparing succeeded; a throw there goes straight to the
            // catch.
            out.file->commit();
        } catch (const PemlynError& e) {
            failures << s.name + QStringLiteral(": ") + s.outputFile + u' ' + reasonOf(e) + u'.';
        }
    }
    // All failures go into one box after every file was tried, and the call reports false.
    if (failures.isEmpty()) {
        return true;
    }
    app.dialogs().MsgBox(QStringLiteral("Not written with the new tagline (the others were): ") +
                             failures.join(QStringLiteral(" ")),
                         mb::Critical, kTitle);
    return false;
}

// The first entry in list order that matches; a copy is returned.
std::optional<OtherSignature> FindOtherSignature(const AppContext& app, const QString& name) {
    for (const OtherSignature& s : app.state.otherSignatures) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) {
            return s;
        }
    }
    return std::nullopt;
}

// The list is shown again after each add or remove, until the box is dismissed.
void mnuOptionsOtherSigs_Click(AppContext& app) {
    for (;;) {
        std::vector<OtherSignature>& list = app.state.otherSignatures;
        QStringList items;
        for (const OtherSignature& s : list) {
            items << describe(s);
        }
        const QString add = QStringLiteral("Add a signature file\u2026");
        items << add;
        const int chosen = app.dialogs().ChooseItem(
            QStringLiteral("Every rotation writes its tagline into these signature files too, each made from "
                           "its template (%TAGLINE% marks the place). Choose one to remove it, or add one:"),
            kTitle, items);
        // A negative index means the box was closed without a choice.
        if (chosen < 0) {
            return;
        }
        // The add entry is always last, so its index equals the list's size: with two entries,
        // index 2 adds.
        if (chosen == items.size() - 1) {
            addOne(app);
            continue;
        }
        // Items were built in list order, so the index picks the same entry in the list.
        const OtherSignature s = list.at(static_cast<size_t>(chosen));
        if (app.dialogs().MsgBox(
                QStringLiteral("Remove ") + s.name +
                    QStringLiteral(" from the list? Its template and file stay as they are."),
                mb::YesNo | mb::Question, kTitle) == mb::Yes) {
            // Only the entry goes; no file is deleted.
            list.erase(list.begin() + chosen);
        }
    }
}

}  // namespace pemlyn
