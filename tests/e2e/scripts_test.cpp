// The command line for scripts and for people without a desktop, on the real program with no
// display: imports of many sources, legacy columns, standard input and output, usage errors, a silent
// unload, and setting Pemlyn up with --set and --settings.
#include "program_run.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace pemlyn::test {
namespace {

// Runs the built program as a child process and checks its exit status, its standard output and
// error text word for word, and what is left in the tagline database or the settings file
// afterwards. The fixture's SetUp leaves an empty tagline database and a settings file naming it,
// so a test that needs taglines first removes that file and builds it again. Expected results are
// worked out separately from the program: fittingSayings reads fortune files the way the importer
// is expected to, folded compares texts without regard to case, and sumOfSources with totalOf
// check that the per-source lines and the closing total agree. The fortune folder is a system
// path, so the first test stops if it is not there.
const QString kFortunes = QStringLiteral("/usr/share/games/fortunes");

// A file that cannot be opened reads as the text "<missing>", which is never equal to an empty
// file's contents, so a missing file cannot pass for an empty one.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The sayings of a fortune file as a reader of it sees them: the text between lines holding only
// "%", its lines joined by one blank; the ones a tagline can hold (1 to 255 characters).
QStringList fittingSayings(const QString& path) {
    const QString text = QString::fromUtf8(bytesOf(path));
    // Matches any run of spaces and tabs around one or more newlines, so "a  \n\n  b" becomes "a
    // b". Spaces with no newline between them are left alone, so "Two  blanks" keeps both spaces.
    static const QRegularExpression joint(QStringLiteral("[ \\t]*(?:\\n[ \\t]*)+"));
    QStringList sayings;
    // With (?m), ^ matches at the start of every line, and the "%" must be followed at once by a
    // newline. A line such as "%100 sure" or "%%" therefore stays inside a saying. The text before
    // the first separator and after the last one are pieces too.
    for (QString saying : text.split(QRegularExpression(QStringLiteral("(?m)^%\\n")))) {
        // Only leading newlines are dropped here; leading spaces on the first line stay part of
        // the saying.
        while (saying.startsWith(u'\n')) {
            saying.remove(0, 1);
        }
        // A piece made only of whitespace is emptied first, so the chopping below has nothing to
        // work on.
        saying = saying.trimmed().isEmpty() ? QString() : saying;
        while (saying.endsWith(u'\n') || saying.endsWith(u' ')) {
            saying.chop(1);
        }
        saying.replace(joint, QStringLiteral(" "));
        // The length is counted in UTF-16 units after the lines are joined, so 255 is kept and 256
        // is dropped. The empty piece left after a final "%\n" is dropped as well.
        if (!saying.trimmed().isEmpty() && saying.size() <= 255) {
            sayings << saying;
        }
    }
    return sayings;
}

// Case folding turns "Tagline" and "TAGLINE" into one entry. The first test uses this to find two
// stored texts that differ only in case: the set is then smaller than the list.
QSet<QString> folded(const QStringList& texts) {
    QSet<QString> set;
    for (const QString& text : texts) {
        set.insert(text.toCaseFolded());
    }
    return set;
}

class Scripts : public ProgramTest {
  protected:
    // Every test's default database lives in the test home under this name.
    QString db = homeFile(QStringLiteral("taglines.mdb"));

    // Tests later compare the settings file's bytes against this starting content to prove that a
    // refused command wrote nothing.
    void SetUp() override {
        makeTaglineFile(db, {});
        writeSettings("DB=" + db.toUtf8() + "\n");
    }

    // Gives eight distinct numbered texts, "Tagline 1" to "Tagline 8". The unload tests expect the
    // program to step through them by number.
    static QStringList eightTaglines() {
        QStringList texts;
        for (int i = 1; i <= 8; ++i) {
            texts << QStringLiteral("Tagline %1").arg(i);
        }
        return texts;
    }

    // An empty path means the fixture's database. Reading by the RecordID index gives the taglines
    // in the order they were stored, so a test can treat the entries after a known count as the
    // newly added ones.
    QStringList stored(const QString& path = {}) {
        auto t = openTaglines(path.isEmpty() ? db : path);
        t.rs->setIndex(QStringLiteral("RecordID"));
        return textsForward(*t.rs);
    }

