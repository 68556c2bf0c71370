#pragma once
// The Database menu's "Import Taglines" and "Export Taglines", and the import that "Select DB"
// offers for a legacy database.
#include "state/appcontext.h"

namespace pemlyn {

void mnuDBImport_Click(AppContext& app);
void mnuDBExport_Click(AppContext& app);

// `jetFile` is a legacy Jet database, which cannot be opened as it is: offers to import its taglines
// into a new database in the program directory, which then becomes the active one. The legacy file
// is only read. Cancelled or failed, the new database is removed and the active one stays.
void OfferJetImport(AppContext& app, const QString& jetFile);

// The new database for the taglines of `jetFile`: its name in the program directory, or with a
// number added when a file of that name is there already.
QString NewDatabaseFor(const AppContext& app, const QString& jetFile);

}  // namespace pemlyn
