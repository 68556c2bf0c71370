#pragma once
// The compaction's temporary database and the points at which a test may step into it.
#include <QString>

#include <functional>

namespace pemlyn {

// The steps of a compaction. The hook runs inside each: Create once the temporary database holds
// its table, Copy halfway through the taglines, Close once the open database is closed and the
// temporary one still open, Replace just before the temporary file takes the old one's place,
// Reopen just after.
enum class SortStep { Create, Copy, Close, Replace, Reopen };
using SortStepHook = std::function<void(SortStep)>;

// For tests: runs `hook` at each step (a throw there fails that step). None by default.
void SetSortStepHook(SortStepHook hook);

}  // namespace pemlyn
