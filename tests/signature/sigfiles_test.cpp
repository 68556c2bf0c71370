// The signature record and its files: ReadTag, StripSig, the extraction dialog and SaveSig, on real
// files in the test's program directory.
#include "signature/sigfiles.h"
#include "core/textfiles.h"
#include "signature/frmsig.h"
#include "support/child_process.h"
#include "support/test_app.h"
#include "tagline_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace pemlyn::test {
namespace {

// The break used in the draft and both caches; the signature file gets LF alone.
const QString kCrLf = QStringLiteral("\r\n");
// Box text shown when the save's folder is missing.
const QString kMovedText =
    QStringLiteral("The sig file stored in the registry has been moved or deleted. Reselect your Sig file.");
// Label text of the extraction dialog, trailing blank included.
const QString kInstructions = QStringLiteral(
    "Use your mouse to highlight the signature part of the file you just opened. If your file did not "
    "include a tagline, then select the entire file. ");

// Raw bytes with no line-break translation; a file that cannot be opened gives a marker that no
// expected content equals.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return QByteArray("<missing>");
    }
    return f.readAll();
}

// Also checks that every byte was written, so a short write stops the helper.
void writeBytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// No tagline database is opened here, so every save that reaches the look-up shows the box that
// expectNoDatabaseBox queues.
class SignatureFiles : public ::testing::Test {
  protected:
    TestApp t;
    QString sigPath = t.path(QStringLiteral("signatur.pce"));
    // References into the app state, so the helpers read and write the very paths the program
    // uses.
    QString& sigCache() { return t->state.gSigCachePath; }
    QString& tagCache() { return t->state.gTagCachePath; }

    void SetUp() override {
        t->gSig.SigFileName = sigPath;
        t->state.gNeedSaveAs = 0;
    }
    // The draft as the program builds it.
    void setRecord(const QString& body, const QString& tag) {
        t->gSig.Signature = body;
        t->gSig.Tag = tag;
        // The same join the program makes: body, CR LF, tag, even when either one is empty.
        t->frmMain.txtDisplay.setText(body + kCrLf + tag);
    }
    // SaveSig runs the tagline look-up after writing the files; with no database open it fails
    // with this box.
    void expectNoDatabaseBox() {
        t.dialogs.expectMsgBox(QStringLiteral("Undocumented error # 91"), 17, QStringLiteral("Pemlyn Error"));
    }
    // Plays the user in the extraction dialog.
    void expectDialog(std::function<void(FrmSig&)> user) {
        t.dialogs.expectModal(QStringLiteral("frmSig"),
                              [user](FormState& form) { user(static_cast<FrmSig&>(form)); });
    }
};

// ---- Save and load give back exactly what was saved ----

struct RoundTrip {
    const char* what;
    QString body;
    QString tag;
    // The signature file: LF line breaks throughout, never an empty first line.
    QByteArray file;
};

