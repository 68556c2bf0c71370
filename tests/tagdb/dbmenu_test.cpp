// The Database menu's "Select DB", "Create DB" and "Save DB as", chosen through the wiring, with
// scripted dialogs on real database files.
#include "tagdb/dbmenu.h"
#include "support/child_process.h"
#include "support/engine_support.h"
#include "support/test_app.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// Prompt for a database name, shown by both Create DB and Save DB as; only the titles below tell
// the two apart.
const QString kPrompt = QStringLiteral(
    "Enter the name of the new database. Include the '.mdb'\r\nextension. The database will be created in "
    "the program directory and become the active database.\r\n");
const QString kCreateTitle = QStringLiteral("Creating New Database");
const QString kCopyTitle = QStringLiteral("Copying the Open Database");

// Every tagline of a database file, as "ID text" in the order of the record numbers.
QStringList contentOf(const QString& path) {
    auto t = openTaglines(path);
    t.rs->setIndex(QStringLiteral("RecordID"));
    QStringList rows;
    if (!t.rs->eof()) {
        for (t.rs->MoveFirst(); !t.rs->eof(); t.rs->MoveNext()) {
            rows << t.rs->Value(QStringLiteral("ID")).toString() + u' ' +
                        t.rs->Value(QStringLiteral("TagText")).toString();
        }
    }
    return rows;
}

// Each test starts with active.mdb holding Alpha and Beta as records 1 and 2, opened through
// OpenDB. Members are set up in declaration order, so t must stay first, because f and active both
// read from it.
class DatabaseMenu : public ::testing::Test {
  protected:
    TestApp t;
    FrmMain& f = t->frmMain;
    QString active = t.path(QStringLiteral("active.mdb"));
    const QStringList texts{QStringLiteral("Alpha"), QStringLiteral("Beta")};

    void SetUp() override {
        makeTaglineFile(active, texts);
        t->gSig.OpenDB(active);
        ASSERT_EQ(t->gSig.DBIsOpen, -1);
    }
    // All four places that name the active database must agree: the open flag, DBFileName, status
    // panel 2 and the data control.
    void expectActive(const QString& path) {
        EXPECT_EQ(t->gSig.DBIsOpen, -1);
        EXPECT_EQ(t->gSig.DBFileName, path);
        EXPECT_EQ(f.sbTop.panel(2), QStringLiteral("DB =  ") + path);
        EXPECT_EQ(f.dtaTagline.DatabaseName(), path);
    }
};

TEST_F(DatabaseMenu, SelectDbOpensTheChosenFileAndACancelChangesNothing) {
    const QString other = t.path(QStringLiteral("other.mdb"));
    makeTaglineFile(other, {QStringLiteral("Gamma")});
    CommonDialogState seen;
    // The first press copies the dialog state out and leaves FileName empty, which the menu treats
    // as a cancel, so active.mdb stays in use.
    t.dialogs.expectShowOpen([&](CommonDialogState& d) { seen = d; });
    f.mnuDBSelect.press();
    EXPECT_EQ(seen.InitDir, t->programDir);
    EXPECT_EQ(seen.Filter, QStringLiteral("Pemlyn Database (*.mdb)|*.mdb"));
    EXPECT_EQ(seen.FilterIndex, 1);
    EXPECT_EQ(seen.Flags, 2134020);
    EXPECT_EQ(seen.DialogTitle, QStringLiteral("Select the Database to Use"));
    expectActive(active);

    f.txtTaglineEdit.setText(QStringLiteral("emptied by the open"));
    // This time the dialog answers with other.mdb: it becomes active, the combo shows its only
    // tagline and the open empties the editor.
    t.dialogs.expectShowOpen([&](CommonDialogState& d) { d.FileName = other; });
    f.mnuDBSelect.press();
    expectActive(other);
    EXPECT_EQ(f.dbcTagline.text(), QStringLiteral("Gamma"));
    EXPECT_EQ(f.txtTaglineEdit.text(), QString());
}

TEST_F(DatabaseMenu, CreateDbMakesAnEmptyDatabaseInTheProgramDirectoryAndMakesItActive) {
    // An empty answer to the prompt creates nothing and keeps active.mdb.
    t.dialogs.expectInputBox(kPrompt, kCreateTitle, QString());
    f.mnuDBCreate.press();
    expectActive(active);

    // Typed with or without the extension: the file gets it, and becomes the active database.
    const struct {
        QString typed, file;
    } cases[] = {{QStringLiteral("new.mdb"), QStringLiteral("new.mdb")},
                 {QStringLiteral("plain"), QStringLiteral("plain.mdb")},
                 {QStringLiteral(" spaced name"), QStringLiteral(" spaced name.mdb")}};
    // Each case pairs the text typed with the file expected: the extension is added when it is
    // missing, and a leading space is kept as part of the name.
    for (const auto& c : cases) {
        t.dialogs.expectInputBox(kPrompt, kCreateTitle, c.typed);
        f.mnuDBCreate.press();
        // Unlike CreateDB called directly with a bare name in the signature-engine tests, the menu
        // ends with the .mdb file active and empty.
        expectActive(t.path(c.file));
        EXPECT_EQ(engine::deref(t->gSig.recordset()).RecordCount(), 0);
    }
    // No file with the bare typed name is made, and the database that was active before keeps its
    // two taglines.
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("plain"))));
    EXPECT_EQ(contentOf(active), (QStringList{QStringLiteral("1 Alpha"), QStringLiteral("2 Beta")}));
}

