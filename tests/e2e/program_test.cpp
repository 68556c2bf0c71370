// The real program, started the way a user (or cron) starts it, on a temporary home and settings
// store: without a display, on the offscreen platform, and what it loads.
#include "program_run.h"
#include "support/tagline_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// Checks the built program's start-up paths through ProgramTest's run, which starts it with no
// display variables and a temporary home, settings store and runtime folder. Help and version must
// answer without touching the home or the settings. A plain start without a display must refuse
// with status 1. An unload whose database is a text file must report the failure on standard error
// and keep the file. With LD_DEBUG=files, the libraries the dynamic linker reports on standard
// error show which runs load the window-system Qt libraries.
TEST_F(ProgramTest, HelpAndVersionPrintAndStartNothing) {
    // The home points at a folder that does not exist. Help must name it, among the parts checked
    // below, yet never create it.
    setEnv(QStringLiteral("PEMLYN_HOME"), homeFile(QStringLiteral("not made")));
    const ProgramRun help = run({QStringLiteral("--help")});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* part : {"Usage: pemlyn [start | unload]", "unload", "start",
                             "Exit status:", "Pemlyn/Pemlyn.ini", "not made"}) {
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(part))) << part << "\n" << help.out.toStdString();
    }
    const ProgramRun version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // The whole output, final newline included, must match.
    EXPECT_EQ(version.out, QStringLiteral("pemlyn 1.0.3\n"));
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
    // Nothing was read or written for them.
    EXPECT_FALSE(QFile::exists(homeFile(QStringLiteral("not made"))));
    EXPECT_FALSE(settingsExist());
}

TEST_F(ProgramTest, WithoutADisplayANormalStartSaysItNeedsADesktopAndEnds) {
    // No arguments and no display: ProgramTest removed DISPLAY, WAYLAND_DISPLAY and
    // QT_QPA_PLATFORM.
    const ProgramRun r = run({});
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.crashed) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("needs a desktop session"))) << r.err.toStdString();
    // The message must name the windowless command, quotes included.
    EXPECT_TRUE(r.err.contains(QStringLiteral("\"pemlyn unload\""))) << r.err.toStdString();
    // It touched nothing.
    EXPECT_FALSE(settingsExist());
}

TEST_F(ProgramTest, WithoutADisplayABoxOfTheStartUpIsALineOnStandardError) {
    QFile notADatabase(homeFile(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write("These are my notes, not a database.\n");
    notADatabase.close();
    // The settings point the database at a plain text file.
    writeSettings("DB=" + homeFile(QStringLiteral("notes.mdb")).toUtf8() + "\n");
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.crashed) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("Pemlyn: Pemlyn Critical Error - OpenDB Routine: Undocumented Error # ")))
        << r.err.toStdString();
    // The file it refused is as it was.
    ASSERT_TRUE(notADatabase.open(QIODevice::ReadOnly));
    EXPECT_EQ(notADatabase.readAll(), QByteArray("These are my notes, not a database.\n"));
}

TEST_F(ProgramTest, ARunThatShowsNothingNeverLoadsTheWindowSystem) {
    // LD_DEBUG=files makes the dynamic linker log each library it loads to standard error, and
    // loadedQtLibraries reads them from there.
    setEnv(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    const QStringList libraries = loadedQtLibraries(r.err);
    // Core must be listed, so the checks below cannot pass on an empty list.
    EXPECT_TRUE(libraries.contains(QStringLiteral("libQt6Core.so.6"))) << libraries.join(' ').toStdString();
    for (const QString& library : libraries) {
        EXPECT_FALSE(library.startsWith(QStringLiteral("libQt6Gui")) ||
                     library.startsWith(QStringLiteral("libQt6Widgets")) ||
                     library.startsWith(QStringLiteral("libQt6Svg")))
            << library.toStdString();
    }
}

TEST_F(ProgramTest, OnTheOffscreenPlatformANormalStartLoadsItsWindowsAndPaints) {
    setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The run ends on its own after the first paint. Without a paint it reaches run's 20-second
    // limit, and finished is false.
    setEnv(QStringLiteral("PEMLYN_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    setEnv(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    // A one-tagline database in the home gives the window something to show.
    makeTaglineFile(homeFile(QStringLiteral("Pemlyn32.mdb")), {QStringLiteral("A tagline")});
    const ProgramRun r = run({});
    ASSERT_TRUE(r.finished) << "the main window never painted";
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(loadedQtLibraries(r.err).contains(QStringLiteral("libQt6Widgets.so.6")));
}

}  // namespace
}  // namespace pemlyn::test
