// The shuffled round kept in the database: every record once before any comes again, whatever is
// added or deleted meanwhile, by the program or by another SQLite program.
#include "engine/shuffle.h"

#include "support/engine_support.h"
#include "support/tagline_files.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace pemlyn::test {
namespace {

using namespace pemlyn::engine;

const QString kTable = QStringLiteral("Taglines");

QStringList numbered(int n) {
    QStringList texts;
    for (int i = 1; i <= n; ++i) {
        texts << QStringLiteral("Tagline %1").arg(i);
    }
    return texts;
}

class Shuffle : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("tags.mdb"));
    OpenTaglines t;
    std::mt19937_64 generator{7};
    RandomDraw draw = [this] { return std::uniform_real_distribution<double>(0.0, 1.0)(generator); };

    void open(int n) {
        makeTaglineFile(file, numbered(n));
        t = openTaglines(file);
    }
    // One pick as a rotation makes it: the next record, then used up.
    qint64 pick() {
        const std::optional<ShufflePlace> next = ShufflePeek(*t.db, kTable, draw);
        EXPECT_TRUE(next.has_value());
        if (!next) {
            return 0;
        }
        EXPECT_TRUE(ShuffleTake(*t.db, *next, draw));
        return next->id;
    }
    std::vector<qint64> picks(int count) {
        std::vector<qint64> ids;
        for (int i = 0; i < count; ++i) {
            ids.push_back(pick());
        }
        return ids;
    }
    static QSet<qint64> setOf(const std::vector<qint64>& ids) { return QSet<qint64>(ids.begin(), ids.end()); }
    static QSet<qint64> range(qint64 first, qint64 last) {
        QSet<qint64> ids;
        for (qint64 id = first; id <= last; ++id) {
            ids.insert(id);
        }
        return ids;
    }
    // Another SQLite program changing the file while Pemlyn does not hold it.
    void fromOutside(const QString& sql) {
        t.rs->Close();
        t.db->Close();
        t = {};
        {
            RawDb raw(file, true);
            ASSERT_EQ(raw.exec(sql), 0) << sql.toStdString();
        }
        t = openTaglines(file);
    }
};

TEST_F(Shuffle, EachRecordOnceARoundAndTheNextRoundInAnotherOrder) {
    open(200);
    const std::vector<qint64> first = picks(200);
    EXPECT_EQ(setOf(first), range(1, 200));
    const std::vector<qint64> second = picks(200);
    EXPECT_EQ(setOf(second), range(1, 200));
    EXPECT_NE(first, second);
    EXPECT_NE(first, std::vector<qint64>(second.rbegin(), second.rend()));
    // A shuffle, not the table's order.
    std::vector<qint64> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NE(first, sorted);
}

TEST_F(Shuffle, ARecordAddedDuringTheRoundComesInThatRound) {
    open(50);
    std::vector<qint64> round = picks(10);
    const qint64 added = addTagline(*t.rs, QStringLiteral("Added by the editor"));
    std::vector<qint64> rest = picks(41);
    round.insert(round.end(), rest.begin(), rest.end());
    QSet<qint64> expected = range(1, 50);
    expected.insert(added);
    EXPECT_EQ(setOf(round), expected);
    EXPECT_EQ(round.size(), size_t(51));
}

TEST_F(Shuffle, RecordsAddedInTheShellJoinTheRoundEvenBelowTheHighestNumber) {
    open(40);
    std::vector<qint64> round = picks(5);
    qint64 waiting = 1;
    while (setOf(round).contains(waiting)) {
        ++waiting;
    }
    // The usual way (the next number), with a number chosen by hand below every other, and a place
    // of the order deleted by hand.
    fromOutside(QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('From the shell'); "
                               "INSERT INTO Taglines (ID, TagText) VALUES (0, 'Number zero'); "
                               "DELETE FROM PemlynShuffle WHERE ID = %1")
                    .arg(waiting));
    std::vector<qint64> rest = picks(37);
    round.insert(round.end(), rest.begin(), rest.end());
    EXPECT_EQ(setOf(round), range(0, 41));
    EXPECT_EQ(round.size(), size_t(42));
}

