// Creating, opening and closing the tagline database of the signature engine.
#include "core/vbtext.h"
#include "state/appcontext.h"
#include "state/csig.h"
#include "tagdb/schema.h"

namespace pemlyn {

using engine::deref;

namespace {
const QString kTable = QStringLiteral("Taglines");
const QString kPrimaryKey = QStringLiteral("PrimaryKey");
const QString kOpenDbTitle = QStringLiteral("Pemlyn Critical Error - OpenDB Routine");

const engine::Field* findField(const engine::TableDef& table, const QString& name) {
    for (const auto& field : table.Fields) {
        if (field->Name.compare(name, Qt::CaseInsensitive) == 0) {
            return field.get();
        }
    }
    return nullptr;
}

// Whether the table has an index of that name, ordering by that one field alone (and unique, when
// asked); `present` tells whether there is an index of that name at all.
bool indexOn(const engine::TableDef& table, const QString& name, const QString& field, bool unique,
             bool& present) {
    for (const auto& index : table.Indexes) {
        if (index->Name.compare(name, Qt::CaseInsensitive) == 0) {
            present = true;
            return index->Fields.size() == 1 &&
                   index->Fields.front()->Name.compare(field, Qt::CaseInsensitive) == 0 &&
                   (index->Unique || !unique);
        }
    }
    present = false;
    return false;
}

// A foreign "Taglines" table is refused here with the engine's numbers, rather than failing later in
// the middle of a rotation: the record number "ID" (3265 missing, 3259 not a record number the
// engine gives), the text "TagText" (3265, 3259 not text), and "PrimaryKey" on the text alone,
// unique (3015). Without "RecordID" the file still opens, and the tag picker reports the missing
// index; a "RecordID" on anything but "ID" is refused.
void checkTaglineTable(engine::Database& db) {
    const auto table = db.TableDefs(kTable);
    const engine::Field* id = findField(*table, QStringLiteral("ID"));
    const engine::Field* text = findField(*table, QStringLiteral("TagText"));
    if (!id || !text) {
        throw PemlynError(err::ItemNotFound, QStringLiteral("Item not found in this collection."));
    }
    if (id->Type != engine::dbLong || !(id->Attributes & engine::dbAutoIncrField) ||
        text->Type != engine::dbText) {
        throw PemlynError(err::InvalidFieldType, QStringLiteral("Invalid field data type."));
    }
    bool hasPrimaryKey = false;
    bool hasRecordId = false;
    const bool primaryKey = indexOn(*table, kPrimaryKey, QStringLiteral("TagText"), true, hasPrimaryKey);
    const bool recordId =
        indexOn(*table, QStringLiteral("RecordID"), QStringLiteral("ID"), false, hasRecordId);
    if (!primaryKey || (hasRecordId && !recordId)) {
        throw PemlynError(err::IndexNotFound, QStringLiteral("The table lacks a required index."));
    }
}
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
        TaglineWS = engine::DBEngine::Workspaces(0);
        TaglineDB = deref(TaglineWS).OpenDatabase(name, true, false);
        TaglineRS = deref(TaglineDB).OpenRecordset(kTable, engine::dbOpenTable);
        deref(TaglineRS).setIndex(kPrimaryKey);
        checkTaglineTable(*TaglineDB);
        // One walk of the index the tagline list shows (it needs the walk anyway): a damaged file
        // is refused now, instead of failing under the list later.
        TaglineRS->CheckOrder();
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
