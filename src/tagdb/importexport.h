#pragma once
// Taglines in and out of a tagline database: in from legacy Jet databases, fortune files and text
// lists, out to text lists and fortune files.
#include "core/ports.h"
#include "engine/engine.h"
#include "tagdb/taglinefiles.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace pemlyn {

class AppContext;

// The longest tagline the table takes.
constexpr int kMaxTaglineLength = 255;

struct ImportSummary {
    long added = 0;
    long duplicates = 0;  // stored already without regard to letter case, or met earlier in the source
    long unusable = 0;    // longer than kMaxTaglineLength, or empty
    bool operator==(const ImportSummary&) const = default;
};

// Adds the taglines to the table "Taglines" of `db` in one transaction, reporting to `progress` as it
// goes. Cancelled (null) or failed (thrown PemlynError), nothing is added.
std::optional<ImportSummary> AddTaglines(engine::Database& db, const QStringList& taglines,
                                         Progress& progress);

// Taglines handed out one at a time: the feed calls its argument with each in order, until that
// returns false.
using TaglineFeed = std::function<void(const std::function<bool(const QString&)>&)>;

// A source of taglines as the import reads it: how many, whether any is more than blanks, and the
// feed that hands them out (a file is read again, a block at a time, rather than held).
struct TaglineSource {
    long total = 0;
    bool holdsTaglines = false;
    TaglineFeed feed;
};

// The taglines of a list, held.
TaglineSource SourceOfList(QStringList taglines);

// The same for a source handed out by a feed, `total` taglines long.
std::optional<ImportSummary> AddTaglines(engine::Database& db, const TaglineSource& source,
                                         Progress& progress);
// The same for several sources in one transaction: all of them or none. One summary per source; a
// tagline met in an earlier source counts as a duplicate in a later one; a source without a feed
// adds nothing.
std::optional<std::vector<ImportSummary>> AddTaglineSets(engine::Database& db,
                                                         const std::vector<TaglineSource>& sources,
                                                         Progress& progress);

// The column of a legacy database named on the command line; empty parts name nothing.
struct JetColumnChoice {
    QString table;
    QString column;
};

// The taglines of a tagline database of ours, a legacy database, a fortune file or a text list. For a
// legacy database without the column "Taglines"."TagText" the user chooses a table and column; null when
// that was cancelled. With a `choice` nobody is asked: the column it names (in any letter case), else
// "Taglines"."TagText", else the only text column there is; anything else throws 3265 naming the columns.
// Throws PemlynError (TaglineFileRefused for a file that is no text).
std::optional<QStringList> ReadTaglineSource(AppContext& app, const QString& path,
                                             const JetColumnChoice* choice = nullptr);

// The source behind `path`: fortune files and text lists are read as streams, everything else as
// ReadTaglineSource reads it. Null when the user cancelled the choice of a column.
std::optional<TaglineSource> OpenTaglineSource(AppContext& app, const QString& path,
                                               const JetColumnChoice* choice = nullptr);

// Whether the file is an SQLite database: one of ours, or something the engine will refuse itself.
bool IsSqliteFile(const QString& path);

// The reason of a failed import, in the words of the user who asked for it.
QString ImportFailureText(const QString& path, const PemlynError& e);

// Whether any of the texts is more than blanks.
bool HoldsTaglines(const QStringList& texts);

enum class ImportOutcome { Done, Cancelled, Failed };
struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Failed;
    ImportSummary summary;
};

// Imports the file into the open database with a progress window. A failure, a source without
// taglines and a cancel are reported in boxes; the summary of a done import is left to the caller.
ImportResult ImportIntoOpenDatabase(AppContext& app, const QString& path);

// "Taglines added: ..." and the two counts of skipped ones, on three lines (CR LF).
QString ImportSummaryText(const ImportSummary& summary);

enum class ExportOrder { ByRecordNumber, ByText };

// Every tagline of the open database, in the order of "RecordID" or "PrimaryKey". Throws PemlynError
// (91 with no database open).
QStringList ReadOpenDatabase(AppContext& app, ExportOrder order);

// Writes every tagline of the open database to `path`, in the order of "RecordID" or "PrimaryKey";
// the number written. Throws PemlynError (91 with no database open).
long ExportOpenDatabase(AppContext& app, const QString& path, TaglineFileKind kind, ExportOrder order);

// The same, with its failures reported in a box; the number written, or null after a box.
std::optional<long> ExportToFile(AppContext& app, const QString& path, TaglineFileKind kind,
                                 ExportOrder order);

// The kind of file `--export` writes: a text list for a name ending in ".txt", else a fortune file.
TaglineFileKind ExportKindForName(const QString& path);

}  // namespace pemlyn
