// Taglines in and out. An import is one transaction on the database, so that a cancelled or failed
// one adds nothing; the database's own unique key finds the duplicates, with its comparison.
#include "tagdb/importexport.h"

#include "state/appcontext.h"
#include "state/csig.h"
#include "tagdb/dbfiles.h"
#include "tagdb/jetfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace pemlyn {

using engine::deref;

namespace {

// Names of the tagline table, its text column and the dialog titles.
const QString kTable = QStringLiteral("Taglines");
const QString kTagText = QStringLiteral("TagText");
const QString kImportTitle = QStringLiteral("Import Taglines");
const QString kExportTitle = QStringLiteral("Export Taglines");
// Taglines between two reports to the progress window: often enough for Cancel to answer at once.
constexpr long kReportEvery = 256;
// Taglines read from the database at a time.
constexpr long kBlock = 1024;

}  // namespace

// A TaglineFileRefused brings its own wording; every other error is worded by its number.
QString ImportFailureText(const QString& path, const PemlynError& e) {
    if (const auto* refused = dynamic_cast<const TaglineFileRefused*>(&e)) {
        return QStringLiteral("The file ") + path + QLatin1Char(' ') + refused->reason();
    }
    switch (e.number()) {
        case err::FileNotFound:
        case err::FileNotFoundDb:
            return QStringLiteral("The file ") + path + QStringLiteral(" does not exist.");
        case err::PermissionDenied:
            return QStringLiteral("The file ") + path + QStringLiteral(" cannot be read.");
        case err::ObjectNotFound:
            return QStringLiteral("The database ") + path +
                   QStringLiteral(" holds no table with a text column.");
        case err::Unrecognized:
        case err::ItemNotFound:
            return e.description();
        default:
            return QStringLiteral("The tagline database refused them: ") + e.description();
    }
}

namespace {

// The rotation timer rests while an import runs: its tick would change the tagline from a table
// that is half-way through the import.
class TimerRest {
  public:
    // The timer's state is saved at construction and put back by the destructor, so it returns on
    // every exit, including a throw. Copying is deleted so that the state is restored only once.
    explicit TimerRest(TimerState& timer) : timer_(timer), enabled_(timer.enabled()) {
        timer_.setEnabled(false);
    }
    ~TimerRest() { timer_.setEnabled(enabled_); }
    TimerRest(const TimerRest&) = delete;
    TimerRest& operator=(const TimerRest&) = delete;

  private:
    TimerState& timer_;
    bool enabled_;
};

}  // namespace

std::optional<ImportSummary> AddTaglines(engine::Database& db, const QStringList& taglines,
                                         Progress& progress) {
    // The one list goes through as a set of one, so front() always exists when a result comes
    // back.
    const std::optional<std::vector<ImportSummary>> summaries = AddTaglineSets(db, {taglines}, progress);
    if (!summaries) {
        return std::nullopt;
    }
    return summaries->front();
}

std::optional<std::vector<ImportSummary>> AddTaglineSets(engine::Database& db,
                                                         const std::vector<QStringList>& sets,
                                                         Progress& progress) {
    // The recordset is opened before the transaction starts.
    const std::shared_ptr<engine::Recordset> rs = db.OpenRecordset(kTable, engine::dbOpenTable);
    long total = 0;
    for (const QStringList& set : sets) {
        total += static_cast<long>(set.size());
    }
    // One default-constructed summary per set, in the order of the sets; the counts of a set go
    // only to its own summary.
    std::vector<ImportSummary> summaries(sets.size());
    long done = 0;
    db.BeginTrans();
    try {
        for (size_t s = 0; s < sets.size(); ++s) {
            ImportSummary& summary = summaries[s];
            for (const QString& text : sets[s]) {
                // Progress goes out before the 1st, 257th and 513th tagline, and so on; for 600
                // taglines the calls are (0,600), (256,600) and (512,600), followed by (600,600)
                // at the end. A false answer means Cancel, and it rolls back everything added so
                // far.
                if (done++ % kReportEvery == 0 && !progress.Report(done - 1, total)) {
                    db.Rollback();
                    return std::nullopt;
                }
                // Taglines that are too long or hold only whitespace are counted and never reach
                // the table.
                if (text.size() > kMaxTaglineLength || text.trimmed().isEmpty()) {
                    ++summary.unusable;
                    continue;
                }
                // A false return is the table's unique key turning the text away, counted as a
                // duplicate.
                if (rs->AddText(kTagText, text)) {
                    ++summary.added;
                } else {
                    ++summary.duplicates;
                }
            }
        }
        // The closing report is a last chance to cancel before the commit.
        if (!progress.Report(total, total)) {
            db.Rollback();
            return std::nullopt;
        }
        db.CommitTrans();
    } catch (const PemlynError&) {
        // A failing rollback is swallowed so that the error rethrown is the first one.
        try {
            db.Rollback();
        } catch (const PemlynError&) {
            // Nothing of it reached the file: a transaction that cannot end keeps nothing.
        }
        throw;
    }
    rs->Close();
    return summaries;
}