    // The files of fortunes-min as the shell's glob gives them, in its order.
    static QStringList fortuneGlob() {
        // QDir::Name sorts by name, as the shell's glob does for these names. QDir::Files leaves
        // out folders but keeps symbolic links to files, so linked names reach the program as
        // arguments too.
        QStringList files;
        for (const QString& name : QDir(kFortunes).entryList(QDir::Files, QDir::Name)) {
            files << kFortunes + u'/' + name;
        }
        return files;
    }

    // Per-source lines "<name>: A added, D duplicates, U too long or empty" and the total's three.
    struct Summary {
        long added = 0, duplicates = 0, unusable = 0;
    };
    // Adds up the three numbers of every line that fits the pattern. Lines such as "x: skipped,
    // ..." and the closing total do not fit, so they add nothing. For example, "a: 2 added, 0
    // duplicates, 0 too long or empty" and "b: 3 added, 1 duplicates, 0 too long or empty" sum to
    // 5, 1, 0.
    static Summary sumOfSources(const QString& out) {
        static const QRegularExpression line(
            QStringLiteral("^.*: (\\d+) added, (\\d+) duplicates, (\\d+) too long or empty$"),
            QRegularExpression::MultilineOption);
        Summary sum;
        for (auto it = line.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            sum.added += m.captured(1).toLong();
            sum.duplicates += m.captured(2).toLong();
            sum.unusable += m.captured(3).toLong();
        }
        return sum;
    }
    // Builds the three closing lines the program prints: totalOf({5, 0, 0}) gives "Taglines added:
    // 5", then two lines of 0, each ending in a newline.
    static QString totalOf(const Summary& s) {
        return QStringLiteral(
                   "Taglines added: %1\nSkipped as duplicates: %2\nSkipped as too long or empty: %3\n")
            .arg(s.added)
            .arg(s.duplicates)
            .arg(s.unusable);
    }
};

TEST_F(Scripts, TheShellGlobOfFortunesMinImportsEverySayingOnce) {
    ASSERT_TRUE(QFileInfo(kFortunes + QStringLiteral("/fortunes")).isFile())
        << "fortunes-min is not installed";
    const QStringList glob = fortuneGlob();
    ASSERT_GE(glob.size(), 9);  // fortunes, literature, riddles, each with .dat and .u8
    // Each globbed name is passed as its own argument, as the shell would pass it.
    const ProgramRun r = run(QStringList{QStringLiteral("--import")} + glob);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A clean import writes nothing at all to standard error, not even warnings.
    EXPECT_EQ(r.err, QString());

    // Only the three plain fortune files go into the expectation, because the index and link files
    // must add no saying of their own.
    QStringList expected;
    for (const char* name : {"fortunes", "literature", "riddles"}) {
        expected << fittingSayings(kFortunes + u'/' + QString::fromLatin1(name));
    }
    const QStringList taglines = stored();
    const QSet<QString> got = folded(taglines);
    const QSet<QString> want = folded(expected);
    // The set difference is taken both ways, on copies because subtract changes its set, so a
    // failure names exactly which texts are extra and which are absent.
    EXPECT_EQ(QStringList(QSet<QString>(got).subtract(want).values()), QStringList())
        << "stored, not expected";
    EXPECT_EQ(QStringList(QSet<QString>(want).subtract(got).values()), QStringList())
        << "expected, not stored";
    EXPECT_EQ(taglines.size(), folded(taglines).size()) << "a saying stored twice";

    // One line a source given, the second names of a file skipped, and a total that adds them up.
    const Summary sum = sumOfSources(r.out);
    // The database started empty, so the added counts of all source lines must equal the number of
    // stored taglines.
    EXPECT_EQ(sum.added, taglines.size());
    // The output must end with the total, and the total must equal the sum of the per-source
    // lines.
    EXPECT_TRUE(r.out.endsWith(totalOf(sum))) << r.out.toStdString();
    // Every argument gets a line of its own, including the ones that are skipped.
    for (const QString& file : glob) {
        EXPECT_TRUE(r.out.contains(file + QStringLiteral(": "))) << file.toStdString();
    }
    // Only these two skip lines are checked word for word: each second name of one file names the
    // first name it was read under.
    EXPECT_TRUE(r.out.contains(kFortunes + QStringLiteral("/fortunes.u8: skipped, the same file as ") +
                               kFortunes + QStringLiteral("/fortunes\n")));
    EXPECT_TRUE(r.out.contains(kFortunes + QStringLiteral("/riddles.dat: skipped, the same file as ") +
                               kFortunes + QStringLiteral("/riddles\n")));

    // The folder itself: the same files, nothing new, and no word of the indexes and links.
    const ProgramRun again = run({QStringLiteral("--import"), kFortunes});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral(".dat"))) << again.out.toStdString();
    EXPECT_FALSE(again.out.contains(QStringLiteral(".u8"))) << again.out.toStdString();
    const Summary twice = sumOfSources(again.out);
    EXPECT_EQ(twice.added, 0);
    // Every saying is already stored, so each one counts as a duplicate, and their number equals
    // the first run's added count.
    EXPECT_EQ(twice.duplicates, sum.added);
    EXPECT_EQ(stored().size(), taglines.size());
}

