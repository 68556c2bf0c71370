// The tagline engine's records on real files: updates, edits, moves, seeks, positions, and the order of
// texts.
#include "support/engine_support.h"

#include "engine/engine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

namespace pemlyn::test {
namespace {

using namespace pemlyn::engine;

// Field names are looked up without regard to case, as the tests below show with "tagtext",
// "Tagtext" and "tagTEXT".
const QString kTagText = QStringLiteral("TagText");
const QString kId = QStringLiteral("ID");

// ---- Update refusals ----

class EngineRecordsTest : public ::testing::Test {
  protected:
    // Every test starts with a fresh "tags.mdb" made by createTaglineDb and opened, its recordset
    // held in t for the whole test.
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    void SetUp() override {
        file = path(QStringLiteral("tags.mdb"));
        createTaglineDb(file).reset();
        t = openTaglines(file);
    }
    Recordset& rs() { return *t.rs; }
    // all() reads through every record with textsForward, which leaves the cursor at EOF, as the
    // moves test checks.
    QStringList all() { return textsForward(rs()); }
    QString file;
    OpenTaglines t;
};

TEST_F(EngineRecordsTest, UpdateRefusesBadTextsAndStoresNothing) {
    addTagline(rs(), QStringLiteral("Hello World"));
    addTagline(rs(), QStringLiteral("Ärger im Büro"));
    addTagline(rs(), QStringLiteral("Straße"));
    // 256 characters is one over the limit, since 255 is accepted elsewhere; 127 + 2 + 127 is also
    // 256, so CR and LF count as two characters. An unset string and an empty one are both
    // ZeroLength, a Null variant is FieldIsNull, and texts equal to a stored one after case
    // folding, such as "STRASSE" to "Straße", are duplicates.
    const struct {
        const char* what;
        QVariant text;
        int number;
    } cases[] = {
        {"256 characters", QString(256, u'x'), err::FieldTooSmall},
        {"256 with line breaks", QString(127, u'y') + QStringLiteral("\r\n") + QString(127, u'y'),
         err::FieldTooSmall},
        {"empty", QString(), err::ZeroLength},
        {"zero-length", QStringLiteral(""), err::ZeroLength},
        {"Null", QVariant(), err::FieldIsNull},
        {"same text", QStringLiteral("Hello World"), err::DuplicateKey},
        {"other case", QStringLiteral("hELLO wORLD"), err::DuplicateKey},
        {"other case, umlauts", QStringLiteral("ÄRGER IM BÜRO"), err::DuplicateKey},
        {"full folding", QStringLiteral("STRASSE"), err::DuplicateKey},
    };
    // A failed Update leaves the record pending, so CancelUpdate drops it before the next case's
    // AddNew.
    for (const auto& c : cases) {
        rs().AddNew();
        rs().SetValue(kTagText, c.text);
        EXPECT_EQ(errorOf([&] { rs().Update(); }), c.number) << c.what;
        rs().CancelUpdate();
    }
    // A record whose text was never set fails just as one explicitly set to Null does.
    rs().AddNew();  // the text never set
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::FieldIsNull);
    rs().CancelUpdate();
    // Nothing from the refused cases was stored; the order read is text order, with "Ärger" among
    // the A.
    EXPECT_EQ(rs().RecordCount(), 3);
    EXPECT_EQ(all(), (QStringList{QStringLiteral("Ärger im Büro"), QStringLiteral("Hello World"),
                                  QStringLiteral("Straße")}));
}

// AddText answers a duplicate with false but throws on every other refusal, as Update does.
TEST_F(EngineRecordsTest, AddTextKeepsTheRulesOfUpdateAndAnswersADuplicateWithFalse) {
    EXPECT_TRUE(rs().AddText(kTagText, QStringLiteral("Stra\u00dfe")));
    EXPECT_TRUE(rs().AddText(QStringLiteral("tagtext"), QString(255, u'x')));
    EXPECT_FALSE(rs().AddText(kTagText, QStringLiteral("STRASSE")));
    // 255 capital X equals the 255 small x already stored once case is folded.
    EXPECT_FALSE(rs().AddText(kTagText, QString(255, u'X')));
    EXPECT_EQ(errorOf([&] { rs().AddText(kTagText, QString(256, u'y')); }), err::FieldTooSmall);
    EXPECT_EQ(errorOf([&] { rs().AddText(kTagText, QString()); }), err::ZeroLength);
    EXPECT_EQ(errorOf([&] { rs().AddText(QStringLiteral("ID"), QStringLiteral("7")); }),
              err::FieldNotUpdatable);
    EXPECT_EQ(errorOf([&] { rs().AddText(QStringLiteral("Nope"), QStringLiteral("7")); }), err::ItemNotFound);
    // Numbered as AddNew and Update number them; the current record stays none.
    EXPECT_EQ(addTagline(rs(), QStringLiteral("third")), 3);
    // The two texts added by AddText took IDs 1 and 2, the refused ones none, so addTagline's
    // record got 3.
    EXPECT_EQ(all(),
              (QStringList{QStringLiteral("Stra\u00dfe"), QStringLiteral("third"), QString(255, u'x')}));

    // Inside a transaction that is rolled back, nothing stays.
    t.db->BeginTrans();
    // The text is added inside the transaction; after the rollback the count is back at 3.
    EXPECT_TRUE(rs().AddText(kTagText, QStringLiteral("fleeting")));
    t.db->Rollback();
    EXPECT_EQ(rs().RecordCount(), 3);
}

// Only case makes two texts equal: accents, spaces at either end and line breaks make them
// different, and a 255-character text fits.
TEST_F(EngineRecordsTest, AcceptsTextsThatDifferOtherwiseThanInCase) {
    const QStringList texts{QString(255, u'z'),
                            QStringLiteral("resume"),
                            QStringLiteral("résumé"),
                            QStringLiteral("Hello World "),
                            QStringLiteral(" Hello World"),
                            QStringLiteral("Hello World"),
                            QStringLiteral("line\r\nbreak")};
    for (const QString& text : texts) {
        rs().AddNew();
        rs().SetValue(kTagText, text);
        EXPECT_EQ(errorOf([&] { rs().Update(); }), 0) << text.toStdString();
    }
    // All seven were accepted, none as a duplicate of another.
    EXPECT_EQ(rs().RecordCount(), texts.size());
    // Seek works here without setIndex, so the recordset openTaglines gives already has an index,
    // unlike one from OpenRecordset, and finds the 255 small z by 255 capital Z.
    rs().Seek(QStringLiteral("="), QString(255, u'Z'));
    EXPECT_EQ(rs().Value(kTagText).toString(), QString(255, u'z'));
}

TEST_F(EngineRecordsTest, EditRefusesADuplicateAndKeepsTheStoredText) {
    addTagline(rs(), QStringLiteral("alpha"));
    addTagline(rs(), QStringLiteral("beta"));
    rs().Seek(QStringLiteral("="), QStringLiteral("beta"));
    rs().Edit();
    // The field name is matched without regard to case.
    rs().SetValue(QStringLiteral("Tagtext"), QStringLiteral("ALPHA"));
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::DuplicateKey);
    // The duplicate was refused and the pending edit is dropped, so "beta" is stored unchanged.
    rs().CancelUpdate();
    EXPECT_EQ(all(), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    // Changing only the case of the record itself is no duplicate.
    rs().Seek(QStringLiteral("="), QStringLiteral("beta"));
    // The record being edited is left out of the duplicate check, so it may change its own case.
    rs().Edit();
    rs().SetValue(kTagText, QStringLiteral("BETA"));
    rs().Update();
    EXPECT_EQ(all(), (QStringList{QStringLiteral("alpha"), QStringLiteral("BETA")}));
}

TEST_F(EngineRecordsTest, FieldsAndPendingEditsFollowDao) {
    // With neither AddNew nor Edit there is nothing pending, so setting a value, Update and
    // CancelUpdate all fail alike; Edit with no current record fails otherwise.
    EXPECT_EQ(errorOf([&] { rs().SetValue(kTagText, QStringLiteral("x")); }), err::UpdateWithoutAddNew);
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::UpdateWithoutAddNew);
    EXPECT_EQ(errorOf([&] { rs().CancelUpdate(); }), err::UpdateWithoutAddNew);
    EXPECT_EQ(errorOf([&] { rs().Edit(); }), err::NoCurrentRecord);
    rs().AddNew();
    // EditMode reads 2 while a new record is pending and 0 once it is written.
    EXPECT_EQ(rs().EditMode(), 2);
    // A new record's text starts as Null, not as an empty string.
    EXPECT_TRUE(rs().Value(QStringLiteral("tagTEXT")).isNull());
    EXPECT_EQ(errorOf([&] { rs().Value(QStringLiteral("Text")); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs().SetValue(kId, 7); }), err::FieldNotUpdatable);
    rs().SetValue(QStringLiteral("tagtext"), QStringLiteral("first"));
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("first"));
    rs().Update();
    EXPECT_EQ(rs().EditMode(), 0);

    // A move drops a pending record: the Update that follows has nothing to write.
    rs().AddNew();
    // Both moving and choosing an index drop the pending record without writing it, so each Update
    // after them fails.
    rs().SetValue(kTagText, QStringLiteral("dropped"));
    rs().MoveFirst();
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::UpdateWithoutAddNew);
    rs().AddNew();
    rs().SetValue(kTagText, QStringLiteral("dropped"));
    rs().setIndex(QStringLiteral("RecordID"));
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::UpdateWithoutAddNew);
    // Of the two pending records, neither was stored.
    EXPECT_EQ(all(), QStringList{QStringLiteral("first")});
    // A failed Update keeps the record pending, as DAO does; it is written only when fixed.
    rs().AddNew();
    // 300 characters are over the limit; the record stays pending, its text can be set again, and
    // the next Update stores it, making 2 records with "first".
    rs().SetValue(kTagText, QString(300, u'q'));
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::FieldTooSmall);
    EXPECT_EQ(rs().EditMode(), 2);
    rs().SetValue(kTagText, QStringLiteral("fixed"));
    rs().Update();
    EXPECT_EQ(rs().RecordCount(), 2);
}