// Each case is saved and read back three times, so later rounds write over the files of earlier
// ones. Worked: body "Jane\r\n" and tag "tag" make the draft "Jane\r\n\r\ntag", which the file
// holds as Jane, LF, LF, tag, LF; the body comes back from its cache.
TEST_F(SignatureFiles, SaveThenReadTagAndStripSigGiveBackExactlySignatureAndTag) {
    const RoundTrip cases[] = {
        {"ordinary", QStringLiteral("Jane Doe\r\njane@example.org"), QStringLiteral("A tagline"),
         "Jane Doe\njane@example.org\nA tagline\n"},
        {"both empty", QString(), QString(), ""},
        {"body ends with a break", QStringLiteral("Jane\r\n"), QStringLiteral("tag"), "Jane\n\ntag\n"},
        {"body ends with two breaks", QStringLiteral("Jane\r\n\r\n"), QStringLiteral("tag\r\n"),
         "Jane\n\n\ntag\n\n"},
        {"leading and trailing blanks", QStringLiteral("  Jane  "), QStringLiteral("   spaced tag   "),
         "  Jane  \n   spaced tag   \n"},
        {"inner breaks in the tag", QStringLiteral("Jane"), QStringLiteral("line one\r\nline two"),
         "Jane\nline one\nline two\n"},
        {"only a break", QStringLiteral("\r\n"), QStringLiteral("\r\n"), ""},
        {"lone line feeds and tabs", QStringLiteral("a\nb\tc"), QStringLiteral("\ttabbed\n"),
         "a\nb\tc\n\ttabbed\n\n"},
        {"non-ASCII", QStringLiteral("Grüße aus Köln — 日本語"), QStringLiteral("Ünïcödé ✓ “quoted” €"),
         "Grüße aus Köln — 日本語\nÜnïcödé ✓ “quoted” €\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int round = 0; round < 3; ++round) {
            setRecord(c.body, c.tag);
            expectNoDatabaseBox();
            t->gSig.SaveSig();

            const QString draft = c.body + kCrLf + c.tag;
            EXPECT_EQ(bytesOf(sigPath), c.file);
            // Each cache gets its text plus one CR LF, as UTF-8, whatever the file got.
            EXPECT_EQ(bytesOf(sigCache()), (c.body + kCrLf).toUtf8());
            EXPECT_EQ(bytesOf(tagCache()), (c.tag + kCrLf).toUtf8());

            // Stale values make sure everything checked below was read back and not left over from
            // setRecord.
            t->gSig.Signature = QStringLiteral("stale body");
            t->gSig.Tag = QStringLiteral("stale tag");
            t->frmMain.txtDisplay.setText(QStringLiteral("stale draft"));
            t->frmMain.txtSignatureEditor.setText(QStringLiteral("stale editor"));
            // ReadTag runs first because StripSig builds the draft from whatever Tag holds.
            t->gSig.ReadTag();
            t->gSig.StripSig();
            EXPECT_EQ(t->gSig.Tag, c.tag);
            EXPECT_EQ(t->gSig.Signature, c.body);
            EXPECT_EQ(t->frmMain.txtDisplay.text(), draft);
            EXPECT_EQ(t->frmMain.txtSignatureEditor.text(), c.body);
            EXPECT_EQ(t->frmMain.sbTop.panel(1), QStringLiteral("Sig =  ") + sigPath);
        }
    }
}

// An empty tag is cached as a bare CR LF, and ReadTag turns that back into an empty Tag rather
// than keeping the old one.
TEST_F(SignatureFiles, EmptyTagIsACacheOfOnlyCrLfAndReadsBackEmpty) {
    setRecord(QStringLiteral("body"), QString());
    expectNoDatabaseBox();
    t->gSig.SaveSig();
    EXPECT_EQ(bytesOf(tagCache()), QByteArray("\r\n"));
    t->gSig.Tag = QStringLiteral("something");
    t->gSig.ReadTag();
    EXPECT_EQ(t->gSig.Tag, QString());
}

// Here the draft differs from Signature and Tag, to show that the file takes the draft while the
// caches take the two fields.
TEST_F(SignatureFiles, SaveWritesTheDraftBoxUnchangedNotSignatureAndTag) {
    t->gSig.Signature = QStringLiteral("new body");
    t->gSig.Tag = QStringLiteral("new tag");
    t->frmMain.txtDisplay.setText(QStringLiteral("old body\r\nold tag"));
    expectNoDatabaseBox();
    t->gSig.SaveSig();
    EXPECT_EQ(bytesOf(sigPath), QByteArray("old body\nold tag\n"));
    EXPECT_EQ(bytesOf(sigCache()), QByteArray("new body\r\n"));
    EXPECT_EQ(bytesOf(tagCache()), QByteArray("new tag\r\n"));
}

// Cache bytes that are not UTF-8 are read as Windows-1252, as the expected strings show.
TEST_F(SignatureFiles, CachesFromTheOldProgramReadAsWindows1252) {
    writeBytes(sigCache(),
               "Gr\xFC\xDF"
               "e\r\n");
    writeBytes(tagCache(), "\x93Quoted\x94 \x80\r\n");
    t->gSig.ReadTag();
    t->gSig.StripSig();
    EXPECT_EQ(t->gSig.Signature, QStringLiteral("Grüße"));
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("“Quoted” €"));
}

// ---- ReadTag and StripSig ----

TEST_F(SignatureFiles, ReadTagWithoutCacheKeepsTag) {
    // A fresh folder has no tag cache, so ReadTag leaves Tag as set.
    t->gSig.Tag = QStringLiteral("kept");
    t->gSig.ReadTag();
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("kept"));
}

