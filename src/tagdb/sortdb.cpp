// "Compact / Sort": the open database is rebuilt with its taglines numbered 1 to n in text order.
//
// No tagline is ever only in the temporary database: it is built beside the old file, closed and
// synced, and then renamed over the old file in one step. Until that rename the old file is whole
// and untouched; after it the new one is. A failure before the rename removes the temporary
// database and reopens the old one; one after it reopens the new one.
#include "tagdb/sortdb.h"

#include "core/replacefile.h"
#include "engine/repair.h"
#include "engine/shuffle.h"
#include "state/appcontext.h"
#include "state/csig.h"
#include "tagdb/dbfiles.h"
#include "tagdb/schema.h"

#include <QFileInfo>

#include <unordered_map>

namespace pemlyn {

using engine::deref;

namespace {

const QString kTable = QStringLiteral("Taglines");
const QString kPrimaryKey = QStringLiteral("PrimaryKey");
const QString kTagText = QStringLiteral("TagText");
const QString kReopening = QStringLiteral("Reopening the previous database.");

SortStepHook& stepHook() {
    static SortStepHook hook;
    return hook;
}

void step(SortStep s) {
    if (const SortStepHook& hook = stepHook()) {
        hook(s);
    }
}

// The schema as CreateDB builds it, in two parts: the table with its two fields, and its two indexes.
// The copy goes into the table before the indexes are made, which sorts the texts once instead of
// looking each one up on its way in.
std::shared_ptr<engine::TableDef> buildTable(engine::Database& db) {
    return CreateTaglineTable(db, {.recordId = false, .primaryKey = false});
}

void buildIndexes(engine::TableDef& table) {
    AppendTaglineIndexes(table);
}

// True when the database `path` holds no tagline that `active` lacks, exactly as stored there: what a
// compaction that was killed leaves behind. Anything that cannot be read so is not taken for one.
bool holdsNothingNew(const QString& path, const engine::Recordset& active) {
    if (QFileInfo(path).size() == 0 && !QFileInfo::exists(path + QStringLiteral("-wal"))) {
        return true;  // killed before its first byte
    }
    try {
        auto db = engine::DBEngine::Workspaces(0)->OpenDatabase(path, true, false);
        auto rs = db->OpenRecordset(kTable, engine::dbOpenTable);
        auto seeker = active.Clone();
        seeker->setIndex(kPrimaryKey);
        bool subset = true;
        rs->ForEachRow([&](const engine::Row& row) {
            if (subset) {
                seeker->Seek(QStringLiteral("="), row.text);
                subset = !seeker->NoMatch() && seeker->Value(kTagText).toString() == row.text;
            }
        });
        rs->Close();
        db->Close();
        return subset;
    } catch (const PemlynError&) {
        return false;
    }
}

// Where the temporary database goes: "SortedDB.mdb" beside the database, so that the rename is one
// step on one file system. One left there by a killed compaction of this database is removed; a file
// of that name that is anything else stays, and the next free name is taken instead.
QString temporaryDatabase(const QString& target, const engine::Recordset& active) {
    const QString folder = QFileInfo(target).absolutePath();
    for (int i = 0; i < 100; ++i) {
        const QString candidate = folder + QStringLiteral("/SortedDB") +
                                  (i == 0 ? QString() : QString::number(i)) + QStringLiteral(".mdb");
        const QFileInfo info(candidate);
        if (!info.exists() && !info.isSymLink()) {
            RemoveOrphanCompanions(candidate);
            return candidate;
        }
        if (info.isFile() && !info.isSymLink() && !SameFile(candidate, target) &&
            holdsNothingNew(candidate, active)) {
            RemoveDatabaseFiles(candidate);
            if (!QFileInfo::exists(candidate)) {
                return candidate;
            }
        }
    }
    throw PemlynError(err::DatabaseExists, QStringLiteral("Database already exists."));
}

// The hourglass for as long as the compaction works; the normal pointer again on every way out.
class BusyPointer {
  public:
    explicit BusyPointer(Screen& screen) : screen_(screen) { screen_.setMousePointer(Screen::kHourglass); }
    ~BusyPointer() { restore(); }
    void restore() {
        if (busy_) {
            busy_ = false;
            screen_.setMousePointer(Screen::kDefaultPointer);
        }
    }