TEST_F(Scripts, AFolderGivesItsFortuneFilesAndTextListsAndSkipsTheRest) {
    const QString folder = homeFile(QStringLiteral("collection"));
    // The subfolder holds a file that must not be taken, which shows that the folder walk does not
    // go down into subfolders.
    QDir().mkpath(folder + QStringLiteral("/deeper"));
    // A saying with lines that begin with "%" but are no separator.
    writeFile(folder + QStringLiteral("/percent"), "Be\n%100 sure\nof it.\n%\n%%\n%\nThe last one\n%\n");
    writeFile(folder + QStringLiteral("/list.txt"), "One\nTwo\n");
    // An index file beside "percent". It gets no output line and adds no saying.
    writeFile(folder + QStringLiteral("/percent.dat"),
              QByteArray("\0\0\0\2\0\0\0\3\0\0\0\x10\0\0\0\1\0\0\0\0%\0\0\0", 24));
    // Content that is not text gets a skip line saying it was not read.
    writeFile(folder + QStringLiteral("/binary"), QByteArray("\x7f"
                                                             "ELF\0\0\1\2\3",
                                                             9));
    writeFile(folder + QStringLiteral("/deeper/not-taken.txt"), "Deep\n");
    // The link to list.txt gets no line of its own, and its two texts are not counted a second
    // time as duplicates.
    QFile::link(folder + QStringLiteral("/list.txt"), folder + QStringLiteral("/same-list.txt"));
    // A database inside a folder is reported as skipped, not imported; the message says it must be
    // named on its own.
    QFile::copy(db, folder + QStringLiteral("/other.mdb"));

    const ProgramRun r = run({QStringLiteral("--import"), folder});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList taglines = stored();
    EXPECT_EQ(QSet<QString>(taglines.begin(), taglines.end()),
              QSet<QString>({QStringLiteral("Be %100 sure of it."), QStringLiteral("%%"),
                             QStringLiteral("The last one"), QStringLiteral("One"), QStringLiteral("Two")}));
    // The lines come in name order. The joining rules give "Be %100 sure of it." from the
    // three-line saying, and "%%" stays a saying because it is not a lone "%".
    EXPECT_EQ(r.out,
              folder + QStringLiteral("/binary: skipped, it is not a text file and was not read\n") + folder +
                  QStringLiteral("/list.txt: 2 added, 0 duplicates, 0 too long or empty\n") + folder +
                  QStringLiteral("/other.mdb: skipped, a database (name it on its own to import it)\n") +
                  folder + QStringLiteral("/percent: 3 added, 0 duplicates, 0 too long or empty\n") +
                  totalOf({5, 0, 0}));
}

