// "pemlyn --import FILE" and "pemlyn --export FILE": the real program, as a script runs it, on the
// database the settings name, with no display and without the window system.
#include "program_run.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"

#include <QFileInfo>

namespace pemlyn::test {
namespace {

class Transfer : public ProgramTest {
  protected:
    // The database lives in the test's home folder, and SetUp names it in the settings as DB=,
    // which is how every run finds it.
    QString db = homeFile(QStringLiteral("taglines.mdb"));

    void SetUp() override {
        makeTaglineFile(db, {QStringLiteral("Alpha"), QStringLiteral("Beta")});
        writeSettings("DB=" + db.toUtf8() + "\n");
        // With LD_DEBUG=files the dynamic linker logs each library it loads on standard error.
        // expectNoWindowSystem reads that log, and ownLines removes it again.
        setEnv(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    }

    QStringList stored() {
        auto t = openTaglines(db);
        // The RecordID index gives the record-number order, which is insertion order. So imported
        // texts follow the seeded Alpha and Beta in the order the list held them.
        t.rs->setIndex(QStringLiteral("RecordID"));
        return textsForward(*t.rs);
    }

    // Fails for each loaded Qt library whose name starts with libQt6Widgets or libQt6Gui. The
    // result rests on the LD_DEBUG log that SetUp turns on.
    static void expectNoWindowSystem(const ProgramRun& r) {
        for (const QString& library : loadedQtLibraries(r.err)) {
            EXPECT_FALSE(library.startsWith(QStringLiteral("libQt6Widgets")) ||
                         library.startsWith(QStringLiteral("libQt6Gui")))
                << library.toStdString();
        }
    }
    // What the program itself wrote on standard error, without the dynamic linker's log.
    static QString ownLines(const QString& err) {
        QStringList lines;
        for (const QString& line : err.split(u'\n')) {
            // Keeps only non-blank lines with no "file=", no tab and no leading "calling". A
            // program line of that shape would be dropped as well.
            if (!line.contains(QStringLiteral("file=")) && !line.trimmed().isEmpty() &&
                !line.trimmed().startsWith(QStringLiteral("calling")) &&
                !line.contains(QStringLiteral("\t"))) {
                lines << line;
            }
        }
        return lines.join(u'\n');
    }
};

TEST_F(Transfer, ImportAddsToTheSettingsDatabaseAndPrintsTheSummary) {
    const QString list = homeFile(QStringLiteral("list.txt"));
    // Gamma and Delta are new. "alpha" counts as a duplicate of Alpha. The blank line and the
    // 300-byte line count as too long or empty. That gives added 2, duplicates 1, skipped 2.
    writeFile(list, "Gamma\nalpha\n\nDelta\n" + QByteArray(300, 'z') + "\n");
    // The first run has no platform set, and the second runs with QT_QPA_PLATFORM=offscreen over
    // the same list and database.
    for (const char* platform : {"", "offscreen"}) {
        SCOPED_TRACE(platform);
        if (*platform) {
            setEnv(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
        }
        const ProgramRun r = run({QStringLiteral("--import"), list});
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The second run meets Gamma, alpha and Delta already stored. So it adds 0 and counts 3
        // duplicates, while the two bad lines are still skipped.
        const long added = *platform ? 0 : 2;
        EXPECT_EQ(r.out,
                  QStringLiteral("Taglines added: %1\nSkipped as duplicates: %2\nSkipped as too long or "
                                 "empty: 2\n")
                      .arg(added)
                      .arg(3 - added));
        expectNoWindowSystem(r);
    }
    // After both runs only Gamma and Delta were added, once each, and "alpha" never became a
    // record.
    EXPECT_EQ(stored(), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                                     QStringLiteral("Delta")}));
    // The settings are only read.
    QFile settings(settingsFile());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), "[Settings]\nDB=" + db.toUtf8() + "\n");
}

