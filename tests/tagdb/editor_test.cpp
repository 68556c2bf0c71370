// The tagline editor through the main window's buttons: its states, every box and result text, on a
// real tagline database.
#include "tagdb/editor.h"
#include "support/engine_support.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// The one refusal box the tests expect for a text over 255 characters, for an emptied box, and for
// a Save Tag whose pending record was dropped; kRefusedTitle is always its title.
const QString kRefused = QStringLiteral("Only 255 characters allowed, try a shorter tag!");
const QString kRefusedTitle = QStringLiteral("Critical Error in Tagline Mantenance");
// Result text of a successful Save Tag, which also leaves the multi-purpose button disabled and
// the three action buttons enabled again.
const QString kSaved = QStringLiteral("Tagline saved, click the '>|' button above to see it");

// The editor's buttons as the user sees them.
struct Buttons {
    // One flag is enough because buttons() checks that the three action buttons always share one
    // enabled state.
    bool actions;  // "&Add", "&Edit" and "&Delete" together
    // Enabled state of cmdVariable, the multi-purpose button whose caption names the command it
    // will carry out.
    bool variable;
    QString caption;
    // The defaulted comparison lets EXPECT_EQ check all three fields at once, and PrintTo below
    // makes a failing comparison print readable values.
    bool operator==(const Buttons&) const = default;
};
// GoogleTest finds this overload by argument-dependent lookup because it lives in the same
// namespace as Buttons.
void PrintTo(const Buttons& b, std::ostream* os) {
    *os << "{actions " << b.actions << ", variable " << b.variable << " \"" << b.caption.toStdString()
        << "\"}";
}

// Each test gets a fresh TestApp with its main window and a database holding three taglines, so
// record numbers in expectations start from "4" for the first addition.
class TaglineEditor : public ::testing::Test {
  protected:
    TestApp t;
    // This reference is bound while the fixture is built, so it relies on t being declared, and
    // therefore constructed, before it.
    FrmMain& f = t->frmMain;
    // Counts the databases opened so far, so that each open() writes a new file: SetUp writes
    // tags1.mdb and the first open() inside a test writes tags2.mdb.
    int files = 0;

    void SetUp() override {
        open({QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("Cherry")});
    }

    // Opens a new database holding `texts` as records 1, 2, 3 ...
    void open(const QStringList& texts) {
        // The counter is incremented before use, so no two calls in one test ever share a file
        // name.
        const QString db = t.path(QStringLiteral("tags%1.mdb").arg(++files));
        makeTaglineFile(db, texts);
        t->gSig.OpenDB(db);
        // This fatal assertion in a helper returns from open() only, not from the test that called
        // it.
        ASSERT_EQ(t->gSig.DBIsOpen, -1);
    }

    Buttons buttons() const {
        // These two checks make a test fail if the action buttons ever disagree, instead of hiding
        // it behind the single flag returned.
        EXPECT_EQ(f.cmdAdd.enabled(), f.cmdEdit.enabled());
        EXPECT_EQ(f.cmdAdd.enabled(), f.cmdDelete.enabled());
        return {f.cmdAdd.enabled(), f.cmdVariable.enabled(), f.cmdVariable.caption()};
    }

    // Every tagline as stored, by record number.
    QStringList stored() {
        // Each entry is "number text", for example "4 Date", so a test can check both the number
        // given and the text kept.
        QStringList texts;
        // Walks a clone of the shared recordset, ordered by the RecordID index, so the result
        // comes in record-number order.
        auto rs = engine::deref(t->gSig.recordset()).Clone();
        rs->setIndex(QStringLiteral("RecordID"));
        // MoveFirst is skipped when the clone has no records, so an empty table gives an empty
        // list.
        if (!rs->eof()) {
            for (rs->MoveFirst(); !rs->eof(); rs->MoveNext()) {
                texts << QStringLiteral("%1 %2")
                             .arg(rs->Value(QStringLiteral("ID")).toInt())
                             .arg(rs->Value(QStringLiteral("TagText")).toString());
            }
        }
        return texts;
    }