TEST_F(Scripts, OneSourceThatCannotBeReadAddsNothingOfTheOthers) {
    const QString list = homeFile(QStringLiteral("list.txt"));
    writeFile(list, "Gamma\nDelta\n");
    const QString missing = homeFile(QStringLiteral("missing.txt"));
    const ProgramRun r =
        run({QStringLiteral("--import"), list, kFortunes + QStringLiteral("/riddles"), missing});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, QString());
    // A failed import ends with status 1, and its single line on standard error ends with "No
    // tagline was added.".
    EXPECT_EQ(r.err, QStringLiteral(
                         "Pemlyn: Pemlyn Import Error #53: The taglines could not be imported. The file %1 "
                         "does not exist. No tagline was added.\n")
                         .arg(missing));
    EXPECT_EQ(stored(), QStringList());
}

TEST_F(Scripts, TableAndColumnChooseTheColumnOfALegacyDatabase) {
    for (const char* fixture : {"jet3-sample.mdb", "jet4-sample.mdb"}) {
        SCOPED_TRACE(fixture);
        const QString legacy = homeFile(QString::fromLatin1(fixture));
        // QFile::copy fails when the target already exists, so a copy left by an earlier run is
        // removed first.
        QFile::remove(legacy);
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(PEMLYN_FIXTURES_DIR "/jet/") + QString::fromLatin1(fixture), legacy));
        // The raw bytes are kept so the end of the loop can prove the legacy file was only read.
        const QByteArray before = bytesOf(legacy);
        // The cases run in order against the same database, and each is compared with the state
        // just before it. "table1" succeeding shows that the table name is matched regardless of
        // case. Without options the default table and field are missing, and the error lists the
        // text columns that exist.
        const struct {
            QStringList options;
            int status;
            QStringList added;
            QString error;  // a part of the line on standard error
        } cases[] = {
            {{},
             1,
             {},
             QStringLiteral("has no table \"Taglines\" with a field \"TagText\": name the column with "
                            "--table and --column. Its text columns: Table1.A, Table1.B, Table2.column1")},
            {{QStringLiteral("--column"), QStringLiteral("b")},
             1,
             {},
             QStringLiteral("has more than one text column of that name")},
            {{QStringLiteral("--table"), QStringLiteral("Table1"), QStringLiteral("--column"),
              QStringLiteral("C")},
             1,
             {},
             QStringLiteral("has no text column Table1.C.")},
            {{QStringLiteral("--table"), QStringLiteral("table1"), QStringLiteral("--column"),
              QStringLiteral("B")},
             0,
             {QStringLiteral("b"), QStringLiteral("hijklmnop")},
             {}},
            {{QStringLiteral("--table"), QStringLiteral("Table3")},
             1,
             {},
             QStringLiteral(" holds no taglines. No tagline was added.")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.options.join(u' ').toStdString());
            const QStringList before = stored();
            const ProgramRun r = run(QStringList{QStringLiteral("--import"), legacy} + c.options);
            ASSERT_TRUE(r.finished);
            EXPECT_EQ(r.exitCode, c.status) << r.err.toStdString();
            if (c.error.isEmpty()) {
                EXPECT_EQ(r.err, QString());
            } else {
                EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
            }
            // A failed case must leave the database exactly as it was. A passing one compares only
            // the entries after the earlier count, sorted, because the order in which rows are
            // read from the legacy file is not fixed here.
            if (c.status != 0) {
                EXPECT_EQ(stored(), before);
            } else {
                QStringList added = stored().mid(before.size());
                added.sort();
                EXPECT_EQ(added, c.added);
            }
        }
        EXPECT_EQ(bytesOf(legacy), before) << "the legacy file was changed";
        // A fresh empty database lets the second fixture's cases start from the same state as the
        // first.
        QFile::remove(db);
        makeTaglineFile(db, {});
    }
}

