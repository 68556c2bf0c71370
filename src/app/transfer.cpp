#include "app/transfer.h"

#include "state/settings.h"
#include "tagdb/dbfiles.h"
#include "tagdb/importexport.h"
#include "tagdb/jetfile.h"
#include "tagdb/repair.h"
#include "tagdb/starter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace pemlyn {

namespace {

const QString kImportTitle = QStringLiteral("Import Taglines");
const QString kStandardInput = QStringLiteral("-");

// The summary box's lines, for a terminal.
QString withLineFeeds(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// One source of an import as the command line gave it, or as a folder of it held it.
struct Source {
    QString name;  // as the user wrote it (or folder/file)
    bool fromFolder = false;
    QString sameAs;      // skipped: the name under which its file was taken already
    QString skipReason;  // skipped for another reason
    QStringList taglines;
    ImportSummary summary;
    bool skipped() const { return !sameAs.isEmpty() || !skipReason.isEmpty(); }
};

// The file an import reads for a name: a fortune file's text for its index, the file a link points
// to; names of the same file give the same key.
QString fileKey(const QString& name) {
    if (name == kStandardInput) {
        return name;
    }
    const QFileInfo text(FortuneTextFile(name));
    const QString canonical = text.canonicalFilePath();
    return canonical.isEmpty() ? text.absoluteFilePath() : canonical;
}

// A strfile index beside its text file.
bool isFortuneIndex(const QFileInfo& file) {
    return file.fileName().endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive) &&
           FortuneTextFile(file.filePath()) != file.filePath();
}

// The sources in the order given, each folder replaced by its files in the order of their names.
std::vector<Source> listSources(const QStringList& names) {
    std::vector<Source> sources;
    QHash<QString, QString> taken;
    auto add = [&](const QString& name, bool fromFolder) {
        Source source;
        source.name = name;
        source.fromFolder = fromFolder;
        const QString key = fileKey(name);
        const auto first = taken.constFind(key);
        if (first != taken.constEnd()) {
            if (fromFolder) {
                return;  // a second name of a file already taken: nothing to say
            }
            source.sameAs = *first;
        } else {
            taken.insert(key, name);
        }
        sources.push_back(source);
    };
    for (const QString& name : names) {
        const QFileInfo info(name);
        if (name == kStandardInput || !info.isDir()) {
            add(name, false);
            continue;
        }
        const QDir folder(name);
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
            if (!isFortuneIndex(file)) {
                add(folder.filePath(file.fileName()), true);
            }
        }
    }
    return sources;
}

QString summaryLine(const Source& source) {
    const QString name = source.name == kStandardInput ? QStringLiteral("standard input") : source.name;
    if (!source.sameAs.isEmpty()) {
        return name + QStringLiteral(": skipped, the same file as ") + source.sameAs;
    }
    if (!source.skipReason.isEmpty()) {
        return name + QStringLiteral(": skipped, ") + source.skipReason;
    }
    return name + QStringLiteral(": %1 added, %2 duplicates, %3 too long or empty")
                      .arg(source.summary.added)
                      .arg(source.summary.duplicates)
                      .arg(source.summary.unusable);
}

void refuse(AppContext& app, const QString& text) {
    app.dialogs().MsgBox(text + QStringLiteral("\r\nNo tagline was added."), mb::Exclamation, kImportTitle);
}

// Reads every source; false after a box when one cannot be read (nothing is added then).
bool readSources(AppContext& app, std::vector<Source>& sources, const CommandLineRequest& request,
                 const TransferStreams& streams) {
    const JetColumnChoice choice{request.table, request.column};
    for (Source& source : sources) {
        if (source.skipped()) {
            continue;
        }
        const QString& name = source.name;
        try {
            if (name == kStandardInput) {
                source.taglines =
                    SplitTaglineText(DecodeTaglineText(streams.input(kMaxTaglineFileBytes + 1)));
            } else {
                if (SameFile(name, app.gSig.DBFileName)) {
                    refuse(app,
                           QStringLiteral("The database ") + name +
                               QStringLiteral(" is the one in use: its taglines are all there already."));
                    return false;
                }
                // A folder's fortune files and text lists: its databases are sources of their own.
                if (source.fromFolder && (IsJetFile(name) || IsSqliteFile(name))) {
                    source.skipReason = QStringLiteral("a database (name it on its own to import it)");
                    continue;
                }
                source.taglines = *ReadTaglineSource(app, name, &choice);
            }
        } catch (const TaglineFileRefused& e) {
            if (source.fromFolder) {
                source.skipReason = QStringLiteral("it ") + e.reason().chopped(1);
                continue;
            }
            app.dialogs().MsgBox(QStringLiteral("The taglines could not be imported.\r\n") +
                                     ImportFailureText(name, e) + QStringLiteral("\r\nNo tagline was added."),
                                 mb::Critical,
                                 QStringLiteral("Pemlyn Import Error #") + QString::number(e.number()));
            return false;
        } catch (const PemlynError& e) {
            app.dialogs().MsgBox(QStringLiteral("The taglines could not be imported.\r\n") +
                                     ImportFailureText(name, e) + QStringLiteral("\r\nNo tagline was added."),
                                 mb::Critical,
                                 QStringLiteral("Pemlyn Import Error #") + QString::number(e.number()));
            return false;
        }
        if (!source.fromFolder && !HoldsTaglines(source.taglines)) {
            refuse(app, (name == kStandardInput ? QStringLiteral("Standard input")
                                                : QStringLiteral("The file ") + name) +
                            QStringLiteral(" holds no taglines."));
            return false;
        }
    }
    return true;
}

