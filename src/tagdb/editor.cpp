// The tagline editor: a small state machine driven by the caption of the multi-purpose button.
#include "tagdb/editor.h"

namespace pemlyn {

const QString kAddPrompt = QStringLiteral("Enter your new Tagline here and click on 'Save Tag'");
const QString kEditPrompt = QStringLiteral("Select the Tagline you want to edit and click on 'Paste'");
const QString kDeletePrompt = QStringLiteral("Select the Tagline to delete and click on 'DeleteTag'");

namespace {

const QString kSaveTag = QStringLiteral("Save Tag");
const QString kPaste = QStringLiteral("Paste");
const QString kSaveEdits = QStringLiteral("Save Edits");
const QString kDeleteTag = QStringLiteral("Delete Tag");

// "&Add", "&Edit" and "&Delete" are always enabled and disabled together.
void enableActions(FrmMain& f, bool on) {
    f.cmdAdd.setEnabled(on);
    f.cmdEdit.setEnabled(on);
    f.cmdDelete.setEnabled(on);
}

// Rest: the actions on, the multi-purpose button off (it keeps its caption).
void toRest(FrmMain& f) {
    f.cmdVariable.setEnabled(false);
    enableActions(f, true);
}

// Without an open database there is no table to work on; the editor says so and stays as it is.
bool requireDatabase(AppContext& app) {
    if (app.gSig.DBIsOpen != 0 && app.gSig.recordset()) {
        return true;
    }
    app.dialogs().MsgBox(QStringLiteral("A database must be open"), mb::Critical,
                         QStringLiteral("Pemlyn Critical Error"));
    return false;
}

// Every refusal of a tagline by the database gets this one box.
void reportRefusedTag(AppContext& app) {
    app.dialogs().MsgBox(QStringLiteral("Only 255 characters allowed, try a shorter tag!"),
                         mb::Critical | mb::OkCancel, QStringLiteral("Critical Error in Tagline Mantenance"));
}

void reportFailure(AppContext& app, const PemlynError& e) {
    app.dialogs().MsgBox(QStringLiteral("Undocumented Error # ") + QString::number(e.number()), mb::Critical,
                         QStringLiteral("Pemlyn Critical Error"));
}

// The text field holds at most this many characters (a line break counts two).
constexpr int kMaxTagLength = 255;

// What the user can mend in the box before storing: a text that is too long, or one that is already
// stored (shown in the list then). Both keep the text and the editor's state. True when neither.
bool acceptableText(AppContext& app, bool editing) {
    FrmMain& f = app.frmMain;
    const QString text = f.txtTaglineEdit.text();
    if (text.size() > kMaxTagLength) {
        reportRefusedTag(app);
        f.txtTaglineEdit.SetFocus();
        return false;
    }
    if (const std::optional<QString> stored = app.gSig.StoredDuplicate(text, editing)) {
        app.dialogs().MsgBox(QStringLiteral("That tagline is already in the database."), mb::Exclamation,
                             QStringLiteral("Tagline Already Stored"));
        f.dtaTagline.MoveTo(*stored);
        f.txtTaglineEdit.SetFocus();
        return false;
    }
    return true;
}

// The failure path of a store: the list re-read, the box emptied, the editor at rest.
void afterRefusal(AppContext& app) {
    FrmMain& f = app.frmMain;
    try {
        f.dtaTagline.Refresh();
    } catch (const PemlynError&) {
        // The list stays as it was; the refusal has been reported.
    }
    f.txtTaglineEdit.setText(QString());
    toRest(f);
}

void saveTag(AppContext& app) {
    FrmMain& f = app.frmMain;
    try {
        if (f.txtTaglineEdit.text() == kAddPrompt) {
            const int answer = app.dialogs().MsgBox(QStringLiteral("Do you really want to use this text?"),
                                                    mb::Information | mb::OkCancel,
                                                    QStringLiteral("Your about to use the wrong text"));
            app.state.gDialogResult = static_cast<int16_t>(answer);
            if (answer == mb::Cancel) {
                // Blocked: only "&Cancel" leads on.
                f.dtaTagline.Refresh();
                f.txtTaglineEdit.setText(QString());
                f.cmdVariable.setEnabled(false);
                return;
            }
        }
        if (!acceptableText(app, false)) {
            return;
        }
        app.gSig.SaveNewTag();
        f.dtaTagline.Refresh();
        f.txtTaglineEdit.setText(QStringLiteral("Tagline saved, click the '>|' button above to see it"));
        f.sbTop.showMessage(QStringLiteral("Tagline added"));
        toRest(f);
    } catch (const PemlynError&) {
        reportRefusedTag(app);
        afterRefusal(app);
    }
}

void deleteTag(AppContext& app) {
    FrmMain& f = app.frmMain;
    try {
        if (!app.gSig.DeleteTag()) {
            return;  // not stored: reported, and only "&Cancel" leads on
        }
        f.txtTaglineEdit.setText(QStringLiteral("Tagline deleted!"));
        f.sbTop.showMessage(QStringLiteral("Tagline deleted: Ctrl+Z in the tagline list brings it back"));
        toRest(f);
    } catch (const PemlynError& e) {
        reportFailure(app, e);
        toRest(f);
    }
}

void saveEdits(AppContext& app) {
    FrmMain& f = app.frmMain;
    try {
        if (!acceptableText(app, true)) {
            return;
        }
        app.gSig.SaveTagEdits();
        f.txtTaglineEdit.setText(QStringLiteral("Edits to the tagline have been saved"));
        f.sbTop.showMessage(QStringLiteral("Tagline changed"));
        toRest(f);
    } catch (const PemlynError& e) {
        // The stored tagline is as it was.
        if (e.number() == err::RecordDeleted) {
            app.dialogs().MsgBox(QStringLiteral("Can't find the tagline"), mb::Critical,
                                 QStringLiteral("Error: Missing Tagline"));
        } else {
            reportRefusedTag(app);
        }
        afterRefusal(app);
    }
}

void paste(AppContext& app) {
    FrmMain& f = app.frmMain;
    try {
        app.gSig.PasteTag();
        f.txtTaglineEdit.SetFocus();
    } catch (const PemlynError& e) {
        reportFailure(app, e);
        toRest(f);
    }
}

}  // namespace

void cmdAdd_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    if (!requireDatabase(app)) {
        return;
    }
    f.cmdVariable.setCaption(kSaveTag);
    f.cmdVariable.setEnabled(true);
    try {
        f.dtaTagline.Refresh();
        app.gSig.AddNew();
    } catch (const PemlynError& e) {
        reportFailure(app, e);
        toRest(f);
        return;
    }
    f.txtTaglineEdit.setText(kAddPrompt);
    enableActions(f, false);
    // Ready for typing: the caret in the box, the prompt selected so that typing replaces it.
    f.txtTaglineEdit.setSelection(0, static_cast<int>(kAddPrompt.size()));
    f.txtTaglineEdit.SetFocus();
}

