// "Shuffle" through the program's own paths: "Change Tag Now!", the demonstration, a tagline the
// user chose, and a signature file that cannot be written.
#include "support/test_app.h"
#include "tagline_db.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace pemlyn::test {
namespace {

class ShuffleRotation : public ::testing::Test {
  protected:
    TestApp t;
    std::mt19937_64 generator{11};

    void SetUp() override {
        t->gSig.Signature = QStringLiteral("Jane Doe");
        t->gSig.SigFileName = t.path(QStringLiteral("signature"));
        t->state.gNeedSaveAs = 0;
        t->state.gSequencer = Sequencer::Shuffle;
        t->state.gFrequency = Frequency::Daily;
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        for (int i = 0; i < 20000; ++i) {
            t.random.values.push_back(uniform(generator));
        }
    }
    // "Change Tag Now!" in the tray menu: a pick, written.
    QString changeTagNow() {
        t->frmMain.IconFunction(2).press();
        return t->gSig.Tag;
    }
    QStringList changes(int count) {
        QStringList tags;
        for (int i = 0; i < count; ++i) {
            tags << changeTagNow();
        }
        return tags;
    }
    static QSet<QString> setOf(const QStringList& tags) { return QSet<QString>(tags.begin(), tags.end()); }
};

TEST_F(ShuffleRotation, ChangeTagNowWritesEveryTaglineOnceARoundThenAnotherOrder) {
    OpenTaglineDb(t, NumberedTaglines(60));
    const QStringList first = changes(60);
    EXPECT_EQ(setOf(first), setOf(NumberedTaglines(60)));
    const QStringList second = changes(60);
    EXPECT_EQ(setOf(second), setOf(NumberedTaglines(60)));
    EXPECT_NE(first, second);
    EXPECT_NE(first, NumberedTaglines(60));
    // Each pick reached the signature file.
    QFile file(t->gSig.SigFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Jane Doe\n" + second.last().toUtf8() + "\n");
}

TEST_F(ShuffleRotation, TheDemoShowsTheComingPicksWithoutUsingThemUp) {
    OpenTaglineDb(t, NumberedTaglines(20));
    t->state.gFrequency = Frequency::Demo;
    QStringList shown;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(t->gSig.ChangeTag());
        shown << t->gSig.Tag;
    }
    EXPECT_EQ(setOf(shown).size(), 8);
    t->state.gFrequency = Frequency::Daily;
    EXPECT_EQ(changes(8), shown);
}

TEST_F(ShuffleRotation, ATaglineTheUserChoseLeavesTheRoundAsItWas) {
    OpenTaglineDb(t, NumberedTaglines(10));
    ASSERT_TRUE(t->gSig.ChangeTag());
    const QString picked = t->gSig.Tag;
    // "Sa&ve Sig" with the user's own choice instead of the pick.
    const QString chosen =
        picked == QStringLiteral("Tagline 1") ? QStringLiteral("Tagline 2") : QStringLiteral("Tagline 1");
    t->gSig.Tag = chosen;
    t->frmMain.txtDisplay.setText(QStringLiteral("Jane Doe\r\n") + chosen);
    t->gSig.SaveSig();
    EXPECT_EQ(changeTagNow(), picked);
}

// What a run killed between using its pick up and writing it leaves: that one tagline is skipped
// for the round, and none comes twice.
TEST_F(ShuffleRotation, APickUsedUpButNeverWrittenIsSkippedNotRepeated) {
    OpenTaglineDb(t, NumberedTaglines(10));
    ASSERT_TRUE(t->gSig.ChangeTag());
    const QString lost = t->gSig.Tag;
    ASSERT_TRUE(t->gSig.TakeShufflePick());
    const QStringList rest = changes(9);
    EXPECT_FALSE(rest.contains(lost));
    EXPECT_EQ(setOf(rest) + QSet<QString>{lost}, setOf(NumberedTaglines(10)));
}

TEST_F(ShuffleRotation, APickThatCouldNotBeWrittenComesAgain) {
    OpenTaglineDb(t, NumberedTaglines(10));
    t->gSig.SigFileName = t.path(QStringLiteral("no such folder/signature"));
    t.dialogs.expectMsgBox(
        QStringLiteral(
            "The sig file stored in the registry has been moved or deleted. Reselect your Sig file."),
        17, QStringLiteral("Pemlyn Error # 76"));
    const QString failed = changeTagNow();
    EXPECT_TRUE(t.dialogs.done());
    t->gSig.SigFileName = t.path(QStringLiteral("signature"));
    EXPECT_EQ(changeTagNow(), failed);
    const QStringList rest = changes(9);
    EXPECT_EQ(setOf(rest) + QSet<QString>{failed}, setOf(NumberedTaglines(10)));
}

}  // namespace
}  // namespace pemlyn::test
