// The signature commands through the main window's wiring: the File menu's signature items, the four
// buttons under the draft box and the context menu, with scripted dialogs on real files.
#include "signature/sigcommands.h"
#include "core/textfiles.h"
#include "forms/dialogforms.h"
#include "support/test_app.h"
#include "tagline_db.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// The line break the draft box, the editor and both caches use; the signature file written by a
// save turns each one into a single LF, as the expected bytes below show.
const QString kCrLf = QStringLiteral("\r\n");
// Pairs of description and pattern joined by pipes; Save As expects the same list with the first
// description naming signatur.pce instead of signature.pce.
const QString kFiveFilters = QStringLiteral(
    "Eudora Primary (signature.pce)|*.pce|Eudora Alternate (signatur.alt)|*.alt|Pegasus Files "
    "(*.PMS)|*.pms|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
// On Linux, before the five: the usual Unix names; the dialog opens in the home folder and shows
// dot files (OFN_FORCESHOWHIDDEN beside the classic flags).
const QString kUnixFilter =
    QStringLiteral("Unix Signatures (.signature, *.sig, *.txt)|.signature;.signature*;*.sig;*.txt|");
// Or-ed into each expected Flags value below; the flag sums themselves are compared as whole
// numbers.
constexpr long kForceShowHidden = 0x10000000;

// Reads the file raw, with no line-break translation, so CR LF and LF can be told apart; a file
// that cannot be opened gives a marker that no expected content equals, so a missing file fails
// even where empty content is expected.
QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole content with exactly these bytes; a failed ASSERT in a void helper only
// leaves the helper, so the calling test goes on.
void writeBytes(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    f.write(bytes);
}

class SignatureCommands : public ::testing::Test {
  protected:
    // Declared first because f, sigPath and newPath are built from t, and members are initialised
    // in declaration order.
    TestApp t;
    FrmMain& f = t->frmMain;
    QString sigPath = t.path(QStringLiteral("signatur.pce"));
    QString newPath = t.path(QStringLiteral("other.pce"));

    // Opens a tagline database whose rows make "First tagline" record 1 and "Second tagline"
    // record 2 for a save's look-up, names sigPath as the file in use, and sets gNeedSaveAs to 0
    // so that plain saves are allowed.
    void SetUp() override {
        OpenTaglineDb(t, {QStringLiteral("First tagline"), QStringLiteral("Second tagline")});
        t->gSig.SigFileName = sigPath;
        t->state.gNeedSaveAs = 0;
    }
    // Queues the answer for the next file dialog: the user picks file.
    void chooseFile(const QString& file) {
        t.dialogs.expectShowOpen([file](CommonDialogState& d) { d.FileName = file; });
    }
    // Answers the next file dialog without touching FileName, which the tests below treat as a
    // cancel.
    void cancelDialog() {
        t.dialogs.expectShowOpen([](CommonDialogState&) {});
    }
    // The extraction dialog: marks `length` characters from `start` and presses Done.
    void extract(int start, int length) {
        t.dialogs.expectModal(QStringLiteral("frmSig"), [start, length](FormState& form) {
            auto& sig = static_cast<FrmSig&>(form);
            // Offsets count characters of the file as loaded, with CR and LF one each.
            sig.txtBox.setSelection(start, length);
            sig.cmdSig[0].press();
        });
    }
};

// Select shows the file dialog from the home folder with the Unix filter first, then runs the
// extraction dialog on the chosen file; the marked body replaces Signature, the editor and the
// cache, and the draft becomes body, CR LF and the current Tag.
TEST_F(SignatureCommands, SelectSetsTheSharedDialogAndLoadsTheBodyOfTheChosenFile) {
    writeBytes(newPath, "Jo Bloggs\r\njo@example.org\r\nOld tagline\r\n");
    // A stale cache would win over the chosen file, because StripSig reads the cache first, so
    // Select must set it aside before extracting.
    writeBytes(t->state.gSigCachePath, "cached body of the previous file\r\n");
    f.CommonDialog1.FileName = QStringLiteral("left from before");
    CommonDialogState seen;
    // Copies the dialog's settings as shown, for the checks after the press, then answers with
    // newPath.
    t.dialogs.expectShowOpen([&](CommonDialogState& d) {
        seen = d;
        d.FileName = newPath;
    });
    extract(0, 25);  // "Jo Bloggs\r\njo@example.org"
    // The tagline is not taken from the file; the draft's second part comes from this value.
    t->gSig.Tag = QStringLiteral("Current tag");
    f.mnuFileSelect.press();

    EXPECT_EQ(seen.InitDir, QDir::homePath());
    EXPECT_EQ(seen.Filter, kUnixFilter + kFiveFilters);
    EXPECT_EQ(seen.FilterIndex, 1);
    // Select's flag sum differs from the one Save As uses below; both carry the force-show-hidden
    // bit.
    EXPECT_EQ(seen.Flags, 2658308 | kForceShowHidden);
    EXPECT_EQ(seen.DialogTitle, QStringLiteral("Select the Signature File to Use"));
    EXPECT_EQ(t->gSig.SigFileName, newPath);
    // Select writes two blanks after the equals sign, while Save As writes one.
    EXPECT_EQ(f.sbTop.panel(1), QStringLiteral("Sig =  ") + newPath);
    EXPECT_EQ(t->state.gNeedSaveAs, 0);
    EXPECT_EQ(t->gSig.Signature, QStringLiteral("Jo Bloggs\r\njo@example.org"));
    EXPECT_EQ(f.txtSignatureEditor.text(), t->gSig.Signature);
    EXPECT_EQ(f.txtDisplay.text(), t->gSig.Signature + kCrLf + QStringLiteral("Current tag"));
    // The chosen body is kept at once, in place of the previous file's.
    QFile cache(t->state.gSigCachePath);
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    // The cache holds the marked body plus one CR LF, without the file's third line.
    EXPECT_EQ(cache.readAll(), QByteArray("Jo Bloggs\r\njo@example.org\r\n"));
}

// Cancelling Select leaves the name, panel, editor and draft alone but sets gNeedSaveAs to -1, so
// a later plain save is refused.
TEST_F(SignatureCommands, SelectCancelledKeepsEverythingButRequiresSaveAs) {
    f.txtSignatureEditor.setText(QStringLiteral("editor"));
    f.txtDisplay.setText(QStringLiteral("draft"));
    f.sbTop.setPanel(1, QStringLiteral("Sig =  ") + sigPath);
    cancelDialog();
    f.mnuFileSelect.press();
    EXPECT_EQ(t->gSig.SigFileName, sigPath);
    EXPECT_EQ(f.sbTop.panel(1), QStringLiteral("Sig =  ") + sigPath);
    EXPECT_EQ(f.txtSignatureEditor.text(), QStringLiteral("editor"));
    EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("draft"));
    EXPECT_EQ(t->state.gNeedSaveAs, -1);

    // The next save is refused and writes nothing.
    t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must use Save As"), 16,
                           QStringLiteral("No Filename Selected"));
    // With gNeedSaveAs at -1 the save stops at the box, before the signature file or any cache is
    // written.
    f.cmdSaveSig.press();
    EXPECT_FALSE(QFile::exists(sigPath));
    EXPECT_FALSE(QFile::exists(t->state.gSigCachePath));
}