TEST_F(DatabaseMenu, CreateDbWithTheNameOfAnExistingFileReportsAndOpensThatFile) {
    const QString existing = t.path(QStringLiteral("existing.mdb"));
    makeTaglineFile(existing, {QStringLiteral("Kept")});
    t.dialogs.expectInputBox(kPrompt, kCreateTitle, QStringLiteral("existing.mdb"));
    // CreateDB's box with the number for an existing file comes first; then the menu opens the
    // existing file, and its tagline is left as it was.
    t.dialogs.expectMsgBox(QStringLiteral("Error #  3204"), 0, QStringLiteral("Error Creating DB"));
    f.mnuDBCreate.press();
    expectActive(existing);
    EXPECT_EQ(contentOf(existing), QStringList{QStringLiteral("1 Kept")});
}

TEST_F(DatabaseMenu, SaveDbAsCopiesWithTheLatestChangesAndMakesTheCopyActive) {
    // A change that is only in the log beside the file while the database is open.
    addTagline(engine::deref(t->gSig.recordset()), QStringLiteral("Gamma"));
    // The -wal file beside active.mdb shows that SQLite's write-ahead log is in use, so a plain
    // copy of the main file alone could miss Gamma.
    ASSERT_TRUE(QFile::exists(active + QStringLiteral("-wal")));
    const QString copy = t.path(QStringLiteral("copy.mdb"));
    // copy.mdb already exists with other content, so the menu asks before replacing it; the
    // scripted answer is Yes.
    makeTaglineFile(copy, {QStringLiteral("replaced")});
    t.dialogs.expectInputBox(kPrompt, kCopyTitle, QStringLiteral("copy.mdb"));
    t.dialogs.expectMsgBox(copy + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                           4 + 48 + 256, kCopyTitle, mb::Yes);
    f.mnuDBSaveAs.press();
    expectActive(copy);
    const QStringList all{QStringLiteral("1 Alpha"), QStringLiteral("2 Beta"), QStringLiteral("3 Gamma")};
    EXPECT_EQ(contentOf(copy), all);
    EXPECT_EQ(contentOf(active), all) << "the copied database stays where it was";
    t->gSig.CloseDB();
    // After CloseDB the copy is read back through a raw SQLite connection and must pass
    // integrity_check.
    EXPECT_EQ(RawDb(copy, true).one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

TEST_F(DatabaseMenu, SaveDbAsOntoAnExistingFileAsksFirstAndNoKeepsIt) {
    // The default database, with taglines of its own, is only a typed name away.
    const QString existing = t.path(QStringLiteral("Pemlyn32.mdb"));
    makeTaglineFile(existing, {QStringLiteral("Mine")});
    const QString question = existing + QStringLiteral(" already exists.\r\nDo you want to replace it?");
    // No comes first, so on the Yes round active.mdb is still the database being copied, and
    // Pemlyn32.mdb ends with Alpha and Beta.
    for (const int answer : {mb::No, mb::Yes}) {
        SCOPED_TRACE(answer);
        t.dialogs.expectInputBox(kPrompt, kCopyTitle, QStringLiteral("Pemlyn32.mdb"));
        t.dialogs.expectMsgBox(question, mb::YesNo + mb::Exclamation + mb::DefaultButton2, kCopyTitle,
                               answer);
        f.mnuDBSaveAs.press();
        EXPECT_TRUE(t.dialogs.done());
        if (answer == mb::No) {
            expectActive(active);
            EXPECT_EQ(contentOf(existing), QStringList{QStringLiteral("1 Mine")});
        } else {
            expectActive(existing);
            t->gSig.CloseDB();
            EXPECT_EQ(contentOf(existing),
                      (QStringList{QStringLiteral("1 Alpha"), QStringLiteral("2 Beta")}));
        }
    }
    // The default answer is No: a run without a display keeps the file.
    EXPECT_EQ(mb::DefaultAnswer(mb::YesNo + mb::Exclamation + mb::DefaultButton2), mb::No);
}

TEST_F(DatabaseMenu, SaveDbAsThatCannotCopyReportsAndKeepsTheActiveDatabase) {
    // A directory named folder.mdb, so that one case types a name that exists but is not a file.
    QDir(t.home()).mkdir(QStringLiteral("folder.mdb"));
    const struct {
        QString typed;
        QString box;
        QString title;
    } cases[] = {
        {QStringLiteral("active.mdb"),
         QStringLiteral("The database ") + active +
             QStringLiteral(" is the one in use: a copy needs another name."),
         kCopyTitle},
        {QStringLiteral("folder.mdb"),
         QStringLiteral("The database could not be copied to ") + t.path(QStringLiteral("folder.mdb")) +
             QStringLiteral(
                 ".\r\nThat name does not lead to a file that can be written.\r\nThe database in use "
                 "stays as it was."),
         QStringLiteral("Pemlyn Database Error #75")},
        {QStringLiteral("no/such/folder.mdb"),
         QStringLiteral("The database could not be copied to ") +
             t.path(QStringLiteral("no/such/folder.mdb")) +
             QStringLiteral(".\r\nThe folder does not exist.\r\nThe database in use stays as it was."),
         QStringLiteral("Pemlyn Database Error #76")},
    };
    // Three refusals: copying onto the database in use, onto a directory (#75) and into a folder
    // that does not exist (#76); each shows one type-16 box and keeps active.mdb with its two
    // taglines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        t.dialogs.expectInputBox(kPrompt, kCopyTitle, c.typed);
        t.dialogs.expectMsgBox(c.box, 16, c.title);
        f.mnuDBSaveAs.press();
        expectActive(active);
        EXPECT_EQ(contentOf(active), (QStringList{QStringLiteral("1 Alpha"), QStringLiteral("2 Beta")}));
    }
    EXPECT_TRUE(QFileInfo(t.path(QStringLiteral("folder.mdb"))).isDir());
    EXPECT_EQ(QDir(t.home()).entryList({QStringLiteral(".pemlyn*")}, QDir::Files | QDir::Hidden),
              QStringList())
        << "no half-made copy is left";
}

TEST_F(DatabaseMenu, SaveDbAsWithNoDatabaseOpenSaysSoAndAsksNothing) {
    // With nothing open the menu shows only this box; an input box would fail the test, since none
    // is scripted.
    t->gSig.CloseDB();
    t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must first select a database."), 16,
                           QStringLiteral("No Database Loaded"));
    f.mnuDBSaveAs.press();
    EXPECT_EQ(t->gSig.DBIsOpen, 0);
}

