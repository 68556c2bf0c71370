// The note the status bar shows for a few seconds after a command that wrote something without a
// box saying so; a command that failed, or whose box speaks already, leaves none.
#include "app/wiring.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"
#include "support/test_app.h"
#include "tagdb/dbmenu.h"
#include "tagdb/editor.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace pemlyn::test {
namespace {

// Fixture: six taglines, a named signature file and its two caches, the body "Jo" and the tagline
// "Banana", with a draft displayed before each command runs.
class StatusNotes : public ::testing::Test {
  public:  // the cases below reach them through a reference
    void SetUp() override {
        const QString db = t.path(QStringLiteral("tags.mdb"));
        // Six: "Change Tag Now!" needs five at least.
        makeTaglineFile(db, {QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("Cherry"),
                             QStringLiteral("Elder"), QStringLiteral("Fig"), QStringLiteral("Grape")});
        t->gSig.OpenDB(db);
        ASSERT_EQ(t->gSig.DBIsOpen, -1);
        sigFile = t.path(QStringLiteral("signature"));
        t->gSig.SigFileName = sigFile;
        t->state.gNeedSaveAs = 0;
        t->state.gSigCachePath = t.path(QStringLiteral("QV-0032.SMV"));
        t->state.gTagCachePath = t.path(QStringLiteral("QV-0033.SMV"));
        f.txtSignatureEditor.setText(QStringLiteral("Jo"));
        f.dbcTagline.setText(QStringLiteral("Banana"));
        // Pressed once so every command below starts from a displayed draft.
        f.cmdSignatureDisplay.press();
    }