TEST_F(Shuffle, ADeletedRecordDropsOutAndTheRoundGoesOn) {
    open(30);
    std::vector<qint64> round = picks(10);
    const QSet<qint64> done = setOf(round);
    QSet<qint64> deleted;
    for (qint64 id = 1; deleted.size() < 5; ++id) {
        if (!done.contains(id)) {
            deleted.insert(id);
        }
    }
    QStringList numbers;
    for (qint64 id : deleted) {
        numbers << QString::number(id);
    }
    fromOutside(QStringLiteral("DELETE FROM Taglines WHERE ID IN (%1)").arg(numbers.join(u',')));
    std::vector<qint64> rest = picks(15);
    EXPECT_TRUE((setOf(rest) & deleted).isEmpty());
    round.insert(round.end(), rest.begin(), rest.end());
    EXPECT_EQ(setOf(round), range(1, 30) - deleted);
    EXPECT_EQ(round.size(), size_t(25));
    // The next round begins with what is left.
    EXPECT_EQ(setOf(picks(25)), range(1, 30) - deleted);
}

TEST_F(Shuffle, LookingAheadUsesNothingUp) {
    open(12);
    std::vector<qint64> preview;
    std::optional<ShufflePlace> at;
    for (int i = 0; i < 12; ++i) {
        at = ShufflePeek(*t.db, kTable, draw, at);
        ASSERT_TRUE(at);
        preview.push_back(at->id);
    }
    EXPECT_EQ(setOf(preview), range(1, 12));
    // The picks come in the order the look-ahead showed.
    EXPECT_EQ(picks(12), preview);
}

TEST_F(Shuffle, ATakeGivenBackComesNextAndAStaleTakeIsRefused) {
    open(10);
    const std::optional<ShufflePlace> next = ShufflePeek(*t.db, kTable, draw);
    ASSERT_TRUE(next);
    ASSERT_TRUE(ShuffleTake(*t.db, *next, draw));
    EXPECT_FALSE(ShuffleTake(*t.db, *next, draw)) << "taken already: it no longer stands there";
    EXPECT_NE(ShufflePeek(*t.db, kTable, draw)->id, next->id);
    ShuffleGiveBack(*t.db, *next);
    EXPECT_EQ(ShufflePeek(*t.db, kTable, draw)->id, next->id);
}

TEST_F(Shuffle, TheRoundOutlivesTheConnectionAndAnEmptyTableHasNone) {
    open(20);
    std::vector<qint64> round = picks(7);
    t.rs->Close();
    t.db->Close();
    t = openTaglines(file);
    std::vector<qint64> rest = picks(13);
    round.insert(round.end(), rest.begin(), rest.end());
    EXPECT_EQ(setOf(round), range(1, 20));

    QTemporaryDir other;
    makeTaglineFile(other.filePath(QStringLiteral("empty.mdb")), {});
    auto empty = openTaglines(other.filePath(QStringLiteral("empty.mdb")));
    EXPECT_FALSE(ShufflePeek(*empty.db, kTable, draw).has_value());
}

// The order is plain SQLite: the shell reads and dumps it without our extension, and the integrity
// check of the whole file passes.
TEST_F(Shuffle, TheOrderIsPlainSqlite) {
    open(8);
    picks(3);
    t.rs->Close();
    t.db->Close();
    t = {};
    RawDb raw(file, false);
    EXPECT_EQ(raw.one(QStringLiteral("SELECT count(*) FROM PemlynShuffle")), QStringLiteral("8"));
    EXPECT_EQ(raw.one(QStringLiteral("SELECT count(*) FROM PemlynShuffle WHERE Round = 1")),
              QStringLiteral("3"));
    EXPECT_TRUE(PassesIntegrityCheck(file));
}

TEST_F(Shuffle, ACopyForRenumberedRecordsKeepsTheRound) {
    open(10);
    const std::vector<qint64> done = picks(4);
    QTemporaryDir other;
    const QString copyFile = other.filePath(QStringLiteral("copy.mdb"));
    makeTaglineFile(copyFile, numbered(10));
    auto copy = openTaglines(copyFile);
    // Numbers reversed on the way.
    std::unordered_map<qint64, qint64> newNumbers;
    for (qint64 id = 1; id <= 10; ++id) {
        newNumbers.emplace(id, 11 - id);
    }
    CopyShuffle(*t.db, *copy.db, newNumbers);
    QSet<qint64> rest;
    for (int i = 0; i < 6; ++i) {
        const auto next = ShufflePeek(*copy.db, kTable, draw);
        ASSERT_TRUE(next);
        ASSERT_TRUE(ShuffleTake(*copy.db, *next, draw));
        rest.insert(next->id);
    }
    QSet<qint64> doneThere;
    for (qint64 id : done) {
        doneThere.insert(11 - id);
    }
    // The copy goes on with what was left of the round.
    EXPECT_EQ(rest, range(1, 10) - doneThere);
}

}  // namespace
}  // namespace pemlyn::test
