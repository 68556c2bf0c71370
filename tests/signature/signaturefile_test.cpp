// The user's signature file as mail and news programs read it: existing files of every kind of line
// break and encoding through a rotation, under each line-ending setting, checked byte for byte.
#include "signature/signaturefile.h"
#include "forms/dialogforms.h"
#include "signature/sigfiles.h"
#include "support/test_app.h"
#include "tagline_db.h"

#include <QFile>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// Returns the file's raw bytes, or the marker "<missing>" when it cannot be opened, so an absent
// file never compares equal to any expected content, not even an empty one.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray("<missing>");
    }
    return f.readAll();
}

// Truncate makes sure nothing from an earlier loop pass survives a shorter write; the ASSERTs end
// only this helper, not the calling test, on a failed open or a short write.
void writeBytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Taken by value so the caller's array stays as it is; it expects LF-only input, since an existing
// CR LF would come out as CR CR LF.
QByteArray withCrLf(QByteArray lf) {
    return lf.replace("\n", "\r\n");
}

// Each test gets a fresh TestApp; sigPath is initialised from t, which works only because t is
// declared first and members initialise in declaration order.
class SignatureFile : public ::testing::Test {
  protected:
    TestApp t;
    QString sigPath = t.path(QStringLiteral("signature"));

    // Points the signature at the fixture's own file and starts sequential order from record 0, so
    // the first rotation picks "Tagline 1" and the next "Tagline 2", as the expectations below
    // rely on.
    void SetUp() override {
        t->gSig.SigFileName = sigPath;
        t->state.gNeedSaveAs = 0;
        t->state.gSequencer = Sequencer::Sequential;
        t->state.gRecord = 0;
    }
    // The user marks the whole file but its last line breaks, as a first start does.
    void markWholeFile() {
        // Queued before the StripSig call that shows frmSig. Trailing CR and LF are cut off the
        // selection: for "a\r\nb\r\n" the length goes from 6 to 4, so the selection is (0, 4).
        t.dialogs.expectModal(QStringLiteral("frmSig"), [](FormState& state) {
            auto& form = static_cast<FrmSig&>(state);
            const QString text = form.txtBox.text();
            qsizetype length = text.size();
            while (length > 0 && (text.at(length - 1) == u'\n' || text.at(length - 1) == u'\r')) {
                --length;
            }
            form.txtBox.setSelection(0, static_cast<int>(length));
            form.cmdSig[0].press();
        });
    }
    // A rotation is a tagline change followed by a save; the tests read the file only after both.
    void rotate() {
        t->gSig.ChangeTag();
        t->gSig.SaveSig();
    }
};

// One case per input file: `before` is written raw and `after` is what the file must hold under
// the LF setting.
struct ExistingFile {
    const char* what;
    QByteArray before;
    // The file after a rotation to "Tagline 1" with LF line breaks; with CR LF each LF becomes CR LF.
    QByteArray after;
};

// clang-format off
const ExistingFile kExistingFiles[] = {
    {"LF", "Jane Doe\n<jane@example.org>\n", "Jane Doe\n<jane@example.org>\nTagline 1\n"},
    {"CR LF", "Jane Doe\r\n<jane@example.org>\r\n", "Jane Doe\n<jane@example.org>\nTagline 1\n"},
    {"CR", "Jane Doe\r<jane@example.org>\r", "Jane Doe\n<jane@example.org>\nTagline 1\n"},
    {"mixed", "Jane Doe\n  Z\xc3\xbcrich\r\n<jane@example.org>\r",
     "Jane Doe\n  Z\xc3\xbcrich\n<jane@example.org>\nTagline 1\n"},
    {"no final line break", "Jane Doe\n<jane@example.org>", "Jane Doe\n<jane@example.org>\nTagline 1\n"},
    {"empty lines inside stay", "Jane Doe\r\n\r\n<jane@example.org>\r\n",
     "Jane Doe\n\n<jane@example.org>\nTagline 1\n"},
    {"Latin-1 stays Latin-1", "Jos\xe9 Mart\xednez\nZ\xfcrich\n", "Jos\xe9 Mart\xednez\nZ\xfcrich\nTagline 1\n"},
    {"UTF-8 without a BOM", "Jos\xc3\xa9\nZ\xc3\xbcrich\n", "Jos\xc3\xa9\nZ\xc3\xbcrich\nTagline 1\n"},
    {"UTF-8 with a BOM keeps it", "\xef\xbb\xbfJos\xc3\xa9\nZ\xc3\xbcrich\n",
     "\xef\xbb\xbfJos\xc3\xa9\nZ\xc3\xbcrich\nTagline 1\n"},
    {"empty body: the tagline alone, no empty line first", "", "Tagline 1\n"},
    {"only line breaks: the tagline alone", "\n\r\n", "Tagline 1\n"},
};
// clang-format on