// As "nobody": a read-only target is refused, and stays as it was.
TEST(DatabaseMenuChild, DISABLED_SaveDbAsOntoAReadOnlyFile) {
    // The DISABLED_ prefix keeps the normal run from starting this test; DatabaseMenuAsUser runs
    // it by name in a child process.
    TestApp t;
    const QString active = t.path(QStringLiteral("active.mdb"));
    const QString target = t.path(QStringLiteral("readonly.mdb"));
    makeTaglineFile(active, {QStringLiteral("Alpha")});
    makeTaglineFile(target, {QStringLiteral("Read only")});
    // Read-only for owner, group and others, so the replace step cannot write the target; its
    // fingerprint is taken before anything else happens.
    ASSERT_TRUE(QFile::setPermissions(
        target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const FileFingerprint before = fingerprint(target);
    t->gSig.OpenDB(active);
    t.dialogs.expectInputBox(kPrompt, kCopyTitle, QStringLiteral("readonly.mdb"));
    // The user answers Yes to replacing, so the refusal comes from the write itself, with #70 in
    // the title.
    t.dialogs.expectMsgBox(target + QStringLiteral(" already exists.\r\nDo you want to replace it?"),
                           4 + 48 + 256, kCopyTitle, mb::Yes);
    t.dialogs.expectMsgBox(
        QStringLiteral("The database could not be copied to ") + target +
            QStringLiteral(".\r\nThe file or its folder may not be written.\r\nThe database in "
                           "use stays as it was."),
        16, QStringLiteral("Pemlyn Database Error #70"));
    t->frmMain.mnuDBSaveAs.press();
    EXPECT_EQ(t->gSig.DBFileName, active);
    EXPECT_EQ(t->gSig.DBIsOpen, -1);
    // An unchanged fingerprint shows the refused copy did not touch the read-only file.
    EXPECT_EQ(fingerprint(target), before);
}

TEST(DatabaseMenuAsUser, SaveDbAsOntoAReadOnlyFileIsRefused) {
    // Runs the disabled test by its full name in a child process and passes only if it passed
    // there; the child's output is shown on failure.
    const ChildOutcome child = RunChildTest("DatabaseMenuChild.DISABLED_SaveDbAsOntoAReadOnlyFile", {}, true);
    EXPECT_TRUE(child.passed()) << child.output;
}

}  // namespace
}  // namespace pemlyn::test
