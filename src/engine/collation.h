#pragma once
// The order of taglines, on its own: ICU and the C++ library only, so that the engine and the SQLite
// extension (pemlyn_sqlite) compile the one source and can never order a file differently.
#include <cstdint>

namespace pemlyn::engine::collation {

// The name the text columns of our files give their collation; files keep it in their schema, so it
// never changes.
inline constexpr const char* kName = "PemlynText";

// SQLite's collation callback (SQLITE_UTF8): < 0, 0 or > 0.
int compareUtf8(void* unused, int lengthA, const void* a, int lengthB, const void* b);
int compareUtf16(const char16_t* a, int lengthA, const char16_t* b, int lengthB);

// Changes whenever the order may change (ICU collator or Unicode version, or this scheme); kept in
// a file's user_version so that its indexes are rebuilt after such a change.
int version();
// What version() gave before it was taken from the library's version: a file that holds it was
// built in the same order.
int previousVersion();

}  // namespace pemlyn::engine::collation
