// Other signature files: every rotation fills each template with the same tagline and writes it
// whole, in its own encoding and line endings; one that fails is said and the rest are written.
#include "signature/othersigs.h"

#include "state/settings.h"
#include "support/child_process.h"
#include "support/engine_support.h"
#include "support/test_app.h"
#include "tagline_db.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pemlyn::test {
namespace {

// The title of every box and choice the other-signatures feature shows.
const QString kTitle = QStringLiteral("Other Signature Files");
// Every character HTML gives a meaning, and one outside ASCII that Latin-1 holds.
const QString kTagline = QStringLiteral("Fish & chips <are> \"good\" caf\u00e9");

// An unreadable file gives "<missing>", so the comparison fails with a readable value instead of
// empty bytes.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The main signature file lives in the temporary folder, and sequential picking from 0 makes the
// first rotation use record 1, kTagline.
class OtherSignatures : public ::testing::Test {
  protected:
    TestApp t;

    void SetUp() override {
        t->gSig.Signature = QStringLiteral("Jane Doe");
        t->gSig.SigFileName = t.path(QStringLiteral("signature"));
        t->state.gNeedSaveAs = 0;
        t->state.gSequencer = Sequencer::Sequential;
        t->state.gRecord = 0;
        OpenTaglineDb(t, {kTagline, QStringLiteral("Second"), QStringLiteral("Third"),
                          QStringLiteral("Fourth"), QStringLiteral("Fifth"), QStringLiteral("Sixth")});
    }
    void add(const QString& name, const QString& templateName, const QByteArray& templateBytes,
             const QString& outputName, bool crlf = false) {
        // Null bytes mean no template is written, for the case of a template that does not exist.
        if (!templateBytes.isNull()) {
            writeFile(t.path(templateName), templateBytes);
        }
        t->state.otherSignatures.push_back({name, t.path(templateName), t.path(outputName), crlf});
    }
    // Pressing icon function 2 runs one rotation, after which the tests read the written files.
    void changeTagNow() { t->frmMain.IconFunction(2).press(); }
};

// Text with LF, text with CR LF in Latin-1 (the encoding its file has), and HTML: one rotation,
// one tagline, every byte as it should be.
TEST_F(OtherSignatures, ThreeFilesGetTheSameTaglineInOneRotation) {
    add(QStringLiteral("work"), QStringLiteral("work.txt"), "Jane Doe\nACME Corp.\n\n%TAGLINE%\n",
        QStringLiteral("work.sig"));
    // The news template is UTF-8 (ü as C3 BC), but news.sig already holds Latin-1 (é as E9), and
    // the output comes out in Latin-1 with CR LF: ü as FC and é as E9.
    add(QStringLiteral("news"), QStringLiteral("news.txt"), "-- \r\nJ. Doe, M\xc3\xbcnchen\r\n%TAGLINE%\r\n",
        QStringLiteral("news.sig"), true);
    writeFile(t.path(QStringLiteral("news.sig")), "old in Latin-1: \xe9\r\n");
    add(QStringLiteral("html"), QStringLiteral("sig.html"),
        "<div class=\"sig\">\n<p>Jane Doe</p>\n<p><i>%TAGLINE%</i></p>\n</div>\n",
        QStringLiteral("sig.out.html"));

    changeTagNow();
    ASSERT_EQ(t->gSig.Tag, kTagline);
    // The main signature file is the signature, LF, the tagline in UTF-8, LF.
    EXPECT_EQ(bytesOf(t->gSig.SigFileName), "Jane Doe\n" + kTagline.toUtf8() + "\n");
    EXPECT_EQ(bytesOf(t.path(QStringLiteral("work.sig"))),
              "Jane Doe\nACME Corp.\n\nFish & chips <are> \"good\" caf\xc3\xa9\n");
    EXPECT_EQ(bytesOf(t.path(QStringLiteral("news.sig"))),
              QByteArray("-- \r\nJ. Doe, M\xfcnchen\r\nFish & chips <are> \"good\" caf\xe9\r\n"));
    EXPECT_EQ(bytesOf(t.path(QStringLiteral("sig.out.html"))),
              "<div class=\"sig\">\n<p>Jane Doe</p>\n<p><i>Fish &amp; chips &lt;are&gt; &quot;good&quot; "
              "caf\xc3\xa9</i></p>\n</div>\n");
    // The templates stay as they were.
    EXPECT_EQ(bytesOf(t.path(QStringLiteral("work.txt"))), "Jane Doe\nACME Corp.\n\n%TAGLINE%\n");
}

TEST(FillTemplate, PlainTextAsItIsHtmlEscaped) {
    struct Case {
        const char* templ;
        const char* tagline;
        bool html;
        const char* filled;
    };
    // %TAGLINE% is replaced at every place it occurs and only in upper case; in HTML, single
    // quotes become &#39; and CR LF becomes <br>.
    const Case cases[] = {
        {"a %TAGLINE% b %TAGLINE%", "x<y", false, "a x<y b x<y"},
        {"<p>%TAGLINE%</p>", "a<b & c>d \"e\" 'f'", true,
         "<p>a&lt;b &amp; c&gt;d &quot;e&quot; &#39;f&#39;</p>"},
        {"<p>%TAGLINE%</p>", "two\r\nlines", true, "<p>two<br>lines</p>"},
        {"no placeholder", "x", false, "no placeholder"},
        {"%tagline% stays", "x", false, "%tagline% stays"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillTemplate(QString::fromUtf8(c.templ), QString::fromUtf8(c.tagline), c.html),
                  QString::fromUtf8(c.filled))
            << c.templ;
    }
    // Only a final .html or .htm suffix, in any case, counts; a bare name "html" has no suffix.
    EXPECT_TRUE(IsHtmlTemplate(QStringLiteral("/a/sig.HTML")));
    EXPECT_TRUE(IsHtmlTemplate(QStringLiteral("sig.htm")));
    EXPECT_FALSE(IsHtmlTemplate(QStringLiteral("sig.html.txt")));
    EXPECT_FALSE(IsHtmlTemplate(QStringLiteral("html")));
}

// A template that is gone and a file whose folder is gone: said in one box, and the signature file
// and the other file still written.
TEST_F(OtherSignatures, OnesThatCannotBeWrittenAreSaidAndTheRestWritten) {
    // gone.txt is never written, and the nofolder output sits in a folder that does not exist;
    // both are named with their reasons in one box, in list order.
    add(QStringLiteral("gone"), QStringLiteral("gone.txt"), QByteArray(), QStringLiteral("gone.sig"));
    add(QStringLiteral("nofolder"), QStringLiteral("t.txt"), "%TAGLINE%\n",
        QStringLiteral("no such folder/x.sig"));
    add(QStringLiteral("fine"), QStringLiteral("fine.txt"), "-- \n%TAGLINE%\n", QStringLiteral("fine.sig"));
    t.dialogs.expectMsgBox(QStringLiteral("Not written with the new tagline (the others were): gone: the "
                                          "template ") +
                               t.path(QStringLiteral("gone.txt")) +
                               QStringLiteral(" does not exist. nofolder: ") +
                               t.path(QStringLiteral("no such folder/x.sig")) +
                               QStringLiteral(" is in a folder that does not exist."),
                           16, kTitle);
    changeTagNow();
    EXPECT_TRUE(t.dialogs.done());
    EXPECT_EQ(bytesOf(t.path(QStringLiteral("fine.sig"))), "-- \n" + kTagline.toUtf8() + "\n");
    EXPECT_EQ(bytesOf(t->gSig.SigFileName), "Jane Doe\n" + kTagline.toUtf8() + "\n");
    // No output file appears for the missing template.
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("gone.sig"))));
}