TEST_F(EngineRecordsTest, CurrentRecordAfterAddEditAndDelete) {
    for (const char* text : {"apple", "banana", "cherry", "damson"}) {
        addTagline(rs(), QString::fromLatin1(text));
    }
    // banana, the second added, is the current record from here on.
    rs().Seek(QStringLiteral("="), QStringLiteral("banana"));
    // After AddNew + Update the current record stays what it was.
    rs().AddNew();
    rs().SetValue(kTagText, QStringLiteral("aardvark"));
    // The new record, "aardvark", is written, but the cursor stays on banana.
    rs().Update();
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("banana"));
    // After Edit + Update it is the edited record, at its new place in the order.
    rs().Edit();
    rs().SetValue(kTagText, QStringLiteral("zucchini"));
    rs().Update();
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("zucchini"));
    // An edit keeps the record's ID: banana was added second, so zucchini has ID 2.
    EXPECT_EQ(rs().Value(kId).toInt(), 2);
    // zucchini is now last in text order, so the record before it is damson.
    rs().MovePrevious();
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("damson"));
    // After Delete there is no current record; MoveNext goes on from the deleted one's place.
    rs().Seek(QStringLiteral("="), QStringLiteral("cherry"));
    // In text order cherry stands just before damson, so MoveNext from the deleted cherry reaches
    // damson.
    rs().Delete();
    EXPECT_EQ(errorOf([&] { rs().Value(kTagText); }), err::NoCurrentRecord);
    EXPECT_FALSE(rs().current().has_value());
    EXPECT_EQ(errorOf([&] { rs().Delete(); }), err::NoCurrentRecord);
    rs().MoveNext();
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("damson"));
    EXPECT_EQ(all(), (QStringList{QStringLiteral("aardvark"), QStringLiteral("apple"),
                                  QStringLiteral("damson"), QStringLiteral("zucchini")}));
}

