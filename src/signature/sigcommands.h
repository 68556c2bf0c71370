#pragma once
// The user's commands on the signature: the File menu's signature items and the four buttons under
// the draft box (the draft box's context menu runs the same buttons).
#include "state/appcontext.h"

namespace pemlyn {

// The file dialog's filter lists of "Select Signature File" and "Save Signature File As".
extern const QString kSelectSignatureFilter;
extern const QString kSaveSignatureAsFilter;

void mnuFileSelect_Click(AppContext& app);
void mnuFileSave_Click(AppContext& app);
void mnuFileSaveAs_Click(AppContext& app);
void cmdSaveSig_Click(AppContext& app);
void cmdSignatureDisplay_Click(AppContext& app);
void cmdReload_Click(AppContext& app);
void cmdSignatureClear_Click(AppContext& app);

}  // namespace pemlyn
