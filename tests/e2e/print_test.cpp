// "pemlyn --print" and "pemlyn --print --next": the real program as a mail program runs it for its
// signature, with no display, and beside a running window.
#include "program_run.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace pemlyn::test {
namespace {

// Runs the built program with --print and --print --next against an 8-tagline database in a
// temporary home. It checks standard output, the signature file, the tagline cache QV-0033.SMV and
// the stored settings. The Print fixture writes the settings in SetUp, so a test that changes or
// removes them does so before its run. expectClean demands a finished, uncrashed run with status 0
// and an empty standard error. PrintBesideWindow adds an offscreen window process, waits until it
// shows up in the runtime folder, and kills it in TearDown if it still runs.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class Print : public ProgramTest {
  protected:
    // These initialisers run after the ProgramTest base is built, so its temporary home already
    // exists for homeFile.
    QString db = homeFile(QStringLiteral("taglines.mdb"));
    QString sig = homeFile(QStringLiteral("signature"));
    QByteArray settings;

    void SetUp() override {
        QStringList taglines;
        for (int i = 1; i <= 8; ++i) {
            taglines << QStringLiteral("Tagline %1").arg(i);
        }
        makeTaglineFile(db, taglines);
        writeFile(sig, "Jane Doe\n");
        // The body is known already (as after a first start that marked it).
        writeFile(homeFile(QStringLiteral("QV-0032.SMV")), "Jane Doe\r\n");
        // Record=0 puts the sequence before the first tagline, so the first --print --next prints
        // Tagline 1.
        settings = "Filename=" + sig.toUtf8() + "\nDB=" + db.toUtf8() +
                   "\nSequencer=Sequential\nFrequency=Daily\nRecord=0\n";
        writeSettings(settings);
    }
    // Raw INI bytes, so a run that must change nothing can be compared byte for byte.
    QByteArray storedSettings() { return bytesOf(settingsFile()); }
    // SetUp never writes this cache, so "<missing>" here means no run has created it.
    QByteArray tagCache() { return bytesOf(homeFile(QStringLiteral("QV-0033.SMV"))); }
    // Static and built on ASSERT, so a run that did not finish returns from expectClean only. The
    // test itself goes on.
    static void expectClean(const ProgramRun& r) {
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QString());
    }
};

TEST_F(Print, NextPrintsConsecutiveTaglinesAndTheFileEqualsTheLastPrint) {
    ProgramRun r = run({QStringLiteral("--print"), QStringLiteral("--next")});
    expectClean(r);
    EXPECT_EQ(r.out, QStringLiteral("Jane Doe\nTagline 1\n"));
    // The file on disk must equal exactly what was printed.
    EXPECT_EQ(bytesOf(sig), r.out.toUtf8());

    r = run({QStringLiteral("--print"), QStringLiteral("--next")});
    expectClean(r);
    EXPECT_EQ(r.out, QStringLiteral("Jane Doe\nTagline 2\n"));
    EXPECT_EQ(bytesOf(sig), r.out.toUtf8());
    // Kept as a rotation keeps it: the caches and the position.
    EXPECT_EQ(tagCache(), QByteArray("Tagline 2\r\n"));
    // After two steps from 0, the stored position is the quoted value " 2", with its leading
    // space.
    EXPECT_TRUE(storedSettings().contains("Record=\" 2\"")) << storedSettings().toStdString();

    // Plain --print changes nothing.
    const QByteArray before = storedSettings();
    r = run({QStringLiteral("--print")});
    expectClean(r);
    EXPECT_EQ(r.out, QStringLiteral("Jane Doe\nTagline 2\n"));
    EXPECT_EQ(bytesOf(sig), r.out.toUtf8());
    EXPECT_EQ(storedSettings(), before);
}

TEST_F(Print, PrintGivesTheFileAsItHoldsIt) {
    // Holds a single 0xE9 byte that is not valid UTF-8, a CR LF and no final newline. outBytes,
    // not the decoded out, is compared so every byte must pass through unchanged.
    const QByteArray odd("Jos\xe9\r\nno final break");
    writeFile(sig, odd);
    const ProgramRun r = run({QStringLiteral("--print")});
    expectClean(r);
    // The Latin-1 byte and the CR stay.
    EXPECT_EQ(r.outBytes, odd);
    EXPECT_EQ(bytesOf(sig), odd);
}

