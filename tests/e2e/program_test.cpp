// The real program, started the way a user (or cron) starts it, on a temporary home and settings
// store: without a display, on the offscreen platform, and what it loads.
#include "support/core_app.h"
#include "support/tagline_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

struct ProgramRun {
    int exitCode = -1;
    bool crashed = false;
    bool finished = false;
    QString out;
    QString err;
};

class ProgramTest : public ::testing::Test {
  protected:
    ProgramTest() {
        coreApp();
        env_ = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PEMLYN_QUIT_AFTER_FIRST_PAINT"}) {
            env_.remove(QString::fromLatin1(name));
        }
        env_.insert(QStringLiteral("PEMLYN_HOME"), home_.path());
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env_.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    }

    void setEnv(const QString& name, const QString& value) { env_.insert(name, value); }

    // The settings file the program reads.
    void writeSettings(const QByteArray& lines) {
        QDir().mkpath(config_.filePath(QStringLiteral("Pemlyn")));
        QFile file(config_.filePath(QStringLiteral("Pemlyn/Pemlyn.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\n" + lines);
    }
    bool settingsExist() const {
        return QFile::exists(config_.filePath(QStringLiteral("Pemlyn/Pemlyn.ini")));
    }
    QString homeFile(const QString& name) const { return home_.filePath(name); }

    ProgramRun run(const QStringList& arguments, int timeoutMs = 20000) {
        QProcess process;
        process.setProcessEnvironment(env_);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(PEMLYN_BINARY), arguments);
        ProgramRun result;
        if (!process.waitForStarted(timeoutMs)) {
            return result;
        }
        result.finished = process.waitForFinished(timeoutMs);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.crashed = process.exitStatus() == QProcess::CrashExit;
        result.exitCode = process.exitCode();
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

  private:
    QTemporaryDir home_;
    QTemporaryDir config_;
    QTemporaryDir runtime_;
    QProcessEnvironment env_;
};

TEST_F(ProgramTest, HelpAndVersionPrintAndStartNothing) {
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
    EXPECT_EQ(version.out, QStringLiteral("pemlyn 1.0.3\n"));
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
    // Nothing was read or written for them.
    EXPECT_FALSE(QFile::exists(homeFile(QStringLiteral("not made"))));
    EXPECT_FALSE(settingsExist());
}

TEST_F(ProgramTest, WithoutADisplayANormalStartSaysItNeedsADesktopAndEnds) {
    const ProgramRun r = run({});
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.crashed) << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("needs a desktop session"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("\"pemlyn unload\""))) << r.err.toStdString();
    // It touched nothing.
    EXPECT_FALSE(settingsExist());
}

TEST_F(ProgramTest, WithoutADisplayABoxOfTheStartUpIsALineOnStandardError) {
    QFile notADatabase(homeFile(QStringLiteral("notes.mdb")));
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write("These are my notes, not a database.\n");
    notADatabase.close();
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

// The dynamic linker lists every library it loads, dlopen included.
QStringList loadedQtLibraries(const QString& linkerLog) {
    QStringList found;
    for (const QString& line : linkerLog.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QStringLiteral("file=libQt6"));
        if (at >= 0) {
            found << line.mid(at + 5).section(QLatin1Char(' '), 0, 0).section(QLatin1Char(';'), 0, 0);
        }
    }
    found.removeDuplicates();
    return found;
}

TEST_F(ProgramTest, ARunThatShowsNothingNeverLoadsTheWindowSystem) {
    setEnv(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    const QStringList libraries = loadedQtLibraries(r.err);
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
    setEnv(QStringLiteral("PEMLYN_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    setEnv(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    makeTaglineFile(homeFile(QStringLiteral("Pemlyn32.mdb")), {QStringLiteral("A tagline")});
    const ProgramRun r = run({});
    ASSERT_TRUE(r.finished) << "the main window never painted";
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(loadedQtLibraries(r.err).contains(QStringLiteral("libQt6Widgets.so.6")));
}

}  // namespace
}  // namespace pemlyn::test