int importSources(AppContext& app, const CommandLineRequest& request, const TransferStreams& streams) {
    std::vector<Source> sources = listSources(request.sources);
    if (!readSources(app, sources, request, streams)) {
        return 1;
    }
    std::vector<QStringList> sets;
    for (const Source& source : sources) {
        sets.push_back(source.taglines);
    }
    std::optional<std::vector<ImportSummary>> summaries;
    try {
        const QString what = sources.size() == 1 ? QFileInfo(sources.front().name).fileName()
                                                 : QStringLiteral("%1 sources").arg(sources.size());
        const std::unique_ptr<Progress> progress =
            app.dialogs().ShowProgress(QStringLiteral("Importing the taglines of ") + what, kImportTitle);
        summaries = AddTaglineSets(*app.gSig.database(), sets, *progress);
    } catch (const PemlynError& e) {
        app.dialogs().MsgBox(
            QStringLiteral("The taglines could not be imported.\r\nThe tagline database refused "
                           "them: ") +
                e.description() + QStringLiteral("\r\nNo tagline was added."),
            mb::Critical, QStringLiteral("Pemlyn Import Error #") + QString::number(e.number()));
        return 1;
    }
    if (!summaries) {
        return 1;  // only a window's progress can be cancelled
    }
    ImportSummary total;
    QStringList lines;
    for (size_t i = 0; i < sources.size(); ++i) {
        sources[i].summary = (*summaries)[i];
        total.added += sources[i].summary.added;
        total.duplicates += sources[i].summary.duplicates;
        total.unusable += sources[i].summary.unusable;
        lines << summaryLine(sources[i]);
    }
    // One source: its summary is the total.
    if (sources.size() > 1) {
        streams.out(lines.join(QLatin1Char('\n')));
    }
    streams.out(withLineFeeds(ImportSummaryText(total)));
    return 0;
}

int exportTaglines(AppContext& app, const CommandLineRequest& request, const TransferStreams& streams) {
    if (request.target != kStandardInput) {
        if (!ConfirmReplace(app.dialogs(), request.target, QStringLiteral("Export Taglines"))) {
            return 1;
        }
        const std::optional<long> written =
            ExportToFile(app, request.target, ExportKindForName(request.target), ExportOrder::ByRecordNumber);
        if (!written) {
            return 1;
        }
        streams.out(QStringLiteral("Taglines written to %1: %2").arg(request.target).arg(*written));
        return 0;
    }
    try {
        // Standard output: the data and nothing else, so that it can go on down a pipe.
        streams.data(
            TaglineFileBytes(ReadOpenDatabase(app, ExportOrder::ByRecordNumber), TaglineFileKind::Fortune));
        return 0;
    } catch (const PemlynError& e) {
        app.dialogs().MsgBox(QStringLiteral("The taglines could not be read: ") + e.description(),
                             mb::Critical,
                             QStringLiteral("Pemlyn Export Error #") + QString::number(e.number()));
        return 1;
    }
}

}  // namespace

int RunTransfer(AppContext& app, const CommandLineRequest& request, const TransferStreams& streams) {
    // The running program holds its database for itself; say so rather than fail on the lock.
    const bool ownFile = request.action == CommandLineRequest::Action::Check && !request.checkFile.isEmpty();
    if (!ownFile && app.instance().PrevInstance()) {
        app.dialogs().MsgBox(QStringLiteral("Pemlyn is running: close it first, or use its Database menu."),
                             mb::Critical, QStringLiteral("Pemlyn is already running!"));
        return 1;
    }
    LoadSettings(app);
    if (request.action == CommandLineRequest::Action::Check) {
        // Nothing is made or opened here beyond the one file, and no box is shown.
        return CheckTaglineDatabase(ownFile ? request.checkFile : app.gSig.DBFileName, streams.out);
    }
    InstallStarterDatabase(app);
    const QString dbFileName = app.gSig.DBFileName;
    app.gSig.OpenDB(dbFileName);
    if (app.gSig.DBIsOpen == 0) {
        return 1;
    }
    const int status = request.action == CommandLineRequest::Action::Import
                           ? importSources(app, request, streams)
                           : exportTaglines(app, request, streams);
    app.gSig.CloseDB();
    return status;
}

}  // namespace pemlyn