TEST_F(SignatureFiles, StripSigWithBodyCacheNeverOpensTheDialog) {
    // The signature file names another file that exists: the cache still wins, unread.
    const QString other = t.path(QStringLiteral("other.txt"));
    writeBytes(other, "Other body\r\nOther tag\r\n");
    t->gSig.SigFileName = other;
    writeBytes(sigCache(), "Cached body\r\n");
    t->gSig.Tag = QStringLiteral("Tag");

    t->gSig.StripSig();  // any dialog would fail the test

    EXPECT_EQ(t->gSig.Signature, QStringLiteral("Cached body"));
    EXPECT_EQ(t->frmMain.txtDisplay.text(), QStringLiteral("Cached body\r\nTag"));
    EXPECT_EQ(t->frmMain.txtSignatureEditor.text(), QStringLiteral("Cached body"));
    // The panel names the file even though its content was not read, with two blanks after the
    // equals sign.
    EXPECT_EQ(t->frmMain.sbTop.panel(1), QStringLiteral("Sig =  ") + other);
}

// An empty name, a name that is no path, and a missing file: with no cache either, StripSig
// changes no field, not even the panel.
TEST_F(SignatureFiles, StripSigWithNeitherFileChangesNothing) {
    for (const QString& name :
         {QString(), QStringLiteral("unknown value"), t.path(QStringLiteral("gone.pce"))}) {
        t->gSig.SigFileName = name;
        t->gSig.Signature = QStringLiteral("body");
        t->frmMain.txtSignatureEditor.setText(QStringLiteral("editor"));
        t->frmMain.txtDisplay.setText(QStringLiteral("draft"));
        t->frmMain.sbTop.setPanel(1, QStringLiteral("Select a Signature File"));
        t->gSig.StripSig();
        EXPECT_EQ(t->gSig.Signature, QStringLiteral("body"));
        EXPECT_EQ(t->frmMain.txtSignatureEditor.text(), QStringLiteral("editor"));
        EXPECT_EQ(t->frmMain.txtDisplay.text(), QStringLiteral("draft"));
        EXPECT_EQ(t->frmMain.sbTop.panel(1), QStringLiteral("Select a Signature File"));
    }
}

// ---- The extraction dialog ----

TEST_F(SignatureFiles, DialogShowsTheWholeFileCentredAndDoneTakesTheSelection) {
    // The dialog shows the bytes as loaded, CR LF breaks included.
    const QByteArray file = "Jane Doe\r\n  jane@example.org\r\nOld tagline\r\n";
    writeBytes(sigPath, file);
    t->gSig.Tag = QStringLiteral("Current tag");
    t->frmMain.sbTop.setPanel(1, QStringLiteral("Sig =  ") + sigPath);

    expectDialog([&](FrmSig& form) {
        EXPECT_EQ(form.caption(), QStringLiteral("Signature Selection Screen"));
        EXPECT_EQ(form.lblInstructions.caption(), kInstructions);
        EXPECT_EQ(form.txtBox.text(), QString::fromUtf8(file));
        // Centred on the 28800 x 16200 twip screen; the half twip stays.
        EXPECT_EQ(form.left(), (28800.0 - 7215.0) / 2);
        // (16200 − 2850) / 2 = 6675 comes out whole; the left is 21585 / 2 = 10792.5.
        EXPECT_EQ(form.top(), (16200.0 - 2850.0) / 2);
        form.txtBox.setSelection(0, 28);  // "Jane Doe\r\n  jane@example.org"
        form.cmdSig[0].press();
        // Done unloads the form before it returns.
        EXPECT_FALSE(form.isLoaded());
    });
    t->gSig.StripSig();

    EXPECT_EQ(t->gSig.Signature, QStringLiteral("Jane Doe\r\n  jane@example.org"));
    // Done records answer 1 in gDialogResult.
    EXPECT_EQ(t->state.gDialogResult, 1);
    EXPECT_EQ(t->frmMain.txtSignatureEditor.text(), t->gSig.Signature);
    EXPECT_EQ(t->frmMain.txtDisplay.text(), t->gSig.Signature + QStringLiteral("\r\nCurrent tag"));
    EXPECT_EQ(t->frmMain.sbTop.panel(1), QStringLiteral("Sig =  ") + sigPath);
}

