// A tagline database edited the way DB Browser for SQLite edits it without our collation: opened,
// repaired in place, every tagline kept (in the database or in the duplicates list beside it), and
// the rotation and the import work on it as on any other.
#include "tagdb/repair.h"
#include "support/engine_support.h"
#include "support/test_app.h"
#include "tagdb/importexport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

namespace pemlyn::test {
namespace {

const QStringList kOurs = {
    QStringLiteral("Always look on the bright side"),
    QStringLiteral("Banana"),
    QStringLiteral("Carpe diem"),
    QStringLiteral("Don't panic"),
    QStringLiteral("Eat your greens"),
    QStringLiteral("Fortune favours the bold"),
    QStringLiteral("Good things come to those who wait"),
    QStringLiteral("Haste makes waste"),
};
// Out of our order, two letter-case twins of stored taglines, and a twin among themselves.
const QStringList kForeign = {QStringLiteral("zz"),         QStringLiteral("Aardvarks rise early"),
                              QStringLiteral("m"),          QStringLiteral("BANANA"),
                              QStringLiteral("carpe DIEM"), QStringLiteral("Mango"),
                              QStringLiteral("MANGO")};
const QStringList kMoved = {QStringLiteral("BANANA"), QStringLiteral("carpe DIEM"), QStringLiteral("MANGO")};

const QString kRepairTitle = QStringLiteral("Pemlyn Database Repair");

QString insertSql(const QStringList& texts) {
    QStringList values;
    for (const QString& text : texts) {
        values << QStringLiteral("('") + QString(text).replace(u'\'', QStringLiteral("''")) +
                      QStringLiteral("')");
    }
    return QStringLiteral("INSERT INTO Taglines (TagText) VALUES ") + values.join(u',');
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Repair : public ::testing::Test {
  protected:
    TestApp t;
    QString db = t.path(QStringLiteral("Pemlyn32.mdb"));
    QString duplicates = t.path(QStringLiteral("Pemlyn32.duplicates.txt"));

    void SetUp() override {
        makeTaglineFile(db, kOurs);
        editWithForeignCollation(db, insertSql(kForeign));
    }
    QString movedText(int n) const {
        return QStringLiteral("The tagline database ") + db +
               QStringLiteral(
                   " was out of order and has been repaired.\r\n%1 taglines that differed from others "
                   "only in letter case were moved to ")
                   .arg(n) +
               duplicates + u'.';
    }
    QStringList storedTexts() {
        QStringList texts;
        auto rs = t->gSig.recordset()->Clone();
        rs->setIndex(QStringLiteral("RecordID"));
        for (const engine::Row& row : rs->ReadRows(0, 1000)) {
            texts << row.text;
        }
        return texts;
    }
};

TEST_F(Repair, ForeignEditIsRepairedOnOpenAndEveryTaglineIsKept) {
    // A list from an earlier repair stays as it was: the new lines come after it.
    QFile::remove(duplicates);
    {
        QFile earlier(duplicates);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("From an earlier repair\r\n");
    }
    t.dialogs.expectMsgBox(movedText(3), 64, kRepairTitle);
    t->gSig.OpenDB(db);
    ASSERT_EQ(t->gSig.DBIsOpen, True);
    EXPECT_EQ(t->gSig.DBFileName, db);
    EXPECT_EQ(bytesOf(duplicates), QByteArray("From an earlier repair\r\nBANANA\r\ncarpe DIEM\r\nMANGO\r\n"));

    // Every tagline is in the database or in the list, once.
    QStringList kept = storedTexts();
    QStringList expected = kOurs + kForeign;
    for (const QString& moved : kMoved) {
        expected.removeOne(moved);
    }
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(engine::IntegrityCheck(*t->gSig.database()), QStringList());

    // A second open finds nothing to do and says nothing.
    t->gSig.OpenDB(db);
    EXPECT_EQ(t->gSig.DBIsOpen, True);
    EXPECT_EQ(bytesOf(duplicates), QByteArray("From an earlier repair\r\nBANANA\r\ncarpe DIEM\r\nMANGO\r\n"));
}

TEST_F(Repair, RotationAndImportWorkOnTheRepairedDatabase) {
    t.dialogs.expectMsgBox(movedText(3), 64, kRepairTitle);
    t->gSig.OpenDB(db);
    ASSERT_EQ(t->gSig.DBIsOpen, True);

    // A sequential rotation through every record: each tagline is found again by its text.
    AppState& st = t->state;
    st.gSequencer = Sequencer::Sequential;
    st.gRecord = 0;
    t->gSig.SigFileName = t.path(QStringLiteral("signatur.pce"));
    st.gNeedSaveAs = 0;
    t->gSig.Signature = QStringLiteral("Jane");
    std::set<int> records;
    for (int i = 0; i < int(kOurs.size() + kForeign.size() - kMoved.size()); ++i) {
        t->gSig.ChangeTag();
        t->gSig.SaveSig();
        records.insert(st.gRecord);
        EXPECT_EQ(bytesOf(t->gSig.SigFileName), ("Jane\n" + t->gSig.Tag + "\n").toUtf8());
    }
    EXPECT_EQ(records.size(), size_t(kOurs.size() + kForeign.size() - kMoved.size()));

    // An import finds the letter-case twins of stored taglines as duplicates.
    const QString list = t.path(QStringLiteral("more.txt"));
    writeFile(list, "banana\nZZ\nAARDVARKS RISE EARLY\nA brand new one\n");
    t.dialogs.expectProgress(QStringLiteral("Import Taglines"));
    const ImportResult result = ImportIntoOpenDatabase(*t, list);
    EXPECT_EQ(result.outcome, ImportOutcome::Done);
    EXPECT_EQ(result.summary.added, 1);
    EXPECT_EQ(result.summary.duplicates, 3);
    EXPECT_EQ(engine::IntegrityCheck(*t->gSig.database()), QStringList());
}

// A run that only picks ("pemlyn unload") does not walk the whole index when it opens the file: the
// foreign order goes unnoticed, the file is left as it is, and the pick by record number works. Once
// such a run opens its window after all, the walk is made and the file repaired as any open does.
TEST_F(Repair, APickOnlyRunLeavesTheIndexToTheWindow) {
    const QByteArray before = bytesOf(db);
    t->state.pickOnly = true;
    t->gSig.OpenDB(db);  // no box: nothing was walked
    ASSERT_EQ(t->gSig.DBIsOpen, True);

    AppState& st = t->state;
    st.gSequencer = Sequencer::Random;
    t->gSig.SigFileName = t.path(QStringLiteral("signatur.pce"));
    st.gNeedSaveAs = 0;
    t->gSig.Signature = QStringLiteral("Jane");
    const int all = int(kOurs.size() + kForeign.size());
    for (int n = 0; n < all; ++n) {
        t.random.values = {(n + 0.5) / all};
        ASSERT_TRUE(t->gSig.ChangeTag());
        t->gSig.SaveSig();
        EXPECT_EQ(st.gRecord, n + 1);
        EXPECT_EQ(bytesOf(t->gSig.SigFileName), ("Jane\n" + (kOurs + kForeign)[n] + "\n").toUtf8());
    }
    EXPECT_FALSE(QFile::exists(duplicates));
    t->gSig.CloseDB();
    EXPECT_EQ(bytesOf(db), before);

    t->gSig.OpenDB(db);
    t->state.pickOnly = false;
    t.dialogs.expectMsgBox(movedText(3), 64, kRepairTitle);
    t->gSig.CheckDBOrder();
    EXPECT_EQ(t->gSig.DBIsOpen, True);
    EXPECT_EQ(engine::IntegrityCheck(*t->gSig.database()), QStringList());
    EXPECT_EQ(bytesOf(duplicates), QByteArray("BANANA\r\ncarpe DIEM\r\nMANGO\r\n"));
}

// When the twins cannot be kept (the list cannot be written), nothing is repaired: the file is left
// byte for byte, no list appears, and the open reports the damage.
TEST_F(Repair, NoRepairWhenTheDuplicatesCannotBeKept) {
    ASSERT_TRUE(QDir().mkdir(duplicates));  // a folder where the list would go
    const QByteArray before = bytesOf(db);
    t.dialogs.expectMsgBox(QStringLiteral("The tagline database ") + db +
                               QStringLiteral(" is damaged and cannot be used.\r\nPlease choose another one "
                                              "with Database | Select DB."),
                           16, QStringLiteral("Pemlyn Database Error #3049"));
    t->gSig.OpenDB(db);
    EXPECT_EQ(t->gSig.DBIsOpen, False);
    EXPECT_EQ(bytesOf(db), before);
    EXPECT_TRUE(QFileInfo(duplicates).isDir());
}

TEST(DuplicatesFile, SitsBesideTheDatabaseUnderItsName) {
    const struct {
        const char* database;
        const char* list;
    } cases[] = {
        {"/data/Pemlyn32.mdb", "/data/Pemlyn32.duplicates.txt"},
        {"/data/my.taglines.mdb", "/data/my.taglines.duplicates.txt"},
        {"/data/noextension", "/data/noextension.duplicates.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DuplicatesFileOf(QString::fromLatin1(c.database)), QString::fromLatin1(c.list));
    }
}

}  // namespace
}  // namespace pemlyn::test