TEST_F(Print, BadInputSaysWhyEndsWithOneAndWritesNothing) {
    const QString damaged = homeFile(QStringLiteral("damaged.mdb"));
    // The 16 bytes of the SQLite header string with its closing zero, then 4096 filler bytes, so
    // the file opens as SQLite but holds no usable database.
    writeFile(damaged, QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x5a'));
    const struct {
        const char* what;
        QByteArray settings;
        QStringList arguments;
        QString says;
    } cases[] = {
        {"no signature file chosen",
         "DB=" + db.toUtf8() + "\nSequencer=Sequential\n",
         {QStringLiteral("--print")},
         QStringLiteral("No signature file is chosen yet")},
        {"no signature file chosen, next",
         "DB=" + db.toUtf8() + "\n",
         {QStringLiteral("--print"), QStringLiteral("--next")},
         QStringLiteral("No signature file is chosen yet")},
        {"missing database",
         "Filename=" + sig.toUtf8() + "\nDB=" + homeFile(QStringLiteral("gone.mdb")).toUtf8() +
             "\nSequencer=Sequential\n",
         {QStringLiteral("--print"), QStringLiteral("--next")},
         QStringLiteral("The tagline database %1 does not exist.").arg(homeFile(QStringLiteral("gone.mdb")))},
        {"damaged database",
         "Filename=" + sig.toUtf8() + "\nDB=" + damaged.toUtf8() + "\nSequencer=Sequential\n",
         {QStringLiteral("--print"), QStringLiteral("--next")},
         QStringLiteral("The tagline database %1 is damaged").arg(damaged)},
        {"signature file missing",
         "Filename=" + homeFile(QStringLiteral("nosig")).toUtf8() + "\n",
         {QStringLiteral("--print")},
         QStringLiteral("does not exist")},
    };
    // Each case rewrites the settings and records them and the damaged file's bytes before the
    // run. A failed run must change neither of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings(c.settings);
        const QByteArray settingsBefore = storedSettings();
        const QByteArray damagedBefore = bytesOf(damaged);
        const ProgramRun r = run(c.arguments);
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, QString());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("Pemlyn: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        // The signature must stay as SetUp wrote it.
        EXPECT_EQ(bytesOf(sig), QByteArray("Jane Doe\n"));
        // The tag cache must still be absent.
        EXPECT_EQ(tagCache(), QByteArray("<missing>"));
        EXPECT_EQ(storedSettings(), settingsBefore);
        EXPECT_EQ(bytesOf(damaged), damagedBefore);
        // Opening the missing database must not create it.
        EXPECT_FALSE(QFile::exists(homeFile(QStringLiteral("gone.mdb"))));
    }
}

TEST_F(Print, NextOnAHomeSetUpWithSetAloneMakesTheStarterDatabase) {
    // The settings are removed so that --set builds them from nothing.
    QFile::remove(settingsFile());
    const ProgramRun set = run({QStringLiteral("--set"), QStringLiteral("signature=") + sig,
                                QStringLiteral("--set"), QStringLiteral("sequencer=sequential")});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    const QString starter = homeFile(QStringLiteral("Pemlyn32.mdb"));
    // --set alone does not make the starter database; the --next run below must make it.
    ASSERT_FALSE(QFile::exists(starter));

    const ProgramRun r = run({QStringLiteral("--print"), QStringLiteral("--next")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(starter));
    // The whole old file is the body; a starter tagline follows it.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Jane Doe\n"))) << r.out.toStdString();
    // "Jane Doe\n" plus one tagline line gives exactly two line breaks, so the starter tagline is
    // a single line.
    EXPECT_EQ(r.out.count(u'\n'), 2) << r.out.toStdString();
    EXPECT_EQ(bytesOf(sig), r.outBytes);
}

TEST_F(Print, HelpListsBothForms) {
    const ProgramRun r = run({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    // Each option must start a line with two spaces of indent and be followed by a space.
    EXPECT_TRUE(r.out.contains(QStringLiteral("pemlyn --print [--next]")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n  --print ")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\n  --next ")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nFor mutt: set signature=\"pemlyn --print --next|\"\n")));
}

// The window, offscreen, as the one writer: "--print --next" hands the change to it.
class PrintBesideWindow : public Print {
  protected:
    QProcess window;

    // Kills a window left running, so it cannot hold the instance into the next test.
    void TearDown() override {
        if (window.state() != QProcess::NotRunning) {
            window.kill();
            window.waitForFinished();
        }
    }
    // The window listens once its main loop runs.
    bool waitForListeningWindow() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            // QDir::System is needed because a socket is not a regular file; Files alone would
            // never list it.
            QDirIterator it(runtimeDir(), {QStringLiteral("pemlyn-*.sock")}, QDir::System);
            if (it.hasNext()) {
                return true;
            }
            // A window that already ended will never listen, so polling stops at once instead of
            // after 20 seconds.
            if (window.state() == QProcess::NotRunning) {
                return false;
            }
            // Polls every 50 ms, for at most 20 seconds in all.
            QThread::msleep(50);
        }
        return false;
    }
};