TEST_F(Scripts, ExportToStandardOutputPipedIntoAnotherImportGivesTheSameSet) {
    // The texts start with "%", hold non-ASCII letters and a double blank, and must all pass
    // through export and import unchanged.
    const QStringList texts{QStringLiteral("Alpha"), QStringLiteral("%100 sure"),
                            QStringLiteral("Größe zählt"), QStringLiteral("Two  blanks")};
    QFile::remove(db);
    makeTaglineFile(db, texts);

    // The other side: another user's home and settings.
    QTemporaryDir other;
    const QString otherDb = other.filePath(QStringLiteral("theirs.mdb"));
    makeTaglineFile(otherDb, {QStringLiteral("Zulu")});
    QDir().mkpath(other.filePath(QStringLiteral("config/Pemlyn")));
    writeFile(other.filePath(QStringLiteral("config/Pemlyn/Pemlyn.ini")),
              "[Settings]\nDB=" + otherDb.toUtf8() + "\n");

    QProcess exporter;
    QProcess importer;
    // The exporter's standard output feeds the importer's standard input.
    exporter.setStandardOutputProcess(&importer);
    QProcessEnvironment env = environment();
    // The exporter gets the environment before it is changed, so it uses the test's own home. Only
    // the importer gets the altered copy; reordering these lines would point both processes at the
    // same home.
    exporter.setProcessEnvironment(env);
    env.insert(QStringLiteral("PEMLYN_HOME"), other.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), other.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), other.path());
    importer.setProcessEnvironment(env);
    // With its input on the null device, the exporter cannot wait on the test's own standard
    // input.
    exporter.setStandardInputFile(QProcess::nullDevice());
    exporter.start(QStringLiteral(PEMLYN_BINARY), {QStringLiteral("--export"), QStringLiteral("-")});
    importer.start(QStringLiteral(PEMLYN_BINARY), {QStringLiteral("--import"), QStringLiteral("-")});
    ASSERT_TRUE(exporter.waitForFinished(20000));
    ASSERT_TRUE(importer.waitForFinished(20000));
    EXPECT_EQ(exporter.exitCode(), 0) << exporter.readAllStandardError().toStdString();
    EXPECT_EQ(exporter.readAllStandardError(), QByteArray());
    EXPECT_EQ(importer.exitCode(), 0) << importer.readAllStandardError().toStdString();
    // With "-" as its only source, the importer prints just the three total lines, with no
    // per-source line.
    EXPECT_EQ(importer.readAllStandardOutput(),
              QByteArray("Taglines added: 4\nSkipped as duplicates: 0\nSkipped as too long or empty: 0\n"));
    // "Zulu" was there first, and the four texts follow in the order they were exported.
    EXPECT_EQ(stored(otherDb), QStringList{QStringLiteral("Zulu")} + texts);

    // Through a file: the same set again, nothing new.
    const QString file = homeFile(QStringLiteral("all"));
    ProgramRun r = run({QStringLiteral("--export"), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile::remove(db);
    makeTaglineFile(db, {});
    // The file is imported back into an empty database and must give the list in the same order.
    r = run({QStringLiteral("--import"), file, QStringLiteral("--quiet")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(stored(), texts);
}

TEST_F(Scripts, EveryUsageErrorEndsWithStatusTwoAndNoWindow) {
    // clang-format off
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{QStringLiteral("--bogus")}, QStringLiteral("Unknown option 'bogus'.")},
        {{QStringLiteral("-x")}, QStringLiteral("Unknown option 'x'.")},
        {{QStringLiteral("--import")}, QStringLiteral("Missing value after '--import'.")},
        {{QStringLiteral("--export")}, QStringLiteral("Missing value after '--export'.")},
        {{QStringLiteral("--set")}, QStringLiteral("Missing value after '--set'.")},
        {{QStringLiteral("--import"), QStringLiteral("a"), QStringLiteral("--table")}, QStringLiteral("Missing value after '--table'.")},
        {{QStringLiteral("bogus")}, QStringLiteral("Unknown command 'bogus': the words \"start\" and \"unload\" stand alone.")},
        {{QStringLiteral("unload"), QStringLiteral("now")}, QStringLiteral("Unknown command 'unload now': the words \"start\" and \"unload\" stand alone.")},
        {{QStringLiteral("--quiet")}, QStringLiteral("--quiet goes with --import or --export.")},
        {{QStringLiteral("--table"), QStringLiteral("T")}, QStringLiteral("--table goes with --import.")},
        {{QStringLiteral("--export"), QStringLiteral("f"), QStringLiteral("--column"), QStringLiteral("C")}, QStringLiteral("--column goes with --import, not with --export.")},
        {{QStringLiteral("--import"), QStringLiteral("a"), QStringLiteral("--export"), QStringLiteral("b")}, QStringLiteral("--import and --export cannot be used together.")},
        {{QStringLiteral("--settings"), QStringLiteral("--set"), QStringLiteral("a=b")}, QStringLiteral("--settings and --set cannot be used together.")},
        {{QStringLiteral("--settings"), QStringLiteral("extra")}, QStringLiteral("Unexpected word 'extra' after --settings.")},
        {{QStringLiteral("--export"), QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("Unexpected word 'b' after --export.")},
    };
    // clang-format on
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    // xvfb-run supplies the real display for the third run of each case; without it the test
    // stops.
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is not installed";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // Every usage error has the same shape: a "pemlyn: " prefix, the reason, and a pointer to
        // --help.
        const QString expected = QStringLiteral("pemlyn: ") + c.error +
                                 QStringLiteral("\nTry 'pemlyn --help' for more information.\n");
        // The empty string stands for QT_QPA_PLATFORM being unset, so each case runs with the
        // variable unset and then with the offscreen platform.
        for (const char* platform : {"", "offscreen"}) {
            if (*platform) {
                setEnv(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
            } else {
                unsetEnv(QStringLiteral("QT_QPA_PLATFORM"));
            }
            const ProgramRun r = run(c.arguments);
            ASSERT_TRUE(r.finished);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.out, QString());
            EXPECT_EQ(r.err, expected);
        }
        // With a real display: a window would wait for its user and never end.
        unsetEnv(QStringLiteral("QT_QPA_PLATFORM"));
        // "-a" lets xvfb-run pick a free display. A run that does not finish within 30 seconds
        // means a window was left waiting.
        const ProgramRun x = runProgram(
            xvfbRun, QStringList{QStringLiteral("-a"), QStringLiteral(PEMLYN_BINARY)} + c.arguments, 30000);
        ASSERT_TRUE(x.finished) << "a window opened";
        EXPECT_EQ(x.exitCode, 2);
        EXPECT_EQ(x.err, expected);
    }
    // No usage error may write settings: either there is no file, or it still holds SetUp's exact
    // content.
    EXPECT_FALSE(settingsExist() && bytesOf(settingsFile()) != "[Settings]\nDB=" + db.toUtf8() + "\n");
}

TEST_F(Scripts, AnUnloadWithTheCloseWarningOnPrintsNothingAndEndsZero) {
    QFile::remove(db);
    makeTaglineFile(db, eightTaglines());
    const QString sig = homeFile(QStringLiteral("signature"));
    writeFile(homeFile(QStringLiteral("QV-0032.SMV")), "Jane\r\n");
    writeFile(homeFile(QStringLiteral("QV-0033.SMV")), "Tagline 1\r\n");
    // Record=1 with the sequential sequencer makes the first unload write "Tagline 2" and the
    // second "Tagline 3". Alert=0 is the close-warning setting this test is about.
    writeSettings("DB=" + db.toUtf8() + "\nFilename=" + sig.toUtf8() +
                  "\nSequencer=Sequential\nFrequency=On Load\nRecord=1\nAlert=0\n");
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is not installed";
    const struct {
        bool display;
        QByteArray tagline;
    } runs[] = {{false, "Tagline 2"}, {true, "Tagline 3"}};
    for (const auto& c : runs) {
        SCOPED_TRACE(c.display ? "xvfb-run" : "no display");
        const ProgramRun r =
            c.display
                ? runProgram(xvfbRun,
                             {QStringLiteral("-a"), QStringLiteral(PEMLYN_BINARY), QStringLiteral("unload")},
                             30000)
                : run({QStringLiteral("unload")});
        ASSERT_TRUE(r.finished) << "the close warning waited for an answer";
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, QString());
        EXPECT_EQ(r.out, QString());
        // The signature file is written with plain newlines: the body line, then the chosen
        // tagline.
        EXPECT_EQ(bytesOf(sig), "Jane\n" + c.tagline + "\n");
    }
    // The warning stays on for the window.
    EXPECT_TRUE(bytesOf(settingsFile()).contains("Alert=0\n"));
}