    // The three steps a user takes to add a tagline; the caller must script any message box before
    // calling, since the box appears during the final press.
    void add(const QString& text) {
        f.cmdAdd.press();
        f.txtTaglineEdit.setText(text);
        f.cmdVariable.press();
    }
};

// "&Save" is not a caption the editor acts on, so the press changes no button and shows no box.
TEST_F(TaglineEditor, TheMultiPurposeButtonDoesNothingWhileItShowsItsDesignCaption) {
    f.cmdVariable.setCaption(QStringLiteral("&Save"));
    f.cmdVariable.press();
    EXPECT_EQ(buttons(), (Buttons{true, true, QStringLiteral("&Save")}));
    EXPECT_TRUE(t.dialogs.shown().empty());
}

// Runs a whole addition: the prompt text, the buttons while adding, the saved text, and the new
// record numbered 4 after the three from SetUp.
TEST_F(TaglineEditor, AddStoresTheTypedTaglineUnderTheNextNumber) {
    f.cmdAdd.press();
    EXPECT_EQ(f.txtTaglineEdit.text(), QStringLiteral("Enter your new Tagline here and click on 'Save Tag'"));
    EXPECT_EQ(buttons(), (Buttons{false, true, QStringLiteral("Save Tag")}));
    f.txtTaglineEdit.setText(QStringLiteral("Date"));
    f.cmdVariable.press();
    EXPECT_EQ(f.txtTaglineEdit.text(), kSaved);
    EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Save Tag")}));
    EXPECT_EQ(stored().last(), QStringLiteral("4 Date"));
    // The list re-read the table: its last record is the new one.
    f.dtaTagline.MoveLast();
    EXPECT_EQ(f.dbcTagline.text(), QStringLiteral("Date"));
}

// Pressing Save Tag with the prompt still in the box asks first; the test reads gDialogResult as 1
// after OK and 2 after Cancel.
TEST_F(TaglineEditor, ThePromptItselfIsStoredOnlyAfterTheQuestion) {
    f.cmdAdd.press();
    t.dialogs.expectMsgBox(QStringLiteral("Do you really want to use this text?"), 65,
                           QStringLiteral("Your about to use the wrong text"), mb::Ok);
    f.cmdVariable.press();
    // Accepted: the prompt itself becomes record 4.
    EXPECT_EQ(t->state.gDialogResult, 1);
    EXPECT_EQ(stored().last(), QStringLiteral("4 ") + kAddPrompt);

    // Declined: nothing stored, and only "&Cancel" leads on.
    f.cmdAdd.press();
    t.dialogs.expectMsgBox(QStringLiteral("Do you really want to use this text?"), 65,
                           QStringLiteral("Your about to use the wrong text"), mb::Cancel);
    f.cmdVariable.press();
    // Declined: the box is emptied and every button except Cancel stays disabled until Cancel is
    // pressed.
    EXPECT_EQ(t->state.gDialogResult, 2);
    EXPECT_EQ(f.txtTaglineEdit.text(), QString());
    EXPECT_EQ(buttons(), (Buttons{false, false, QStringLiteral("Save Tag")}));
    EXPECT_EQ(stored().size(), 4);
    f.cmdCancel.press();
    EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Save Tag")}));
}

// What comes of "Save Tag": stored; refused and emptied; or refused with the text kept in the box
// and the editor still adding, so that the user can mend it.
enum class Outcome { Stored, Refused, TooLong, Duplicate };

