#pragma once
// The tagline editor: "&Add", "&Edit", "&Delete", "&Cancel" and the multi-purpose button whose
// caption says what it does ("Save Tag", "Paste", "Save Edits", "Delete Tag").
#include "state/appcontext.h"

namespace pemlyn {

// The prompts the editor box shows; the add prompt is also what "Save Tag" compares with.
extern const QString kAddPrompt;
extern const QString kEditPrompt;
extern const QString kDeletePrompt;

void cmdAdd_Click(AppContext& app);
void cmdEdit_Click(AppContext& app);
void cmdDelete_Click(AppContext& app);
void cmdCancel_Click(AppContext& app);
void cmdVariable_Click(AppContext& app);
// Context menu "Undo Delete" (and Ctrl+Z in the tagline list): the tagline deleted last from the
// open database comes back, and the list shows it; nothing happens when there is none.
void cmnuUndoDelete_Click(AppContext& app);
// Shows "n/255" beside the editor box while a tagline is being added or edited; hidden otherwise.
void ShowTagCount(AppContext& app);

}  // namespace pemlyn
