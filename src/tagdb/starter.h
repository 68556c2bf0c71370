#pragma once
// The starter collection: taglines of our own, installed as the default database on a first start,
// as an installer would have left it.
#include <QStringList>

namespace pemlyn {

class AppContext;

QStringList StarterTaglines();

// When the database the settings name is the default one (Pemlyn32.mdb in the program directory)
// and does not exist, creates it holding the starter taglines. It appears whole or not at all. A
// failure is left to the open that follows, which reports the missing file. After the first start
// (settings were kept before), a new database is no quiet matter: the user moved or deleted theirs,
// and is told which file now holds the starter taglines.
void InstallStarterDatabase(AppContext& app);

}  // namespace pemlyn