  private:
    Screen& screen_;
    bool busy_ = true;
};

}  // namespace

void SetSortStepHook(SortStepHook hook) {
    stepHook() = std::move(hook);
}

void cSig::SortDB() {
    FrmMain& form = app_.frmMain;
    const QString previous = DBFileName;
    if (DBIsOpen == 0 || !TaglineRS) {
        ReportNoDatabase();
        return;
    }
    BusyPointer busy(app_.screen());

    QString sortedPath;
    bool created = false;
    bool replaced = false;
    std::shared_ptr<engine::Database> sortedDb;
    std::shared_ptr<engine::Recordset> sortedRs;
    try {
        // The file itself is replaced, not a link that leads to it.
        const QString target = ResolvedFile(DBFileName);
        const std::shared_ptr<engine::Recordset> rs = TaglineRS;
        // A damaged file is not rebuilt: what a copy reads from it may be garbled or incomplete.
        if (!engine::IntegrityCheck(deref(TaglineDB), 1).isEmpty()) {
            throw PemlynError(err::Damaged, previous);
        }

        sortedPath = temporaryDatabase(target, *rs);
        sortedDb = deref(TaglineWS).CreateDatabase(sortedPath, QString::fromLatin1(engine::dbLangGeneral));
        created = true;
        const std::shared_ptr<engine::TableDef> table = buildTable(*sortedDb);
        sortedRs = sortedDb->OpenRecordset(kTable, engine::dbOpenTable);
        step(SortStep::Create);

        // New numbers 1, 2, 3 ... in the order of "PrimaryKey". An empty table simply gives an empty copy.
        rs->setIndex(kPrimaryKey);
        const long total = rs->RecordCount();
        long copied = 0;
        bool halfway = false;
        // Old number to new, so that a shuffled round goes on in the rebuilt file.
        std::unordered_map<qint64, qint64> newNumbers;
        newNumbers.reserve(static_cast<size_t>(total));
        // One commit for the whole copy: the temporary file is of no use until it is complete anyway.
        sortedDb->BeginTrans();
        auto pastHalf = [&] {
            if (!halfway && copied >= total / 2) {
                halfway = true;
                step(SortStep::Copy);
            }
        };
        // Bounded by the number of records: an index that does not lead on fails, and the temporary
        // file never grows past the table's size.
        rs->ForEachRow([&](const engine::Row& row) {
            pastHalf();
            sortedRs->AddNew();
            sortedRs->SetValue(kTagText, row.text);
            sortedRs->Update();
            ++copied;
            newNumbers.emplace(row.id, copied);
        });
        pastHalf();
        buildIndexes(*table);
        engine::CopyShuffle(deref(TaglineDB), *sortedDb, newNumbers);
        sortedDb->CommitTrans();
        if (copied != total || sortedRs->RecordCount() != total) {
            // Never put a copy that lacks a tagline in the old one's place.
            throw PemlynError(err::DiskIo, QStringLiteral("The copy does not hold every tagline."));
        }

        rs->Close();
        TaglineRS.reset();
        deref(TaglineDB).Close();
        TaglineDB.reset();
        step(SortStep::Close);
        sortedRs->Close();
        sortedRs.reset();
        sortedDb->Close();
        sortedDb.reset();
        deref(TaglineWS).Close();
        TaglineWS.reset();

        form.dtaTagline.setDatabaseName(QString());
        form.dbcTagline.Refresh();
        form.dtaTagline.Refresh();

        // Both files released: a log still beside either means someone still holds it, and a log
        // never goes with a file to another name.
        if (HasJournal(target) || HasJournal(sortedPath)) {
            throw PemlynError(err::FileInUse,
                              QStringLiteral("Could not use '%1'; file already in use.").arg(target));
        }
        step(SortStep::Replace);
        MoveFileOver(sortedPath, target);
        replaced = true;
        step(SortStep::Reopen);

        TaglineWS = engine::DBEngine::Workspaces(0);
        TaglineDB = TaglineWS->OpenDatabase(DBFileName, true, false);
        TaglineRS = TaglineDB->OpenRecordset(kTable, engine::dbOpenTable);
        TaglineRS->setIndex(kPrimaryKey);
        form.dtaTagline.setDatabaseName(DBFileName);
        form.dtaTagline.Refresh();
        form.sbTop.setPanel(2, QStringLiteral("DB = ") + DBFileName);

        busy.restore();
        app_.dialogs().MsgBox(QStringLiteral("All Done!"), mb::Information,
                              QStringLiteral("Database Maintenance"));
        return;
    } catch (const PemlynError& e) {
        if (e.number() == err::IndexNotFound) {
            app_.dialogs().MsgBox(
                QStringLiteral("Your Database is missing a required index.\r\n") + kReopening, mb::Critical,
                QStringLiteral("Pemlyn Database Error #3015"));
        } else if (e.number() == err::Damaged) {
            app_.dialogs().MsgBox(
                QStringLiteral("The tagline database ") + previous +
                    QStringLiteral(" is damaged and was not compacted; it is as it was.\r\n") + kReopening,
                mb::Critical, QStringLiteral("Pemlyn Database Error #3049"));
        } else if (e.number() == err::PathFileAccess) {
            app_.dialogs().MsgBox(QStringLiteral("I'm a failure! I can't kill the old db!\r\n") + kReopening,
                                  mb::Critical, QStringLiteral("Pemlyn Database Error #75"));
        } else {
            app_.dialogs().MsgBox(QStringLiteral("Undocumented Error"), mb::Critical,
                                  QStringLiteral("Pemlyn Database Error #") + QString::number(e.number()));
        }
    }

    // Everything of both databases released, so that the temporary one can go and the old one opens.
    sortedRs.reset();
    sortedDb.reset();
    TaglineRS.reset();
    TaglineDB.reset();
    form.dtaTagline.setDatabaseName(QString());
    try {
        form.dtaTagline.Refresh();
    } catch (const PemlynError&) {
        // With an empty name it reads nothing.
    }
    if (created && !replaced) {
        // Until the rename the old file holds every tagline: the copy is only in the way.
        RemoveDatabaseFiles(sortedPath);
    }
    busy.restore();
    OpenDB(previous);
}

}  // namespace pemlyn
