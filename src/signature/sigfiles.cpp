// The signature record and its files: FileExists, ReadTag, StripSig and SaveSig.
#include "signature/sigfiles.h"

#include "core/textfiles.h"
#include "signature/frmsig.h"
#include "signature/othersigs.h"
#include "signature/signaturefile.h"
#include "state/appcontext.h"
#include "tagdb/repair.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemlyn {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

int16_t FileExists(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(u'\0'))) {
        return 0;
    }
    // Non-blocking: a pipe must not stall the program. Only a plain file counts.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    struct stat st {};
    const bool isFile = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return isFile ? -1 : 0;
}

void ReportReadError(AppContext& app, const QString& path, const PemlynError& error) {
    QString text;
    if (const auto* refused = dynamic_cast<const TextFileRefused*>(&error)) {
        text = QStringLiteral("The file ") + path + QStringLiteral(" ") + refused->reason();
    } else {
        text = QStringLiteral("The file ") + path + QStringLiteral(" could not be read.");
    }
    app.dialogs().MsgBox(text, mb::Critical | mb::OkCancel,
                         QStringLiteral("Pemlyn Error # ") + QString::number(error.number()));
}

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ') {
        ++first;
    }
    while (last > first && text[last - 1] == u' ') {
        --last;
    }
    return text.mid(first, last - first);
}

int32_t RecordNumber(const QVariant& id) {
    bool ok = false;
    const qlonglong n = id.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) {
        throw PemlynError(err::Overflow, QStringLiteral("Overflow"));
    }
    return static_cast<int32_t>(n);
}

namespace {

// Whether record `id` holds exactly `text`: then it is the record a seek for the text finds (the key
// is unique), found by its number without comparing texts. Not so for a text typed or chosen since
// the last pick, nor in a table without the number's index.
bool recordHolds(engine::Recordset& rs, int32_t id, const QString& text) {
    try {
        rs.setIndex(QStringLiteral("RecordID"));
        rs.Seek(QStringLiteral("="), QVariant::fromValue<qlonglong>(id));
        return !rs.NoMatch() && rs.Value(QStringLiteral("TagText")).toString() == text;
    } catch (const PemlynError&) {
        return false;
    }
}

}  // namespace

void cSig::ReadTag() {
    const QString& cache = app_.state.gTagCachePath;
    if (FileExists(cache) == 0) {
        return;
    }
    try {
        Tag = ReadCacheFile(cache);
    } catch (const PemlynError& e) {
        ReportReadError(app_, cache, e);
    }
}

void cSig::StripSig() {
    AppState& st = app_.state;
    FrmMain& form = app_.frmMain;

    if (FileExists(st.gSigCachePath) == -1) {
        QString body;
        try {
            body = ReadCacheFile(st.gSigCachePath);
        } catch (const PemlynError& e) {
            ReportReadError(app_, st.gSigCachePath, e);
            return;
        }
        // The signature file itself is not read, even when it changed since the cache was written.
        Signature = body;
        form.txtDisplay.setText(Signature + kCrLf + Tag);
        form.txtSignatureEditor.setText(Signature);
        form.sbTop.setPanel(1, QStringLiteral("Sig =  ") + SigFileName);
        return;
    }

    if (FileExists(SigFileName) == -1) {
        bool chosen = false;
        if (!ShowFrmSig(app_, &chosen)) {
            return;  // the file could not be read; the failure has been shown
        }
        if (st.gDialogResult == 2) {
            return;
        }
        form.txtSignatureEditor.setText(Signature);
        form.txtDisplay.setText(Signature + kCrLf + Tag);
        // The chosen body is kept at once: until a save wrote the cache, every start asked again.
        if (chosen) {
            try {
                WriteCacheFile(st.gSigCachePath, Signature);
            } catch (const PemlynError& e) {
                app_.dialogs().MsgBox(QStringLiteral("Undocumented error # ") + QString::number(e.number()),
                                      mb::Critical | mb::OkCancel, QStringLiteral("Pemlyn Error"));
            }
        }
    }
}