// As "nobody", for whom permission bits count: a read-only file keeps its old content.
TEST(OtherSignaturesChild, DISABLED_AReadOnlyFileIsSaidAndKept) {
    // Meant to run only in the child as nobody; as root the 0444 bits would not stop the write.
    // Both entries share the template t.txt.
    TestApp t;
    t->gSig.Signature = QStringLiteral("Jane Doe");
    t->gSig.SigFileName = t.path(QStringLiteral("signature"));
    t->state.gNeedSaveAs = 0;
    t->state.gSequencer = Sequencer::Sequential;
    OpenTaglineDb(t, NumberedTaglines(6));
    writeFile(t.path(QStringLiteral("t.txt")), "%TAGLINE%\n");
    writeFile(t.path(QStringLiteral("locked.sig")), "old\n");
    ASSERT_EQ(::chmod(QFile::encodeName(t.path(QStringLiteral("locked.sig"))).constData(), 0444), 0);
    t->state.otherSignatures = {
        {QStringLiteral("locked"), t.path(QStringLiteral("t.txt")), t.path(QStringLiteral("locked.sig")),
         false},
        {QStringLiteral("open"), t.path(QStringLiteral("t.txt")), t.path(QStringLiteral("open.sig")), false}};
    t.dialogs.expectMsgBox(QStringLiteral("Not written with the new tagline (the others were): locked: ") +
                               t.path(QStringLiteral("locked.sig")) +
                               QStringLiteral(" may not be written or read (permission denied)."),
                           16, kTitle);
    // One rotation: locked is reported and keeps "old", while open gets Tagline 1.
    t->frmMain.IconFunction(2).press();
    EXPECT_EQ(bytesOf(t.path(QStringLiteral("locked.sig"))), "old\n");
    EXPECT_EQ(bytesOf(t.path(QStringLiteral("open.sig"))), "Tagline 1\n");
}