// Table of texts typed after Add, each with the outcome the editor must give, checked against a
// snapshot of the table taken before the case.
TEST_F(TaglineEditor, WhatTheDatabaseRefusesIsSaidAndNothingIsStored) {
    struct Case {
        const char* what;
        QString text;
        Outcome outcome;
    };
    // The cases probe the 255-character limit from both sides and count each CR LF pair as two:
    // 127 + 65 × 2 = 257 is refused, 125 + 65 × 2 = 255 is stored.
    const Case cases[] = {
        {"256 characters", QString(256, QLatin1Char('x')), Outcome::TooLong},
        {"300 characters, pasted", QString(300, QLatin1Char('p')), Outcome::TooLong},
        {"255 characters", QString(255, QLatin1Char('y')), Outcome::Stored},
        {"a stored tagline in other letter case", QStringLiteral("bANANA"), Outcome::Duplicate},
        {"an emptied box", QString(), Outcome::Refused},
        {"the prompt with one character changed", QString(kAddPrompt).replace(0, 1, QStringLiteral("e")),
         Outcome::Stored},
        {"the prompt with a space added", kAddPrompt + QStringLiteral(" "), Outcome::Stored},
        {"line breaks count two each",
         QString(127, QLatin1Char('z')) + QString(QStringLiteral("\r\n")).repeated(65), Outcome::TooLong},
        {"line breaks within the limit",
         QString(125, QLatin1Char('w')) + QString(QStringLiteral("\r\n")).repeated(65), Outcome::Stored},
    };
    // Counts focus requests on the edit box: Add makes one, and a refusal that keeps the text
    // makes a second, which is why the kept cases expect 2.
    int focus = 0;
    QObject::connect(&f.txtTaglineEdit, &TextBoxState::focusRequested, [&focus] { ++focus; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = stored();
        // The list is put on Apple first, so after a duplicate the check that it shows "Banana"
        // proves the editor moved it to the stored tagline.
        f.dtaTagline.MoveFirst();
        switch (c.outcome) {
            case Outcome::Stored:
                break;
            case Outcome::Refused:
            case Outcome::TooLong:
                // The expected box is scripted before add() because it appears inside the Save Tag
                // press.
                t.dialogs.expectMsgBox(kRefused, 17, kRefusedTitle);
                break;
            case Outcome::Duplicate:
                t.dialogs.expectMsgBox(QStringLiteral("That tagline is already in the database."), 48,
                                       QStringLiteral("Tagline Already Stored"));
                break;
        }
        // Reset per case so each count covers only this case's Add and Save Tag.
        focus = 0;
        add(c.text);
        // Confirms every scripted box was shown, and for a stored text that no box was expected at
        // all.
        EXPECT_TRUE(t.dialogs.done());
        switch (c.outcome) {
            case Outcome::Stored:
                EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Save Tag")}));
                EXPECT_EQ(f.txtTaglineEdit.text(), kSaved);
                ASSERT_EQ(stored().size(), before.size() + 1);
                EXPECT_TRUE(stored().last().endsWith(c.text));
                break;
            case Outcome::Refused:
                EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Save Tag")}));
                EXPECT_EQ(f.txtTaglineEdit.text(), QString());
                EXPECT_EQ(stored(), before);
                break;
            case Outcome::TooLong:
            case Outcome::Duplicate:
                // Still adding, the text kept and the caret back in the box (after "&Add" put it there).
                EXPECT_EQ(buttons(), (Buttons{false, true, QStringLiteral("Save Tag")}));
                EXPECT_EQ(f.txtTaglineEdit.text(), c.text);
                EXPECT_EQ(focus, 2);
                EXPECT_EQ(stored(), before);
                if (c.outcome == Outcome::Duplicate) {
                    EXPECT_EQ(f.dbcTagline.text(), QStringLiteral("Banana")) << "the stored one is shown";
                }
                // Leaves the adding state so the next case's Add starts from rest.
                f.cmdCancel.press();
                break;
        }
    }
    // A refused record is not kept pending: the next add stores its own text only.
    add(QStringLiteral("After the refusals"));
    // The new record carries only the text typed now, not the text of any earlier refused case.
    EXPECT_TRUE(stored().last().endsWith(QStringLiteral(" After the refusals")));
}

// After a refusal of 300 characters the editor stays in adding with the text kept, so replacing it
// with 255 characters and pressing again stores record 4 without pressing Add again.
TEST_F(TaglineEditor, AnOverLongTaglineCanBeShortenedAndStoredWithoutStartingAgain) {
    f.cmdAdd.press();
    f.txtTaglineEdit.setTextFromUser(QString(300, QLatin1Char('s')));
    t.dialogs.expectMsgBox(kRefused, 17, kRefusedTitle);
    f.cmdVariable.press();
    f.txtTaglineEdit.setTextFromUser(QString(255, QLatin1Char('s')));
    f.cmdVariable.press();
    EXPECT_EQ(f.txtTaglineEdit.text(), kSaved);
    EXPECT_EQ(stored().last(), QStringLiteral("4 ") + QString(255, QLatin1Char('s')));
}

// The counter label shows length/255 only while a text is being typed or edited; a CR LF pair
// counts two, so "two\r\nlines" is 3 + 2 + 5 = 10.
TEST_F(TaglineEditor, AddingAndEditingShowHowManyOfThe255CharactersTheTextTakes) {
    const LabelState& count = f.lblTagCount;
    EXPECT_FALSE(count.visible());
    f.cmdAdd.press();
    EXPECT_TRUE(count.visible());
    EXPECT_EQ(count.caption(), QStringLiteral("%1/255").arg(kAddPrompt.size()));
    f.txtTaglineEdit.setTextFromUser(QStringLiteral("Typed"));  // as the user types
    EXPECT_EQ(count.caption(), QStringLiteral("5/255"));
    f.txtTaglineEdit.setTextFromUser(QString(300, QLatin1Char('p')));
    EXPECT_EQ(count.caption(), QStringLiteral("300/255"));
    f.txtTaglineEdit.setTextFromUser(QStringLiteral("two\r\nlines"));
    EXPECT_EQ(count.caption(), QStringLiteral("10/255")) << "a line break counts two";
    f.cmdVariable.press();
    EXPECT_FALSE(count.visible()) << "stored: at rest";

    f.cmdEdit.press();
    // Edit first asks the user to choose a tagline, so the counter stays hidden until Paste puts
    // "Cherry" (6 characters) in the box.
    EXPECT_FALSE(count.visible()) << "choosing, not editing";
    f.dbcTagline.setText(QStringLiteral("Cherry"));
    f.cmdVariable.press();
    EXPECT_TRUE(count.visible());
    EXPECT_EQ(count.caption(), QStringLiteral("6/255"));
    f.cmdCancel.press();
    EXPECT_FALSE(count.visible());
}

// Cancel after Add empties the box, and a later command that works on the table must not store the
// abandoned record either.
TEST_F(TaglineEditor, CancelAfterAddWritesNothing) {
    f.cmdAdd.press();
    f.txtTaglineEdit.setText(QStringLiteral("Never stored"));
    f.cmdCancel.press();
    EXPECT_EQ(f.txtTaglineEdit.text(), QString());
    EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Save Tag")}));
    // Another command on the table now must not write the abandoned record either.
    t.dialogs.expectMsgBox(QStringLiteral("No Match on seek"), 0, QStringLiteral("TaglineRS.Seek error"));
    t->state.gNeedSaveAs = 0;
    t->gSig.SigFileName = t.path(QStringLiteral("sig.txt"));
    t->gSig.SaveSig();
    EXPECT_EQ(stored().size(), 3);
}

// The pending record lives in the shared recordset: a tag change in between drops it.
TEST_F(TaglineEditor, ATagChangeBetweenAddAndSaveTagDropsThePendingRecord) {
    // Six records, so the sequential tag change has other records to move to while a record is
    // pending.
    open({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"), QStringLiteral("Four"),
          QStringLiteral("Five"), QStringLiteral("Six")});
    f.cmdAdd.press();
    f.txtTaglineEdit.setText(QStringLiteral("Seven"));
    t->state.gSequencer = Sequencer::Sequential;
    t->gSig.ChangeTag();
    t.dialogs.expectMsgBox(kRefused, 17, kRefusedTitle);
    // The pending record was dropped by ChangeTag, so Save Tag gives the refusal box, stores
    // nothing and returns the buttons to rest.
    f.cmdVariable.press();
    EXPECT_EQ(stored().size(), 6);
    EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Save Tag")}));
}

// Paste fixes which tagline Save Edits changes: neither the timer's tag change to record 4 nor
// choosing "Five" in the list redirects the edit away from record 3.
TEST_F(TaglineEditor, PasteThenSaveEditsChangesThePastedTaglineWhateverMovedTheTableBetween) {
    open({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"), QStringLiteral("Four"),
          QStringLiteral("Five"), QStringLiteral("Six")});
    int focus = 0;
    QObject::connect(&f.txtTaglineEdit, &TextBoxState::focusRequested, [&focus] { ++focus; });
    f.cmdEdit.press();
    EXPECT_EQ(f.txtTaglineEdit.text(),
              QStringLiteral("Select the Tagline you want to edit and click on 'Paste'"));
    EXPECT_EQ(buttons(), (Buttons{false, true, QStringLiteral("Paste")}));
    // Found although typed in lower case; the edit box then holds the text as typed, not as
    // stored.
    f.dbcTagline.setText(QStringLiteral("three"));  // typed, in other letter case
    f.cmdVariable.press();
    EXPECT_EQ(f.txtTaglineEdit.text(), QStringLiteral("three"));
    EXPECT_EQ(buttons(), (Buttons{false, true, QStringLiteral("Save Edits")}));
    // Paste puts the caret in the edit box once.
    EXPECT_EQ(focus, 1);

    // The timer's tag change and another tagline chosen in the list in between.
    t->state.gSequencer = Sequencer::Sequential;
    t->state.gRecord = 4;
    t->gSig.ChangeTag();
    f.dbcTagline.setText(QStringLiteral("Five"));
    f.txtTaglineEdit.setText(QStringLiteral("Three, edited"));
    f.cmdVariable.press();
    EXPECT_EQ(f.txtTaglineEdit.text(), QStringLiteral("Edits to the tagline have been saved"));
    EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Save Edits")}));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1 One"), QStringLiteral("2 Two"),
                                     QStringLiteral("3 Three, edited"), QStringLiteral("4 Four"),
                                     QStringLiteral("5 Five"), QStringLiteral("6 Six")}));
}

