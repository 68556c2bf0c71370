// Creating, opening and closing the tagline database of the signature engine.
#include "core/vbtext.h"
#include "state/appcontext.h"
#include "state/csig.h"
#include "tagdb/repair.h"
#include "tagdb/schema.h"

namespace pemlyn {

using engine::deref;

namespace {
const QString kTable = QStringLiteral("Taglines");
const QString kPrimaryKey = QStringLiteral("PrimaryKey");
const QString kOpenDbTitle = QStringLiteral("Pemlyn Critical Error - OpenDB Routine");

}  // namespace

void cSig::CreateDB(const QString& newFN) {
    FrmMain& form = app_.frmMain;
    try {
        TaglineWS = engine::DBEngine::Workspaces(0);
        TaglineDB = deref(TaglineWS).CreateDatabase(newFN, QString::fromLatin1(engine::dbLangGeneral));
        TaglineTD = CreateTaglineTable(deref(TaglineDB));
        TaglineRS = TaglineDB->OpenRecordset(kTable, engine::dbOpenTable);
        form.dtaTagline.setDatabaseName(newFN);
        form.dtaTagline.Refresh();
        form.sbTop.setPanel(2, QStringLiteral("DB =  ") + newFN);
        DBFileName = newFN;
    } catch (const PemlynError& e) {
        app_.dialogs().MsgBox(QStringLiteral("Error # ") + Str(e.number()), mb::OkOnly,
                              QStringLiteral("Error Creating DB"));
    }
}

void cSig::ReportNoDatabase() {
    app_.dialogs().MsgBox(QStringLiteral("Sorry, you must first select a database."), mb::Critical,
                          QStringLiteral("No Database Loaded"));
}

void cSig::OpenDB(const QString& dbFN) {
    const QString previousName = DBFileName;
    const bool wasOpen = DBIsOpen != 0;
    FrmMain& form = app_.frmMain;

    // Steps shared by the normal open and the reopening of the previous database.
    auto open = [&](const QString& name) {
        engine::SetPassingReads(app_.state.pickOnly);
        TaglineWS = engine::DBEngine::Workspaces(0);
        TaglineDB = deref(TaglineWS).OpenDatabase(name, true, false);
        TaglineRS = deref(TaglineDB).OpenRecordset(kTable, engine::dbOpenTable);
        deref(TaglineRS).setIndex(kPrimaryKey);
        CheckTaglineTable(*TaglineDB);
        // One walk of the index the tagline list shows (it needs the walk anyway): an index out of
        // order is rebuilt now, and a damaged file refused, instead of failing under the list later.
        // A run that shows no list leaves it to the checks of each move it makes.
        if (!app_.state.pickOnly) {
            RunRepairing(app_, [this] { TaglineRS->CheckOrder(app_.state.orderStampFolder); });
        } else {
            // A random pick counts the records first: a stamp for this very file may know them (a
            // walk's, or the count an earlier run left).
            TaglineRS->TakeStampedCount(app_.state.orderStampFolder);
        }
        form.dtaTagline.setDatabaseName(name);
        form.dtaTagline.Refresh();
        form.dbcTagline.Refresh();
        form.sbTop.setPanel(2, QStringLiteral("DB =  ") + name);
    };

    try {
        if (DBIsOpen != 0) {
            CloseDB();
        }
        open(dbFN);
        form.txtTaglineEdit.setText(QString());
        DBFileName = dbFN;
        DBIsOpen = True;
        return;
    } catch (const PemlynError& e) {
        if (e.number() == err::IndexNotFound) {
            app_.dialogs().MsgBox(
                QStringLiteral(
                    "Your Database is missing a required index.\r\nReopening the previous database."),
                mb::Critical, QStringLiteral("Pemlyn Database Error #3015"));
        } else if (e.number() == err::Damaged) {
            // Its own box: the user must learn which file is damaged and that another can be chosen.
            app_.dialogs().MsgBox(QStringLiteral("The tagline database ") + dbFN +
                                      QStringLiteral(" is damaged and cannot be used.\r\n"
                                                     "Please choose another one with Database | Select DB."),
                                  mb::Critical, QStringLiteral("Pemlyn Database Error #3049"));
        } else {
            app_.dialogs().MsgBox(QStringLiteral("Undocumented Error # ") + QString::number(e.number()),
                                  mb::Critical, kOpenDbTitle);
        }
    }

    if (!wasOpen) {
        // Nothing was open before: let go of whatever the failed attempt holds, so that the file is
        // not kept locked; the names stay as they were.
        TaglineRS.reset();
        TaglineDB.reset();
        TaglineWS.reset();
        return;
    }

    CloseDB();
    TaglineRS.reset();
    TaglineDB.reset();
    DBFileName = previousName;
    try {
        open(previousName);
        DBIsOpen = True;
    } catch (const PemlynError& e) {
        // The previous database is gone too: keep running with nothing open, and say so.
        TaglineRS.reset();
        TaglineDB.reset();
        DBIsOpen = False;
        app_.dialogs().MsgBox(QStringLiteral("Undocumented Error # ") + QString::number(e.number()),
                              mb::Critical, kOpenDbTitle);
    }
}

void cSig::CheckDBOrder() {
    if (DBIsOpen == 0) {
        return;
    }
    try {
        RunRepairing(app_, [this] { deref(TaglineRS).CheckOrder(app_.state.orderStampFolder); });
    } catch (const PemlynError&) {
        // Opened again with the walk, so that the user hears of it exactly as from OpenDB.
        const QString name = DBFileName;
        CloseDB();
        OpenDB(name);
    }
}

void cSig::CloseDB() {
    FrmMain& form = app_.frmMain;
    try {
        deref(TaglineRS).Close();
        deref(TaglineDB).Close();
        deref(TaglineWS).Close();
        TaglineDB.reset();
        TaglineRS.reset();
        TaglineWS.reset();
        form.dtaTagline.setDatabaseName(QString());
        form.dbcTagline.Refresh();
        form.dtaTagline.Refresh();
        DBFileName.clear();
        DBIsOpen = False;
    } catch (const PemlynError&) {
        // Closing never reports: with nothing open there is simply nothing to do.
    }
}

}  // namespace pemlyn