void cSig::SaveSig() {
    AppState& st = app_.state;
    FrmMain& form = app_.frmMain;

    if (st.gNeedSaveAs == -1) {
        app_.dialogs().MsgBox(QStringLiteral("Sorry, you must use Save As"), mb::Critical,
                              QStringLiteral("No Filename Selected"));
        return;
    }
    // Nothing is written that the next start could not read back: refused whole, before any file.
    for (const QString& text : {form.txtDisplay.text(), Signature, Tag}) {
        const QString problem = TextFileProblem(text);
        if (!problem.isEmpty()) {
            app_.dialogs().MsgBox(QStringLiteral("The signature ") + problem +
                                      QStringLiteral(" and was not saved.") +
                                      (problem == QStringLiteral("is larger than 1 MB")
                                           ? QStringLiteral(" Shorten it and save again.")
                                           : QString()),
                                  mb::Critical, QStringLiteral("Pemlyn Error"));
            return;
        }
    }
    // The body cache is what the next run reads the body from: without it that run would take the
    // whole signature file, this tagline included, for the body, and the file would grow by a tagline
    // each time. So a signature that the body cache cannot follow is not written: both are made ready
    // beside their files first, and put in place only when both could be.
    bool bodyKept = false;
    if (FileExists(st.gSigCachePath) == -1) {
        try {
            bodyKept = ReadCacheFile(st.gSigCachePath) == Signature;
        } catch (const PemlynError&) {
            // Unreadable: written anew below.
        }
    }
    try {
        const PreparedSignature signature =
            PrepareSignatureFile(SigFileName, form.txtDisplay.text(),
                                 st.gWindowsLineEndings != 0 ? LineBreak::CrLf : LineBreak::Lf);
        std::unique_ptr<PendingFile> body;
        if (!bodyKept) {
            try {
                body = PrepareCacheFile(st.gSigCachePath, Signature);
            } catch (const PemlynError& e) {
                app_.dialogs().MsgBox(QStringLiteral("The signature file was not changed: ") +
                                          st.gSigCachePath +
                                          QStringLiteral(", which keeps the signature for the next start, "
                                                         "could not be written."),
                                      mb::Critical | mb::OkCancel,
                                      QStringLiteral("Pemlyn Error # ") + QString::number(e.number()));
                return;
            }
        }
        // A shuffled pick is used up before it is written: a run killed in between skips it rather
        // than show it twice; a file that cannot be written gives it back.
        TakeShufflePick();
        // The signature file first: the caches describe what it holds, so they follow only once it
        // has been written.
        try {
            signature.file->commit();
        } catch (const PemlynError&) {
            GiveShufflePickBack();
            throw;
        }
        if (body) {
            body->commit();
        }
        WriteCacheFile(st.gTagCachePath, Tag);
        // Every other signature file gets the same tagline; one that fails is said, the rest written.
        WriteOtherSignatures(app_, Tag);
        form.sbTop.showMessage(QStringLiteral("Signature saved to ") + SigFileName);
        if (signature.becameUtf8) {
            // Said once: from now on the file reads as UTF-8.
            app_.dialogs().MsgBox(
                QStringLiteral("The signature file ") + SigFileName +
                    QStringLiteral(" was in Windows-1252 (Latin-1), which cannot hold every character of the "
                                   "new tagline. It is written in UTF-8 from now on: set your mail or news "
                                   "program to read it as UTF-8."),
                mb::Information, QStringLiteral("Signature File Encoding"));
        }

        const std::shared_ptr<engine::Recordset> rs = TaglineRS;
        const QString text = TrimBlanks(Tag);
        if (!recordHolds(engine::deref(rs), st.gRecord, text)) {
            rs->setIndex(QStringLiteral("PrimaryKey"));
            rs->MoveFirst();
            SeekRepairing(app_, *rs, text);
            if (rs->NoMatch()) {
                app_.dialogs().MsgBox(QStringLiteral("No Match on seek"), mb::OkOnly,
                                      QStringLiteral("TaglineRS.Seek error"));
                return;
            }
            st.gRecord = RecordNumber(rs->Value(QStringLiteral("ID")));
        }
        st.gLastChange = app_.clock().today();
        st.lastChangeTime = app_.clock().now();
        form.cmdReload.setEnabled(true);
    } catch (const PemlynError& e) {
        if (e.number() == err::PathNotFound) {
            app_.dialogs().MsgBox(
                QStringLiteral(
                    "The sig file stored in the registry has been moved or deleted. Reselect your Sig file."),
                mb::Critical | mb::OkCancel, QStringLiteral("Pemlyn Error # ") + QString::number(e.number()));
        } else {
            app_.dialogs().MsgBox(QStringLiteral("Undocumented error # ") + QString::number(e.number()),
                                  mb::Critical | mb::OkCancel, QStringLiteral("Pemlyn Error"));
        }
    }
}

}  // namespace pemlyn
