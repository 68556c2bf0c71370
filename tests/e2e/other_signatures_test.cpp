// Other signature files through the real program: a windowless rotation writes them all, says on
// standard error which it could not write and ends with status 1; --print --target prints one; a
// run killed at any moment leaves every file whole, old or new.
#include "program_run.h"
#include "support/tagline_files.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <random>

namespace pemlyn::test {
namespace {

// Runs the built program on a temporary home whose settings list other signature targets as JSON,
// then checks the files each run leaves. SetUp builds a 50-tagline database, the body cache kBody
// and two templates that hold %TAGLINE%. settings() quotes a list made by target() or twoGood()
// into the INI file and must be called before a test's first run. Results are read with bytesOf,
// which gives "<missing>" for a file it cannot open, so a missing file fails a comparison instead
// of passing as empty.
const QByteArray kBody = "Jane Doe\r\n";

class OtherSignatureRuns : public ProgramTest {
  protected:
    QString sigFile() const { return homeFile(QStringLiteral("signature")); }

    void SetUp() override {
        QStringList texts;
        for (int i = 1; i <= 50; ++i) {
            // The <, > and & in each text show the escaping. Tagline 1 becomes "Tagline &lt;1&gt;
            // &amp; more" in the HTML output, while the plain outputs keep it as typed.
            texts << QStringLiteral("Tagline <%1> & more").arg(i);
        }
        // settings() writes no DB= line, so the runs find this database only under the name the
        // program opens by default.
        makeTaglineFile(homeFile(QStringLiteral("Pemlyn32.mdb")), texts);
        // The body cache holds CR LF, yet every expected signature below holds LF, so the written
        // files carry converted line ends.
        write(homeFile(QStringLiteral("QV-0032.SMV")), kBody);
        write(homeFile(QStringLiteral("work.txt")), "Jane Doe, ACME\n%TAGLINE%\n");
        write(homeFile(QStringLiteral("sig.html")), "<p>Jane</p>\n<p>%TAGLINE%</p>\n");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        // An ASSERT here returns from write only. SetUp goes on after a failed open, with the
        // failure recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The list as the program stores it: JSON, quoted for the INI file as QSettings quotes it.
    void settings(QByteArray others) {
        // Escapes quotes and then wraps the whole list, so [{"name":"work",...}] is stored as
        // "[{\"name\":\"work\",...}]".
        others.replace("\"", "\\\"");
        others = "\"" + others + "\"";
        // No Record line is written, and the first unload in each test yields tagline 1.
        writeSettings(
            "Filename=" + sigFile().toUtf8() +
            "\nSequencer=Sequential\nFrequency=On Load\nDate=2026-01-01\nAlert=1\nOtherSignatures=" + others +
            "\n");
    }
    // Plain concatenation with no escaping, so a name or path must hold no quote or backslash. For
    // example, target("work", ".../work.txt", ".../work.sig") gives
    // {"name":"work","template":".../work.txt","output":".../work.sig"}.
    QByteArray target(const char* name, const QString& templ, const QString& output) {
        return "{\"name\":\"" + QByteArray(name) + "\",\"template\":\"" + templ.toUtf8() +
               "\",\"output\":\"" + output.toUtf8() + "\"}";
    }
    // Two targets that both succeed, in the order work, html. The unknown-target message below
    // lists them in that order.
    QByteArray twoGood() {
        return "[" +
               target("work", homeFile(QStringLiteral("work.txt")), homeFile(QStringLiteral("work.sig"))) +
               "," +
               target("html", homeFile(QStringLiteral("sig.html")),
                      homeFile(QStringLiteral("sig.out.html"))) +
               "]";
    }
};

TEST_F(OtherSignatureRuns, ARotationWritesThemAllAndPrintTargetPrintsOne) {
    settings(twoGood());
    // One windowless rotation must put tagline 1 into the main signature and both targets, with
    // nothing on standard error.
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(bytesOf(sigFile()), "Jane Doe\nTagline <1> & more\n");
    EXPECT_EQ(bytesOf(homeFile(QStringLiteral("work.sig"))), "Jane Doe, ACME\nTagline <1> & more\n");
    EXPECT_EQ(bytesOf(homeFile(QStringLiteral("sig.out.html"))),
              "<p>Jane</p>\n<p>Tagline &lt;1&gt; &amp; more</p>\n");

    // The name "HTML" selects the target named html, so the name match ignores case.
    const ProgramRun print =
        run({QStringLiteral("--print"), QStringLiteral("--target"), QStringLiteral("HTML")});
    EXPECT_EQ(print.exitCode, 0) << print.err.toStdString();
    EXPECT_EQ(print.outBytes, "<p>Jane</p>\n<p>Tagline &lt;1&gt; &amp; more</p>\n");

    // --next advances the one shared position: work prints tagline 2, and the html file, not named
    // here, is rewritten with tagline 2 as well.
    const ProgramRun next = run({QStringLiteral("--print"), QStringLiteral("--next"),
                                 QStringLiteral("--target"), QStringLiteral("work")});
    EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
    EXPECT_EQ(next.outBytes, "Jane Doe, ACME\nTagline <2> & more\n");
    EXPECT_EQ(bytesOf(homeFile(QStringLiteral("sig.out.html"))),
              "<p>Jane</p>\n<p>Tagline &lt;2&gt; &amp; more</p>\n");

    const ProgramRun unknown =
        run({QStringLiteral("--print"), QStringLiteral("--target"), QStringLiteral("news")});
    // An unknown target fails with status 1 and prints nothing on standard output. Its message
    // names every configured target in settings order.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.outBytes, QByteArray());
    EXPECT_TRUE(
        unknown.err.contains(QStringLiteral("no other signature file named news; there are: work, html")))
        << unknown.err.toStdString();

    const ProgramRun alone = run({QStringLiteral("--target"), QStringLiteral("work")});
    EXPECT_EQ(alone.exitCode, 2) << "--target goes with --print only";
}

TEST_F(OtherSignatureRuns, AMissingTemplateAndAFileThatCannotBeWrittenEndWithStatusOne) {
    // gone has no template, stuck writes into a folder that does not exist, and html is good. The
    // good target must still be written despite the two failures before it.
    settings(
        "[" + target("gone", homeFile(QStringLiteral("gone.txt")), homeFile(QStringLiteral("gone.sig"))) +
        "," +
        target("stuck", homeFile(QStringLiteral("work.txt")), homeFile(QStringLiteral("missing/stuck.sig"))) +
        "," + target("html", homeFile(QStringLiteral("sig.html")), homeFile(QStringLiteral("sig.out.html"))) +
        "]");
    const ProgramRun r = run({QStringLiteral("unload")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("gone: the template ") + homeFile(QStringLiteral("gone.txt")) +
                               QStringLiteral(" does not exist.")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("stuck: ") + homeFile(QStringLiteral("missing/stuck.sig"))))
        << r.err.toStdString();
    // Both messages must fit on one line: standard error holds exactly one line break in all.
    EXPECT_EQ(r.err.count(u'\n'), 1) << "one line: " << r.err.toStdString();
    EXPECT_EQ(bytesOf(sigFile()), "Jane Doe\nTagline <1> & more\n");
    EXPECT_EQ(bytesOf(homeFile(QStringLiteral("sig.out.html"))),
              "<p>Jane</p>\n<p>Tagline &lt;1&gt; &amp; more</p>\n");
}

// Killed at random moments of rotations: every file is always whole, the old one or the new one.
TEST_F(OtherSignatureRuns, AKilledRotationLeavesEveryFileOldOrNew) {
    settings(twoGood());
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(run({QStringLiteral("unload")}).exitCode, 0);
    // Times one undisturbed unload, at least 20 ms, to bound the kill delays.
    const qint64 span = std::max<qint64>(clock.elapsed(), 20);
    // Anchored patterns capture the tagline number. Any tagline passes, but a truncated, empty or
    // mixed file does not.
    const QRegularExpression plain(QStringLiteral("^Jane Doe, ACME\nTagline <(\\d+)> & more\n$"));
    const QRegularExpression html(
        QStringLiteral("^<p>Jane</p>\n<p>Tagline &lt;(\\d+)&gt; &amp; more</p>\n$"));
    const QRegularExpression main(QStringLiteral("^Jane Doe\nTagline <(\\d+)> & more\n$"));
    // The fixed seed 25 gives the same 30 delays on every run, so a failure repeats.
    std::mt19937_64 random(25);
    // span * 1000 turns milliseconds into the microseconds runKilledAfter sleeps. A 35 ms run
    // gives delays from 0 to 35000 us.
    std::uniform_int_distribution<qint64> delay(0, span * 1000);
    for (int kill = 0; kill < 30; ++kill) {
        // The result is ignored, so an iteration where the program ended before the kill still
        // counts.
        runKilledAfter({QStringLiteral("unload")}, delay(random));
        for (const auto& [file, pattern] :
             {std::pair{sigFile(), &main}, std::pair{homeFile(QStringLiteral("work.sig")), &plain},
              std::pair{homeFile(QStringLiteral("sig.out.html")), &html}}) {
            const QString text = QString::fromUtf8(bytesOf(file));
            EXPECT_TRUE(pattern->match(text).hasMatch())
                << "kill " << kill << ": " << file.toStdString() << ": " << text.toStdString();
        }
    }
    // The next run puts them all on one tagline again.
    ASSERT_EQ(run({QStringLiteral("unload")}).exitCode, 0);
    // After an unkilled run, the three files must show the same number, so no kill leaves them
    // apart for good.
    const QString number = main.match(QString::fromUtf8(bytesOf(sigFile()))).captured(1);
    EXPECT_EQ(plain.match(QString::fromUtf8(bytesOf(homeFile(QStringLiteral("work.sig"))))).captured(1),
              number);
    EXPECT_EQ(html.match(QString::fromUtf8(bytesOf(homeFile(QStringLiteral("sig.out.html"))))).captured(1),
              number);
}

}  // namespace
}  // namespace pemlyn::test
