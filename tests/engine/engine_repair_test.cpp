// Indexes another program left out of our order: found by the open's walk and by a seek that misses
// a stored record, checked with SQLite's own integrity check, and rebuilt in place without losing a
// record; what cannot be repaired so is left exactly as it was.
#include "support/engine_support.h"

#include "engine/engine.h"
#include "engine/repair.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace pemlyn::test {
namespace {

using namespace pemlyn::engine;

const QString kTable = QStringLiteral("Taglines");
const QString kTagText = QStringLiteral("TagText");

// Stored by Pemlyn, in our order.
const QStringList kOurs = {
    QStringLiteral("Always look on the bright side"),
    QStringLiteral("Banana"),
    QStringLiteral("Carpe diem"),
    QStringLiteral("Don't panic, and carry a towel wherever you go"),
    QStringLiteral("Eat your greens"),
    QStringLiteral("Fortune favours the bold"),
    QStringLiteral("Good things come to those who wait"),
    QStringLiteral("Haste makes waste"),
    QStringLiteral("It is what it is"),
    QStringLiteral("Just do it"),
    QStringLiteral("Knowledge is power, and power corrupts"),
    QStringLiteral("Less is more"),
};
// Added by a program with a "PemlynText" of its own: out of our order, and one text that differs
// from a stored one only in letter case.
const QStringList kForeign = {QStringLiteral("zz"), QStringLiteral("Aardvarks rise early, and so should you"),
                              QStringLiteral("m"), QStringLiteral("BANANA"), QStringLiteral("Quiet please")};

QString insertSql(const QStringList& texts) {
    QStringList values;
    for (const QString& text : texts) {
        values << QStringLiteral("('") + QString(text).replace(u'\'', QStringLiteral("''")) +
                      QStringLiteral("')");
    }
    return QStringLiteral("INSERT INTO Taglines (TagText) VALUES ") + values.join(u',');
}

QStringList inOurOrder(QStringList texts) {
    std::sort(texts.begin(), texts.end(),
              [](const QString& a, const QString& b) { return compareText(a, b) < 0; });
    return texts;
}

class EngineRepairTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString editedFile() {
        const QString file = path(QStringLiteral("edited.mdb"));
        makeTaglineFile(file, kOurs);
        editWithForeignCollation(file, insertSql(kForeign));
        return file;
    }
    QTemporaryDir dir;
};