// An empty text, an absent one and a 300-character one all fail to match; the editor then disables
// every button but Cancel, and Cancel restores the action buttons.
TEST_F(TaglineEditor, PasteOfATextThatIsNotStoredBlocksTheEditor) {
    for (const QString& text : {QString(), QStringLiteral("Durian"), QString(300, QLatin1Char('q'))}) {
        f.cmdEdit.press();
        f.dbcTagline.setText(text);
        t.dialogs.expectMsgBox(QStringLiteral("Can't find the tagline"), 16,
                               QStringLiteral("Error: Missing Tagline"));
        f.cmdVariable.press();
        EXPECT_EQ(buttons(), (Buttons{false, false, QStringLiteral("Paste")}));
        EXPECT_EQ(f.txtTaglineEdit.text(), kEditPrompt);
        f.cmdCancel.press();
        EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Paste")}));
    }
}

// Each refused text leaves "Banana" and the other records unchanged; an empty text shows the same
// box as a too-long one.
TEST_F(TaglineEditor, ARefusedSaveEditsLeavesTheStoredTaglineAsItWas) {
    const QString tooLong(256, QLatin1Char('x'));
    for (const QString& text : {tooLong, QString(), QStringLiteral("CHERRY")}) {
        SCOPED_TRACE(text.toStdString());
        f.cmdEdit.press();
        f.dbcTagline.setText(QStringLiteral("Banana"));
        f.cmdVariable.press();
        f.txtTaglineEdit.setText(text);
        // Too long and duplicate texts stay in the box with only the multi-purpose button enabled,
        // so they can be mended; an emptied box ends editing with the action buttons enabled.
        const bool mendable = !text.isEmpty();
        if (text == tooLong || text.isEmpty()) {
            t.dialogs.expectMsgBox(kRefused, 17, kRefusedTitle);
        } else {
            t.dialogs.expectMsgBox(QStringLiteral("That tagline is already in the database."), 48,
                                   QStringLiteral("Tagline Already Stored"));
        }
        f.cmdVariable.press();
        EXPECT_EQ(stored(), (QStringList{QStringLiteral("1 Apple"), QStringLiteral("2 Banana"),
                                         QStringLiteral("3 Cherry")}));
        // The too long and the duplicate text stay in the box, still being edited.
        EXPECT_EQ(f.txtTaglineEdit.text(), mendable ? text : QString());
        EXPECT_EQ(buttons(), (Buttons{!mendable, mendable, QStringLiteral("Save Edits")}));
        f.cmdCancel.press();
    }
    // A change of letter case only is the same tagline, and is stored.
    f.cmdEdit.press();
    f.dbcTagline.setText(QStringLiteral("Banana"));
    f.cmdVariable.press();
    f.txtTaglineEdit.setText(QStringLiteral("BANANA"));
    f.cmdVariable.press();
    EXPECT_EQ(stored()[1], QStringLiteral("2 BANANA"));
}