    TestApp t;
    FrmMain& f = t->frmMain;
    QString sigFile;
};

TEST_F(StatusNotes, EachCommandThatWritesSaysWhatItWrote) {
    const struct {
        const char* command;
        std::function<void(StatusNotes&)> run;
        QString note;
    } cases[] = {
        {"Save Sig", [](StatusNotes& s) { s.f.cmdSaveSig.press(); },
         QStringLiteral("Signature saved to ") + sigFile},
        {"File menu save", [](StatusNotes& s) { s.f.mnuFileSave.press(); },
         QStringLiteral("Signature saved to ") + sigFile},
        {"Save Settings", [](StatusNotes& s) { s.f.mnuFileSaveSettings.press(); },
         QStringLiteral("Settings saved; signature saved to ") + sigFile},
        {"Change Tag Now!", [](StatusNotes& s) { s.f.cmnuChangeTag.press(); },
         QStringLiteral("Signature saved to ") + sigFile},
        {"Save Tag",
         [](StatusNotes& s) {
             // In add mode, cmdVariable saves the typed tagline.
             s.f.cmdAdd.press();
             s.f.txtTaglineEdit.setText(QStringLiteral("Damson"));
             s.f.cmdVariable.press();
         },
         QStringLiteral("Tagline added")},
        {"Save Edits",
         [](StatusNotes& s) {
             // In edit mode, the first cmdVariable press takes up the chosen tagline and the
             // second saves the edited text.
             s.f.cmdEdit.press();
             s.f.dbcTagline.setText(QStringLiteral("Apple"));
             s.f.cmdVariable.press();
             s.f.txtTaglineEdit.setText(QStringLiteral("Apple pie"));
             s.f.cmdVariable.press();
         },
         QStringLiteral("Tagline changed")},
        {"Delete Tag",
         [](StatusNotes& s) {
             s.f.cmdDelete.press();
             s.f.dbcTagline.setText(QStringLiteral("Cherry"));
             s.f.cmdVariable.press();
         },
         QStringLiteral("Tagline deleted: Ctrl+Z in the tagline list brings it back")},
        {"Undo Delete", [](StatusNotes& s) { s.f.cmnuUndoDelete.press(); },
         QStringLiteral("Tagline brought back")},
        {"Save DB as",
         [](StatusNotes& s) {
             // Answered "Copy.mdb": the copy lands in the home directory under that name.
             s.t.dialogs.expectInputBox(kNewDatabasePrompt, QStringLiteral("Copying the Open Database"),
                                        QStringLiteral("Copy.mdb"));
             s.f.mnuDBSaveAs.press();
         },
         QStringLiteral("Database copied to ") + t.path(QStringLiteral("Copy.mdb"))},
        {"Create DB",
         [](StatusNotes& s) {
             // Answered "Fresh", and ".mdb" is added to the name.
             s.t.dialogs.expectInputBox(kNewDatabasePrompt, QStringLiteral("Creating New Database"),
                                        QStringLiteral("Fresh"));
             s.f.mnuDBCreate.press();
         },
         QStringLiteral("Database created: ") + t.path(QStringLiteral("Fresh.mdb"))},
    };
    // The cases share one fixture in order, so Undo Delete brings back the Cherry just deleted,
    // and Fresh.mdb stays open for the panel check after the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The note is cleared and the count taken so that this case's note is what gets read; the
        // count must rise even when two cases give the same text.
        f.sbTop.clearMessage();
        const int before = f.sbTop.messageCount();
        c.run(*this);
        EXPECT_EQ(f.sbTop.message(), c.note);
        EXPECT_GT(f.sbTop.messageCount(), before);
        EXPECT_TRUE(t.dialogs.done());
    }
    // The panels stay what they were: the note is over them, not in them.
    EXPECT_EQ(f.sbTop.panel(1), QString());
    EXPECT_EQ(f.sbTop.panel(2), QStringLiteral("DB =  ") + t.path(QStringLiteral("Fresh.mdb")));
    QFile file(sigFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file begins with the body "Jo", ending in LF.
    EXPECT_TRUE(file.readAll().startsWith("Jo\n"));
}

TEST_F(StatusNotes, ACommandThatFailedOrThatABoxReportsLeavesNoNote) {
    const struct {
        const char* command;
        std::function<void(StatusNotes&)> run;
    } cases[] = {
        {"Save Sig without a file",
         [](StatusNotes& s) {
             // No file for this case; restored afterwards so the later cases have one.
             s.t->state.gNeedSaveAs = -1;
             s.t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must use Save As"), 16,
                                      QStringLiteral("No Filename Selected"));
             s.f.cmdSaveSig.press();
             s.t->state.gNeedSaveAs = 0;
         }},
        {"Save Tag refused",
         [](StatusNotes& s) {
             s.f.cmdAdd.press();
             // 256 characters, one over the limit, so the save is refused.
             s.f.txtTaglineEdit.setText(QString(256, QLatin1Char('x')));
             s.t.dialogs.expectMsgBox(QStringLiteral("Only 255 characters allowed, try a shorter tag!"), 17,
                                      QStringLiteral("Critical Error in Tagline Mantenance"));
             s.f.cmdVariable.press();
             // Cancel leaves add mode so the next case does not start in it.
             s.f.cmdCancel.press();
         }},
        {"Delete of a text not stored",
         [](StatusNotes& s) {
             s.f.cmdDelete.press();
             s.f.dbcTagline.setText(QStringLiteral("Durian"));
             s.t.dialogs.expectMsgBox(QStringLiteral("Can't find the tagline"), 16,
                                      QStringLiteral("Error: Missing Tagline"));
             s.f.cmdVariable.press();
             s.f.cmdCancel.press();
         }},
        {"Undo with nothing deleted", [](StatusNotes& s) { s.f.cmnuUndoDelete.press(); }},
        {"Create DB cancelled",
         [](StatusNotes& s) {
             // An empty answer cancels the creation.
             s.t.dialogs.expectInputBox(kNewDatabasePrompt, QStringLiteral("Creating New Database"),
                                        QString());
             s.f.mnuDBCreate.press();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const int before = f.sbTop.messageCount();
        c.run(*this);
        // No new note and an empty message: neither a failure nor a command reported by a box
        // leaves a note.
        EXPECT_EQ(f.sbTop.messageCount(), before);
        EXPECT_TRUE(f.sbTop.message().isEmpty());
        EXPECT_TRUE(t.dialogs.done());
    }
}

}  // namespace
}  // namespace pemlyn::test