// ---- Moves and seeks ----

TEST_F(EngineRecordsTest, EmptyTableHasNoCurrentRecord) {
    // On an empty table the fixture's recordset stands at BOF and EOF together.
    EXPECT_TRUE(rs().eof());
    EXPECT_TRUE(rs().bof());
    // Under either index, moves and reads fail alike when there is no record.
    for (const QString& index : {QStringLiteral("PrimaryKey"), QStringLiteral("RecordID")}) {
        rs().setIndex(index);
        EXPECT_EQ(errorOf([&] { rs().MoveFirst(); }), err::NoCurrentRecord);
        EXPECT_EQ(errorOf([&] { rs().MoveLast(); }), err::NoCurrentRecord);
        EXPECT_EQ(errorOf([&] { rs().Value(kTagText); }), err::NoCurrentRecord);
        EXPECT_EQ(errorOf([&] { rs().Value(kId); }), err::NoCurrentRecord);
        EXPECT_TRUE(rs().eof());
    }
    // A fresh recordset on an empty table stands at BOF and EOF at once.
    auto fresh = t.db->OpenRecordset(QStringLiteral("Taglines"));
    // A recordset from OpenRecordset has no index, yet it too stands at both ends and cannot move.
    EXPECT_TRUE(fresh->eof() && fresh->bof());
    EXPECT_EQ(errorOf([&] { fresh->MoveNext(); }), err::NoCurrentRecord);
    EXPECT_EQ(rs().RecordCount(), 0);
}