TEST_F(Scripts, SetThenSettingsGivesBackEveryValue) {
    QFile::remove(db);
    makeTaglineFile(db, eightTaglines());
    const QString sig = homeFile(QStringLiteral("my signature"));
    // A signature path with a space in it, and a two-line body that must survive the rotation
    // later on.
    writeFile(sig, "Jane Doe\njane@example.org\n");
    const QString reader = homeFile(QStringLiteral("mailer"));
    writeFile(reader, "#!/bin/sh\n");
    // An owner-only executable script, so the mail-reader check accepts it as a program.
    QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // All keys are set in one run, in loose spellings such as "random", "on-load", "on" and "off",
    // which --settings shows in a standard form.
    const ProgramRun set = run({QStringLiteral("--set"), QStringLiteral("signature=") + sig,
                                QStringLiteral("--set"), QStringLiteral("sequencer=random"),
                                QStringLiteral("--set"), QStringLiteral("frequency=on-load"),
                                QStringLiteral("--set"), QStringLiteral("interval=12"),
                                QStringLiteral("--set"), QStringLiteral("warn-on-close=no"),
                                QStringLiteral("--set"), QStringLiteral("terminate=yes"),
                                QStringLiteral("--set"), QStringLiteral("disable-tagline=off"),
                                QStringLiteral("--set"), QStringLiteral("start-on-close=on"),
                                QStringLiteral("--set"), QStringLiteral("mail-reader=") + reader,
                                QStringLiteral("--set"), QStringLiteral("windows-line-endings=yes"),
                                QStringLiteral("--set"), QStringLiteral("database=") + db});
    ASSERT_TRUE(set.finished);
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(set.err + set.out, QString());

    const ProgramRun shown = run({QStringLiteral("--settings")});
    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const QStringList lines = shown.out.split(u'\n');
    // The first eleven lines come in a fixed order, with values shown in standard form: "random"
    // as Random, "on-load" as On Load, "off" as no and "on" as yes.
    QStringList head = lines.mid(0, 11);
    EXPECT_EQ(head,
              QStringList({QStringLiteral("signature=") + sig, QStringLiteral("database=") + db,
                           QStringLiteral("sequencer=Random"), QStringLiteral("frequency=On Load"),
                           QStringLiteral("interval=12"), QStringLiteral("warn-on-close=no"),
                           QStringLiteral("terminate=yes"), QStringLiteral("disable-tagline=no"),
                           QStringLiteral("start-on-close=yes"), QStringLiteral("mail-reader=") + reader,
                           QStringLiteral("windows-line-endings=yes")}));
    // The last-change value differs from run to run, so only its key is checked. The record line
    // comes right after it.
    EXPECT_TRUE(lines.value(11).startsWith(QStringLiteral("last-change=")));
    EXPECT_EQ(lines.value(12), QStringLiteral("record=0"));
    // Stored in the spelling the program has always read.
    const QByteArray ini = bytesOf(settingsFile());
    // These strings fix the exact stored forms, such as the quoted, space-padded numbers, so any
    // change in how values are written shows up here.
    for (const char* stored : {"Sequencer=Random", "Frequency=On Load", "Alert=1", "Spawn=\" 0\"",
                               "Terminate=\" 0\"", "Interval=\" 12\"", "WindowsLineEndings=-1"}) {
        EXPECT_TRUE(ini.contains(stored)) << stored << "\n" << ini.toStdString();
    }

    // And the next unload rotates into the file, keeping all of it as the body.
    const ProgramRun unload = run({QStringLiteral("unload")});
    EXPECT_EQ(unload.exitCode, 0) << unload.err.toStdString();
    // windows-line-endings was set to yes, so carriage returns are removed before comparing. The
    // unload must keep both body lines and put a tagline after them.
    EXPECT_TRUE(bytesOf(sig).replace("\r", "").startsWith("Jane Doe\njane@example.org\nTagline "))
        << bytesOf(sig).toStdString();
}