// Choosing the file already in use still removes the cache before the dialog; Cancel then rebuilds
// nothing, and the cache is not written back.
TEST_F(SignatureCommands, SelectingTheFileInUseAgainAndCancellingTheExtractionKeepsEditorAndDraft) {
    writeBytes(sigPath, "Body\r\nTag\r\n");
    writeBytes(t->state.gSigCachePath, "Body\r\n");
    f.txtSignatureEditor.setText(QStringLiteral("Body"));
    f.txtDisplay.setText(QStringLiteral("Body\r\nTag"));
    chooseFile(sigPath);
    // cmdSig[1] is the dialog's Cancel.
    t.dialogs.expectModal(QStringLiteral("frmSig"),
                          [](FormState& form) { static_cast<FrmSig&>(form).cmdSig[1].press(); });
    f.mnuFileSelect.press();
    EXPECT_EQ(f.txtSignatureEditor.text(), QStringLiteral("Body"));
    EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("Body\r\nTag"));
    EXPECT_FALSE(QFile::exists(t->state.gSigCachePath)) << "the cache stays deleted";
    // A file was chosen, so saves stay allowed even though the extraction was cancelled.
    EXPECT_EQ(t->state.gNeedSaveAs, 0);
}

// On a first run (no name, gNeedSaveAs -1) Save As writes at once: the file gets the draft with LF
// breaks, the look-up of "First tagline" sets record 1, the test clock's day goes into
// gLastChange, and Reload is enabled.
TEST_F(SignatureCommands, SaveAsOnAFirstRunWritesTheFileAtTheFirstAttempt) {
    t->gSig.SigFileName.clear();
    t->state.gNeedSaveAs = -1;
    t->gSig.Signature = QStringLiteral("Jo");
    t->gSig.Tag = QStringLiteral("First tagline");
    f.txtDisplay.setText(QStringLiteral("Jo\r\nFirst tagline"));
    f.cmdReload.setEnabled(false);
    // The clock gives the day stored in gLastChange; the older value set next shows that it is
    // overwritten.
    t.clock.moment = QDateTime(QDate(2026, 7, 1), QTime(12, 0));
    t->state.gLastChange = QDate(2026, 1, 1);
    CommonDialogState seen;
    t.dialogs.expectShowOpen([&](CommonDialogState& d) {
        seen = d;
        d.FileName = newPath;
    });
    f.mnuFileSaveAs.press();

    EXPECT_EQ(seen.InitDir, QDir::homePath());
    // Save As's filter names signatur.pce in its first entry, where Select's names signature.pce.
    EXPECT_EQ(
        seen.Filter,
        kUnixFilter +
            QString(kFiveFilters).replace(QStringLiteral("signature.pce"), QStringLiteral("signatur.pce")));
    EXPECT_EQ(seen.Flags, 2105350 | kForceShowHidden);
    EXPECT_EQ(seen.DialogTitle, QStringLiteral("Save your Signature File As:"));
    EXPECT_EQ(bytesOf(newPath), QByteArray("Jo\nFirst tagline\n"));
    EXPECT_EQ(t->gSig.SigFileName, newPath);
    EXPECT_EQ(f.sbTop.panel(1), QStringLiteral("Sig = ") + newPath) << "one blank after the equals sign";
    EXPECT_EQ(t->state.gNeedSaveAs, 0);
    EXPECT_EQ(t->state.gLastChange, QDate(2026, 7, 1));
    // Record 1, because "First tagline" is the first row SetUp put in the database.
    EXPECT_EQ(t->state.gRecord, 1);
    EXPECT_TRUE(f.cmdReload.enabled());
}