// The texts mix case and an accent, so the two indexes give different orders.
TEST_F(EngineRecordsTest, MovesFollowEitherIndex) {
    // Added in this order: IDs 1..6.
    const QStringList added{QStringLiteral("cherry"), QStringLiteral("Apple"), QStringLiteral("éclair"),
                            QStringLiteral("banana"), QStringLiteral("Zebra"), QStringLiteral("apricot")};
    for (const QString& text : added) {
        addTagline(rs(), text);
    }
    // Text order sets case and accents aside: "Apple" before "apricot" and "éclair" between
    // "cherry" and "Zebra".
    const QStringList byText{QStringLiteral("Apple"),  QStringLiteral("apricot"), QStringLiteral("banana"),
                             QStringLiteral("cherry"), QStringLiteral("éclair"),  QStringLiteral("Zebra")};
    rs().setIndex(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(all(), byText);
    // all() leaves the cursor past the last record: at EOF, not at BOF.
    EXPECT_TRUE(rs().eof());
    EXPECT_FALSE(rs().bof());
    EXPECT_EQ(errorOf([&] { rs().MoveNext(); }), err::NoCurrentRecord);
    // Backwards from the end.
    QStringList backwards;
    rs().MoveLast();
    // The loop walks back from the last record until it passes the first; prepending rebuilds the
    // forward order.
    while (!rs().bof()) {
        backwards.prepend(rs().Value(kTagText).toString());
        rs().MovePrevious();
    }
    EXPECT_EQ(backwards, byText);
    // At BOF there is nothing before, so MovePrevious fails.
    EXPECT_EQ(errorOf([&] { rs().MovePrevious(); }), err::NoCurrentRecord);

    rs().setIndex(QStringLiteral("RecordID"));
    // RecordID orders by ID, which is the order the texts were added in.
    EXPECT_EQ(all(), added);
    rs().MoveLast();
    EXPECT_EQ(rs().Value(kId).toInt(), 6);
    rs().MoveFirst();
    EXPECT_EQ(rs().Value(kId).toInt(), 1);
    // current() gives the record itself, so its text is readable without a field name.
    EXPECT_EQ(rs().current()->text, QStringLiteral("cherry"));
}

TEST_F(EngineRecordsTest, SeekFindsByNumberOrByTextWithoutRegardToCase) {
    for (const char* text : {"one", "Two", "three", "Grüße"}) {
        addTagline(rs(), QString::fromUtf8(text));
    }
    rs().setIndex(QStringLiteral("PrimaryKey"));
    // "GRÜSSE" and "grüße" find "Grüße" by full case folding; a prefix ("tw"), a trailing space,
    // an unset string or dropped accents ("Grusse") find nothing.
    const struct {
        QString key;
        qint64 id;  // 0: no match
    } byText[] = {
        {QStringLiteral("two"), 2},    {QStringLiteral("TWO"), 2},
        {QStringLiteral("Three"), 3},  {QStringLiteral("GRÜSSE"), 4},
        {QStringLiteral("grüße"), 4},  {QStringLiteral("tw"), 0},
        {QStringLiteral("two "), 0},   {QString(), 0},
        {QStringLiteral("Grusse"), 0},
    };
    for (const auto& c : byText) {
        rs().Seek(QStringLiteral("="), c.key);
        // NoMatch is set exactly when the seek found nothing, and then there is no current record
        // either.
        EXPECT_EQ(rs().NoMatch(), c.id == 0) << c.key.toStdString();
        if (c.id) {
            EXPECT_EQ(rs().Value(kId).toLongLong(), c.id) << c.key.toStdString();
        } else {
            EXPECT_EQ(errorOf([&] { rs().Value(kTagText); }), err::NoCurrentRecord);
        }
    }
    rs().setIndex(QStringLiteral("RecordID"));
    // Under RecordID the key is the ID; the seeks run out of order.
    for (qint64 id : {1, 4, 2}) {
        rs().Seek(QStringLiteral("="), id);
        ASSERT_FALSE(rs().NoMatch());
        EXPECT_EQ(rs().Value(kId).toLongLong(), id);
    }
    // Text holding digits is taken as the number, so "3" finds ID 3, "three".
    rs().Seek(QStringLiteral("="), QStringLiteral("3"));  // a number in text, as VB would convert it
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("three"));
    // 0 and -1 are below every ID and 5 above the last one; 4294967297 is 2^32 + 1 and must not
    // match ID 1.
    for (qint64 id : {0LL, 5LL, -1LL, 4294967297LL}) {
        rs().Seek(QStringLiteral("="), id);
        EXPECT_TRUE(rs().NoMatch()) << id;
    }
    // Text that is not a number cannot be compared with an ID.
    EXPECT_EQ(errorOf([&] { rs().Seek(QStringLiteral("="), QStringLiteral("abc")); }), err::DataTypeMismatch);
    // The other comparisons find the nearest record in the index order.
    rs().Seek(QStringLiteral(">="), 3);
    EXPECT_EQ(rs().Value(kId).toInt(), 3);
    rs().Seek(QStringLiteral(">"), 3);
    EXPECT_EQ(rs().Value(kId).toInt(), 4);
    rs().Seek(QStringLiteral("<"), 3);
    EXPECT_EQ(rs().Value(kId).toInt(), 2);
    // An operator that is not a comparison is refused as an argument.
    EXPECT_EQ(errorOf([&] { rs().Seek(QStringLiteral("~"), 3); }), err::InvalidArgument);
    // Without a current index there is nothing to seek in.
    auto fresh = t.db->OpenRecordset(QStringLiteral("Taglines"));
    // The fresh recordset has no index, and setIndex refuses a name that is not one.
    EXPECT_EQ(errorOf([&] { fresh->Seek(QStringLiteral("="), 1); }), err::NotIndexed);
    EXPECT_EQ(errorOf([&] { fresh->setIndex(QStringLiteral("NoSuchIndex")); }), err::IndexNotFound);
}

