// The real program killed at random moments of its work: a rotation, an import, a compaction and a
// first start. After every kill the next run starts (never "already running"), does its work and ends
// with status 0; no tagline is lost and the signature file is always whole.
#include "program_run.h"
#include "support/child_process.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"
#include "support/test_app.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <iostream>
#include <random>

namespace pemlyn::test {
namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList numberedTaglines(int n) {
    QStringList texts;
    for (int i = 1; i <= n; ++i) {
        texts << QStringLiteral("Tagline %1").arg(i);
    }
    return texts;
}

// The body as the body cache keeps it (CR LF), and as the signature file holds it (LF).
const QByteArray kBody = "Jane Doe\r\njane@example.org\r\n";
const QByteArray kBodyInFile = "Jane Doe\njane@example.org\n";

class KillCampaign : public ProgramTest {
  protected:
    QString sigFile() const { return homeFile(QStringLiteral("signatur.pce")); }
    QString db() const { return homeFile(QStringLiteral("Pemlyn32.mdb")); }

    void writeOnLoadSettings() {
        writeSettings("Filename=" + sigFile().toUtf8() +
                      "\nSequencer=Sequential\nFrequency=On Load\nRecord=1\nDate=2026-01-01\nAlert=1\n");
    }

    // How long an undisturbed run of `arguments` takes: kills land anywhere within it.
    qint64 durationOf(const QStringList& arguments) {
        QElapsedTimer clock;
        clock.start();
        const ProgramRun r = run(arguments);
        EXPECT_TRUE(r.finished);
        return std::max<qint64>(clock.elapsed(), 20);
    }

    // Starts the program and kills it after a random part of `spanMs`; false when it ended first.
    bool killedRun(const QStringList& arguments, qint64 spanMs) {
        std::uniform_int_distribution<qint64> delay(0, spanMs * 1000);
        return runKilledAfter(arguments, delay(random_));
    }

    // The run after a kill: it starts, rotates and ends well.
    void expectAWorkingRun(const char* campaign, int kill) {
        const ProgramRun r = run({QStringLiteral("unload")});
        ASSERT_TRUE(r.finished) << campaign << " kill " << kill;
        EXPECT_FALSE(r.err.contains(QStringLiteral("already running"))) << campaign << " kill " << kill;
        EXPECT_EQ(r.exitCode, 0) << campaign << " kill " << kill << ": " << r.err.toStdString();
        const QByteArray sig = bytesOf(sigFile());
        EXPECT_TRUE(sig.startsWith(kBodyInFile) && sig.endsWith("\n") && !sig.contains('\r') &&
                    sig.count('\n') == 3)
            << campaign << " kill " << kill << ": " << sig.toStdString();
    }

    int taglineCount() {
        RawDb raw(db());
        return raw.one(QStringLiteral("SELECT count(*) FROM Taglines")).toInt();
    }