TEST_F(SignatureFiles, DoneWithNothingMarkedKeepsTheWholeFileLessItsFinalBreaks) {
    writeBytes(sigPath, "Jane\r\njane@example.org\r\n\r\n");
    t->gSig.Signature = QStringLiteral("old body");
    t->gSig.Tag = QStringLiteral("tag");
    // A caret without a mark, as a click in the box leaves it.
    expectDialog([](FrmSig& form) {
        form.txtBox.setSelection(3, 0);
        form.cmdSig[0].press();
    });
    t->gSig.StripSig();
    EXPECT_EQ(t->gSig.Signature, QStringLiteral("Jane\r\njane@example.org"));
    EXPECT_EQ(t->frmMain.txtSignatureEditor.text(), t->gSig.Signature);
    EXPECT_EQ(t->frmMain.txtDisplay.text(), QStringLiteral("Jane\r\njane@example.org\r\ntag"));
}

// Cancel sets gDialogResult to 2 and rebuilds nothing. Closing the form without a button leaves
// gDialogResult as it was, and StripSig then rebuilds editor and draft from the unchanged
// Signature unless that stored answer is 2.
TEST_F(SignatureFiles, CancelOrClosingTheDialogDecidesByTheLastAnswer) {
    struct Case {
        const char* what;
        bool pressCancel;
        int16_t answerBefore;
        bool rebuilt;  // editor and draft rebuilt from the unchanged Signature
    };
    const Case cases[] = {
        {"Cancel", true, 1, false},
        {"closed by the frame after an earlier Cancel", false, 2, false},
        {"closed by the frame after an earlier OK", false, 1, true},
        {"closed by the frame at start", false, 0, true},
    };
    writeBytes(sigPath, "Jane\r\nTag\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t->state.gDialogResult = c.answerBefore;
        t->gSig.Signature = QStringLiteral("body");
        t->gSig.Tag = QStringLiteral("tag");
        t->frmMain.txtSignatureEditor.setText(QStringLiteral("editor"));
        t->frmMain.txtDisplay.setText(QStringLiteral("draft"));
        const bool cancel = c.pressCancel;
        expectDialog([cancel](FrmSig& form) {
            // A mark is made in every case, yet Signature stays "body": only Done takes the
            // selection.
            form.txtBox.setSelection(0, 4);
            if (cancel) {
                form.cmdSig[1].press();
                EXPECT_FALSE(form.isLoaded());
            }
        });
        t->gSig.StripSig();
        EXPECT_EQ(t->gSig.Signature, QStringLiteral("body"));
        EXPECT_EQ(t->state.gDialogResult, c.pressCancel ? 2 : c.answerBefore);
        EXPECT_EQ(t->frmMain.txtSignatureEditor.text(),
                  c.rebuilt ? QStringLiteral("body") : QStringLiteral("editor"));
        EXPECT_EQ(t->frmMain.txtDisplay.text(),
                  c.rebuilt ? QStringLiteral("body\r\ntag") : QStringLiteral("draft"));
    }
}

// ---- Files that exist but cannot be read ----

TEST_F(SignatureFiles, HugeSignatureFileIsReportedAndTheDialogTakesNoAnswer) {
    // 3 MiB is over the 1 MB limit: the dialog's load refuses the file, the form is not loaded, a
    // Done press inside changes nothing, and gDialogResult keeps its 1.
    writeBytes(sigPath, QByteArray(3 * 1024 * 1024, 'x'));
    t->gSig.Signature = QStringLiteral("body");
    t->frmMain.txtSignatureEditor.setText(QStringLiteral("editor"));
    t->frmMain.txtDisplay.setText(QStringLiteral("draft"));
    t->state.gDialogResult = 1;
    expectDialog([](FrmSig& form) {
        EXPECT_FALSE(form.isLoaded());
        form.cmdSig[0].press();  // a click that still arrives changes nothing
    });
    t.dialogs.expectMsgBox(
        QStringLiteral("The file ") + sigPath + QStringLiteral(" is larger than 1 MB and was not read."), 17,
        QStringLiteral("Pemlyn Error # 7"));
    t->gSig.StripSig();
    EXPECT_EQ(t->gSig.Signature, QStringLiteral("body"));
    EXPECT_EQ(t->frmMain.txtSignatureEditor.text(), QStringLiteral("editor"));
    EXPECT_EQ(t->frmMain.txtDisplay.text(), QStringLiteral("draft"));
    EXPECT_EQ(t->state.gDialogResult, 1);
}

