// The tag picker on real tagline databases.
#include "platform/random.h"
#include "support/engine_support.h"
#include "support/test_app.h"
#include "tagline_db.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace pemlyn::test {
namespace {

// The exact texts the dialog double must see; a different wording fails the expectation.
const QString kStuck = QStringLiteral("Procedure ChangeTag: Stuck in a loop");
const QString kFewRecords = QStringLiteral("Please create at least 5 records");

// Each test gets a fresh TestApp with a signature, an old tag and an old draft, so
// expectNothingPicked can tell that a failed pick left both alone; the timer button's click
// handler only counts presses.
class ChangeTag : public ::testing::Test {
  protected:
    TestApp t;
    int timerPresses = 0;

    void SetUp() override {
        t->frmMain.cmdTimer.onClick = [this] { ++timerPresses; };
        t->gSig.Signature = QStringLiteral("Jane Doe");
        t->gSig.Tag = QStringLiteral("old tag");
        t->frmMain.txtDisplay.setText(QStringLiteral("old draft"));
        // Sequential is the default here; the random tests switch it themselves.
        t->state.gSequencer = Sequencer::Sequential;
    }
    // Records numbered 1 to n, then the given ranges deleted.
    void openDb(int n, std::initializer_list<std::pair<int, int>> deleted = {}) {
        // NumberedTaglines(n) gives record i the text "Tagline i", which expectPicked relies on;
        // deleted ranges are inclusive at both ends.
        OpenTaglineDb(t, NumberedTaglines(n));
        for (const auto& [first, last] : deleted) {
            DeleteRecordRange(t, first, last);
        }
    }
    // A pick shows in three places: gRecord holds the id, Tag holds its text, and the draft is the
    // signature, CR LF, then the tag.
    void expectPicked(int id) {
        EXPECT_EQ(t->state.gRecord, id);
        EXPECT_EQ(t->gSig.Tag, QStringLiteral("Tagline %1").arg(id));
        EXPECT_EQ(t->frmMain.txtDisplay.text(), QStringLiteral("Jane Doe\r\nTagline %1").arg(id));
    }
    void expectNothingPicked() {
        EXPECT_EQ(t->gSig.Tag, QStringLiteral("old tag"));
        EXPECT_EQ(t->frmMain.txtDisplay.text(), QStringLiteral("old draft"));
    }
    // The stuck box comes with style 17 and its own title, unlike the other error boxes here,
    // which use 16.
    void expectStuckBox() { t.dialogs.expectMsgBox(kStuck, 17, QStringLiteral("Critical Error!")); }
};

TEST_F(ChangeTag, NoDatabaseOpenShowsOnlyItsBox) {
    // With no database open, gRecord keeps its 4, tag and draft stay as they were, and the timer
    // button is not pressed.
    t->state.gRecord = 4;
    t.dialogs.expectMsgBox(QStringLiteral("A database must be open"), 16,
                           QStringLiteral("Pemlyn Critical Error"));
    t->gSig.ChangeTag();
    EXPECT_EQ(t->state.gRecord, 4);
    expectNothingPicked();
    EXPECT_EQ(timerPresses, 0);
}

TEST_F(ChangeTag, EmptyTableShowsTheEngineNumber) {
    // On an empty table the engine's number 3021 is shown as it stands, and gRecord stays at 4.
    openDb(0);
    t->state.gRecord = 4;
    t.dialogs.expectMsgBox(QStringLiteral("Undocumented Error in Procedure pChangeTag: 3021"), 16,
                           QStringLiteral("Pemlyn Critical Error"));
    t->gSig.ChangeTag();
    EXPECT_EQ(t->state.gRecord, 4);
    expectNothingPicked();
    EXPECT_EQ(timerPresses, 0);
}

TEST_F(ChangeTag, FewRecordsWarnPressTheTimerButtonAndStillPick) {
    // A table whose largest number is 5 still gets the warning box; after it the pick goes on from
    // gRecord 3 to 4.
    openDb(5);
    t->state.gRecord = 3;
    // The press runs at once, before the pick; ending a demo there restores the saved tagline,
    // which the pick then replaces.
    t->frmMain.cmdTimer.onClick = [this] {
        ++timerPresses;
        EXPECT_EQ(t->state.gRecord, 3);
        t->gSig.Tag = QStringLiteral("restored");
        t->frmMain.txtDisplay.setText(QStringLiteral("Jane Doe\r\nrestored"));
    };
    t.dialogs.expectMsgBox(kFewRecords, 16, QStringLiteral("Please populate the database"));
    t->gSig.ChangeTag();
    EXPECT_EQ(timerPresses, 1);
    expectPicked(4);
}

TEST_F(ChangeTag, LargestNumberCountsNotTheNumberOfRecords) {
    // Four records, but the largest number is 9, so there is no warning; from 3 the sequential
    // rule tries 4 to 8, finds each missing, and lands on 9.
    openDb(9, {{4, 8}});  // records 1, 2, 3 and 9: no warning
    t->state.gRecord = 3;
    t->gSig.ChangeTag();  // 4 to 8 miss
    expectPicked(9);
    EXPECT_EQ(timerPresses, 0);
}

TEST_F(ChangeTag, SequentialRule) {
    struct Case {
        const char* what;
        int records;
        std::pair<int, int> deleted;
        int32_t before;
        int picked;
    };
    // From 10 with 1 and 2 deleted, 11 is past the largest number, so the pick wraps to the
    // smallest one in use, 3; from 2147483647, where adding one would overflow 32 bits, it still
    // wraps to 1.
    const Case cases[] = {
        {"next number", 10, {0, -1}, 3, 4},
        {"first pick of a new setting", 10, {0, -1}, 0, 1},
        {"wraps after the largest number", 10, {0, -1}, 10, 1},
        {"wraps to the smallest number in use", 10, {1, 2}, 10, 3},
        {"a number above the largest wraps at once", 10, {1, 2}, 1000, 3},
        {"a gap is skipped", 10, {5, 6}, 4, 7},
        {"largest 32-bit number wraps", 10, {0, -1}, 2147483647, 1},
    };
    // Each case builds its own TestApp, so deleted records and gRecord never carry over between
    // cases; {0, -1} means nothing deleted, since the first-not-above-second check skips it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp app;
        app->frmMain.cmdTimer.onClick = [this] { ++timerPresses; };
        app->state.gSequencer = Sequencer::Sequential;
        OpenTaglineDb(app, NumberedTaglines(c.records));
        if (c.deleted.first <= c.deleted.second) {
            DeleteRecordRange(app, c.deleted.first, c.deleted.second);
        }
        app->state.gRecord = c.before;
        app->gSig.ChangeTag();
        EXPECT_EQ(app->state.gRecord, c.picked);
        EXPECT_EQ(app->gSig.Tag, QStringLiteral("Tagline %1").arg(c.picked));
    }
    // The presses of every case's TestApp are counted here; ten records never warn, so the total
    // stays 0.
    EXPECT_EQ(timerPresses, 0);
}