TEST_F(PrintBesideWindow, NextChangesTheRunningWindowsTagline) {
    // Offscreen applies only to the window started next; it is removed before the --print runs.
    setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    start(window, {});
    ASSERT_TRUE(window.waitForStarted());
    ASSERT_TRUE(waitForListeningWindow()) << window.readAllStandardError().toStdString();
    const QByteArray settingsBefore = storedSettings();

    // Without a display of its own, as a mail program runs it.
    unsetEnv(QStringLiteral("QT_QPA_PLATFORM"));
    ProgramRun r = run({QStringLiteral("--print"), QStringLiteral("--next")});
    expectClean(r);
    EXPECT_EQ(r.out, QStringLiteral("Jane Doe\nTagline 1\n"));
    EXPECT_EQ(bytesOf(sig), r.out.toUtf8());
    // The next one follows on from the window's own position, which is not stored until it
    // closes: the window made both changes.
    r = run({QStringLiteral("--print"), QStringLiteral("--next")});
    expectClean(r);
    EXPECT_EQ(r.out, QStringLiteral("Jane Doe\nTagline 2\n"));
    EXPECT_EQ(tagCache(), QByteArray("Tagline 2\r\n"));
    EXPECT_EQ(storedSettings(), settingsBefore);
    // The request must not end the window.
    EXPECT_EQ(window.state(), QProcess::Running);
}

TEST_F(PrintBesideWindow, AWindowThatCannotAnswerGetsTheCurrentSignaturePrinted) {
    // Without its body cache the window waits in the extraction dialog before its main loop: it
    // holds the instance but takes no requests.
    QFile::remove(homeFile(QStringLiteral("QV-0032.SMV")));
    setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    start(window, {});
    ASSERT_TRUE(window.waitForStarted());
    const QString lock = runtimeDir();
    QElapsedTimer clock;
    clock.start();
    // Waits up to 20 seconds for the instance lock, hidden files included, before the window is
    // checked.
    while (QDir(lock).entryList({QStringLiteral("pemlyn-*.lock")}, QDir::Files | QDir::Hidden).isEmpty() &&
           clock.elapsed() < 20000) {
        QThread::msleep(50);
    }
    QThread::msleep(500);
    ASSERT_EQ(window.state(), QProcess::Running);

    unsetEnv(QStringLiteral("QT_QPA_PLATFORM"));
    const ProgramRun r = run({QStringLiteral("--print"), QStringLiteral("--next")});
    ASSERT_TRUE(r.finished);
    // The window took no request, yet the run still ends with status 0.
    EXPECT_EQ(r.exitCode, 0) << "a mail program always gets its signature";
    // It prints the signature file unchanged, with no new tagline.
    EXPECT_EQ(r.out, QStringLiteral("Jane Doe\n"));
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Pemlyn: the tagline was not changed: ")))
        << r.err.toStdString();
    // The file stays as it was.
    EXPECT_EQ(bytesOf(sig), QByteArray("Jane Doe\n"));
}

}  // namespace
}  // namespace pemlyn::test