TEST_F(SignatureFiles, BinaryFilesAreReportedAndFieldsKept) {
    // Ten bytes, three of them NUL; the explicit length keeps them, where a plain literal would
    // end at the first NUL.
    const QByteArray binary(
        "\x7F"
        "ELF\x02\x01\x01\0\0\0",
        10);
    const QString notText = QStringLiteral(" is not a text file and was not read.");

    // An unreadable tag cache is reported, and Tag keeps its value.
    writeBytes(tagCache(), binary);
    t->gSig.Tag = QStringLiteral("tag");
    t.dialogs.expectMsgBox(QStringLiteral("The file ") + tagCache() + notText, 17,
                           QStringLiteral("Pemlyn Error # 75"));
    t->gSig.ReadTag();
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("tag"));

    // A binary body cache is reported, and since the cache exists StripSig does not go on to the
    // file: no dialog, and draft and panel stay.
    writeBytes(sigCache(), binary);
    t->gSig.Signature = QStringLiteral("body");
    t->frmMain.txtDisplay.setText(QStringLiteral("draft"));
    t->frmMain.sbTop.setPanel(1, QStringLiteral("panel"));
    t.dialogs.expectMsgBox(QStringLiteral("The file ") + sigCache() + notText, 17,
                           QStringLiteral("Pemlyn Error # 75"));
    t->gSig.StripSig();
    EXPECT_EQ(t->gSig.Signature, QStringLiteral("body"));
    EXPECT_EQ(t->frmMain.txtDisplay.text(), QStringLiteral("draft"));
    EXPECT_EQ(t->frmMain.sbTop.panel(1), QStringLiteral("panel"));

    // A binary file chosen as signature file: reported in the dialog's load.
    QFile::remove(sigCache());
    writeBytes(sigPath, binary);
    expectDialog([](FrmSig&) {});
    t.dialogs.expectMsgBox(QStringLiteral("The file ") + sigPath + notText, 17,
                           QStringLiteral("Pemlyn Error # 75"));
    t->gSig.StripSig();
    EXPECT_EQ(t->gSig.Signature, QStringLiteral("body"));
}

// ---- SaveSig ----

TEST_F(SignatureFiles, SaveRefusedWithoutAUsableNameWritesNothing) {
    // gNeedSaveAs -1 refuses the save before any write: the old CR LF bytes stay and neither cache
    // appears.
    writeBytes(sigPath, "old\r\n");
    setRecord(QStringLiteral("body"), QStringLiteral("tag"));
    t->state.gNeedSaveAs = -1;
    t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must use Save As"), 16,
                           QStringLiteral("No Filename Selected"));
    t->gSig.SaveSig();
    EXPECT_EQ(bytesOf(sigPath), QByteArray("old\r\n"));
    EXPECT_FALSE(QFile::exists(sigCache()));
    EXPECT_FALSE(QFile::exists(tagCache()));
}

// Nothing is written that the next start would refuse to read: the save is refused whole, with a box.
TEST_F(SignatureFiles, SaveRefusesWhatTheNextStartCouldNotRead) {
    // kMaxTextFileBytes characters, which with their CR LF go one past... over the limit.
    const QString huge(kMaxTextFileBytes, u'x');
    const QString nul = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    const struct {
        const char* what;
        QString body;
        QString tag;
        QString problem;
    } cases[] = {
        {"a body over 1 MB", huge, QStringLiteral("tag"),
         QStringLiteral("is larger than 1 MB and was not saved. Shorten it and save again.")},
        {"a tagline over 1 MB", QStringLiteral("body"), huge,
         QStringLiteral("is larger than 1 MB and was not saved. Shorten it and save again.")},
        {"a NUL in the tagline", QStringLiteral("body"), nul,
         QStringLiteral("holds a NUL character and was not saved.")},
    };
    // Each case starts from the same old file; the box names "The signature" and the problem, and
    // the caches are not even created.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(sigPath, "old\r\n");
        setRecord(c.body, c.tag);
        t.dialogs.expectMsgBox(QStringLiteral("The signature ") + c.problem, 16,
                               QStringLiteral("Pemlyn Error"));
        t->gSig.SaveSig();
        EXPECT_EQ(bytesOf(sigPath), QByteArray("old\r\n"));
        EXPECT_FALSE(QFile::exists(sigCache()));
        EXPECT_FALSE(QFile::exists(tagCache()));
    }
}