// The record being edited is deleted behind the editor's back, so Save Edits must report it
// missing and write nothing.
TEST_F(TaglineEditor, SaveEditsOfATaglineDeletedMeanwhileWritesNothing) {
    f.cmdEdit.press();
    f.dbcTagline.setText(QStringLiteral("Banana"));
    f.cmdVariable.press();
    {
        auto rs = engine::deref(t->gSig.recordset()).Clone();
        rs->setIndex(QStringLiteral("PrimaryKey"));
        // Finds the tagline by text through the PrimaryKey index, then deletes it.
        rs->Seek(QStringLiteral("="), QStringLiteral("Banana"));
        rs->Delete();
    }
    f.txtTaglineEdit.setText(QStringLiteral("Banana split"));
    t.dialogs.expectMsgBox(QStringLiteral("Can't find the tagline"), 16,
                           QStringLiteral("Error: Missing Tagline"));
    f.cmdVariable.press();
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1 Apple"), QStringLiteral("3 Cherry")}));
    EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Save Edits")}));
}

// Delete Tag removes the chosen tagline on the press, and record number 3 is not given out again:
// "Cherry" added back becomes record 4.
TEST_F(TaglineEditor, DeleteTagDeletesTheListsTaglineAtOnceAndItsNumberIsNotGivenAgain) {
    f.cmdDelete.press();
    EXPECT_EQ(f.txtTaglineEdit.text(),
              QStringLiteral("Select the Tagline to delete and click on 'DeleteTag'"));
    EXPECT_EQ(buttons(), (Buttons{false, true, QStringLiteral("Delete Tag")}));
    f.dbcTagline.setText(QStringLiteral("Cherry"));
    f.cmdVariable.press();
    EXPECT_EQ(f.txtTaglineEdit.text(), QStringLiteral("Tagline deleted!"));
    EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Delete Tag")}));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1 Apple"), QStringLiteral("2 Banana")}));
    // The list no longer offers it.
    f.dtaTagline.MoveLast();
    // The last entry the list offers is now "Banana", so the deleted record is gone from the list.
    EXPECT_EQ(f.dbcTagline.text(), QStringLiteral("Banana"));
    add(QStringLiteral("Cherry"));
    EXPECT_EQ(stored().last(), QStringLiteral("4 Cherry"));
}

