// The tagline editor's operations of the signature engine, on the open table recordset.
#include "state/appcontext.h"
#include "state/csig.h"
#include "tagdb/repair.h"

#include <algorithm>

namespace pemlyn {

using engine::deref;

namespace {

const QString kPrimaryKey = QStringLiteral("PrimaryKey");
const QString kTagText = QStringLiteral("TagText");

void reportMissingTagline(AppContext& app) {
    app.dialogs().MsgBox(QStringLiteral("Can't find the tagline"), mb::Critical,
                         QStringLiteral("Error: Missing Tagline"));
}

// Writes the pending record; a refused one is not kept pending, so that nothing half-made is
// written by a later Update.
void updateOrDrop(engine::Recordset& rs) {
    try {
        rs.Update();
    } catch (const PemlynError&) {
        if (rs.EditMode() != 0) {
            rs.CancelUpdate();
        }
        throw;
    }
}

}  // namespace

void cSig::AddNew() {
    deref(TaglineRS).AddNew();
}

void cSig::SaveNewTag() {
    // Held: the recordset must outlive this call even if a handler below replaced it.
    const std::shared_ptr<engine::Recordset> rs = TaglineRS;
    deref(rs).SetValue(kTagText, app_.frmMain.txtTaglineEdit.text());
    updateOrDrop(*rs);
}

std::optional<QString> cSig::StoredDuplicate(const QString& text, bool editing) const {
    if (!TaglineRS || text.isEmpty()) {
        return std::nullopt;
    }
    const std::shared_ptr<engine::Recordset> probe = TaglineRS->Clone();
    probe->setIndex(kPrimaryKey);
    probe->Seek(QStringLiteral("="), text);
    if (probe->NoMatch()) {
        return std::nullopt;
    }
    const QString stored = probe->Value(kTagText).toString();
    // The key ignores letter case: the record found is the edited one exactly when its text is.
    if (editing && stored == PastedTag) {
        return std::nullopt;
    }
    return stored;
}

void cSig::PasteTag() {
    FrmMain& form = app_.frmMain;
    const QString text = form.dbcTagline.text();
    const std::shared_ptr<engine::Recordset> rs = TaglineRS;
    PastedTag.clear();
    deref(rs).setIndex(kPrimaryKey);
    SeekRepairing(app_, *rs, text);
    if (rs->NoMatch()) {
        reportMissingTagline(app_);
        form.cmdVariable.setEnabled(false);
        return;
    }
    PastedTag = rs->Value(kTagText).toString();
    form.txtTaglineEdit.setText(text);
    form.cmdVariable.setCaption(QStringLiteral("Save Edits"));
}

void cSig::SaveTagEdits() {
    FrmMain& form = app_.frmMain;
    const std::shared_ptr<engine::Recordset> rs = TaglineRS;
    deref(rs).setIndex(kPrimaryKey);
    // Found again by the text it had when it was pasted: the recordset may have been moved since.
    SeekRepairing(app_, *rs, PastedTag);
    if (PastedTag.isEmpty() || rs->NoMatch()) {
        throw PemlynError(err::RecordDeleted, QStringLiteral("Record is deleted."));
    }
    rs->Edit();
    rs->SetValue(QStringLiteral("Tagtext"), form.txtTaglineEdit.text());
    updateOrDrop(*rs);
    PastedTag.clear();
    form.dtaTagline.Refresh();
    form.dbcTagline.Refresh();
}

bool cSig::DeleteTag() {
    FrmMain& form = app_.frmMain;
    const std::shared_ptr<engine::Recordset> rs = TaglineRS;
    deref(rs).setIndex(kPrimaryKey);
    SeekRepairing(app_, *rs, form.dbcTagline.text());
    if (rs->NoMatch()) {
        reportMissingTagline(app_);
        form.cmdVariable.setEnabled(false);
        return false;
    }
    const QString stored = rs->Value(kTagText).toString();
    rs->Delete();
    DeletedTags.push_back({DBFileName, stored});
    form.dtaTagline.Refresh();
    return true;
}

bool cSig::CanUndoDelete() const {
    if (DBIsOpen == 0 || !TaglineRS) {
        return false;
    }
    return std::ranges::any_of(DeletedTags, [this](const DeletedTag& d) { return d.database == DBFileName; });
}

std::optional<cSig::UndoneDelete> cSig::UndoDelete() {
    if (DBIsOpen == 0 || !TaglineRS) {
        return std::nullopt;
    }
    // The last one deleted from this database; those of other databases wait for theirs.
    const auto last = std::find_if(DeletedTags.rbegin(), DeletedTags.rend(),
                                   [this](const DeletedTag& d) { return d.database == DBFileName; });
    if (last == DeletedTags.rend()) {
        return std::nullopt;
    }
    const QString text = last->text;
    const bool added = TaglineRS->Clone()->AddText(kTagText, text);
    // Added, or there again: no longer waiting either way.
    DeletedTags.erase(std::next(last).base());
    return UndoneDelete{text, !added};
}

}  // namespace pemlyn