TEST_F(ChangeTag, EverySequencerButRandomUsesTheSequentialRule) {
    // Only text that fromText reads as Random draws at random; lower case, a trailing space and
    // empty text all fall back to the sequential rule, so no reseed ever happens.
    openDb(10);
    for (const QString& sequencer : {QStringLiteral("Static"), QStringLiteral("Sequential"), QString(),
                                     QStringLiteral("random"), QStringLiteral("Random ")}) {
        SCOPED_TRACE(sequencer.toStdString());
        t->state.gSequencer = SequencerMode::fromText(sequencer);
        t->state.gRecord = 6;
        t->gSig.ChangeTag();
        expectPicked(7);
    }
    EXPECT_EQ(t.random.reseeds, 0);
}

TEST_F(ChangeTag, ThirtyOneMissesStopThePick) {
    // The sequential search gives up after 31 misses: from 10 it tries 11 to 41, all deleted,
    // shows the stuck box and leaves gRecord at the last miss, 41, with tag and draft untouched.
    openDb(60, {{11, 49}});  // records 1 to 10 and 50 to 60
    t->state.gRecord = 10;
    expectStuckBox();
    t->gSig.ChangeTag();  // 11 to 41 miss
    EXPECT_EQ(t->state.gRecord, 41);
    expectNothingPicked();

    // Without a save in between (the demo), the next call goes on from 41 and reaches 50.
    t->gSig.ChangeTag();
    expectPicked(50);
}

TEST_F(ChangeTag, NumbersStartingFarAboveZeroStopTheFirstSequentialPick) {
    // From 0 with 1 to 99 deleted, 1 to 31 all miss, so gRecord ends at 31 before ever reaching
    // 100.
    openDb(110, {{1, 99}});
    t->state.gRecord = 0;
    expectStuckBox();
    t->gSig.ChangeTag();
    EXPECT_EQ(t->state.gRecord, 31);
    expectNothingPicked();
}