// The look-up ignores blanks at both ends and letter case; on a match it leaves the recordset on
// index PrimaryKey at the row with ID 2, sets gRecord to 2, dates the change by the test clock and
// enables Reload, while the tag cache keeps the tag as typed.
TEST_F(SignatureFiles, SaveFindsTheTaglineAndRemembersItsRecordAndDay) {
    OpenTaglineDb(t, {QStringLiteral("First"), QStringLiteral("Second tagline"), QStringLiteral("Third")});
    struct Case {
        const char* what;
        QString tag;
    };
    const Case cases[] = {
        {"exact", QStringLiteral("Second tagline")},
        {"blanks around are removed for the look-up", QStringLiteral("  Second tagline ")},
        {"letter case does not count", QStringLiteral("SECOND tagline")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t->state.gRecord = 0;
        t->state.gLastChange = QDate(2020, 1, 1);
        t->frmMain.cmdReload.setEnabled(false);
        setRecord(QStringLiteral("body"), c.tag);
        t->gSig.SaveSig();
        EXPECT_EQ(t->state.gRecord, 2);
        EXPECT_EQ(t->state.gLastChange, t.clock.today());
        EXPECT_TRUE(t->frmMain.cmdReload.enabled());
        EXPECT_EQ(t->gSig.recordset()->Index(), QStringLiteral("PrimaryKey"));
        EXPECT_EQ(t->gSig.recordset()->Value(QStringLiteral("ID")).toInt(), 2);
        EXPECT_EQ(bytesOf(tagCache()), (c.tag + kCrLf).toUtf8());
    }
}

// When no row matches, the files are still written, but gRecord, gLastChange and Reload stay as
// they were.
TEST_F(SignatureFiles, SaveWithoutMatchWritesFilesButKeepsRecordAndDay) {
    OpenTaglineDb(t, {QStringLiteral("First"), QStringLiteral(" Padded "), QStringLiteral("Third")});
    const QString cases[] = {
        QStringLiteral("Typed by the user"),
        QStringLiteral(" Padded "),   // stored with blanks, sought without them
        QStringLiteral("\tFirst"),    // only blanks are removed
        QStringLiteral("First\r\n"),  // line breaks take part in the comparison
        QString(),
    };
    for (const QString& tag : cases) {
        SCOPED_TRACE(tag.toStdString());
        t->state.gRecord = 7;
        t->state.gLastChange = QDate(2020, 1, 1);
        t->frmMain.cmdReload.setEnabled(false);
        setRecord(QStringLiteral("body"), tag);
        t.dialogs.expectMsgBox(QStringLiteral("No Match on seek"), 0, QStringLiteral("TaglineRS.Seek error"));
        t->gSig.SaveSig();
        // Every line break of the file alike (the tagline's own too).
        EXPECT_EQ(bytesOf(sigPath), (QStringLiteral("body\n") +
                                     QString(tag).replace(kCrLf, QStringLiteral("\n")) + QStringLiteral("\n"))
                                        .toUtf8());
        EXPECT_EQ(bytesOf(tagCache()), (tag + kCrLf).toUtf8());
        EXPECT_EQ(t->state.gRecord, 7);
        EXPECT_EQ(t->state.gLastChange, QDate(2020, 1, 1));
        EXPECT_FALSE(t->frmMain.cmdReload.enabled());
    }
}

// Look-up failures come after all three files are written; the box shows the failure's number, and
// gRecord, gLastChange and Reload stay.
TEST_F(SignatureFiles, LookUpFailuresAfterTheFilesShowTheirNumber) {
    struct Case {
        const char* what;
        bool openEmptyDb;
        QString box;
    };
    const Case cases[] = {
        {"no database open", false, QStringLiteral("Undocumented error # 91")},
        {"empty table", true, QStringLiteral("Undocumented error # 3021")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh app per case, so each one starts with no database and an unset gLastChange.
        TestApp app;
        if (c.openEmptyDb) {
            OpenTaglineDb(app, {});
        }
        app->gSig.SigFileName = app.path(QStringLiteral("sig.txt"));
        app->gSig.Signature = QStringLiteral("body");
        app->gSig.Tag = QStringLiteral("tag");
        app->frmMain.txtDisplay.setText(QStringLiteral("body\r\ntag"));
        app->state.gRecord = 3;
        app->frmMain.cmdReload.setEnabled(false);
        app.dialogs.expectMsgBox(c.box, 17, QStringLiteral("Pemlyn Error"));
        app->gSig.SaveSig();
        EXPECT_EQ(bytesOf(app.path(QStringLiteral("sig.txt"))), QByteArray("body\ntag\n"));
        EXPECT_EQ(bytesOf(app->state.gSigCachePath), QByteArray("body\r\n"));
        EXPECT_EQ(bytesOf(app->state.gTagCachePath), QByteArray("tag\r\n"));
        EXPECT_EQ(app->state.gRecord, 3);
        EXPECT_FALSE(app->state.gLastChange.isValid());
        EXPECT_FALSE(app->frmMain.cmdReload.enabled());
    }
}

// A save into a missing folder fails before either cache is written, and the folder is not
// created, so the caches keep the first save.
TEST_F(SignatureFiles, MissingFolderShowsTheMovedBoxAndKeepsThePreviousSave) {
    setRecord(QStringLiteral("first body"), QStringLiteral("first tag"));
    // The first save reaches the look-up, which fails with no database open.
    expectNoDatabaseBox();
    t->gSig.SaveSig();

    t->gSig.SigFileName = t.path(QStringLiteral("moved away/signatur.pce"));
    setRecord(QStringLiteral("second body"), QStringLiteral("second tag"));
    t.dialogs.expectMsgBox(kMovedText, 17, QStringLiteral("Pemlyn Error # 76"));
    t->gSig.SaveSig();

    EXPECT_FALSE(QDir(t.path(QStringLiteral("moved away"))).exists());
    EXPECT_EQ(bytesOf(sigCache()), QByteArray("first body\r\n"));
    EXPECT_EQ(bytesOf(tagCache()), QByteArray("first tag\r\n"));
}

// Saving through a symbolic link writes to its target and leaves the link in place rather than
// swapping in a plain file.
TEST_F(SignatureFiles, SignatureFileThatIsALinkStaysALink) {
    const QString real = t.path(QStringLiteral("real.pce"));
    writeBytes(real, "old\r\n");
    ASSERT_TRUE(QFile::link(real, sigPath));
    setRecord(QStringLiteral("body"), QStringLiteral("tag"));
    expectNoDatabaseBox();
    t->gSig.SaveSig();
    EXPECT_TRUE(QFileInfo(sigPath).isSymLink());
    EXPECT_EQ(bytesOf(real), QByteArray("body\ntag\n"));
}

// ---- Failures that need another user or a limit: run in a child process ----

// The folder the parent prepared, with the signature file and both caches in it.
QString childDir() {
    return ChildEnv("PEMLYN_CHILD_DIR");
}

// Points the name and both caches at the files the parent made, and builds a 4096-character draft,
// so the write goes well past the 100-byte limit of the disk-full test.
void prepareChildSave(TestApp& t, const QString& dir) {
    t->gSig.SigFileName = dir + QStringLiteral("/signatur.pce");
    t->state.gSigCachePath = dir + QStringLiteral("/QV-0032.SMV");
    t->state.gTagCachePath = dir + QStringLiteral("/QV-0033.SMV");
    t->state.gNeedSaveAs = 0;
    t->gSig.Signature = QStringLiteral("new body");
    t->gSig.Tag = QStringLiteral("new tag");
    t->frmMain.txtDisplay.setText(QString(4096, u'n'));
}

// The DISABLED_ prefix keeps these out of normal runs; runChild names each one to run it in a
// child process.
TEST(SignatureFileChild, DISABLED_SaveIsRefusedWithPermissionDenied) {
    const QString dir = childDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "run by SignatureFileWriteFailures";
    }
    TestApp t;
    prepareChildSave(t, dir);
    // The box the save shows when its write is refused; the parent then checks that nothing
    // changed.
    t.dialogs.expectMsgBox(QStringLiteral("Undocumented error # 70"), 17, QStringLiteral("Pemlyn Error"));
    t->gSig.SaveSig();
}

TEST(SignatureFileChild, DISABLED_SaveIsRefusedWhenTheDiskIsFull) {
    const QString dir = childDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "run by SignatureFileWriteFailures";
    }
    TestApp t;
    prepareChildSave(t, dir);
    // No file of this process may grow past 100 bytes: the write fails like on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit both 100 bytes.
    const rlimit limit{100, 100};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    t.dialogs.expectMsgBox(QStringLiteral("Undocumented error # 61"), 17, QStringLiteral("Pemlyn Error"));
    t->gSig.SaveSig();
}