// A text with no stored match shows the missing-tagline box, deletes nothing, keeps the prompt and
// disables every button but Cancel.
TEST_F(TaglineEditor, DeleteTagOfATextThatIsNotStoredSaysSoAndDeletesNothing) {
    f.cmdDelete.press();
    f.dbcTagline.setText(QStringLiteral("Durian"));
    t.dialogs.expectMsgBox(QStringLiteral("Can't find the tagline"), 16,
                           QStringLiteral("Error: Missing Tagline"));
    f.cmdVariable.press();
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(f.txtTaglineEdit.text(), kDeletePrompt);
    EXPECT_EQ(buttons(), (Buttons{false, false, QStringLiteral("Delete Tag")}));
}

// With the database closed while adding, Save Tag and each action button show the same box and
// leave the editor at rest instead of failing.
TEST_F(TaglineEditor, WithoutADatabaseEveryCommandSaysSoAndTheProgramGoesOn) {
    f.cmdAdd.press();  // adding, then the database goes away
    t->gSig.CloseDB();
    const QString box = QStringLiteral("A database must be open");
    const QString title = QStringLiteral("Pemlyn Critical Error");
    t.dialogs.expectMsgBox(box, 16, title);
    f.cmdVariable.press();
    EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Save Tag")}));
    for (ButtonState* b : {&f.cmdAdd, &f.cmdEdit, &f.cmdDelete}) {
        t.dialogs.expectMsgBox(box, 16, title);
        b->press();
        EXPECT_EQ(buttons(), (Buttons{true, false, QStringLiteral("Save Tag")})) << b->name().toStdString();
    }
    // Cancel only resets the editor, so it works and shows no box without a database.
    f.cmdCancel.press();  // needs no database
    EXPECT_EQ(f.txtTaglineEdit.text(), QString());
}

}  // namespace
}  // namespace pemlyn::test