// What a cursor learnt of the schema holds only while the schema stays: an index asked for before it
// was made is found once it is there.
TEST_F(EngineRecordsTest, AnIndexMadeAfterACursorAskedForItIsFound) {
    // Added as b, c, a, so an index on the text must change the order to be seen.
    for (const char* text : {"b", "c", "a"}) {
        addTagline(rs(), QString::fromLatin1(text));
    }
    // The cursor asks for the index before it exists and is refused.
    EXPECT_EQ(errorOf([&] { rs().setIndex(QStringLiteral("ByText")); }), err::IndexNotFound);
    // The index is built through the table's definition: a new index, one field on TagText,
    // appended to the table.
    auto td = t.db->TableDefs(QStringLiteral("Taglines"));
    auto index = td->CreateIndex(QStringLiteral("ByText"));
    index->AppendField(index->CreateField(QStringLiteral("TagText")));
    td->AppendIndex(index);
    // The same cursor now finds the new index; it has not kept its earlier answer.
    rs().setIndex(QStringLiteral("ByText"));
    EXPECT_EQ(rs().Index(), QStringLiteral("ByText"));
    EXPECT_EQ(all(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(EngineRecordsTest, PositionsRowsCountAndClones) {
    for (const char* text : {"d", "b", "a", "c"}) {
        addTagline(rs(), QString::fromLatin1(text));
    }
    rs().setIndex(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(rs().RecordCount(), 4);
    // Before any seek or move there is no current record, and the position is -1.
    EXPECT_EQ(rs().AbsolutePosition(), -1);
    rs().Seek(QStringLiteral("="), QStringLiteral("c"));
    // Positions count from 0 in index order: a, b, c, d, so c stands at 2.
    EXPECT_EQ(rs().AbsolutePosition(), 2);
    rs().setAbsolutePosition(1);
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("b"));
    // 4 is one past the last position and -1 before the first; both are refused.
    EXPECT_EQ(errorOf([&] { rs().setAbsolutePosition(4); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs().setAbsolutePosition(-1); }), err::NoCurrentRecord);
    // ReadRows takes a start position and a count: positions 1 and 2 are b and c, and b has ID 2
    // since it was added second.
    const auto rows = rs().ReadRows(1, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, QStringLiteral("b"));
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_EQ(rows[1].text, QStringLiteral("c"));
    // From 3 only d remains, and from 4 nothing.
    EXPECT_EQ(rs().ReadRows(3, 10).size(), 1u);
    EXPECT_TRUE(rs().ReadRows(4, 10).empty());

    rs().Seek(QStringLiteral("="), QStringLiteral("a"));
    // A clone keeps the index but starts without a current record.
    auto clone = rs().Clone();
    EXPECT_EQ(clone->Index(), QStringLiteral("PrimaryKey"));
    EXPECT_FALSE(clone->current().has_value());
    clone->MoveLast();
    // The clone deletes d; rs stays on a and sees the count fall to 3.
    clone->Delete();  // "d", through the clone
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("a"));
    EXPECT_EQ(rs().RecordCount(), 3);
    // A record deleted through another cursor is gone for this one too.
    clone->Seek(QStringLiteral("="), QStringLiteral("a"));
    // The clone deletes the very record rs stands on: rs can no longer read it, has no current
    // record, and moves on from its place to b.
    clone->Delete();
    EXPECT_EQ(errorOf([&] { rs().Value(kTagText); }), err::RecordDeleted);
    EXPECT_FALSE(rs().current().has_value());
    rs().MoveNext();
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("b"));
}

TEST_F(EngineRecordsTest, ReadRowsInChunksGivesTheIndexOrderAlsoAcrossChanges) {
    for (int i = 0; i < 40; ++i) {
        // The letter cycles by seven: i = 4 gives 28 % 26 = 2, "tag c 4"; the number makes every
        // text unique.
        addTagline(rs(), QStringLiteral("tag %1 %2").arg(QChar(u'a' + (i * 7) % 26)).arg(i));
    }
    for (const QString& index : {QStringLiteral("PrimaryKey"), QStringLiteral("RecordID")}) {
        rs().setIndex(index);
        const QStringList expected = all();
        // readAll asks for chunks in turn until the count is reached, so a chunk size of 1 reads
        // one row at a time.
        auto readAll = [&](long chunk) {
            QStringList texts;
            for (long p = 0; p < rs().RecordCount(); p += chunk) {
                for (const Row& row : rs().ReadRows(p, chunk)) {
                    texts << row.text;
                }
            }
            return texts;
        };
        EXPECT_EQ(readAll(7), expected) << index.toStdString();
        EXPECT_EQ(readAll(1), expected) << index.toStdString();
        // Going back, skipping ahead, and reading after a change all start from the right row.
        EXPECT_EQ(rs().ReadRows(3, 1).at(0).text, expected[3]);
        // Reads out of order: back to 3, ahead to 30 and 31, back again to 2.
        EXPECT_EQ(rs().ReadRows(30, 2).at(1).text, expected[31]);
        EXPECT_EQ(rs().ReadRows(2, 1).at(0).text, expected[2]);
        // The read before the change sets where the cursor last stood.
        rs().ReadRows(10, 5);
        auto other = rs().Clone();
        other->setIndex(index);
        other->setAbsolutePosition(12);
        other->Delete();  // the row at position 12, just after the last one read
        // After the delete at 12, every later row moves up one, so position 15 now holds what was
        // at 16.
        EXPECT_EQ(rs().ReadRows(15, 1).at(0).text, expected[16]) << index.toStdString();
        // The deleted text comes back, with a new ID, so the next index starts from 40 records
        // again; its expected order is read afresh.
        addTagline(rs(), expected[12]);
    }
}

TEST_F(EngineRecordsTest, PositionsHoldAcrossManyRecordsAndChanges) {
    for (int i = 1; i <= 700; ++i) {
        // The letter cycles by eleven, so neighbours in text order are far apart in ID order.
        addTagline(rs(), QStringLiteral("%1 tag %2").arg(QChar(u'A' + (i * 11) % 26)).arg(i));
    }
    for (const QString& index : {QStringLiteral("PrimaryKey"), QStringLiteral("RecordID")}) {
        rs().setIndex(index);
        // Numbers 1 to 700, then 2 to 700 (the first one deleted), then with gaps.
        for (int round = 0; round < 3; ++round) {
            // Each round reads the order anew, since the round before deleted one record.
            const QStringList expected = all();
            // The positions lie at the ends and either side of 256 and 512, and each is checked
            // three ways: by setting it, by reading it back and by ReadRows.
            for (long p : {0L, 1L, 255L, 256L, 257L, 511L, 512L, 600L, long(expected.size()) - 1}) {
                rs().setAbsolutePosition(p);
                EXPECT_EQ(rs().Value(kTagText).toString(), expected[p]) << index.toStdString() << " " << p;
                EXPECT_EQ(rs().AbsolutePosition(), p) << index.toStdString();
                EXPECT_EQ(rs().ReadRows(p, 1).at(0).text, expected[p]) << index.toStdString() << " " << p;
            }
            EXPECT_EQ(errorOf([&] { rs().setAbsolutePosition(long(expected.size())); }),
                      err::NoCurrentRecord);
            // Another cursor changes the table: every position after the change moves.
            auto other = rs().Clone();
            // Round 0 deletes at the front, round 1 in the middle, round 2 near the front again,
            // so later positions shift differently each round.
            other->setIndex(index);
            other->setAbsolutePosition(std::array{0L, 300L, 3L}[round]);
            other->Delete();
        }
    }
    // The record itself changed by another cursor is found at its new place.
    rs().setIndex(QStringLiteral("PrimaryKey"));
    // rs stands on the first record in text order, and the clone renames that same record.
    rs().MoveFirst();
    auto other = rs().Clone();
    other->setIndex(QStringLiteral("PrimaryKey"));
    other->MoveFirst();
    other->Edit();
    other->SetValue(kTagText, QStringLiteral("zzz at the end"));
    other->Update();
    // "zzz at the end" sorts after every other text, so rs, still on its record, is now at the
    // last position.
    EXPECT_EQ(rs().AbsolutePosition(), rs().RecordCount() - 1);
}

// The checkpoints are walked only as far as a read needs: positions asked for out of order, each by a
// new cursor (which has no last row to read on from), find the same records as one full walk.
TEST_F(EngineRecordsTest, PositionsWalkedPartlyAgreeWithTheWholeWalk) {
    // The letter cycles by seven over 1100 records, enough for positions beyond 1024.
    for (int i = 1; i <= 1100; ++i) {
        addTagline(rs(), QStringLiteral("%1 tag %2").arg(QChar(u'A' + (i * 7) % 26)).arg(i));
    }
    for (const QString& index : {QStringLiteral("PrimaryKey"), QStringLiteral("RecordID")}) {
        rs().setIndex(index);
        const QStringList expected = all();
        // Each read comes from a new clone, which has no last row of its own to go on from.
        auto readAt = [&](long p) {
            auto cursor = rs().Clone();
            const std::vector<Row> rows = cursor->ReadRows(p, 2);
            return rows.empty() ? QString() : rows.front().text;
        };
        // The second index round starts with one record fewer, deleted in the first.
        const long last = long(expected.size()) - 1;  // one fewer in the second round
        for (long p : {0L, 700L, 255L, last, 256L, 1024L, 513L}) {
            EXPECT_EQ(readAt(p), expected[p]) << index.toStdString() << " " << p;
        }
        // One past the last position reads no rows, so readAt answers with an empty string.
        EXPECT_EQ(readAt(last + 1), QString());
        // A change between two partial walks: the next one starts again from the first checkpoint.
        EXPECT_EQ(readAt(10), expected[10]);
        // The clone deletes at 5, so every position from 5 on moves up one.
        auto other = rs().Clone();
        other->setIndex(index);
        other->setAbsolutePosition(5);
        other->Delete();
        // The expected order is read again after the change; positions 800 and last - 1 lie beyond
        // the delete, 3 before it.
        const QStringList after = all();
        for (long p : {800L, 3L, last - 1}) {
            EXPECT_EQ(readAt(p), after[p]) << index.toStdString() << " " << p;
        }
        // A position set directly reads back the same.
        rs().setAbsolutePosition(900);
        EXPECT_EQ(rs().AbsolutePosition(), 900);
    }
}

TEST_F(EngineRecordsTest, NullObjectsAndClosedRecordsets) {
    std::shared_ptr<Recordset> none;
    // deref on an empty pointer fails before any method is called.
    EXPECT_EQ(errorOf([&] { deref(none).MoveFirst(); }), err::ObjectNotSet);
    rs().Close();
    // After Close every use fails as invalid, and there is no current record.
    EXPECT_EQ(errorOf([&] { rs().MoveFirst(); }), err::ObjectInvalid);
    EXPECT_EQ(errorOf([&] { rs().AddNew(); }), err::ObjectInvalid);
    EXPECT_FALSE(rs().current().has_value());
}

// ---- Order and equality of texts ----

TEST(EngineCompareText, EqualExactlyWhenTheCaseFoldingsAreEqual) {
    // Each case gives two texts and whether they must be equal after full case folding: ß to SS, ﬁ
    // to FI, the Kelvin sign to K, final and other sigma alike; accents and spaces still count.
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"hello", "HELLO", true},
        {"Ärger", "äRGER", true},
        {"Straße", "STRASSE", true},
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
        {"ﬁne", "FINE", true},
        {"resume", "résumé", false},
        {"a", "a ", false},
        {"", "", true},
        {"", " ", false},
        {"abc", "abd", false},
        {"Kelvin", "\u212Aelvin", true},
    };
    // Besides equality, each case checks that swapping the texts turns the result's sign.
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(compareText(a, b) == 0, c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(compareText(a, b), -compareText(b, a)) << c.a << " / " << c.b;
    }
}