TEST_F(SignatureFile, ExistingFilesThroughARotationUnderEachLineEndingSetting) {
    // Eight numbered taglines serve all 22 passes, since gRecord is set back to 0 in each pass.
    OpenTaglineDb(t, NumberedTaglines(8));
    // Every file case runs once under LF and once under CR LF.
    for (const int16_t windows : {False, True}) {
        for (const ExistingFile& c : kExistingFiles) {
            SCOPED_TRACE(std::string(c.what) + (windows ? ", CR LF" : ", LF"));
            t->state.gWindowsLineEndings = windows;
            t->state.gRecord = 0;
            // Removing the body cache keeps the body cached by the previous pass from carrying
            // over, so each pass starts from the file it has just written.
            QFile::remove(t->state.gSigCachePath);
            // StripSig reads this file through the frmSig dialog that markWholeFile has queued.
            writeBytes(sigPath, c.before);
            markWholeFile();
            t->gSig.StripSig();
            rotate();
            const QByteArray expected = windows ? withCrLf(c.after) : c.after;
            EXPECT_EQ(bytesOf(sigPath), expected);
            // Under LF not one CR may be left, even where the original file had CR or CR LF
            // breaks.
            if (!windows) {
                EXPECT_FALSE(bytesOf(sigPath).contains('\r'));
            }
            // The next rotation works from the body cache and writes the file alike.
            rotate();
            // Sequential order moves on to record 2, so only the tagline text differs from the
            // first rotation's file.
            QByteArray next = expected;
            next.replace("Tagline 1", "Tagline 2");
            EXPECT_EQ(bytesOf(sigPath), next);
            // The caches keep the program's own form.
            EXPECT_EQ(bytesOf(t->state.gTagCachePath), QByteArray("Tagline 2\r\n"));
        }
    }
}

TEST_F(SignatureFile, TheDialogShowsEveryLineBreakAsTheProgramKeepsThem) {
    // The BOM literal is split from "a" because "\xbfa" would otherwise be read as one longer hex
    // escape.
    for (const QByteArray& file : {QByteArray("a\nb\rc\r\nd"), QByteArray("\xef\xbb\xbf"
                                                                          "a\nb")}) {
        writeBytes(sigPath, file);
        QString shown;
        // Registered before StripSig shows the dialog; it records the text box and presses
        // cmdSig[1].
        t.dialogs.expectModal(QStringLiteral("frmSig"), [&](FormState& state) {
            shown = static_cast<FrmSig&>(state).txtBox.text();
            static_cast<FrmSig&>(state).cmdSig[1].press();
        });
        t->gSig.StripSig();
        // LF, CR and CR LF all show as CR LF, and the BOM case shows no BOM character at the
        // start.
        EXPECT_EQ(shown,
                  file.startsWith("\xef") ? QStringLiteral("a\r\nb") : QStringLiteral("a\r\nb\r\nc\r\nd"));
    }
}

// Six taglines so the three rotations below pick the first three in order, starting from a
// Windows-1252 body.
TEST_F(SignatureFile, ALatin1FileBecomesUtf8OnceATaglineDoesNotFitAndSaysSoOnce) {
    OpenTaglineDb(t, {QStringLiteral("Price: 5 \u20ac"), QStringLiteral("\u0141\u00f3d\u017a in winter"),
                      QStringLiteral("\u65e5\u672c"), QStringLiteral("Four"), QStringLiteral("Five"),
                      QStringLiteral("Six")});
    writeBytes(sigPath, "Jos\xe9\n");
    markWholeFile();
    t->gSig.StripSig();

    // The euro sign has a byte in Windows-1252: the file stays 8-bit.
    rotate();
    // The body and the tagline are both written in 8-bit form, with no message box.
    EXPECT_EQ(bytesOf(sigPath), QByteArray("Jos\xe9\nPrice: 5 \x80\n"));

    // "Łódź" has not: UTF-8 from now on, said once.
    t.dialogs.expectMsgBox(
        QStringLiteral("The signature file ") + sigPath +
            QStringLiteral(" was in Windows-1252 (Latin-1), which cannot hold every character "
                           "of the new tagline. It is written in UTF-8 from now on: set your "
                           "mail or news program to read it as UTF-8."),
        mb::Information, QStringLiteral("Signature File Encoding"));
    rotate();
    EXPECT_EQ(bytesOf(sigPath), QByteArray("Jos\xc3\xa9\n\xc5\x81\xc3\xb3\x64\xc5\xba in winter\n"));
    // Fails the test at once if the encoding box was never shown.
    ASSERT_TRUE(t.dialogs.done());

    rotate();
    // Already UTF-8, the file takes the next tagline with no further box.
    EXPECT_EQ(bytesOf(sigPath), QByteArray("Jos\xc3\xa9\n\xe6\x97\xa5\xe6\x9c\xac\n"));
    EXPECT_EQ(t.dialogs.shown().size(), 2u) << "the extraction dialog and the one box";
}