// Run as nobody against files the parent made owner-only: FileExists reports 0, and neither
// ReadTag nor StripSig changes anything.
TEST(SignatureFileChild, DISABLED_UnreadableFilesCountAsMissing) {
    const QString dir = childDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "run by SignatureFileWriteFailures";
    }
    TestApp t;
    t->gSig.SigFileName = dir + QStringLiteral("/signatur.pce");
    // A body cache that does not exist, so StripSig turns to the unreadable signature file.
    t->state.gSigCachePath = dir + QStringLiteral("/missing.SMV");
    t->state.gTagCachePath = dir + QStringLiteral("/QV-0033.SMV");
    t->gSig.Signature = QStringLiteral("body");
    t->gSig.Tag = QStringLiteral("tag");
    EXPECT_EQ(FileExists(t->gSig.SigFileName), 0);
    t->gSig.ReadTag();
    t->gSig.StripSig();  // no dialog, no box
    EXPECT_EQ(t->gSig.Signature, QStringLiteral("body"));
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("tag"));
}

// A temporary folder seeded with the signature file and both caches; each test changes modes or
// owners, runs one child test, and then finds the three files and the folder listing as seeded.
class SignatureFileWriteFailures : public ::testing::Test {
  protected:
    QTemporaryDir dir{PublicTempTemplate()};
    QString file(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QByteArray name(const char* n) const { return QFile::encodeName(file(n)); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        OpenToEveryone(dir.path());
        writeBytes(file("signatur.pce"), "old body\r\nold tag\r\n");
        writeBytes(file("QV-0032.SMV"), "old body\r\n");
        writeBytes(file("QV-0033.SMV"), "old tag\r\n");
    }
    void expectUntouched() {
        EXPECT_EQ(bytesOf(file("signatur.pce")), QByteArray("old body\r\nold tag\r\n"));
        EXPECT_EQ(bytesOf(file("QV-0032.SMV")), QByteArray("old body\r\n"));
        EXPECT_EQ(bytesOf(file("QV-0033.SMV")), QByteArray("old tag\r\n"));
        // Hidden entries count too, so a refused save may leave no partial or extra file behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"QV-0032.SMV", "QV-0033.SMV", "signatur.pce"}));
    }
    // With asNobody set the child runs as the unprivileged user, so the files' modes and owners
    // apply to it.
    void runChild(const char* test, bool asNobody) {
        const ChildOutcome r = RunChildTest(std::string("SignatureFileChild.") + test,
                                            {{"PEMLYN_CHILD_DIR", dir.path().toStdString()}}, asNobody);
        EXPECT_TRUE(r.passed()) << r.output;
    }
};

TEST_F(SignatureFileWriteFailures, ReadOnlyFileInAWritableFolder) {
    // The folder would let "nobody" replace the file: the file's own read-only mode must still hold.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    // The caches belong to nobody, so only the signature file's mode stands in the save's way.
    for (const char* n : {"QV-0032.SMV", "QV-0033.SMV"}) {
        ASSERT_EQ(::chown(name(n).constData(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(::chmod(name("signatur.pce").constData(), 0444), 0);
    runChild("DISABLED_SaveIsRefusedWithPermissionDenied", true);
    expectUntouched();
}

TEST_F(SignatureFileWriteFailures, WritableFileInAReadOnlyFolder) {
    // Only the files are opened to all; the folder keeps the mode SetUp gave it.
    for (const char* n : {"signatur.pce", "QV-0032.SMV", "QV-0033.SMV"}) {
        ASSERT_EQ(::chmod(name(n).constData(), 0666), 0);
    }
    runChild("DISABLED_SaveIsRefusedWithPermissionDenied", true);
    expectUntouched();
}

TEST_F(SignatureFileWriteFailures, DiskFull) {
    // Runs as the current user; the child's own file-size limit makes the write fail.
    runChild("DISABLED_SaveIsRefusedWhenTheDiskIsFull", false);
    expectUntouched();
}

TEST_F(SignatureFileWriteFailures, UnreadableFilesCountAsMissing) {
    // Owner-only modes leave the signature file and the tag cache unreadable to the child run as
    // nobody.
    ASSERT_EQ(::chmod(name("signatur.pce").constData(), 0600), 0);
    ASSERT_EQ(::chmod(name("QV-0033.SMV").constData(), 0600), 0);
    runChild("DISABLED_UnreadableFilesCountAsMissing", true);
}

}  // namespace
}  // namespace pemlyn::test
