// Creating, opening and closing tagline databases through the signature engine, on real files.
#include "engine/engine.h"
#include "support/engine_support.h"
#include "support/test_app.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace pemlyn {

// Reads cSig's TaglineDB member for tests, which check that a failed open leaves no database held.
class cSigTestAccess {
  public:
    static const std::shared_ptr<engine::Database>& db(cSig& sig) { return sig.TaglineDB; }
};

namespace {

using test::TestApp;
// Title of the box OpenDB shows with "Undocumented Error # n"; the missing-index and damaged-file
// boxes carry titles of their own.
const QString kOpenTitle = QStringLiteral("Pemlyn Critical Error - OpenDB Routine");

// SHA-256 of the whole file, or an empty array when it cannot be opened; even an empty file hashes
// to 32 bytes, so a path missing both before and after compares equal, while a file created in
// between would not.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A tagline database as the program makes it, with the given taglines, closed again; "nokey.mdb"
// lacks the index "PrimaryKey".
QString makeDb(TestApp& t, const QString& name, const QStringList& taglines = {}) {
    const QString path = t.path(name);
    // The primaryKey flag is false only for "nokey.mdb"; the other TaglineIndexes fields keep
    // their defaults.
    test::makeTaglineFile(path, taglines, {.primaryKey = name != QLatin1String("nokey.mdb")});
    return path;
}

TEST(CreateDB, MakesAnEmptyDatabaseThatOpenDBThenOpens) {
    TestApp t;
    cSig& sig = t->gSig;
    const QString path = t.path(QStringLiteral("new.mdb"));
    // A marker value: the test checks whether a call takes the new name over or leaves this one in
    // place.
    sig.DBFileName = QStringLiteral("from settings");

    sig.CreateDB(path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(sig.DBFileName, path);
    EXPECT_EQ(sig.DBIsOpen, False) << "creating does not mark the database open";
    EXPECT_EQ(t->frmMain.sbTop.panel(2), QStringLiteral("DB =  ") + path);
    EXPECT_EQ(t->frmMain.dtaTagline.DatabaseName(), path);

    // The "Create DB" command goes on with OpenDB on the file CreateDB still holds.
    t->frmMain.txtTaglineEdit.setText(QStringLiteral("half-typed"));
    // OpenDB on the path CreateDB just made; the half-typed editor text shows that a successful
    // open empties it.
    sig.OpenDB(path);
    EXPECT_EQ(sig.DBIsOpen, True);
    EXPECT_EQ(t->frmMain.txtTaglineEdit.text(), QString());

    auto& rs = engine::deref(sig.recordset());
    EXPECT_EQ(rs.RecordCount(), 0);
    // OpenDB leaves PrimaryKey as the current index; switching to RecordID below lets MoveFirst
    // land on the lowest record number.
    EXPECT_EQ(rs.Index(), QStringLiteral("PrimaryKey"));
    rs.AddNew();
    rs.SetValue(QStringLiteral("TagText"), QStringLiteral("First!"));
    rs.Update();
    rs.setIndex(QStringLiteral("RecordID"));
    rs.MoveFirst();
    EXPECT_EQ(rs.Value(QStringLiteral("ID")).toInt(), 1) << "the first tagline gets number 1";
    EXPECT_TRUE(t.dialogs.shown().empty());
}

// The engine adds ".mdb", but the program goes on with the name as given: the data control finds no
// such file, and the name is not taken over.
TEST(CreateDB, NameWithoutExtensionMakesTheFileButGoesOnWithTheBareName) {
    TestApp t;
    t->gSig.DBFileName = QStringLiteral("from settings");
    // Type 0 and the "Error Creating DB" title make up the box CreateDB shows for engine errors,
    // here with the number the test expects for the bare name.
    t.dialogs.expectMsgBox(QStringLiteral("Error #  3024"), 0, QStringLiteral("Error Creating DB"));
    t->gSig.CreateDB(t.path(QStringLiteral("plain")));
    EXPECT_TRUE(QFileInfo::exists(t.path(QStringLiteral("plain.mdb"))));
    EXPECT_EQ(t->gSig.DBFileName, QStringLiteral("from settings"));
}

TEST(CreateDB, RefusesAnExistingFileAndLeavesItUntouched) {
    TestApp t;
    const QString path = makeDb(t, QStringLiteral("old.mdb"), {QStringLiteral("Keep me")});
    // Hashed beforehand, so the refusal can be shown to leave every byte of the file as it was.
    const QByteArray before = fileHash(path);
    cSig& sig = t->gSig;
    sig.DBFileName = QStringLiteral("from settings");

    // One blank before the number, as a positive number turns into text.
    t.dialogs.expectMsgBox(QStringLiteral("Error #  3204"), 0, QStringLiteral("Error Creating DB"));
    sig.CreateDB(path);
    EXPECT_EQ(fileHash(path), before);
    EXPECT_EQ(sig.DBFileName, QStringLiteral("from settings"));
    EXPECT_EQ(sig.DBIsOpen, False);

    // The command then opens the existing file, with its content.
    sig.OpenDB(path);
    EXPECT_EQ(sig.DBIsOpen, True);
    EXPECT_EQ(engine::deref(sig.recordset()).RecordCount(), 1);
}

TEST(CreateDB, MissingFolderIsReported) {
    TestApp t;
    t.dialogs.expectMsgBox(QStringLiteral("Error #  3044"), 0, QStringLiteral("Error Creating DB"));
    t->gSig.CreateDB(t.path(QStringLiteral("no/such/folder/new.mdb")));
    // Nothing was set beforehand, so the empty name shows that the failed create took no name
    // over.
    EXPECT_EQ(t->gSig.DBFileName, QString());
}

TEST(OpenDB, OpeningTheOpenDatabaseAgainReopensItAndEmptiesTheEditor) {
    TestApp t;
    const QString path = makeDb(t, QStringLiteral("a.mdb"), {QStringLiteral("One")});
    cSig& sig = t->gSig;
    // First open, then the editor is filled, so the second open of the same path can be seen to
    // empty it.
    sig.OpenDB(path);
    t->frmMain.txtTaglineEdit.setText(QStringLiteral("draft"));
    sig.OpenDB(path);
    EXPECT_EQ(sig.DBIsOpen, True);
    EXPECT_EQ(sig.DBFileName, path);
    EXPECT_EQ(t->frmMain.txtTaglineEdit.text(), QString());
    EXPECT_EQ(engine::deref(sig.recordset()).RecordCount(), 1);
}

TEST(OpenDB, MissingIndexReopensThePreviousDatabase) {
    TestApp t;
    const QString good = makeDb(t, QStringLiteral("good.mdb"), {QStringLiteral("Good one")});
    const QString bad = makeDb(t, QStringLiteral("nokey.mdb"), {QStringLiteral("Bad one")});
    cSig& sig = t->gSig;
    // The good database is opened first, which gives the failed open a previous database to return
    // to.
    sig.OpenDB(good);
    t->frmMain.txtTaglineEdit.setText(QStringLiteral("kept"));

    t.dialogs.expectMsgBox(
        QStringLiteral("Your Database is missing a required index.\r\nReopening the previous database."), 16,
        QStringLiteral("Pemlyn Database Error #3015"));
    // One box of type 16, titled with the engine number; after it OpenDB has the good file open
    // again under every name shown: DBFileName, the status panel and the data control.
    sig.OpenDB(bad);
    EXPECT_EQ(sig.DBIsOpen, True);
    EXPECT_EQ(sig.DBFileName, good);
    EXPECT_EQ(t->frmMain.sbTop.panel(2), QStringLiteral("DB =  ") + good);
    EXPECT_EQ(t->frmMain.dtaTagline.DatabaseName(), good);
    EXPECT_EQ(t->frmMain.txtTaglineEdit.text(), QStringLiteral("kept")) << "not emptied on the way back";
    auto& rs = engine::deref(sig.recordset());
    EXPECT_EQ(rs.Index(), QStringLiteral("PrimaryKey"));
    // A Seek on the PrimaryKey index for the good file's text proves the recordset is on good.mdb,
    // not on nokey.mdb with its "Bad one".
    rs.Seek(QStringLiteral("="), QStringLiteral("Good one"));
    EXPECT_FALSE(rs.NoMatch());
}

TEST(OpenDB, MissingIndexWithNothingOpenLeavesNothingOpen) {
    TestApp t;
    const QString bad = makeDb(t, QStringLiteral("nokey.mdb"));
    cSig& sig = t->gSig;
    sig.DBFileName = QStringLiteral("from settings");
    t.dialogs.expectMsgBox(
        QStringLiteral("Your Database is missing a required index.\r\nReopening the previous database."), 16,
        QStringLiteral("Pemlyn Database Error #3015"));
    sig.OpenDB(bad);
    // With no previous database the fallback has nothing to reopen, so the run ends with nothing
    // open and the marker name kept.
    EXPECT_EQ(sig.DBIsOpen, False);
    EXPECT_EQ(sig.DBFileName, QStringLiteral("from settings"));
    EXPECT_EQ(sig.recordset(), nullptr);
    // The failed attempt keeps no hold on the file.
    EXPECT_EQ(cSigTestAccess::db(sig), nullptr);
}

// Files that are no tagline database: the box names the engine's number; nothing was open before.
TEST(OpenDB, RefusedFilesShowTheEngineNumber) {
    // Each case below gets a fresh TestApp, so nothing is open before its OpenDB and no box falls
    // back to a previous file.
    struct Case {
        const char* name;
        QByteArray content;  // empty name: no file at all
        bool create;
        int number;
    };
    // missing.mdb is never written and gives 3024; a zero-byte file and a plain text file both
    // give 3343; a path under a folder that is not there gives 3044.
    const Case cases[] = {
        {"missing.mdb", {}, false, 3024},
        {"empty.mdb", {}, true, 3343},
        {"text.mdb", "Just some text, not a database at all\r\n", true, 3343},
        {"no/folder/x.mdb", {}, false, 3044},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp t;
        const QString path = t.path(QString::fromLatin1(c.name));
        // Only the cases with create set get a file on disk, written with their content; for
        // empty.mdb that is zero bytes.
        if (c.create) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        const QByteArray before = fileHash(path);
        t->gSig.DBFileName = QStringLiteral("from settings");
        // Unlike CreateDB's "Error #  n", this text has a single space before the number, and the
        // box is of type 16.
        t.dialogs.expectMsgBox(QStringLiteral("Undocumented Error # ") + QString::number(c.number), 16,
                               kOpenTitle);
        t->gSig.OpenDB(path);
        EXPECT_EQ(t->gSig.DBIsOpen, False);
        EXPECT_EQ(t->gSig.DBFileName, QStringLiteral("from settings"));
        // For the missing paths both hashes are empty, so this also checks that OpenDB did not
        // create the file.
        EXPECT_EQ(fileHash(path), before);
    }
}

// The same text as the box in MissingIndexReopensThePreviousDatabase, shared by the table-shape
// cases that expect 3015.
const QString kMissingIndex =
    QStringLiteral("Your Database is missing a required index.\r\nReopening the previous database.");

// Text of the box for a file the engine finds damaged, with the full path inserted; the cases
// below pair it with the "#3049" title.
QString damagedText(const QString& path) {
    return QStringLiteral("The tagline database ") + path +
           QStringLiteral(
               " is damaged and cannot be used.\r\nPlease choose another one with Database | Select DB.");
}

// Copies a fuzzing fixture into the temporary program directory, then sets owner read and write on
// the copy, whatever the fixture file itself allows.
QString copyHostile(TestApp& t, const char* name) {
    const QString path = t.path(QString::fromLatin1(name));
    EXPECT_TRUE(
        QFile::copy(QStringLiteral(PEMLYN_FIXTURES_DIR "/hostile/") + QString::fromLatin1(name), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// The files found by fuzzing, opened as at start-up with nothing open: a box that says what is wrong
// and leaves the file as it was, or a database that works; either way the user can go on and choose
// another one.
TEST(OpenDB, HostileFilesGiveAClearBoxOrOpen) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: the damaged box
        const char* title;
        bool opens;
    };
    // rowidcol.mdb is refused with an engine number instead of the damaged box, and
    // movenext-cycle.mdb opens, so its empty text and title are never used.
    const Case cases[] = {
        {"positions-hang.mdb", nullptr, "Pemlyn Database Error #3049", false},
        {"refused-but-rewritten.mdb", nullptr, "Pemlyn Database Error #3049", false},
        {"rowidcol.mdb", "Undocumented Error # 3259", "Pemlyn Critical Error - OpenDB Routine", false},
        {"movenext-cycle.mdb", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestApp t;
        const QString path = copyHostile(t, c.name);
        const QByteArray before = fileHash(path);
        cSig& sig = t->gSig;
        sig.DBFileName = QStringLiteral("from settings");
        // A case that opens expects no box, and the strict scripted dialogs fail the test on any
        // box that is shown.
        if (!c.opens) {
            t.dialogs.expectMsgBox(c.text ? QString::fromLatin1(c.text) : damagedText(path), 16,
                                   QString::fromLatin1(c.title));
        }
        sig.OpenDB(path);
        // DBIsOpen is compared through != 0, so the case's bool works whatever non-zero value
        // marks the database open.
        EXPECT_EQ(sig.DBIsOpen != 0, c.opens);
        if (!c.opens) {
            EXPECT_EQ(sig.DBFileName, QStringLiteral("from settings"));
            EXPECT_EQ(fileHash(path), before);
        }
        // Another database can be chosen at once.
        const QString good = makeDb(t, QStringLiteral("good.mdb"), {QStringLiteral("Still here")});
        sig.OpenDB(good);
        EXPECT_EQ(sig.DBIsOpen, True);
        EXPECT_EQ(sig.DBFileName, good);
        EXPECT_EQ(t->frmMain.dtaTagline.Recordset()->ReadRows(0, 5).size(), 1u);
    }
}

// A damaged file chosen while another database is open: the damaged box, and the previous database
// is open again.
TEST(OpenDB, DamagedFileReopensThePreviousDatabase) {
    TestApp t;
    const QString good = makeDb(t, QStringLiteral("good.mdb"), {QStringLiteral("Good one")});
    const QString damaged = copyHostile(t, "positions-hang.mdb");
    cSig& sig = t->gSig;
    sig.OpenDB(good);
    // Only the damaged box is expected, with no separate box for the return to good.mdb.
    t.dialogs.expectMsgBox(damagedText(damaged), 16, QStringLiteral("Pemlyn Database Error #3049"));
    sig.OpenDB(damaged);
    EXPECT_EQ(sig.DBIsOpen, True);
    EXPECT_EQ(sig.DBFileName, good);
    EXPECT_EQ(t->frmMain.dtaTagline.DatabaseName(), good);
}

// A "Taglines" table that lacks what the program needs is refused at once, with the engine's number,
// rather than failing in the middle of a rotation later.
TEST(OpenDB, TaglinesTableWithoutWhatTheProgramNeedsIsRefused) {
    // The indexes as the program makes them, RecordID on ID and a unique PrimaryKey on TagText,
    // are appended to several of the table shapes below.
    const QString kIndexes = QStringLiteral(
        "CREATE INDEX RecordID ON Taglines (ID); CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText);");
    struct Case {
        const char* what;
        QString sql;
        int number;  // 0: it opens
    };
    // 0 opens; 3265 comes with a missing column; 3259 with a column of the wrong type or an ID
    // that is not the INTEGER PRIMARY KEY; 3015 with PrimaryKey or RecordID on the wrong column or
    // a PrimaryKey that is not unique.
    const Case cases[] = {
        {"as the program makes it",
         QStringLiteral(
             "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY AUTOINCREMENT, TagText VARCHAR(255));") +
             kIndexes,
         0},
        {"without RecordID: the tag picker reports it",
         QStringLiteral("CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText TEXT);"
                        "CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText);"),
         0},
        {"no ID",
         QStringLiteral("CREATE TABLE Taglines (Num INTEGER PRIMARY KEY, TagText TEXT);"
                        "CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText);"),
         3265},
        {"no TagText",
         QStringLiteral("CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, Words TEXT);"
                        "CREATE UNIQUE INDEX PrimaryKey ON Taglines (Words);"),
         3265},
        {"ID not the record number",
         QStringLiteral("CREATE TABLE Taglines (ID INTEGER, TagText TEXT);") + kIndexes, 3259},
        {"ID a text", QStringLiteral("CREATE TABLE Taglines (ID TEXT PRIMARY KEY, TagText TEXT);") + kIndexes,
         3259},
        {"TagText a number",
         QStringLiteral("CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText INTEGER);") + kIndexes, 3259},
        {"PrimaryKey on the number",
         QStringLiteral("CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText TEXT);"
                        "CREATE UNIQUE INDEX PrimaryKey ON Taglines (ID);"),
         3015},
        {"PrimaryKey not unique",
         QStringLiteral("CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText TEXT);"
                        "CREATE INDEX PrimaryKey ON Taglines (TagText);"),
         3015},
        {"RecordID on the text",
         QStringLiteral("CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText TEXT);"
                        "CREATE INDEX RecordID ON Taglines (TagText); CREATE UNIQUE INDEX PrimaryKey ON "
                        "Taglines (TagText);"),
         3015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp t;
        const QString path = t.path(QStringLiteral("foreign.mdb"));
        // RawDb runs the SQL straight through SQLite, so the file holds exactly these tables and
        // indexes, not what the engine would create.
        ASSERT_EQ(test::RawDb(path).exec(c.sql), SQLITE_OK);
        const QByteArray before = fileHash(path);
        // 3015 has its own text and title; every other non-zero number goes through the generic
        // OpenDB box.
        if (c.number == 3015) {
            t.dialogs.expectMsgBox(kMissingIndex, 16, QStringLiteral("Pemlyn Database Error #3015"));
        } else if (c.number != 0) {
            t.dialogs.expectMsgBox(QStringLiteral("Undocumented Error # ") + QString::number(c.number), 16,
                                   kOpenTitle);
        }
        t->gSig.OpenDB(path);
        EXPECT_EQ(t->gSig.DBIsOpen != 0, c.number == 0);
        if (c.number != 0) {
            EXPECT_EQ(fileHash(path), before);
        }
    }
}

TEST(OpenDB, GenuineJetFileIsRefusedAndLeftAlone) {
    // Real Jet databases from the fixtures; each case gets a fresh TestApp with good.mdb opened
    // first.
    for (const char* fixture : {"jet3-sample.mdb", "jet4-empty.mdb", "jet4-sample.mdb"}) {
        SCOPED_TRACE(fixture);
        TestApp t;
        const QString path = t.path(QString::fromLatin1(fixture));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(PEMLYN_FIXTURES_DIR "/jet/") + QString::fromLatin1(fixture), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray before = fileHash(path);
        const QString good = makeDb(t, QStringLiteral("good.mdb"), {QStringLiteral("Still here")});
        t->gSig.OpenDB(good);

        // A single generic box with 3343; the good database comes back without a box of its own,
        // unlike the missing-index case, whose text announces the return.
        t.dialogs.expectMsgBox(QStringLiteral("Undocumented Error # 3343"), 16, kOpenTitle);
        t->gSig.OpenDB(path);
        EXPECT_EQ(fileHash(path), before);
        EXPECT_EQ(t->gSig.DBIsOpen, True);
        EXPECT_EQ(t->gSig.DBFileName, good);
    }
}

TEST(OpenDB, PreviousDatabaseGoneWhileOpenLeavesNothingOpen) {
    TestApp t;
    const QString good = makeDb(t, QStringLiteral("good.mdb"), {QStringLiteral("One")});
    cSig& sig = t->gSig;
    sig.OpenDB(good);
    // The user's file vanishes behind our back; the next open fails and so does the way back.
    ASSERT_TRUE(QFile::rename(good, t.path(QStringLiteral("moved.mdb"))));
    // Two boxes in order: the first for missing.mdb, the second for reopening good.mdb, which the
    // rename took away.
    t.dialogs.expectMsgBox(QStringLiteral("Undocumented Error # 3024"), 16, kOpenTitle)
        .expectMsgBox(QStringLiteral("Undocumented Error # 3024"), 16, kOpenTitle);
    sig.OpenDB(t.path(QStringLiteral("missing.mdb")));
    EXPECT_EQ(sig.DBIsOpen, False);
    // DBFileName still names good.mdb, even though nothing is open and no recordset is left.
    EXPECT_EQ(sig.DBFileName, good);
    EXPECT_EQ(sig.recordset(), nullptr);
}

TEST(CloseDB, WithNothingOpenChangesNothing) {
    TestApp t;
    cSig& sig = t->gSig;
    sig.DBFileName = QStringLiteral("from settings");
    // Panel 2 is preset, so the test can see that CloseDB leaves it untouched when nothing is
    // open.
    t->frmMain.sbTop.setPanel(2, QStringLiteral("DB =  from settings"));
    sig.CloseDB();
    EXPECT_EQ(sig.DBFileName, QStringLiteral("from settings"));
    EXPECT_EQ(sig.DBIsOpen, False);
    EXPECT_EQ(t->frmMain.sbTop.panel(2), QStringLiteral("DB =  from settings"));
}

TEST(CloseDB, ReleasesTheFileButPanelKeepsTheOldName) {
    TestApp t;
    const QString path = makeDb(t, QStringLiteral("a.mdb"), {QStringLiteral("One")});
    cSig& sig = t->gSig;
    sig.OpenDB(path);
    sig.CloseDB();
    EXPECT_EQ(sig.DBFileName, QString());
    EXPECT_EQ(sig.DBIsOpen, False);
    EXPECT_EQ(sig.recordset(), nullptr);
    EXPECT_EQ(t->frmMain.sbTop.panel(2), QStringLiteral("DB =  ") + path);
    EXPECT_EQ(t->frmMain.dtaTagline.DatabaseName(), QString());
    EXPECT_EQ(t->frmMain.dtaTagline.Recordset(), nullptr);
    // Released for real: the file can be renamed and opened afresh by a new engine object.
    auto db = engine::DBEngine::Workspaces(0)->OpenDatabase(path);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("Taglines"))->RecordCount(), 1);
}

// Another program can take the file once it is closed, even though the table definition that
// CreateDB built is still held by the signature engine.
TEST(CloseDB, LetsGoOfAFreshlyCreatedDatabase) {
    TestApp t;
    const QString path = t.path(QStringLiteral("fresh.mdb"));
    cSig& sig = t->gSig;
    sig.CreateDB(path);
    sig.OpenDB(path);
    {
        // The inner scope drops this raw connection before CloseDB, so it cannot hold the file
        // itself during the second check.
        test::RawDb other(path);
        EXPECT_EQ(other.exec(QStringLiteral("BEGIN EXCLUSIVE; COMMIT")), SQLITE_BUSY) << "held while open";
    }
    sig.CloseDB();
    test::RawDb other(path);
    // SQLITE_OK: BEGIN EXCLUSIVE got its lock, so no engine object still holds the file.
    EXPECT_EQ(other.exec(QStringLiteral("BEGIN EXCLUSIVE; COMMIT")), SQLITE_OK);
}

TEST(OpenDB, TaglineListFollowsTheOpenDatabase) {
    TestApp t;
    const QString a =
        makeDb(t, QStringLiteral("a.mdb"), {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")});
    const QString b = makeDb(t, QStringLiteral("b.mdb"), {QStringLiteral("only")});
    cSig& sig = t->gSig;
    int refreshes = 0;
    // Counts the combo's refreshRequested signal; one OpenDB gives one refresh.
    QObject::connect(&t->frmMain.dbcTagline, &BoundComboState::refreshRequested, [&] { ++refreshes; });
    sig.OpenDB(a);
    EXPECT_EQ(refreshes, 1);
    auto& dta = t->frmMain.dtaTagline;
    ASSERT_NE(dta.Recordset(), nullptr);
    // Rows come in text order (A, b, c), not in the order they were stored (b, A, c).
    const auto rows = dta.Recordset()->ReadRows(0, 10);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, QStringLiteral("A"));
    EXPECT_EQ(rows[1].text, QStringLiteral("b"));
    EXPECT_EQ(rows[2].text, QStringLiteral("c"));
    EXPECT_EQ(t->frmMain.dbcTagline.text(), QStringLiteral("A")) << "the list shows the current record";
    // Moving the data control's record moves the combo's text along with it.
    dta.MoveNext();
    EXPECT_EQ(t->frmMain.dbcTagline.text(), QStringLiteral("b"));
    // Opening another database rebinds the data control and the combo to its single tagline.
    sig.OpenDB(b);
    EXPECT_EQ(dta.Recordset()->RecordCount(), 1);
    EXPECT_EQ(t->frmMain.dbcTagline.text(), QStringLiteral("only"));
    sig.CloseDB();
    EXPECT_EQ(t->frmMain.dbcTagline.text(), QString());
}

}  // namespace
}  // namespace pemlyn
