#pragma once
// The user's commands on the signature: the File menu's signature items and the four buttons under
// the draft box (the draft box's context menu runs the same buttons).
#include "state/appcontext.h"

namespace pemlyn {

// OFN_FORCESHOWHIDDEN: the file dialog shows hidden files (dot files).
constexpr long kOfnForceShowHidden = 0x10000000;

// The file dialog's filter lists of "Select Signature File" and "Save Signature File As"; on Linux
// a filter for the usual Unix names comes first.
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
