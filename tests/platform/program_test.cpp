// The real program, started the way a user starts it.
#include "engine/engine.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace pemlyn::test {
namespace {

// A write past the process's file-size limit (ulimit -f) fails with its number instead of ending the
// program: here the database written back when the program closes it, with its newest taglines still
// in the log.
TEST(Program, AWritePastTheFileSizeLimitDoesNotEndTheProgram) {
    QTemporaryDir home;
    QTemporaryDir config;
    const QString db = home.filePath(QStringLiteral("Pemlyn32.mdb"));
    makeTaglineFile(db, {QStringLiteral("The first tagline")});
    {
        RawDb raw(db, true);
        ASSERT_EQ(sqlite3_db_config(raw.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
        ASSERT_EQ(raw.exec(QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                      "WHERE i < 300) INSERT INTO Taglines (TagText) "
                      "SELECT printf('Tagline %d of the log, long enough to fill pages', i) FROM n")),
                  SQLITE_OK);
    }
    ASSERT_TRUE(QFileInfo(db + QStringLiteral("-wal")).size() > 0);
    const qint64 blocks = QFileInfo(db).size() / 512;

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PEMLYN_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        env.remove(QLatin1String(name));  // no desktop: the run ends on its own
    }
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("ulimit -f %1; exec \"$0\" unload").arg(blocks),
                   QStringLiteral(PEMLYN_BINARY)});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
        << "ended by a signal: " << program.exitCode() << "\n"
        << program.readAll().toStdString();

    // Nothing was lost: the taglines that could not be written back wait in the log still.
    auto t = openTaglines(db);
    EXPECT_EQ(t.rs->RecordCount(), 301);
}

}  // namespace
}  // namespace pemlyn::test