TEST(OtherSignaturesAsUser, AReadOnlyFileIsSaidAndKept) {
    // Runs the disabled test above in a child as nobody; the child's output goes into the failure
    // message.
    const ChildOutcome child =
        RunChildTest("OtherSignaturesChild.DISABLED_AReadOnlyFileIsSaidAndKept", {}, true);
    EXPECT_TRUE(child.passed()) << child.output;
}

// The list in the Options menu: one added (name, template, file, line endings) and kept with the
// settings; then removed again.
TEST_F(OtherSignatures, TheListIsKeptWithTheSettings) {
    // The dialogs are queued in the order they come: the choice picks Add, then the name, the
    // template, the output file and the CR LF question, answered No.
    writeFile(t.path(QStringLiteral("sig.html")), "<p>%TAGLINE%</p>\n");
    const QString add = QStringLiteral("Add a signature file\u2026");
    t.dialogs.expectChoice(kTitle, {add}, 0);
    t.dialogs.expectInputBox(
        QStringLiteral("A short name for the new signature file (pemlyn --print --target NAME prints it):"),
        kTitle, QStringLiteral("html"));
    t.dialogs.expectShowOpen([&](CommonDialogState& d) {
        EXPECT_EQ(d.DialogTitle, QStringLiteral("Choose the Template (%TAGLINE% in it becomes the tagline)"));
        d.FileName = t.path(QStringLiteral("sig.html"));
    });
    t.dialogs.expectInputBox(
        QStringLiteral("The signature file to write from ") + t.path(QStringLiteral("sig.html")) + u':',
        kTitle, t.path(QStringLiteral("thunderbird.html")));
    t.dialogs.expectMsgBox(QStringLiteral("End the lines of ") + t.path(QStringLiteral("thunderbird.html")) +
                               QStringLiteral(" the Windows way (CR LF)?"),
                           4 + 32 + 256, kTitle, mb::No);
    // A listed entry reads as the name, a colon, the template, an arrow, then the output file;
    // choosing -1 closes the list.
    const QString listed = QStringLiteral("html: ") + t.path(QStringLiteral("sig.html")) +
                           QStringLiteral(" \u2192 ") + t.path(QStringLiteral("thunderbird.html"));
    t.dialogs.expectChoice(kTitle, {listed, add}, -1);
    t->frmMain.mnuOptionsOtherSigs.press();
    EXPECT_TRUE(t.dialogs.done());

    // Saving, clearing and loading shows that the entry comes back whole, its false line-ending
    // flag included.
    SaveSettings(*t);
    t->state.otherSignatures.clear();
    LoadSettings(*t);
    ASSERT_EQ(t->state.otherSignatures.size(), size_t(1));
    EXPECT_EQ(t->state.otherSignatures[0],
              (OtherSignature{QStringLiteral("html"), t.path(QStringLiteral("sig.html")),
                              t.path(QStringLiteral("thunderbird.html")), false}));
    changeTagNow();
    EXPECT_EQ(bytesOf(t.path(QStringLiteral("thunderbird.html"))),
              "<p>Fish &amp; chips &lt;are&gt; &quot;good&quot; caf\xc3\xa9</p>\n");

    // Choosing index 0 opens the entry, Yes removes it, and the list then shows only Add; the
    // template and the output file remain on disk.
    t.dialogs.expectChoice(kTitle, {listed, add}, 0);
    t.dialogs.expectMsgBox(
        QStringLiteral("Remove html from the list? Its template and file stay as they are."), 4 + 32, kTitle,
        mb::Yes);
    t.dialogs.expectChoice(kTitle, {add}, -1);
    t->frmMain.mnuOptionsOtherSigs.press();
    EXPECT_TRUE(t->state.otherSignatures.empty());
    EXPECT_TRUE(QFile::exists(t.path(QStringLiteral("thunderbird.html"))));
}

}  // namespace
}  // namespace pemlyn::test
