// pemlyn_sqlite: a loadable SQLite extension that gives other programs (the sqlite3 shell, DB Browser
// for SQLite) the collation of the tagline databases, so that they can sort, search, change, check
// and rebuild them in the order Pemlyn keeps. The comparison is the engine's own source.
#include "engine/collation.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

int registerCollation(sqlite3* db, char** errorMessage, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    const int rc = sqlite3_create_collation_v2(db, pemlyn::engine::collation::kName, SQLITE_UTF8, nullptr,
                                               &pemlyn::engine::collation::compareUtf8, nullptr);
    if (rc != SQLITE_OK && errorMessage) {
        *errorMessage = sqlite3_mprintf("pemlyn_sqlite: the collation %s could not be registered",
                                        pemlyn::engine::collation::kName);
    }
    return rc;
}

}  // namespace

#define PEMLYN_EXPORT __attribute__((visibility("default")))

extern "C" {

// The entry point SQLite derives from the file name pemlyn_sqlite.
PEMLYN_EXPORT int sqlite3_pemlynsqlite_init(sqlite3* db, char** errorMessage,
                                            const sqlite3_api_routines* api) {
    return registerCollation(db, errorMessage, api);
}

// The one SQLite tries when the file was renamed.
PEMLYN_EXPORT int sqlite3_extension_init(sqlite3* db, char** errorMessage, const sqlite3_api_routines* api) {
    return registerCollation(db, errorMessage, api);
}
}