TEST_F(Scripts, ARefusedValueSaysWhyAndChangesNothing) {
    // Sequential and Daily are valid together, so only the value under test can cause a refusal.
    writeSettings("DB=" + db.toUtf8() + "\nSequencer=Sequential\nFrequency=Daily\n");
    // The settings file's bytes are checked against this after every case.
    const QByteArray before = bytesOf(settingsFile());
    const QString jet = homeFile(QStringLiteral("old.mdb"));
    QFile::copy(QStringLiteral(PEMLYN_FIXTURES_DIR "/jet/jet4-sample.mdb"), jet);
    const QString text = homeFile(QStringLiteral("text.txt"));
    // This text file is used both as a database that cannot be used and as a mail reader that
    // cannot be started.
    writeFile(text, "not a database\n");
    // clang-format off
    const struct {
        QStringList assignments;
        QString why;
    } cases[] = {
        {{QStringLiteral("sequencer=Sometimes")}, QStringLiteral("--set sequencer=Sometimes: the sequencer is Static, Random, Shuffle or Sequential.")},
        {{QStringLiteral("frequency=Hourly")}, QStringLiteral("--set frequency=Hourly: the frequency is Daily, On Load or Variable.")},
        {{QStringLiteral("interval=60")}, QStringLiteral("--set interval=60: the interval is a number of minutes from 1 to 59.")},
        {{QStringLiteral("interval=soon")}, QStringLiteral("--set interval=soon: the interval is a number of minutes from 1 to 59.")},
        {{QStringLiteral("frequency=Variable")}, QStringLiteral("--set frequency=Variable: it needs interval=MINUTES, 1 to 59.")},
        {{QStringLiteral("sequencer=Static"), QStringLiteral("frequency=Daily")}, QStringLiteral("--set frequency=Daily: the sequencer Static changes no tagline")},
        {{QStringLiteral("warn-on-close=maybe")}, QStringLiteral("--set warn-on-close=maybe: the value is yes or no.")},
        {{QStringLiteral("colour=blue")}, QStringLiteral("--set colour=blue: there is no setting 'colour'; the keys are signature, database,")},
        {{QStringLiteral("sequencer")}, QStringLiteral("--set sequencer: a setting is KEY=VALUE")},
        {{QStringLiteral("record=5")}, QStringLiteral("--set record=5: the program keeps this one itself.")},
        {{QStringLiteral("signature=") + homeFile(QStringLiteral("no/such/sig"))}, QStringLiteral("the folder %1 does not exist.").arg(homeFile(QStringLiteral("no/such")))},
        {{QStringLiteral("database=") + jet}, QStringLiteral("it is a legacy database: bring its taglines into one of Pemlyn's with --import.")},
        {{QStringLiteral("database=") + text}, QStringLiteral("--set database=%1: it cannot be used as a tagline database.").arg(text)},
        {{QStringLiteral("database=") + homeFile(QStringLiteral("none.mdb"))}, QStringLiteral("there is no such file.")},
        {{QStringLiteral("mail-reader=") + text}, QStringLiteral("it is not a program that can be started.")},
        // One good value beside a refused one: neither is stored.
        {{QStringLiteral("sequencer=Random"), QStringLiteral("interval=0")}, QStringLiteral("--set interval=0: the interval")},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignments.join(u' ').toStdString());
        QStringList arguments;
        for (const QString& assignment : c.assignments) {
            arguments << QStringLiteral("--set") << assignment;
        }
        // Each assignment gets its own --set, as a user would type it.
        const ProgramRun r = run(arguments);
        ASSERT_TRUE(r.finished);
        // A refused value ends with status 2, as a usage error does, and the last line on standard
        // error says that nothing was changed.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.why)) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(QStringLiteral("pemlyn: nothing was changed.\n"))) << r.err.toStdString();
        // The last case pairs a good value with a refused one, and it too must leave the file byte
        // for byte as it was.
        EXPECT_EQ(bytesOf(settingsFile()), before);
    }
}

}  // namespace
}  // namespace pemlyn::test