TEST_F(Transfer, ExportWritesAFortuneFileOrATextListByTheName) {
    const QString fortune = homeFile(QStringLiteral("mine"));
    const QString list = homeFile(QStringLiteral("mine.txt"));
    // A name without .txt gets fortune format, each tagline followed by a "%" line. The .txt name
    // below gets CRLF-ended lines.
    ProgramRun r = run({QStringLiteral("--export"), fortune});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("Taglines written to %1: 2\n").arg(fortune));
    expectNoWindowSystem(r);
    r = run({QStringLiteral("--export"), list});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile a(fortune), b(list);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("Alpha\n%\nBeta\n%\n"));
    EXPECT_EQ(b.readAll(), QByteArray("Alpha\r\nBeta\r\n"));
}

// With no display to ask whether to replace the file, the question goes to standard error and the
// run ends with status 1. The existing file keeps its bytes.
TEST_F(Transfer, ExportKeepsAnExistingFileWithoutADisplayToAsk) {
    const QString kept = homeFile(QStringLiteral("kept.txt"));
    writeFile(kept, "my own list\n");
    const ProgramRun r = run({QStringLiteral("--export"), kept});
    ASSERT_TRUE(r.finished);
    EXPECT_FALSE(r.crashed);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(ownLines(r.err).contains(kept + QStringLiteral(" already exists.")) &&
                ownLines(r.err).contains(QStringLiteral("Do you want to replace it?")))
        << r.err.toStdString();
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("my own list\n"));
}

TEST_F(Transfer, FailuresEndWithStatusOneAndALineOnStandardError) {
    const QString binary = homeFile(QStringLiteral("binary.txt"));
    // The literal is split so the hex escape stops before 'E'. The length 10 is given because the
    // embedded NUL bytes would end a C-string length early.
    writeFile(binary, QByteArray("\x7f"
                                 "ELF\0\0\0\1\2\3",
                                 10));
    const struct {
        QStringList arguments;
        QString line;
    } cases[] = {
        {{QStringLiteral("--import"), homeFile(QStringLiteral("missing.txt"))},
         QStringLiteral(
             "Pemlyn: Pemlyn Import Error #53: The taglines could not be imported. The file %1 does "
             "not exist. No tagline was added.")
             .arg(homeFile(QStringLiteral("missing.txt")))},
        {{QStringLiteral("--import"), binary},
         QStringLiteral(
             "Pemlyn: Pemlyn Import Error #75: The taglines could not be imported. The file %1 is not "
             "a text file and was not read. No tagline was added.")
             .arg(binary)},
        {{QStringLiteral("--export"), homeFile(QStringLiteral("no/such/folder.txt"))},
         QStringLiteral(
             "Pemlyn: Pemlyn Export Error #76: The taglines could not be written to %1. The folder "
             "does not exist.")
             .arg(homeFile(QStringLiteral("no/such/folder.txt")))},
    };
    // Each failure must end with status 1, print nothing on standard output, and leave exactly the
    // one expected line once the linker log is removed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const ProgramRun r = run(c.arguments);
        ASSERT_TRUE(r.finished);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, QString());
        EXPECT_EQ(ownLines(r.err), c.line);
    }
    // None of the failed imports or exports changed the database: it still holds only Alpha and
    // Beta.
    EXPECT_EQ(stored().size(), 2);

    // No database where the settings point: said, and nothing is created there.
    writeSettings("DB=" + homeFile(QStringLiteral("nowhere.mdb")).toUtf8() + "\n");
    // With no file where the settings point, the export fails at opening the database. It creates
    // neither the database nor the output file.
    const ProgramRun r = run({QStringLiteral("--export"), homeFile(QStringLiteral("out.txt"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(
        ownLines(r.err).startsWith(QStringLiteral("Pemlyn: Pemlyn Critical Error - OpenDB Routine: ")))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(homeFile(QStringLiteral("nowhere.mdb"))));
    EXPECT_FALSE(QFileInfo::exists(homeFile(QStringLiteral("out.txt"))));
}

// The usage line and both option rows must appear, with the option names padded to the column
// widths shown.
TEST_F(Transfer, HelpListsBothWords) {
    const ProgramRun r = run({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("pemlyn --import SOURCE... [--table NAME] [--column NAME] [--quiet]")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("  --import SOURCE...  ")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("  --export FILE       ")));
}

}  // namespace
}  // namespace pemlyn::test