// ---- undoing deletes ----------------------------------------------------------------------------

namespace pemlyn::test {
namespace {

// Adds helpers for deleting through Delete Tag and for reading the stored texts without their
// numbers.
class UndoDelete : public TaglineEditor {
  protected:
    void remove(const QString& text) {
        f.cmdDelete.press();
        f.dbcTagline.setText(text);
        f.cmdVariable.press();
        // A fatal assertion here stops only remove(), so the test goes on after a delete that
        // failed; the failure is still reported.
        ASSERT_EQ(f.txtTaglineEdit.text(), QStringLiteral("Tagline deleted!"));
    }
    QStringList texts() {
        QStringList out;
        for (const QString& line : stored()) {
            // section(' ', 1) keeps everything after the first space, so "3 Three, edited" gives
            // "Three, edited" with its inner spaces intact.
            out << line.section(QLatin1Char(' '), 1);
        }
        return out;
    }
};

// Undo brings back the most recently deleted tagline first, each under a number not used before:
// Apple as 4, then Banana as 5.
TEST_F(UndoDelete, UndoesTheDeletesOfThisRunLastFirstEachUnderANewNumber) {
    EXPECT_FALSE(t->gSig.CanUndoDelete());  // nothing deleted yet
    // Deleting by "banana" removes the stored "Banana", and the stored spelling is what the undo
    // brings back.
    remove(QStringLiteral("banana"));       // the list's text in another case: the stored text comes back
    remove(QStringLiteral("Apple"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Cherry")});
    EXPECT_TRUE(t->gSig.CanUndoDelete());

    // One entry per press of the undo item: the tagline expected back, the table afterwards, and
    // whether another undo is still possible.
    const struct {
        const char* back;
        QStringList stored;
        bool moreToUndo;
    } steps[] = {
        {"Apple", {QStringLiteral("3 Cherry"), QStringLiteral("4 Apple")}, true},
        {"Banana",
         {QStringLiteral("3 Cherry"), QStringLiteral("4 Apple"), QStringLiteral("5 Banana")},
         false},
    };
    for (const auto& step : steps) {
        f.cmnuUndoDelete.press();
        EXPECT_EQ(stored(), step.stored) << step.back;
        // The list stands on the tagline that came back.
        EXPECT_EQ(f.dbcTagline.text(), QString::fromLatin1(step.back));
        EXPECT_EQ(t->gSig.CanUndoDelete(), step.moreToUndo) << step.back;
    }
    // Nothing left: pressing it anyway changes nothing and says nothing.
    f.cmnuUndoDelete.press();
    EXPECT_EQ(stored().size(), 3);
    EXPECT_TRUE(t.dialogs.shown().empty());
}

// "BANANA" is added while "Banana" waits to be undone; the undo then shows the duplicate box,
// stores nothing, points the list at the existing "BANANA" and clears the pending undo.
TEST_F(UndoDelete, ATaglineAddedAgainMeanwhileIsNotStoredTwice) {
    remove(QStringLiteral("Banana"));
    add(QStringLiteral("BANANA"));
    t.dialogs.expectMsgBox(QStringLiteral("That tagline is already in the database."), 48,
                           QStringLiteral("Tagline Already Stored"));
    f.cmnuUndoDelete.press();
    EXPECT_EQ(texts(),
              (QStringList{QStringLiteral("Apple"), QStringLiteral("Cherry"), QStringLiteral("BANANA")}));
    EXPECT_EQ(f.dbcTagline.text(), QStringLiteral("BANANA"));
    EXPECT_FALSE(t->gSig.CanUndoDelete());
    EXPECT_TRUE(t.dialogs.done());
}

// Deletes are remembered per database file: after switching databases only that file's deletes can
// be undone, and reopening the first file restores its own.
TEST_F(UndoDelete, EachDatabaseGetsBackOnlyItsOwnTaglines) {
    remove(QStringLiteral("Cherry"));
    const QString first = t->gSig.DBFileName;
    // open() makes a new file, so this database has nothing deleted and nothing to undo.
    open({QStringLiteral("Lemon"), QStringLiteral("Mango")});
    EXPECT_FALSE(t->gSig.CanUndoDelete());
    f.cmnuUndoDelete.press();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("Lemon"), QStringLiteral("Mango")}));
    remove(QStringLiteral("Lemon"));

