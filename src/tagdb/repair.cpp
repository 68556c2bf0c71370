/*
 * Checks a tagline database and, when only its indexes are wrong, repairs it in place.
 * CheckAndRepair does the work: it runs the engine's integrity check, refuses anything beyond
 * index problems in "Taglines", writes the case-only text twins to a duplicates list, and then
 * rebuilds the indexes without those rows. CheckTaglineDatabase wraps it for the command line. It
 * first validates the table and walks "PrimaryKey" to find disorder, then turns the report into
 * lines for `out`. RunRepairing wraps it for the running program: an IndexOrderBroken from `work`
 * triggers one repair of gSig's database, a refresh of the tagline controls, and a second run of
 * `work`.
 */
#include "tagdb/repair.h"

#include "state/appcontext.h"
#include "state/csig.h"
#include "tagdb/schema.h"
#include "tagdb/taglinefiles.h"

#include <QDir>
#include <QFileInfo>

namespace pemlyn {

namespace {
const QString kTable = QStringLiteral("Taglines");
const QString kTagText = QStringLiteral("TagText");
}  // namespace

QString DuplicatesFileOf(const QString& databasePath) {
    const QFileInfo info(databasePath);
    // A name without a suffix keeps its whole file name; otherwise only the last suffix goes, so
    // "a.b.mdb" gives "a.b.duplicates.txt".
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return info.absoluteDir().filePath(base + QStringLiteral(".duplicates.txt"));
}

RepairReport CheckAndRepair(engine::Database& db, const QString& path, bool orderBroken) {
    RepairReport report;
    report.findings = engine::IntegrityCheck(db);
    // No findings and no order problem: the report stays Sound with empty findings, and nothing is
    // written.
    if (report.findings.isEmpty() && !orderBroken) {
        return report;
    }
    // Findings beyond the indexes of "Taglines" mean the rows themselves cannot be trusted, so
    // neither the database nor the list is touched.
    if (!engine::IndexProblemsOnly(db, kTable, report.findings)) {
        report.state = RepairReport::State::Damaged;
        report.reason = QStringLiteral("its records themselves are damaged");
        return report;
    }
    // Each twin's text goes to `moved` and its id to `remove`, so the rebuild drops exactly the
    // rows that were written to the list.
    const std::vector<engine::Row> twins = engine::TextTwins(db, kTable, kTagText);
    std::vector<qint64> remove;
    for (const engine::Row& twin : twins) {
        report.moved << twin.text;
        remove.push_back(twin.id);
    }
    // The list first, synced, so that a tagline is always in one of the two places; a rebuild that
    // fails takes the lines back out.
    qint64 sizeBefore = 0;
    // Without twins no list is named or written, and `duplicatesFile` stays empty.
    if (!twins.empty()) {
        report.duplicatesFile = DuplicatesFileOf(path);
        try {
            // The size returned here is what UndoAppend cuts the list back to if the rebuild below
            // fails.
            sizeBefore = AppendTextList(report.duplicatesFile, report.moved);
        } catch (const PemlynError& e) {
            report.state = RepairReport::State::Damaged;
            report.reason = QStringLiteral("the duplicates list ") + report.duplicatesFile +
                            QStringLiteral(" cannot be written (") + e.description() + u')';
            return report;
        }
    }
    try {
        engine::RebuildIndexes(db, kTable, remove);
    } catch (const PemlynError& e) {
        // Only a list that was appended to is cut back.
        if (!twins.empty()) {
            UndoAppend(report.duplicatesFile, sizeBefore);
        }
        report.state = RepairReport::State::Damaged;
        report.reason = QStringLiteral("rebuilding its indexes failed (") + e.description() + u')';
        return report;
    }
    report.state = RepairReport::State::Repaired;
    return report;
}

int CheckTaglineDatabase(const QString& path, const std::function<void(const QString&)>& out) {
    out(QStringLiteral("Checking ") + QFileInfo(path).absoluteFilePath());
    RepairReport report;
    bool orderBroken = false;
    long count = 0;
    try {
        auto db = engine::DBEngine::Workspaces(0)->OpenDatabase(path, true, false);
        {
            auto rs = db->OpenRecordset(kTable, engine::dbOpenTable);
            rs->setIndex(QStringLiteral("PrimaryKey"));
            // A foreign table throws here and lands in the outer catch, which returns 1 before any
            // repair is tried.
            CheckTaglineTable(*db);
            try {
                // Only IndexOrderBroken is caught here; any other error from the walk ends the
                // check through the outer catch.
                rs->CheckOrder();
            } catch (const engine::IndexOrderBroken&) {
                orderBroken = true;
            }
            // The recordset is closed before CheckAndRepair rebuilds indexes under it.
            rs->Close();
        }
        report = CheckAndRepair(*db, path, orderBroken);
        // The count is taken after the repair, so a Repaired database reports what remains once
        // the twins are gone.
        count = db->OpenRecordset(kTable, engine::dbOpenTable)->RecordCount();
        db->Close();
    } catch (const PemlynError& e) {
        out(QStringLiteral("Cannot be used (error %1): %2").arg(e.number()).arg(e.description()));
        out(QStringLiteral("Nothing was changed."));
        return 1;
    }
    // The order problem is printed before the integrity findings.
    if (orderBroken) {
        out(QStringLiteral("Found: the index PrimaryKey is out of order."));
    }
    for (const QString& finding : report.findings) {
        out(QStringLiteral("Found: ") + finding);
    }
    switch (report.state) {
        case RepairReport::State::Sound:
            out(QStringLiteral("Sound: %1 taglines.").arg(count));
            return 0;
        case RepairReport::State::Damaged:
            out(QStringLiteral("Damaged: ") + report.reason + QStringLiteral(". Nothing was changed."));
            return 1;
        case RepairReport::State::Repaired:
            break;
    }
    out(QStringLiteral("Repaired: the indexes were built again; %1 taglines in the database.").arg(count));
    if (!report.moved.isEmpty()) {
        out(QStringLiteral("%1 taglines that differed from another only in letter case were moved to %2:")
                .arg(report.moved.size())
                .arg(report.duplicatesFile));
        for (const QString& tagline : report.moved) {
            out(QStringLiteral("  ") + tagline);
        }
    }
    return 0;
}

// Only IndexOrderBroken leads to a repair. The second `work()` is not wrapped, so a repeat failure
// goes to the caller.
void RunRepairing(AppContext& app, const std::function<void()>& work) {
    try {
        work();
        return;
    } catch (const engine::IndexOrderBroken&) {
        // Repaired below; anything else goes to the caller as it is.
    }
    engine::Database& db = engine::deref(app.gSig.database());
    // The path comes from the open database, so the duplicates list lands beside the file gSig
    // actually has open.
    const QString path = db.Name();
    // `orderBroken` is passed as true because the caught exception already showed the index out of
    // order.
    const RepairReport report = CheckAndRepair(db, path, true);
    if (report.state == RepairReport::State::Damaged) {
        throw PemlynError(err::Damaged, QStringLiteral("Cannot open database '") + path +
                                            QStringLiteral("': ") + report.reason + u'.');
    }
    // The controls are only refreshed when gSig reports a database open.
    if (app.gSig.DBIsOpen != 0) {
        // The list shows the repaired table, without the taglines that went to the duplicates list.
        app.frmMain.dtaTagline.Refresh();
        app.frmMain.dbcTagline.Refresh();
    }
    if (!report.moved.isEmpty()) {
        app.dialogs().MsgBox(MovedTaglinesText(path, report), mb::Information,
                             QStringLiteral("Pemlyn Database Repair"));
    }
    work();
}

void SeekRepairing(AppContext& app, engine::Recordset& rs, const QString& text) {
    RunRepairing(app, [&rs, &text] { rs.Seek(QStringLiteral("="), text); });
}

QString MovedTaglinesText(const QString& databasePath, const RepairReport& report) {
    const long n = long(report.moved.size());
    // One moved tagline gives "1 tagline that differed from another … was"; three give "3 taglines
    // that differed from others … were".
    return QStringLiteral("The tagline database ") + databasePath +
           QStringLiteral(" was out of order and has been repaired.\r\n") + QString::number(n) +
           (n == 1 ? QStringLiteral(" tagline that differed from another only in letter case was")
                   : QStringLiteral(" taglines that differed from others only in letter case were")) +
           QStringLiteral(" moved to ") + report.duplicatesFile + u'.';
}

}  // namespace pemlyn
