// "Shuffle" across real runs: a thousand `pemlyn unload` runs without a display over a thousand
// taglines write every tagline exactly once, also when runs are killed at random moments.
#include "program_run.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <csignal>
#include <iostream>
#include <random>

namespace pemlyn::test {
namespace {

constexpr int kTaglines = 1000;
const QByteArray kBody = "Jane Doe\r\njane@example.org\r\n";
const QByteArray kBodyInFile = "Jane Doe\njane@example.org\n";

// A memory file system where there is one: a thousand runs wait for no disk.
QString fastTemplate() {
    return QFileInfo(QStringLiteral("/dev/shm")).isWritable()
               ? QStringLiteral("/dev/shm/pemlyn-shuffle-XXXXXX")
               : QDir::tempPath() + QStringLiteral("/pemlyn-shuffle-XXXXXX");
}

class ShuffleRuns : public ProgramTest {
  protected:
    QTemporaryDir fast{fastTemplate()};
    QString file(const QString& name) const { return fast.filePath(name); }
    QString sigFile() const { return file(QStringLiteral("home/signature")); }
    QString db() const { return file(QStringLiteral("home/Pemlyn32.mdb")); }

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("home"))));
        ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("config/Pemlyn"))));
        setEnv(QStringLiteral("PEMLYN_HOME"), file(QStringLiteral("home")));
        setEnv(QStringLiteral("XDG_CONFIG_HOME"), file(QStringLiteral("config")));
        QStringList texts;
        for (int i = 1; i <= kTaglines; ++i) {
            texts << QStringLiteral("Tagline %1").arg(i, 4, 10, QLatin1Char('0'));
        }
        makeTaglineFile(db(), texts);
        writeBytes(file(QStringLiteral("home/QV-0032.SMV")), kBody);
        writeBytes(file(QStringLiteral("config/Pemlyn/Pemlyn.ini")),
                   "[Settings]\nFilename=" + sigFile().toUtf8() +
                       "\nSequencer=Shuffle\nFrequency=On Load\nDate=2026-01-01\nAlert=1\n");
    }
    static void writeBytes(const QString& path, const QByteArray& bytes) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    // The tagline the signature file holds now; "" before the first run. The file is always whole:
    // the body and one tagline line.
    QString writtenTagline() {
        QFile sig(sigFile());
        if (!sig.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = sig.readAll();
        EXPECT_TRUE(bytes.startsWith(kBodyInFile) && bytes.endsWith('\n') && bytes.count('\n') == 3)
            << bytes.toStdString();
        return QString::fromUtf8(bytes.mid(kBodyInFile.size()).chopped(1));
    }

    void runOnce(int i) {
        const ProgramRun r = run({QStringLiteral("unload")});
        ASSERT_TRUE(r.finished) << i;
        ASSERT_EQ(r.exitCode, 0) << i << ": " << r.err.toStdString();
        ASSERT_EQ(r.err, QString()) << i;
    }

    // The taglines the stored order has used up in the first round, read as another program would.
    QSet<QString> usedUp() {
        RawDb raw(db());
        QStringList rows;
        if (raw.exec(QStringLiteral("SELECT t.TagText FROM PemlynShuffle s JOIN Taglines t ON t.ID = s.ID "
                                    "WHERE s.Round >= 1"),
                     &rows) != 0) {
            return {};  // no order yet
        }
        return QSet<QString>(rows.begin(), rows.end());
    }
};

TEST_F(ShuffleRuns, AThousandRunsWriteEveryTaglineOnce) {
    QStringList written;
    for (int i = 0; i < kTaglines; ++i) {
        runOnce(i);
        written << writtenTagline();
    }
    const QSet<QString> distinct(written.begin(), written.end());
    EXPECT_EQ(distinct.size(), kTaglines);
    EXPECT_TRUE(distinct.contains(QStringLiteral("Tagline 0001")));
    EXPECT_TRUE(distinct.contains(QStringLiteral("Tagline 1000")));
    // Not the table's order.
    QStringList sorted = written;
    sorted.sort();
    EXPECT_NE(written, sorted);
}

// Killed at random moments: a run killed before it stored its pick leaves the round as it was, one
// killed after storing it and before the signature file took the tagline skips that one tagline.
// Nothing is ever written twice, and every other tagline is written.
TEST_F(ShuffleRuns, KilledRunsNeverRepeatATaglineAndSkipOnlyTheirOwnPick) {
    QElapsedTimer clock;
    clock.start();
    runOnce(-1);
    const qint64 span = std::max<qint64>(clock.elapsed(), 20);
    QStringList written{writtenTagline()};
    QSet<QString> skipped;
    QSet<QString> before = usedUp();
    ASSERT_EQ(before.size(), 1);

    std::mt19937_64 random(20261214);
    std::bernoulli_distribution killThisOne(0.3);
    std::uniform_int_distribution<qint64> delay(0, span * 1000);
    int kills = 0;
    int landedAfterThePick = 0;
    for (int i = 0; before.size() < kTaglines && i < 3 * kTaglines; ++i) {
        const QString previous = written.isEmpty() ? QString() : written.last();
        const bool kill = killThisOne(random);
        if (kill) {
            runKilledAfter({QStringLiteral("unload")}, delay(random));
            ++kills;
        } else {
            runOnce(i);
        }
        const QSet<QString> after = usedUp();
        const QSet<QString> taken = after - before;
        ASSERT_LE(taken.size(), 1) << i;
        ASSERT_TRUE(after.contains(before)) << i << ": a pick was given back";
        const QString now = writtenTagline();
        if (taken.isEmpty()) {
            // Nothing stored: nothing new written either.
            ASSERT_TRUE(kill) << i << ": a run that ended well stored no pick";
            ASSERT_EQ(now, previous) << i;
        } else if (now == *taken.begin()) {
            written << now;
        } else {
            ASSERT_TRUE(kill) << i << ": a run that ended well did not write its pick";
            ASSERT_EQ(now, previous) << i;
            skipped.insert(*taken.begin());
            ++landedAfterThePick;
        }
        before = after;
    }
    const QSet<QString> distinct(written.begin(), written.end());
    EXPECT_EQ(distinct.size(), written.size()) << "a tagline was written twice";
    EXPECT_EQ(distinct.size() + skipped.size(), kTaglines);
    EXPECT_TRUE((distinct & skipped).isEmpty());
    std::cout << kills << " kills, " << landedAfterThePick << " between the stored pick and the written file"
              << std::endl;
    EXPECT_GT(kills, 0);
}

}  // namespace
}  // namespace pemlyn::test