TEST_F(SignatureFile, TheOptionsItemSwitchesTheNextWrite) {
    OpenTaglineDb(t, NumberedTaglines(6));
    // The body is set directly in the program's CR LF form, so no extraction dialog is involved
    // here.
    t->gSig.Signature = QStringLiteral("Jane\r\nDoe");
    MenuItemState& item = t->frmMain.mnuOptionsCrLf;
    EXPECT_EQ(item.caption(), QStringLiteral("Windows Line Endings"));
    EXPECT_EQ(item.helpContextId(), 603);

    // The first press checks the item and turns the setting on; the rotation after it writes every
    // break as CR LF.
    item.press();
    EXPECT_TRUE(item.checked());
    EXPECT_EQ(t->state.gWindowsLineEndings, True);
    rotate();
    EXPECT_EQ(bytesOf(sigPath), QByteArray("Jane\r\nDoe\r\nTagline 1\r\n"));

    // A second press turns it off, and the next rotation writes LF only, with the tagline moved on
    // to record 2.
    item.press();
    EXPECT_FALSE(item.checked());
    EXPECT_EQ(t->state.gWindowsLineEndings, False);
    rotate();
    EXPECT_EQ(bytesOf(sigPath), QByteArray("Jane\nDoe\nTagline 2\n"));
}

// SignatureFileBytes as a pure function: LF, CR and CR LF all become the chosen break, a final
// break is added, leading empty lines are dropped, leading blanks kept, and text with nothing but
// breaks gives an empty file. A BOM character in the text is never written as text; only
// Utf8WithBom writes one. Windows-1252 text that cannot be held falls back to UTF-8 with
// becameUtf8 set.
TEST(SignatureFileBytes, LineBreaksEncodingAndTheFirstLine) {
    // clang-format off
    const struct {
        const char* what;
        QString draft;
        LineBreak lineBreak;
        SignatureEncoding encoding;
        QByteArray bytes;
        bool becameUtf8;
    } cases[] = {
        {"every break alike", QStringLiteral("a\r\nb\nc\rd"), LineBreak::Lf, SignatureEncoding::Utf8, "a\nb\nc\nd\n", false},
        {"every break alike, CR LF", QStringLiteral("a\r\nb\nc\rd"), LineBreak::CrLf, SignatureEncoding::Utf8,
         "a\r\nb\r\nc\r\nd\r\n", false},
        {"CR CR LF is two breaks", QStringLiteral("a\r\r\nb"), LineBreak::Lf, SignatureEncoding::Utf8, "a\n\nb\n", false},
        {"no empty line first", QStringLiteral("\r\n\r\ntag"), LineBreak::Lf, SignatureEncoding::Utf8, "tag\n", false},
        {"blanks before the first line stay", QStringLiteral("  tag"), LineBreak::Lf, SignatureEncoding::Utf8, "  tag\n", false},
        {"nothing at all is an empty file", QStringLiteral("\r\n"), LineBreak::Lf, SignatureEncoding::Utf8, "", false},
        {"a BOM in the text is the encoding's", QStringLiteral("\ufeffa\r\nb"), LineBreak::Lf, SignatureEncoding::Utf8,
         "a\nb\n", false},
        {"BOM written once", QStringLiteral("\ufeffa"), LineBreak::Lf, SignatureEncoding::Utf8WithBom,
         "\xef\xbb\xbf" "a\n", false},
        {"Windows-1252", QStringLiteral("\u00e9\u20ac\u2014"), LineBreak::CrLf, SignatureEncoding::Windows1252,
         "\xe9\x80\x97\r\n", false},
        {"does not fit Windows-1252", QStringLiteral("\u00e9\u0142"), LineBreak::Lf, SignatureEncoding::Windows1252,
         "\xc3\xa9\xc5\x82\n", true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case checks the bytes and the UTF-8 flag under its own trace name.
        const SignatureBytes out = SignatureFileBytes(c.draft, c.lineBreak, c.encoding);
        EXPECT_EQ(out.bytes, c.bytes);
        EXPECT_EQ(out.becameUtf8, c.becameUtf8);
    }
}

// Empty and plain ASCII bytes count as UTF-8, a leading BOM as Utf8WithBom, and bytes that are not
// valid UTF-8 as Windows-1252.
TEST(SignatureFileBytes, EncodingIsTheOneTheFileReadsIn) {
    EXPECT_EQ(EncodingOfSignatureBytes(""), SignatureEncoding::Utf8);
    EXPECT_EQ(EncodingOfSignatureBytes("plain"), SignatureEncoding::Utf8);
    EXPECT_EQ(EncodingOfSignatureBytes("Jos\xc3\xa9"), SignatureEncoding::Utf8);
    EXPECT_EQ(EncodingOfSignatureBytes("\xef\xbb\xbfJos\xc3\xa9"), SignatureEncoding::Utf8WithBom);
    EXPECT_EQ(EncodingOfSignatureBytes("Jos\xe9"), SignatureEncoding::Windows1252);
    // Reading decodes Windows-1252 and turns a lone CR into CR LF, the form the program keeps.
    EXPECT_EQ(SignatureTextFromBytes("Jos\xe9\r"), QStringLiteral("Jos\u00e9\r\n"));
}

}  // namespace
}  // namespace pemlyn::test
