// Command-line runs of the real program: "unload" and "start" from autostart, cron or a timer, with
// no display and on the offscreen platform; the first start; one instance at a time.
#include "program_run.h"
#include "support/tagline_files.h"

#include <QDateTime>
#include <QSettings>
#include <QThread>

#include <csignal>

namespace pemlyn::test {
namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class CommandLineRun : public ProgramTest {
  protected:
    // A home where the settings ask for "On Load" rotation by the sequence, without warnings.
    void prepareOnLoad(const QByteArray& extraSettings = {}) {
        QStringList texts;
        for (int i = 1; i <= 8; ++i) {
            texts << QStringLiteral("Tagline %1").arg(i);
        }
        makeTaglineFile(homeFile(QStringLiteral("Pemlyn32.mdb")), texts);
        writeHomeFile(QStringLiteral("QV-0032.SMV"), "Jane Doe\r\njane@example.org\r\n");
        writeHomeFile(QStringLiteral("QV-0033.SMV"), "Tagline 1\r\n");
        writeSettings("Filename=" + sigFile().toUtf8() +
                      "\nSequencer=Sequential\nFrequency=On Load\nRecord=1\nDate=2026-01-01\nAlert=1\n" +
                      extraSettings);
    }
    void writeHomeFile(const QString& name, const QByteArray& bytes) {
        QFile file(homeFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString sigFile() const { return homeFile(QStringLiteral("signatur.pce")); }
    QString storedSetting(const char* key) {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        return settings.value(QStringLiteral("Settings/") + QString::fromLatin1(key)).toString();
    }
    // A program for "Start on Close" that leaves a marker when it runs.
    QString markerProgram() {
        const QString program = homeFile(QStringLiteral("mailreader"));
        QFile file(program);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch \"" + homeFile(QStringLiteral("started")).toUtf8() + "\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }
    bool markerAppears() {
        return runEventsUntil([&] { return QFile::exists(homeFile(QStringLiteral("started"))); }, 5000);
    }
};

TEST_F(CommandLineRun, AFirstStartInstallsADatabaseTheSqliteShellReads) {
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.crashed);
    // A first start is "Static": the run stays open for its window, which needs a display; the
    // message says why, and which settings rotate without one.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("the tagline is not set to rotate"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Sequencer=Random and Frequency=On Load under [Settings] in ")))
        << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Error"))) << r.err.toStdString();
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"),
                {homeFile(QStringLiteral("Pemlyn32.mdb")), QStringLiteral("SELECT count(*) FROM Taglines;")});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_GE(shell.readAllStandardOutput().trimmed().toInt(), 40);
}

TEST_F(CommandLineRun, UnloadWithOnLoadRotatesWritesAndEndsWithoutAWindow) {
    for (const char* platform : {"", "offscreen"}) {
        SCOPED_TRACE(platform);
        prepareOnLoad();
        QFile::remove(sigFile());
        if (*platform) {
            setEnv(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        }
        setEnv(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        const ProgramRun r = run({QStringLiteral("unload")});
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(bytesOf(sigFile()), QByteArray("Jane Doe\njane@example.org\nTagline 2\n"));
        EXPECT_EQ(bytesOf(homeFile(QStringLiteral("QV-0032.SMV"))),
                  QByteArray("Jane Doe\r\njane@example.org\r\n"));
        EXPECT_EQ(bytesOf(homeFile(QStringLiteral("QV-0033.SMV"))), QByteArray("Tagline 2\r\n"));
        EXPECT_EQ(storedSetting("Record"), QStringLiteral(" 2"));
        EXPECT_NE(storedSetting("Date"), QStringLiteral("2026-01-01"));
        for (const QString& library : loadedQtLibraries(r.err)) {
            EXPECT_FALSE(library.startsWith(QStringLiteral("libQt6Widgets")) ||
                         library.startsWith(QStringLiteral("libQt6Gui")))
                << library.toStdString();
        }
        QFile::remove(homeFile(QStringLiteral("Pemlyn32.mdb")));
    }
}

TEST_F(CommandLineRun, UnloadWithDailyTicksOnceAtOnceAndEnds) {
    prepareOnLoad();
    // The last change long ago: the tick changes the tagline. Without a window there is nothing to
    // wait for, so the tick does not wait its minute.
    writeSettings("Filename=" + sigFile().toUtf8() +
                  "\nSequencer=Sequential\nFrequency=Daily\nRecord=1\nDate=2026-01-01\nAlert=1\n");
    const ProgramRun r = run({QStringLiteral("unload")}, 15000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(bytesOf(sigFile()), QByteArray("Jane Doe\njane@example.org\nTagline 2\n"));
    // Again the same day: nothing to change, and the run still ends.
    const ProgramRun again = run({QStringLiteral("unload")}, 15000);
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(bytesOf(sigFile()), QByteArray("Jane Doe\njane@example.org\nTagline 2\n"));
    EXPECT_EQ(storedSetting("Record"), QStringLiteral(" 2"));
}

TEST_F(CommandLineRun, StartLaunchesTheMailReaderEvenWithStartOnCloseOff) {
    prepareOnLoad("Spawn= 1\nProgram=" + markerProgram().toUtf8() + "\n");
    const ProgramRun r = run({QStringLiteral("START")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(markerAppears());
}

TEST_F(CommandLineRun, UnloadAloneLaunchesNothing) {
    prepareOnLoad("Spawn= 1\nProgram=" + markerProgram().toUtf8() + "\n");
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(homeFile(QStringLiteral("started"))));
}

TEST_F(CommandLineRun, AFailedLaunchIsReportedAndTheRunEndsWithStatus1) {
    prepareOnLoad("Spawn= 0\nProgram=" + homeFile(QStringLiteral("no such reader")).toUtf8() + "\n");
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("Pemlyn: Pemlyn Critical Error: Spawning Program: Can't spawn the Mail Reader")))
        << r.err.toStdString();
    // The rotation and the settings were saved before.
    EXPECT_EQ(storedSetting("Record"), QStringLiteral(" 2"));
}

// A signature file that Pemlyn has not taken apart yet (no saved body): without a display nobody can
// mark its signature part, so all of it is kept and the tagline follows it. Nothing of it is lost.
TEST_F(CommandLineRun, AnExistingSignatureWithoutASavedBodyIsKeptWhole) {
    prepareOnLoad();
    QFile::remove(homeFile(QStringLiteral("QV-0032.SMV")));
    QFile::remove(homeFile(QStringLiteral("QV-0033.SMV")));
    QFile sig(sigFile());
    ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
    sig.write("Jane Doe\r\n-- an old tagline\r\n");
    sig.close();
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(bytesOf(sigFile()), QByteArray("Jane Doe\n-- an old tagline\nTagline 2\n"));
    EXPECT_EQ(bytesOf(homeFile(QStringLiteral("QV-0032.SMV"))),
              QByteArray("Jane Doe\r\n-- an old tagline\r\n"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Pemlyn: Signature Selection Screen: all of ") + sigFile() +
                               QStringLiteral(" is kept as your signature")))
        << r.err.toStdString();
}

TEST_F(CommandLineRun, UnloadNowIsAUsageErrorThatTouchesNothing) {
    prepareOnLoad();
    const QByteArray settings = bytesOf(settingsFile());
    const ProgramRun r = run({QStringLiteral("unload"), QStringLiteral("now")});
    ASSERT_TRUE(r.finished);
    // A word with something after it is no command: said, and nothing rotates.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("pemlyn: Unknown command 'unload now'")))
        << r.err.toStdString();
    EXPECT_EQ(bytesOf(sigFile()), QByteArray("<missing>"));
    EXPECT_EQ(bytesOf(settingsFile()), settings);
}

TEST_F(CommandLineRun, OneInstanceAtATimeAndAKilledOneDoesNotBlockTheNext) {
    prepareOnLoad();
    // The first instance: a normal start that keeps its window open.
    writeSettings("Filename=" + sigFile().toUtf8() + "\nSequencer=Static\nAlert=1\n");
    QProcess first;
    setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    start(first, {});
    ASSERT_TRUE(first.waitForStarted());
    // Running once its window is up: the settings are read by then; give it its time.
    QThread::msleep(1500);
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();

    setEnv(QStringLiteral("QT_QPA_PLATFORM"), QString());
    const ProgramRun second = run({QStringLiteral("unload")});
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(
        second.err.contains(QStringLiteral("Pemlyn: Pemlyn is already running!: Sorry, you can only have one "
                                           "instance of Pemlyn running at any time.")))
        << second.err.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the running instance was touched";

    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    first.waitForFinished();
    writeSettings("Filename=" + sigFile().toUtf8() + "\nSequencer=Sequential\nFrequency=On Load\nAlert=1\n");
    const ProgramRun third = run({QStringLiteral("unload")});
    ASSERT_TRUE(third.finished);
    EXPECT_EQ(third.exitCode, 0) << third.err.toStdString();
}

TEST_F(CommandLineRun, VariableChangesWhenItsMinutesHavePassedSinceTheLastChange) {
    prepareOnLoad();
    const QDateTime lastChange = QDateTime::currentDateTimeUtc().addSecs(-3 * 60);
    writeSettings(
        "Filename=" + sigFile().toUtf8() +
        "\nSequencer=Sequential\nFrequency=Variable\nInterval= 2\nRecord=1\nDate=2026-01-01\nAlert=1\n"
        "LastChangeTime=" +
        lastChange.toString(Qt::ISODate).toUtf8() + "\n");
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(bytesOf(sigFile()), QByteArray("Jane Doe\njane@example.org\nTagline 2\n"));
    EXPECT_EQ(storedSetting("Record"), QStringLiteral(" 2"));
    const QDateTime stored = QDateTime::fromString(storedSetting("LastChangeTime"), Qt::ISODate);
    EXPECT_GT(stored, lastChange.addSecs(60));

    // Run again at once: two minutes have not passed since that change.
    const ProgramRun again = run({QStringLiteral("unload")});
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(bytesOf(sigFile()), QByteArray("Jane Doe\njane@example.org\nTagline 2\n"));
    EXPECT_EQ(QDateTime::fromString(storedSetting("LastChangeTime"), Qt::ISODate), stored);
}

TEST_F(CommandLineRun, WithTheTaglineDisabledARunSaysWhyNothingRotates) {
    prepareOnLoad();
    writeSettings("Filename=" + sigFile().toUtf8() +
                  "\nSequencer=Sequential\nFrequency=Daily\nNoTag= 0\nRecord=1\nDate=2026-01-01\nAlert=1\n");
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral(
        "the tagline is not set to rotate (\"Disable Tagline\" is checked in the Options menu)")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("or set NoTag=1 under [Settings] in "))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Static"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(sigFile())) << "nothing was rotated";
}

// A session that ends sends these to the programs it leaves running: the window's run keeps its
// settings as closing would, without the close warning, and ends normally.
TEST_F(CommandLineRun, TheEndOfTheSessionKeepsTheSettings) {
    prepareOnLoad();
    setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        // The close warning is on: a normal close would ask first.
        writeSettings("Filename=" + sigFile().toUtf8() +
                      "\nSequencer=Sequential\nFrequency=Daily\nRecord=1\nDate=2026-01-01\nAlert=0\n");
        QProcess window;
        start(window, {});
        ASSERT_TRUE(window.waitForStarted());
        // The run holds its lock once its start-up is under way.
        ASSERT_TRUE(runEventsUntil(
            [&] {
                return !QDir(runtimeDir())
                            .entryList({QStringLiteral("pemlyn-*.lock")}, QDir::Files)
                            .isEmpty();
            },
            15000));
        QThread::msleep(300);
        ASSERT_EQ(window.state(), QProcess::Running) << window.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(window.processId()), signal);
        ASSERT_TRUE(window.waitForFinished(15000)) << "it waited for an answer";
        EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(window.exitCode(), 0) << window.readAllStandardError().toStdString();
        // Written whole, as closing writes it: keys the file did not hold before are there.
        EXPECT_EQ(storedSetting("Spawn"), QStringLiteral(" 1"));
        EXPECT_EQ(storedSetting("Terminate"), QStringLiteral(" 1"));
        EXPECT_EQ(storedSetting("Sequencer"), QStringLiteral("Sequential"));
    }
}

}  // namespace
}  // namespace pemlyn::test
