// A rotation killed again and again in the middle of its work: the signature file is always whole,
// no temporary file piles up beside it, and the tagline database opens afterwards.
#include "support/child_process.h"
#include "support/tagline_files.h"
#include "support/test_app.h"
#include "tagline_db.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace pemlyn::test {
namespace {

const QString kBody = QString(200 * 1024, u'b');  // large enough that a kill often lands in a write

// A run of the program's rotation on the files in `dir`: the signature file, both caches and the
// database "tags.mdb".
void prepareRotation(TestApp& t, const QString& dir) {
    t->gSig.SigFileName = dir + QStringLiteral("/signatur.pce");
    t->state.gSigCachePath = dir + QStringLiteral("/QV-0032.SMV");
    t->state.gTagCachePath = dir + QStringLiteral("/QV-0033.SMV");
    t->state.gNeedSaveAs = 0;
    t->state.gSequencer = Sequencer::Sequential;
    t->gSig.Signature = kBody;
    t->gSig.OpenDB(dir + QStringLiteral("/tags.mdb"));
}

TEST(RotationChild, DISABLED_RotateUntilKilled) {
    const QString dir = ChildEnv("PEMLYN_CHILD_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "run by RotationKills";
    }
    TestApp t;
    prepareRotation(t, dir);
    ASSERT_TRUE(t->gSig.DBIsOpen);
    for (int i = 1;; ++i) {
        t->gSig.ChangeTag();
        t->gSig.SaveSig();
        std::cout << "@@ ROTATED " << i << std::endl;
    }
}

QStringList temporaries(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QStringLiteral(".pemlyn-"));
}

// The signature file as a completed save leaves it: the body, LF, one of the taglines, LF.
bool whole(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    static const QRegularExpression tagline(QStringLiteral("^\nTagline \\d+\n$"));
    const QString text = QString::fromUtf8(f.readAll());
    return text.startsWith(kBody) && tagline.match(text.mid(kBody.size())).hasMatch();
}

TEST(RotationKills, KilledRotationsLeaveNoTemporaryFileAndADatabaseThatOpens) {
    QTemporaryDir dir;
    makeTaglineFile(dir.filePath(QStringLiteral("tags.mdb")), NumberedTaglines(20));
    const QString sigFile = dir.filePath(QStringLiteral("signatur.pce"));
    std::mt19937 random(20261213);
    int kills = 0;
    for (int run = 0; run < 30; ++run) {
        RunningChild child("RotationChild.DISABLED_RotateUntilKilled",
                           {{"PEMLYN_CHILD_DIR", dir.path().toStdString()}});
        // Killed only after one rotation went through, so that every run also cleans up after the kill
        // before it.
        ASSERT_TRUE(child.waitForLine("@@ ROTATED")) << child.output();
        QThread::usleep(std::uniform_int_distribution<unsigned>(0, 30000)(random));
        child.kill();
        ++kills;
        EXPECT_EQ(child.output().find("Failure"), std::string::npos) << child.output();
        EXPECT_TRUE(whole(sigFile)) << "after kill " << kills;
        // A file cut short by this kill may stay until the next save; none of the kills before.
        EXPECT_LE(temporaries(dir.path()).size(), 1) << temporaries(dir.path()).join(u' ').toStdString();
    }

    // The next run: the database opens without a box, and its first rotation leaves nothing behind.
    TestApp t;
    prepareRotation(t, dir.path());
    ASSERT_TRUE(t->gSig.DBIsOpen);
    EXPECT_EQ(engine::deref(t->gSig.recordset()).RecordCount(), 20);
    t->gSig.ChangeTag();
    t->gSig.SaveSig();
    EXPECT_TRUE(whole(sigFile));
    t->gSig.CloseDB();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("QV-0032.SMV"), QStringLiteral("QV-0033.SMV"),
                           QStringLiteral("signatur.pce"), QStringLiteral("tags.mdb")}));
    EXPECT_TRUE(t.dialogs.shown().empty());
}

}  // namespace
}  // namespace pemlyn::test