// FilterIndex lives on the shared CommonDialog1: Select leaves it at 1 and Save As does not reset
// it, so a 4 chosen in one Save As is still there in the next.
TEST_F(SignatureCommands, SaveAsLeavesTheFilterIndexTheLastUseLeft) {
    cancelDialog();
    f.mnuFileSelect.press();
    EXPECT_EQ(f.CommonDialog1.FilterIndex, 1);
    // The user moves to "Text Files" while choosing the new name.
    t.dialogs.expectShowOpen([&](CommonDialogState& d) {
        EXPECT_EQ(d.FilterIndex, 1);
        d.FilterIndex = 4;
        d.FileName = newPath;
    });
    // The first Save As goes through to the tagline look-up, which finds no row here and shows
    // this box.
    t.dialogs.expectMsgBox(QStringLiteral("No Match on seek"), 0, QStringLiteral("TaglineRS.Seek error"));
    f.mnuFileSaveAs.press();
    // This answer picks no file, so the second Save As ends at the dialog and shows no box.
    t.dialogs.expectShowOpen([](CommonDialogState& d) { EXPECT_EQ(d.FilterIndex, 4); });
    f.mnuFileSaveAs.press();
}

// A cancel writes nothing; with a name in place gNeedSaveAs stays 0, and without one the -1
// remains.
TEST_F(SignatureCommands, SaveAsCancelledSavesNothingAndRequiresSaveAsOnlyWithoutAName) {
    cancelDialog();
    f.sbTop.setPanel(1, QStringLiteral("Sig =  ") + sigPath);
    f.mnuFileSaveAs.press();
    EXPECT_EQ(t->gSig.SigFileName, sigPath);
    EXPECT_EQ(f.sbTop.panel(1), QStringLiteral("Sig =  ") + sigPath);
    EXPECT_EQ(t->state.gNeedSaveAs, 0);
    EXPECT_FALSE(QFile::exists(sigPath));

    t->gSig.SigFileName.clear();
    t->state.gNeedSaveAs = -1;
    cancelDialog();
    f.mnuFileSaveAs.press();
    EXPECT_EQ(t->state.gNeedSaveAs, -1);
}