TEST(EngineCompareText, OrdersForPeopleInOneTotalOrder) {
    // English order, case and accents aside: not the order of code points.
    const QStringList expected{QStringLiteral("a"),      QStringLiteral("Äpfel"),  QStringLiteral("Apple"),
                               QStringLiteral("apples"), QStringLiteral("Banana"), QStringLiteral("cote"),
                               QStringLiteral("côte"),   QStringLiteral("Zebra"),  QStringLiteral("zèbre")};
    // The fixed seed gives the same shuffle on every run; sorting it by compareText must bring
    // back the expected order.
    QStringList shuffled = expected;
    std::mt19937 random(7);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::sort(shuffled.begin(), shuffled.end(),
              [](const QString& x, const QString& y) { return compareText(x, y) < 0; });
    EXPECT_EQ(shuffled, expected);

    // A total order, antisymmetric and transitive, whose equal texts are those with equal foldings.
    const struct {
        // Texts in one group must compare equal and texts in different groups unequal; "é"
        // precomposed and "e" with a combining accent are in different groups, as are "é" and "E",
        // and the empty string is a group of its own.
        QString text;
        int group;
    } sample[] = {
        {QStringLiteral("a"), 1},       {QStringLiteral("A"), 1},  {QStringLiteral("á"), 2},
        {QStringLiteral("Á"), 2},       {QStringLiteral("ß"), 3},  {QStringLiteral("ss"), 3},
        {QStringLiteral("SS"), 3},      {QStringLiteral("s"), 4},  {QStringLiteral("é"), 5},
        {QStringLiteral("e\u0301"), 6}, {QStringLiteral("E"), 7},  {QStringLiteral("ﬀ"), 8},
        {QStringLiteral("ff"), 8},      {QStringLiteral("Ω"), 9},  {QStringLiteral("ω"), 9},
        {QStringLiteral("1"), 10},      {QStringLiteral("-"), 11}, {QString(), 12},
    };
    for (const auto& x : sample) {
        for (const auto& y : sample) {
            const int xy = compareText(x.text, y.text);
            // For every pair, x above y exactly when y is below x.
            EXPECT_EQ(xy > 0, compareText(y.text, x.text) < 0);
            EXPECT_EQ(xy == 0, x.group == y.group) << x.text.toStdString() << " / " << y.text.toStdString();
            for (const auto& z : sample) {
                // Transitivity over every triple of the 18 samples, 5832 checks in all.
                if (xy <= 0 && compareText(y.text, z.text) <= 0) {
                    EXPECT_LE(compareText(x.text, z.text), 0)
                        << x.text.toStdString() << " " << y.text.toStdString() << " " << z.text.toStdString();
                }
            }
        }
    }
}

TEST_F(EngineRecordsTest, TheIndexOrderIsCompareText) {
    const QStringList texts{QStringLiteral("Zulu"),    QStringLiteral("émigré"),   QStringLiteral("Emigrant"),
                            QStringLiteral("ärger"),   QStringLiteral("Arg"),      QStringLiteral("100 ways"),
                            QStringLiteral("#1"),      QStringLiteral("straße"),   QStringLiteral("strasse!"),
                            QStringLiteral("Ω omega"), QStringLiteral("zulu time")};
    for (const QString& text : texts) {
        addTagline(rs(), text);
    }
    // Sorting the texts by compareText must give the order the recordset reads them in.
    QStringList sorted = texts;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return compareText(a, b) < 0; });
    EXPECT_EQ(all(), sorted);
}

}  // namespace
}  // namespace pemlyn::test