TEST_F(EngineRepairTest, ForeignOrderIsFoundCheckedAndRebuiltWithoutLosingARecord) {
    const QString file = editedFile();
    auto t = openTaglines(file);

    // The walk of the open finds it, as an index out of order: the records may be whole.
    bool broken = false;
    try {
        t.rs->CheckOrder();
    } catch (const IndexOrderBroken& e) {
        broken = e.number() == err::Damaged;
    }
    EXPECT_TRUE(broken);

    const QStringList findings = IntegrityCheck(*t.db);
    EXPECT_FALSE(findings.isEmpty());
    EXPECT_TRUE(IndexProblemsOnly(*t.db, kTable, findings)) << findings.join(u'\n').toStdString();

    const std::vector<Row> twins = TextTwins(*t.db, kTable, kTagText);
    ASSERT_EQ(twins.size(), 1u);
    EXPECT_EQ(twins[0].text, QStringLiteral("BANANA"));
    EXPECT_EQ(twins[0].id, 16) << "the later one: \"Banana\" is record 2";

    RebuildIndexes(*t.db, kTable, {twins[0].id});
    EXPECT_EQ(IntegrityCheck(*t.db), QStringList());
    EXPECT_EQ(errorOf([&] { t.rs->CheckOrder(); }), 0);
    QStringList kept = kOurs + kForeign;
    kept.removeAll(QStringLiteral("BANANA"));
    EXPECT_EQ(textsForward(*t.rs), inOurOrder(kept));
    for (const QString& text : kept) {
        t.rs->Seek(QStringLiteral("="), text.toLower());
        EXPECT_FALSE(t.rs->NoMatch()) << text.toStdString();
    }
    // The unique key holds again: a letter-case twin is refused.
    t.rs->AddNew();
    t.rs->SetValue(kTagText, QStringLiteral("banana"));
    EXPECT_EQ(errorOf([&] { t.rs->Update(); }), err::DuplicateKey);
    t.rs->Close();
    t.db->Close();

    // SQLite agrees, in a connection of its own with our collation.
    RawDb raw(file, true);
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// A seek that misses in the index asks the table: a stored record there means the index is out of
// order; a text that is not stored is an ordinary miss.
TEST_F(EngineRepairTest, ASeekThatMissesAStoredRecordFindsTheOrderBroken) {
    const QString file = editedFile();
    auto t = openTaglines(file);
    int brokenSeeks = 0;
    for (const QString& text : kForeign + kOurs) {
        try {
            t.rs->Seek(QStringLiteral("="), text);
            EXPECT_FALSE(t.rs->NoMatch()) << text.toStdString();
        } catch (const IndexOrderBroken& e) {
            EXPECT_EQ(e.number(), err::Damaged);
            ++brokenSeeks;
        }
    }
    EXPECT_GT(brokenSeeks, 0);
    t.rs->Seek(QStringLiteral("="), QStringLiteral("not stored anywhere"));
    EXPECT_TRUE(t.rs->NoMatch());
}

// A rebuild that cannot finish (the unique index refuses a twin that was not removed) leaves the file
// as it was: records, indexes and bytes.
TEST_F(EngineRepairTest, AFailedRebuildChangesNothing) {
    const QString file = editedFile();
    const FileFingerprint before = fingerprint(file);
    {
        auto t = openTaglines(file);
        EXPECT_EQ(errorOf([&] { RebuildIndexes(*t.db, kTable, {}); }), err::DuplicateKey);
        EXPECT_EQ(t.db->TableDefs(kTable)->Indexes.size(), 2u);
        EXPECT_EQ(t.rs->RecordCount(), long(kOurs.size() + kForeign.size()));
        t.rs->Close();
        t.db->Close();
    }
    EXPECT_EQ(fingerprint(file).sha256, before.sha256);
}

// The statements that make the indexes again come from the file: one that would do more than make its
// index is refused, and nothing of it runs.
TEST_F(EngineRepairTest, AnIndexStatementThatDoesMoreIsNotRun) {
    const QString file = path(QStringLiteral("more.mdb"));
    makeTaglineFile(file, kOurs);
    editWithForeignCollation(file, insertSql({QStringLiteral("zz"), QStringLiteral("m")}) +
                                       QStringLiteral("; PRAGMA writable_schema = ON; UPDATE sqlite_master "
                                                      "SET sql = sql || '; DELETE FROM Taglines' "
                                                      "WHERE name = 'PrimaryKey'"));
    auto t = openTaglines(file);
    EXPECT_EQ(errorOf([&] { RebuildIndexes(*t.db, kTable, {}); }), err::Damaged);
    EXPECT_EQ(t.rs->RecordCount(), long(kOurs.size() + 2));
    EXPECT_EQ(t.db->TableDefs(kTable)->Indexes.size(), 2u);
}

// Damage to the records themselves is never taken for a problem of the indexes.
TEST_F(EngineRepairTest, DamagedRecordsAreNotAnIndexProblem) {
    const QString file = path(QStringLiteral("movenext-cycle.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PEMLYN_FIXTURES_DIR "/hostile/movenext-cycle.mdb"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    auto t = openTaglines(file);
    const QStringList findings = IntegrityCheck(*t.db);
    ASSERT_FALSE(findings.isEmpty());
    EXPECT_FALSE(IndexProblemsOnly(*t.db, kTable, findings)) << findings.join(u'\n').toStdString();

    // A sound file has nothing to report.
    const QString sound = path(QStringLiteral("sound.mdb"));
    makeTaglineFile(sound, kOurs);
    auto s = openTaglines(sound);
    EXPECT_EQ(IntegrityCheck(*s.db), QStringList());
    EXPECT_EQ(errorOf([&] { s.rs->CheckOrder(); }), 0);
    EXPECT_TRUE(TextTwins(*s.db, kTable, kTagText).empty());
}

}  // namespace
}  // namespace pemlyn::test