bool IsSqliteFile(const QString& path) {
    QFile file(path);
    // The first 16 bytes must equal the SQLite header, terminating NUL included; a shorter or
    // unreadable file gives false.
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArrayLiteral("SQLite format 3\0");
}

namespace {

QStringList readTaglineDatabase(const QString& path) {
    // As "Select DB" opens it: a read-only open cannot read a database that keeps a write-ahead log.
    auto db = engine::DBEngine::Workspaces(0)->OpenDatabase(path, true, false);
    auto rs = db->OpenRecordset(kTable, engine::dbOpenTable);
    // Rows come in RecordID order, in blocks of kBlock taken by position, until a block comes back
    // empty.
    rs->setIndex(QStringLiteral("RecordID"));
    QStringList taglines;
    for (long position = 0;;) {
        const std::vector<engine::Row> rows = rs->ReadRows(position, kBlock);
        if (rows.empty()) {
            break;
        }
        for (const engine::Row& row : rows) {
            taglines << row.text;
        }
        position += static_cast<long>(rows.size());
    }
    rs->Close();
    db->Close();
    return taglines;
}

}  // namespace

namespace {

// Table and column names from a command line match regardless of case.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The column a command line chose, without asking anybody.
JetColumn chosenColumn(const QString& path, const std::vector<JetColumn>& columns,
                       const JetColumnChoice& choice) {
    std::vector<const JetColumn*> fitting;
    // With neither name given, the standard Taglines.TagText column wins; failing that, every text
    // column fits, so a file with only one is still taken.
    if (choice.table.isEmpty() && choice.column.isEmpty()) {
        if (const JetColumn* column = FindTaglineColumn(columns)) {
            return *column;
        }
        for (const JetColumn& c : columns) {
            fitting.push_back(&c);
        }
    } else {
        // With a name given, an empty counterpart matches anything. For example, --table Quotes
        // alone fits both Quotes.Body and Quotes.Author, and that case throws below.
        for (const JetColumn& c : columns) {
            if ((choice.table.isEmpty() || sameName(c.table, choice.table)) &&
                (choice.column.isEmpty() || sameName(c.column, choice.column))) {
                fitting.push_back(&c);
            }
        }
    }
    if (fitting.size() == 1) {
        return *fitting.front();
    }
    QStringList names;
    for (const JetColumn& c : columns) {
        names << c.table + QLatin1Char('.') + c.column;
    }
    QString why;
    // With no names given this is reached only when more than one text column exists and none is
    // the standard one.
    if (choice.table.isEmpty() && choice.column.isEmpty()) {
        why = QStringLiteral(
            " has no table \"Taglines\" with a field \"TagText\": name the column with --table "
            "and --column.");
    } else if (fitting.empty()) {
        why = QStringLiteral(" has no text column ") +
              (choice.table.isEmpty() ? QStringLiteral("*") : choice.table) + QLatin1Char('.') +
              (choice.column.isEmpty() ? QStringLiteral("*") : choice.column) + QLatin1Char('.');
    } else {
        why = QStringLiteral(" has more than one text column of that name: name both --table and --column.");
    }
    // ItemNotFound makes ImportFailureText show this description unchanged.
    throw PemlynError(err::ItemNotFound, QStringLiteral("The database ") + path + why +
                                             QStringLiteral(" Its text columns: ") +
                                             names.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

}  // namespace

std::optional<QStringList> ReadTaglineSource(AppContext& app, const QString& path,
                                             const JetColumnChoice* choice) {
    // The SQLite header is checked first; DetectTaglineFile then tells fortune and list files
    // apart, and anything else is read as a Jet database.
    if (IsSqliteFile(path)) {
        return readTaglineDatabase(path);
    }
    switch (DetectTaglineFile(path)) {
        case TaglineFileKind::Fortune:
            return ReadFortuneFile(path);
        case TaglineFileKind::TextList:
            return ReadTextList(path);
        case TaglineFileKind::Jet:
            break;
    }
    const std::vector<JetColumn> columns = JetTextColumns(path);
    // ObjectNotFound is worded by ImportFailureText as a database without a text column.
    if (columns.empty()) {
        throw PemlynError(err::ObjectNotFound, QStringLiteral("no text column"));
    }
    // A choice from the command line never opens a dialog.
    if (choice) {
        return ReadJetColumn(path, chosenColumn(path, columns, *choice));
    }
    const JetColumn* column = FindTaglineColumn(columns);
    if (!column) {
        QStringList items;
        for (const JetColumn& c : columns) {
            items << c.table + QStringLiteral(": ") + c.column;
        }
        const int chosen = app.dialogs().ChooseItem(
            QStringLiteral("The database ") + QFileInfo(path).fileName() +
                QStringLiteral(" has no table \"Taglines\" with a field \"TagText\".\r\n") +
                QStringLiteral("Choose the table and the column that hold the taglines:"),
            kImportTitle, items);
        // An index outside the list, such as a negative one, is taken as cancelling the choice.
        if (chosen < 0 || chosen >= static_cast<int>(columns.size())) {
            return std::nullopt;
        }
        // The items were built in column order, so the index maps straight onto columns.
        column = &columns[static_cast<size_t>(chosen)];
    }
    return ReadJetColumn(path, *column);
}

// False for an empty list and for one that holds only whitespace.
bool HoldsTaglines(const QStringList& texts) {
    return std::any_of(texts.cbegin(), texts.cend(),
                       [](const QString& text) { return !text.trimmed().isEmpty(); });
}

QString ImportSummaryText(const ImportSummary& summary) {
    return QStringLiteral(
               "Taglines added: %1\r\nSkipped as duplicates: %2\r\nSkipped as too long or empty: %3")
        .arg(summary.added)
        .arg(summary.duplicates)
        .arg(summary.unusable);
}

// Every early return and the error path hand back the result exactly as it was
// default-constructed.
ImportResult ImportIntoOpenDatabase(AppContext& app, const QString& path) {
    ImportResult result;
    cSig& sig = app.gSig;
    if (sig.DBIsOpen == 0 || !sig.database()) {
        app.gSig.ReportNoDatabase();
        return result;
    }
    // Importing the open database into itself could add nothing.
    if (SameFile(path, sig.DBFileName)) {
        app.dialogs().MsgBox(QStringLiteral("The database ") + path +
                                 QStringLiteral(" is the one in use: its taglines are all there already."),
                             mb::Exclamation, kImportTitle);
        return result;
    }
    FrmMain& form = app.frmMain;
    // Held until the function returns, so the timer rests while reading and adding.
    TimerRest rest(form.tmrMain);
    try {
        const std::optional<QStringList> taglines = ReadTaglineSource(app, path);
        if (!taglines) {
            result.outcome = ImportOutcome::Cancelled;
            return result;
        }
        if (!HoldsTaglines(*taglines)) {
            app.dialogs().MsgBox(QStringLiteral("The file ") + path +
                                     QStringLiteral(" holds no taglines.\r\nNo tagline was added."),
                                 mb::Exclamation, kImportTitle);
            return result;
        }
        std::optional<ImportSummary> summary;
        {
            // The block ends the progress window before the lists are refreshed and the boxes
            // shown.
            const std::unique_ptr<Progress> progress = app.dialogs().ShowProgress(
                QStringLiteral("Importing the taglines of ") + QFileInfo(path).fileName(), kImportTitle);
            summary = AddTaglines(*sig.database(), *taglines, *progress);
        }
        // Both views are re-read whether the import committed or rolled back.
        form.dtaTagline.Refresh();
        form.dbcTagline.Refresh();
        if (!summary) {
            app.dialogs().MsgBox(QStringLiteral("The import was cancelled.\r\nNo tagline was added."),
                                 mb::Information, kImportTitle);
            result.outcome = ImportOutcome::Cancelled;
            return result;
        }
        result.outcome = ImportOutcome::Done;
        result.summary = *summary;
    } catch (const PemlynError& e) {
        app.dialogs().MsgBox(QStringLiteral("The taglines could not be imported.\r\n") +
                                 ImportFailureText(path, e) + QStringLiteral("\r\nNo tagline was added."),
                             mb::Critical,
                             QStringLiteral("Pemlyn Import Error #") + QString::number(e.number()));
    }
    return result;
}

QStringList ReadOpenDatabase(AppContext& app, ExportOrder order) {
    // The index is set on a clone, not on the open recordset itself.
    const std::shared_ptr<engine::Recordset> rs = deref(app.gSig.recordset()).Clone();
    // ByText reads in PrimaryKey order; any other order uses RecordID.
    rs->setIndex(order == ExportOrder::ByText ? QStringLiteral("PrimaryKey") : QStringLiteral("RecordID"));
    QStringList taglines;
    for (long position = 0;;) {
        const std::vector<engine::Row> rows = rs->ReadRows(position, kBlock);
        if (rows.empty()) {
            break;
        }
        for (const engine::Row& row : rows) {
            taglines << row.text;
        }
        position += static_cast<long>(rows.size());
    }
    rs->Close();
    return taglines;
}

// Returns the number of taglines written; errors are left to the caller.
long ExportOpenDatabase(AppContext& app, const QString& path, TaglineFileKind kind, ExportOrder order) {
    const QStringList taglines = ReadOpenDatabase(app, order);
    WriteTaglineFile(path, taglines, kind);
    return static_cast<long>(taglines.size());
}

std::optional<long> ExportToFile(AppContext& app, const QString& path, TaglineFileKind kind,
                                 ExportOrder order) {
    // Each refusal shows a box before returning nullopt, so callers need not report it again.
    if (app.gSig.DBIsOpen == 0 || !app.gSig.recordset()) {
        app.gSig.ReportNoDatabase();
        return std::nullopt;
    }
    // Writing the export over the open database would replace the database itself.
    if (SameFile(path, app.gSig.DBFileName)) {
        app.dialogs().MsgBox(QStringLiteral("The database ") + path +
                                 QStringLiteral(" is the one in use: the taglines need another file."),
                             mb::Critical, kExportTitle);
        return std::nullopt;
    }
    try {
        return ExportOpenDatabase(app, path, kind, order);
    } catch (const PemlynError& e) {
        app.dialogs().MsgBox(QStringLiteral("The taglines could not be written to ") + path +
                                 QStringLiteral(".\r\n") + WriteFailureReason(e.number()),
                             mb::Critical,
                             QStringLiteral("Pemlyn Export Error #") + QString::number(e.number()));
        return std::nullopt;
    }
}

// A name ending in ".txt", in any case, gives a text list; "tags.TXT" is a list, while "tags.dat"
// or a name without an extension gives a fortune file.
TaglineFileKind ExportKindForName(const QString& path) {
    return path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ? TaglineFileKind::TextList
                                                                      : TaglineFileKind::Fortune;
}

}  // namespace pemlyn
