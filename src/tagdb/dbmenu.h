#pragma once
// The Database menu: select, create, copy and compact tagline databases.
#include "state/appcontext.h"

namespace pemlyn {

// The input box text of "Create DB" and "Save DB as".
extern const QString kNewDatabasePrompt;

void mnuDBSelect_Click(AppContext& app);
void mnuDBCreate_Click(AppContext& app);
void mnuDBSaveAs_Click(AppContext& app);
void mnuDBSort_Click(AppContext& app);

}  // namespace pemlyn