    std::mt19937_64 random_{20260101};
};

TEST_F(KillCampaign, Rotation) {
    makeTaglineFile(db(), numberedTaglines(200));
    writeBytes(homeFile(QStringLiteral("QV-0032.SMV")), kBody);
    writeOnLoadSettings();
    const qint64 span = durationOf({QStringLiteral("unload")});
    int landed = 0;
    for (int kill = 0; kill < 24; ++kill) {
        landed += killedRun({QStringLiteral("unload")}, span) ? 1 : 0;
        expectAWorkingRun("rotation", kill);
        EXPECT_EQ(taglineCount(), 200);
    }
    std::cout << "rotation: " << landed << " of 24 kills landed in a run" << std::endl;
    EXPECT_GT(landed, 0);
}

TEST_F(KillCampaign, Import) {
    makeTaglineFile(db(), numberedTaglines(20));
    writeBytes(homeFile(QStringLiteral("QV-0032.SMV")), kBody);
    writeOnLoadSettings();
    QByteArray fortunes;
    for (int i = 0; i < 20000; ++i) {
        fortunes += "Saying number " + QByteArray::number(i) + "\nin two lines\n%\n";
    }
    const QString source = homeFile(QStringLiteral("sayings"));
    writeBytes(source, fortunes);
    const QStringList import = {QStringLiteral("--import"), source};
    // Measured on a copy, so that the campaign starts from the small database.
    const QString saved = homeFile(QStringLiteral("saved.mdb"));
    ASSERT_TRUE(QFile::copy(db(), saved));
    const qint64 span = durationOf(import);
    QFile::remove(db());
    ASSERT_TRUE(QFile::copy(saved, db()));
    int landed = 0;
    for (int kill = 0; kill < 16; ++kill) {
        const int before = taglineCount();
        landed += killedRun(import, span) ? 1 : 0;
        expectAWorkingRun("import", kill);
        // One transaction: all of the sayings or none of them.
        const int after = taglineCount();
        EXPECT_TRUE(after == before || after == 20020) << "import kill " << kill << ": " << after;
        if (after == 20020) {
            QFile::remove(db());
            ASSERT_TRUE(QFile::copy(saved, db()));
        }
    }
    std::cout << "import: " << landed << " of 16 kills landed in a run" << std::endl;
    EXPECT_GT(landed, 0);
}

TEST_F(KillCampaign, FirstStart) {
    writeOnLoadSettings();
    const qint64 span = durationOf({QStringLiteral("unload")});
    int landed = 0;
    for (int kill = 0; kill < 24; ++kill) {
        // A first start every time: no database, no caches, no signature yet.
        for (const QString& name : QDir(homeDir()).entryList(QDir::Files | QDir::Hidden)) {
            QFile::remove(homeFile(name));
        }
        writeOnLoadSettings();
        landed += killedRun({QStringLiteral("unload")}, span) ? 1 : 0;
        const ProgramRun r = run({QStringLiteral("unload")});
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.err.contains(QStringLiteral("already running"))) << kill;
        EXPECT_EQ(r.exitCode, 0) << "first start kill " << kill << ": " << r.err.toStdString();
        EXPECT_GE(taglineCount(), 40) << kill;
        EXPECT_EQ(
            QDir(homeDir()).entryList({QStringLiteral("Pemlyn32.mdb.new*")}, QDir::Files | QDir::Hidden),
            QStringList())
            << kill;
    }
    std::cout << "first start: " << landed << " of 24 kills landed in a run" << std::endl;
    EXPECT_GT(landed, 0);
}

// The child: compacts the database it is given again and again until it is killed.
TEST(CompactionChild, DISABLED_CompactUntilKilled) {
    const QString file = ChildEnv("PEMLYN_KILL_DB");
    if (file.isEmpty()) {
        GTEST_SKIP() << "run by KillCampaign.Compaction";
    }
    TestApp t;
    t->gSig.OpenDB(file);
    ASSERT_EQ(t->gSig.DBIsOpen, -1);
    for (int i = 1;; ++i) {
        t.dialogs.expectMsgBox(QStringLiteral("All Done!"), 64, QStringLiteral("Database Maintenance"));
        t->frmMain.mnuDBSort.press();
        std::cout << "@@ SORTED " << i << std::endl;
    }
}

TEST_F(KillCampaign, Compaction) {
    makeTaglineFile(db(), numberedTaglines(3000));
    writeBytes(homeFile(QStringLiteral("QV-0032.SMV")), kBody);
    writeOnLoadSettings();
    std::uniform_int_distribution<int> delay(0, 400);
    for (int kill = 0; kill < 16; ++kill) {
        {
            RunningChild child("CompactionChild.DISABLED_CompactUntilKilled",
                               {{"PEMLYN_KILL_DB", db().toStdString()}});
            ASSERT_TRUE(child.waitForLine("@@ SORTED")) << child.output();
            QThread::msleep(static_cast<unsigned long>(delay(random_)));
            child.kill();
        }
        EXPECT_EQ(taglineCount(), 3000) << "compaction kill " << kill;
        expectAWorkingRun("compaction", kill);
    }
}

}  // namespace
}  // namespace pemlyn::test