// Records what the picker asks of the random source, in order.
class RecordingRandom : public RandomSource {
  public:
    // Values handed out by Rnd in order; once the queue is empty every draw gives 0.5.
    std::deque<double> values;
    // One letter per call, in call order: S for Randomize, D for Rnd.
    QString calls;
    void Randomize() override { calls += u'S'; }
    double Rnd() override {
        calls += u'D';
        double v = values.empty() ? 0.5 : values.front();
        if (!values.empty()) {
            values.pop_front();
        }
        return v;
    }
};

TEST_F(ChangeTag, RandomRuleReseedsBeforeEachDrawAndSeeksUntilAHit) {
    // The draws in this test fit a pick of floor(r times the largest number) plus one: with
    // largest 9, 0.35 gives 4 and 0.5 gives 5, both missing, and 0.999 gives 9.
    openDb(9, {{4, 8}});  // 1, 2, 3 and 9
    RecordingRandom random;
    t->ports.random = &random;
    t->state.gSequencer = Sequencer::Random;
    random.values = {0.35, 0.5, 0.999};  // 4 and 5 miss, then 9
    t->gSig.ChangeTag();
    expectPicked(9);
    // Every draw is preceded by its own reseed: three draws, so SDSDSD.
    EXPECT_EQ(random.calls, QStringLiteral("SDSDSD"));

    const std::pair<double, int> draws[] = {{0.0, 1}, {0.15, 2}, {0.25, 3}, {0.9999999, 9}};
    for (const auto& [r, id] : draws) {
        random.values = {r};
        t->gSig.ChangeTag();
        expectPicked(id);
    }
}

TEST_F(ChangeTag, RandomRuleWithFewRecordsUnderALargeNumberGetsStuck) {
    // With largest number 40, the test source's 0.5 gives 21 on each draw, which is deleted; the
    // 31 reseeds count 31 draws before the stuck box, and gRecord keeps the missed 21.
    openDb(40, {{3, 39}});  // 1, 2 and 40
    t->state.gSequencer = Sequencer::Random;
    // Every draw gives 21 (the queue is empty): 31 misses.
    expectStuckBox();
    t->gSig.ChangeTag();
    EXPECT_EQ(t.random.reseeds, 31);
    EXPECT_EQ(t->state.gRecord, 21);
    expectNothingPicked();
}

TEST_F(ChangeTag, RandomRuleWithTheRealGeneratorReachesEveryRecordAndNothingElse) {
    // The real generator over 12 numbers with 5 and 8 deleted: every pick must be an existing
    // record carrying its own text.
    openDb(12, {{5, 5}, {8, 8}});
    SystemRandom random;
    t->ports.random = &random;
    t->state.gSequencer = Sequencer::Random;
    const QSet<int> existing = {1, 2, 3, 4, 6, 7, 9, 10, 11, 12};
    std::map<int, int> picks;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i) {
        t->gSig.ChangeTag();
        const int id = t->state.gRecord;
        ASSERT_TRUE(existing.contains(id)) << id;
        ASSERT_EQ(t->gSig.Tag, QStringLiteral("Tagline %1").arg(id));
        ++picks[id];
    }
    // About 300 each; a fair generator falls below 200 with a chance far under one in a million.
    for (int id : existing) {
        EXPECT_GT(picks[id], 200) << "record " << id;
    }
}

TEST_F(ChangeTag, TaglineLosesSurroundingBlanksOnly) {
    // Six records, so no warning; from 0 the picks are 1 and 2. Record 1 loses its surrounding
    // spaces, while record 2 keeps its tab, trailing space and CR LF.
    OpenTaglineDb(t, {QStringLiteral("  spaced out  "), QStringLiteral("\ttabbed \r\n"), QStringLiteral("3"),
                      QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")});
    t->state.gRecord = 0;
    t->gSig.ChangeTag();
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("spaced out"));
    EXPECT_EQ(t->frmMain.txtDisplay.text(), QStringLiteral("Jane Doe\r\nspaced out"));
    t->gSig.ChangeTag();
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("\ttabbed \r\n"));
}