// Under a folder that does not exist the write fails with the moved-file box, yet the name is
// kept, gLastChange takes the clock's day and Reload is enabled.
TEST_F(SignatureCommands, SaveAsIntoAMissingFolderReportsButStillDatesTheChange) {
    const QString nowhere = t.path(QStringLiteral("gone/signatur.pce"));
    t.clock.moment = QDateTime(QDate(2026, 5, 2), QTime(8, 0));
    f.cmdReload.setEnabled(false);
    chooseFile(nowhere);
    t.dialogs.expectMsgBox(
        QStringLiteral(
            "The sig file stored in the registry has been moved or deleted. Reselect your Sig file."),
        17, QStringLiteral("Pemlyn Error # 76"));
    f.mnuFileSaveAs.press();
    EXPECT_EQ(t->gSig.SigFileName, nowhere);
    EXPECT_EQ(t->state.gLastChange, QDate(2026, 5, 2));
    EXPECT_TRUE(f.cmdReload.enabled());
}

// A save writes the draft box as it stands, with LF breaks, to the file; the body cache comes from
// the editor and the tag cache from the tagline list's text, untrimmed, while the look-up trims,
// so "  Second tagline " finds row 2.
TEST_F(SignatureCommands, SaveSigWritesTheDraftAsItStandsAndTheCachesFromEditorAndList) {
    f.txtDisplay.setText(QStringLiteral("Old body\r\nFirst tagline"));
    f.txtSignatureEditor.setText(QStringLiteral("New body"));
    f.dbcTagline.setText(QStringLiteral("  Second tagline "));
    f.cmdSaveSig.press();
    EXPECT_EQ(bytesOf(sigPath), QByteArray("Old body\nFirst tagline\n"));
    EXPECT_EQ(bytesOf(t->state.gSigCachePath), QByteArray("New body\r\n"));
    EXPECT_EQ(bytesOf(t->state.gTagCachePath), QByteArray("  Second tagline \r\n")) << "untrimmed";
    EXPECT_EQ(t->state.gRecord, 2) << "the look-up trims the blanks";

    // "&Reload" then brings the new body from the cache.
    f.txtSignatureEditor.setText(QString());
    // Reload takes body and tagline from the two caches, so the untrimmed tagline reaches the
    // draft.
    f.cmdReload.press();
    EXPECT_EQ(f.txtSignatureEditor.text(), QStringLiteral("New body"));
    EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("New body\r\n  Second tagline "));

    // The File menu's "Save Signature File" is the same button.
    f.txtDisplay.setText(QStringLiteral("New body\r\nSecond tagline"));
    // mnuFileSave runs the same save as cmdSaveSig.
    f.mnuFileSave.press();
    EXPECT_EQ(bytesOf(sigPath), QByteArray("New body\nSecond tagline\n"));
}

TEST_F(SignatureCommands, DisplayDraftTrimsTheTaglineAndTouchesNothingElse) {
    struct Case {
        QString editor, list, draft;
    };
    // Display joins the editor's text, CR LF and the list's text with blanks trimmed, even when a
    // side is empty; "\ttab stays " loses its trailing blank but keeps its leading tab.
    const Case cases[] = {
        {QStringLiteral("Body"), QStringLiteral("  tag  "), QStringLiteral("Body\r\ntag")},
        {QStringLiteral("Body"), QString(), QStringLiteral("Body\r\n")},
        {QString(), QStringLiteral("tag"), QStringLiteral("\r\ntag")},
        {QStringLiteral("Two\r\nlines"), QStringLiteral("\ttab stays "),
         QStringLiteral("Two\r\nlines\r\n\ttab stays")},
    };
    t->gSig.Signature = QStringLiteral("kept");
    t->gSig.Tag = QStringLiteral("kept too");
    for (const Case& c : cases) {
        f.txtSignatureEditor.setText(c.editor);
        f.dbcTagline.setText(c.list);
        f.cmdSignatureDisplay.press();
        EXPECT_EQ(f.txtDisplay.text(), c.draft);
    }
    EXPECT_EQ(t->gSig.Signature, QStringLiteral("kept"));
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("kept too"));
}