void cmdEdit_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    if (!requireDatabase(app)) {
        return;
    }
    f.txtTaglineEdit.setText(kEditPrompt);
    f.cmdVariable.setEnabled(true);
    f.cmdVariable.setCaption(kPaste);
    enableActions(f, false);
}

void cmdDelete_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    if (!requireDatabase(app)) {
        return;
    }
    f.txtTaglineEdit.setText(kDeletePrompt);
    f.cmdVariable.setEnabled(true);
    f.cmdVariable.setCaption(kDeleteTag);
    enableActions(f, false);
}

void cmdCancel_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    try {
        f.dtaTagline.Refresh();
    } catch (const PemlynError& e) {
        reportFailure(app, e);
    }
    // A pending new record is not written: it is dropped by the next use of the recordset.
    f.txtTaglineEdit.setText(QString());
    toRest(f);
}

void cmdVariable_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    const QString caption = f.cmdVariable.caption();
    void (*action)(AppContext&) = nullptr;
    if (caption == kSaveTag) {
        action = saveTag;
    } else if (caption == kDeleteTag) {
        action = deleteTag;
    } else if (caption == kSaveEdits) {
        action = saveEdits;
    } else if (caption == kPaste) {
        action = paste;
    } else {
        return;  // the design caption "&Save" does nothing
    }
    if (!requireDatabase(app)) {
        toRest(f);
        return;
    }
    action(app);
}

void cmnuUndoDelete_Click(AppContext& app) {
    FrmMain& f = app.frmMain;
    if (!app.gSig.CanUndoDelete()) {
        return;  // Ctrl+Z with nothing deleted: nothing to say
    }
    try {
        if (const std::optional<cSig::UndoneDelete> undone = app.gSig.UndoDelete()) {
            if (undone->storedAgain) {
                // Added again by hand since: the list shows the one stored.
                app.dialogs().MsgBox(QStringLiteral("That tagline is already in the database."),
                                     mb::Exclamation, QStringLiteral("Tagline Already Stored"));
            } else {
                f.dtaTagline.Refresh();
                f.sbTop.showMessage(QStringLiteral("Tagline brought back"));
            }
            f.dtaTagline.MoveTo(undone->text);
        }
    } catch (const PemlynError& e) {
        reportFailure(app, e);
    }
}

void ShowTagCount(AppContext& app) {
    FrmMain& f = app.frmMain;
    const QString caption = f.cmdVariable.caption();
    const bool typing = f.cmdVariable.enabled() && (caption == kSaveTag || caption == kSaveEdits);
    f.lblTagCount.setCaption(QStringLiteral("%1/%2").arg(f.txtTaglineEdit.text().size()).arg(kMaxTagLength));
    f.lblTagCount.setVisible(typing);
}

}  // namespace pemlyn