// A foreign file can hold a tagline longer than the engine keeps (3 MB, say): it is refused before it
// reaches the draft, and so before anything is written with it.
TEST_F(ChangeTag, TaglineLongerThanTheEngineKeepsIsRefused) {
    // The database is closed so RawDb can rewrite rows directly, then reopened: record 4 gets
    // 3000000 characters and record 5 exactly 255.
    openDb(8);
    const QString file = t->gSig.DBFileName;
    t->gSig.CloseDB();
    ASSERT_EQ(RawDb(file, true)
                  .exec(QStringLiteral("UPDATE Taglines SET TagText = printf('%.*c', 3000000, 'x') "
                                       "WHERE ID = 4; UPDATE Taglines SET TagText = printf('%.*c', 255, "
                                       "'y') WHERE ID = 5")),
              0);
    t->gSig.OpenDB(file);
    ASSERT_TRUE(t->gSig.DBIsOpen);
    t->state.gRecord = 3;
    t.dialogs.expectMsgBox(QStringLiteral("Tagline # 4 is longer than 255 characters and was not used."), 16,
                           QStringLiteral("Pemlyn Critical Error"));
    t->gSig.ChangeTag();
    // gRecord still moves to the refused record 4, so the next call goes on to 5.
    EXPECT_EQ(t->state.gRecord, 4);
    expectNothingPicked();
    // The limit itself is fine.
    t->gSig.ChangeTag();
    EXPECT_EQ(t->gSig.Tag, QString(255, u'y'));
}

TEST_F(ChangeTag, TableWithoutRecordIdIndexShowsItsNumber) {
    // Opened with false as the third argument, the table makes the engine give 3015, which is
    // shown, and nothing else changes.
    OpenTaglineDb(t, NumberedTaglines(8), false);
    t->state.gRecord = 2;
    t.dialogs.expectMsgBox(QStringLiteral("Undocumented Error in Procedure pChangeTag: 3015"), 16,
                           QStringLiteral("Pemlyn Critical Error"));
    t->gSig.ChangeTag();
    EXPECT_EQ(t->state.gRecord, 2);
    expectNothingPicked();
}

// Record numbers are held in 32 bits, like gRecord: numbers past 32767 rotate, up to the largest one
// the table can give.
TEST_F(ChangeTag, RecordNumbersBeyondSixteenBitsRotate) {
    openDb(3);
    // SetNextRecordNumber makes the next AddNew get 32767, so 32767 to 32771 follow records 1 to
    // 3.
    SetNextRecordNumber(t, 32767);
    auto& rs = *t->gSig.recordset();
    for (int id = 32767; id <= 32771; ++id) {
        rs.AddNew();
        rs.SetValue(QStringLiteral("TagText"), QStringLiteral("Tagline %1").arg(id));
        rs.Update();
    }
    t->state.gRecord = 32767;
    t->gSig.ChangeTag();
    expectPicked(32768);
    t->state.gRecord = 32771;
    t->gSig.ChangeTag();
    expectPicked(1);

    t->state.gSequencer = Sequencer::Random;
    // With largest number 32771, 0.99999 gives 32771 and 32768.5/32771 gives 32769.
    t.random.values = {0.99999, 32768.5 / 32771};
    t->gSig.ChangeTag();
    expectPicked(32771);
    t->gSig.ChangeTag();
    expectPicked(32769);
}

TEST_F(ChangeTag, LargestThirtyTwoBitRecordNumberWrapsWithoutOverflow) {
    openDb(6);
    // Records 2147483646 and 2147483647 follow 1 to 6; going on from the largest 32-bit value
    // wraps to 1, and a draw just under 1 reaches that value exactly.
    SetNextRecordNumber(t, 2147483646);
    auto& rs = *t->gSig.recordset();
    for (int64_t id : {2147483646LL, 2147483647LL}) {
        rs.AddNew();
        rs.SetValue(QStringLiteral("TagText"), QStringLiteral("Tagline %1").arg(id));
        rs.Update();
    }
    t->state.gRecord = 2147483646;
    t->gSig.ChangeTag();
    expectPicked(2147483647);
    t->gSig.ChangeTag();
    expectPicked(1);

    t->state.gSequencer = Sequencer::Random;
    t.random.values = {0.9999999999, 0.0};
    t->gSig.ChangeTag();
    expectPicked(2147483647);
    t->gSig.ChangeTag();
    expectPicked(1);
}

}  // namespace
}  // namespace pemlyn::test