// With neither a cache nor a file at the name, Reload rebuilds editor and draft from Signature and
// Tag as they are.
TEST_F(SignatureCommands, ReloadWithoutAnyFileRebuildsFromTheRecord) {
    t->gSig.SigFileName = t.path(QStringLiteral("nothing.pce"));
    t->gSig.Signature = QStringLiteral("Body");
    t->gSig.Tag = QStringLiteral("Tag");
    f.txtDisplay.setText(QStringLiteral("something else"));
    f.txtSignatureEditor.setText(QStringLiteral("edited"));
    f.cmdReload.press();
    EXPECT_EQ(t->gSig.Signature, QStringLiteral("Body"));
    EXPECT_EQ(t->gSig.Tag, QStringLiteral("Tag"));
    EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("Body\r\nTag"));
    EXPECT_EQ(f.txtSignatureEditor.text(), QStringLiteral("Body"));
}

// Clear empties the editor only; the draft and Signature stay as they were.
TEST_F(SignatureCommands, ClearEditorEmptiesOnlyTheEditorAlsoFromTheContextMenu) {
    t->gSig.Signature = QStringLiteral("Body");
    f.txtSignatureEditor.setText(QStringLiteral("Body"));
    f.txtDisplay.setText(QStringLiteral("Body\r\nTag"));
    f.cmdSignatureClear.setEnabled(false);  // the context menu runs the button's action all the same
    // cmnuClear is the context menu's item for the same action.
    f.cmnuClear.press();
    EXPECT_EQ(f.txtSignatureEditor.text(), QString());
    EXPECT_EQ(f.txtDisplay.text(), QStringLiteral("Body\r\nTag"));
    EXPECT_EQ(t->gSig.Signature, QStringLiteral("Body"));
}

// The caches must stay readable: what the next start would refuse is not written at all.
TEST_F(SignatureCommands, ABodyLargerThanTheProgramReadsBackIsRefusedBeforeAnythingIsWritten) {
    // Old contents, so the checks can show that the refused save left them byte for byte.
    writeBytes(sigPath, "Old\r\nFirst tagline\r\n");
    writeBytes(t->state.gSigCachePath, "Old\r\n");
    const QByteArray sigBefore = bytesOf(sigPath);
    const QString tooLarge(int(kMaxTextFileBytes) - 1, QLatin1Char('x'));  // with its CR LF one byte over
    f.txtSignatureEditor.setText(tooLarge);
    f.dbcTagline.setText(QStringLiteral("First tagline"));
    f.txtDisplay.setText(tooLarge + kCrLf + QStringLiteral("First tagline"));
    t.dialogs.expectMsgBox(
        QStringLiteral("The signature is larger than 1 MB and was not saved. Shorten it and save again."), 16,
        QStringLiteral("Pemlyn Error"));
    f.cmdSaveSig.press();
    EXPECT_EQ(bytesOf(sigPath), sigBefore);
    EXPECT_EQ(bytesOf(t->state.gSigCachePath), QByteArray("Old\r\n"));
    EXPECT_FALSE(QFile::exists(t->state.gTagCachePath));

    // One byte less fits, and reads back.
    // The largest body whose whole signature file (body, line break, tagline, line break) still fits.
    const QString tag = QStringLiteral("First tagline");
    // Worked: minus 4 for two CR LF pairs and minus 13 for "First tagline", so body, break,
    // tagline and break add up to exactly kMaxTextFileBytes.
    const QString largest(int(kMaxTextFileBytes) - 4 - tag.size(), QLatin1Char('x'));
    f.txtSignatureEditor.setText(largest);
    f.txtDisplay.setText(largest + kCrLf + tag);
    f.cmdSaveSig.press();
    // The limit counts the program's own CR LF form; the file's LF breaks make it two bytes shorter.
    EXPECT_EQ(bytesOf(sigPath).size(), kMaxTextFileBytes - 2);
    // Cleared first, so the check shows StripSig took the body back from the cache and not from a
    // value left over.
    t->gSig.Signature.clear();
    t->gSig.StripSig();
    EXPECT_EQ(t->gSig.Signature, largest);
}

}  // namespace
}  // namespace pemlyn::test