    t->gSig.CloseDB();
    t->gSig.OpenDB(first);
    ASSERT_EQ(t->gSig.DBIsOpen, -1);
    EXPECT_TRUE(t->gSig.CanUndoDelete());
    f.cmnuUndoDelete.press();
    EXPECT_EQ(texts(),
              (QStringList{QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("Cherry")}));
    // The delete made in the second database is not offered here.
    EXPECT_FALSE(t->gSig.CanUndoDelete());  // "Lemon" waits for its own database
}

// Undo while adding leaves the adding state and the typed text alone; the restored Apple takes
// number 4, so the pending "Damson" is stored as 5.
TEST_F(UndoDelete, AnUndoWhileAddingKeepsTheTaglineBeingAdded) {
    remove(QStringLiteral("Apple"));
    f.cmdAdd.press();
    f.txtTaglineEdit.setText(QStringLiteral("Damson"));
    f.cmnuUndoDelete.press();
    EXPECT_EQ(buttons(), (Buttons{false, true, QStringLiteral("Save Tag")}));
    EXPECT_EQ(f.txtTaglineEdit.text(), QStringLiteral("Damson"));
    f.cmdVariable.press();
    EXPECT_EQ(f.txtTaglineEdit.text(), kSaved);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("2 Banana"), QStringLiteral("3 Cherry"),
                                     QStringLiteral("4 Apple"), QStringLiteral("5 Damson")}));
}

TEST_F(UndoDelete, TheContextItemIsEnabledOnlyWhileADeleteWaits) {
    // Opens the context menu with a mouse press on the display box; the scripted popup callback
    // reads the undo item's state while the menu is shown.
    auto itemWhenShown = [this] {
        bool enabled = false;
        t.dialogs.expectPopup(QStringLiteral("cmnuContext"),
                              [&](MenuItemState&) { enabled = f.cmnuUndoDelete.enabled(); });
        f.txtDisplay.onMouseDown(2);
        return enabled;
    };
    EXPECT_FALSE(itemWhenShown());
    remove(QStringLiteral("Apple"));
    EXPECT_TRUE(itemWhenShown());
    // Without a database nothing can come back, and pressing it anyway says nothing.
    t->gSig.CloseDB();
    // Closing the database disables the item although a delete still waits, and pressing it then
    // shows no box.
    EXPECT_FALSE(itemWhenShown());
    f.cmnuUndoDelete.press();
    EXPECT_TRUE(t.dialogs.done());
}

}  // namespace
}  // namespace pemlyn::test
