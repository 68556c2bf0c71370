#pragma once
// Generated tagline databases for the benchmarks.
#include <QString>

#include <cstdint>

// Creates `path` with the program's schema (through the engine, as CreateDB builds it) and fills it
// with `n` distinct taglines numbered 1 to n. The texts are made of words in a shuffled order, so that
// the order by text has nothing to do with the order by number; about one in eight carries letters
// outside ASCII. The same n always gives the same texts. Refused (the engine's error) when the file
// exists.
void makeTaglineDb(const QString& path, int n);

// The text makeTaglineDb stores under number `id` (1 to n).
QString generatedTagline(int id);

// A database made by makeTaglineDb once per name and size in a run of the benchmarks, then reused:
// `name` keeps apart the files that different benchmarks change.
const QString& sharedTaglineDb(const char* name, int64_t n);

// Waits until the file at `path` has settled: a file changed within the last seconds is never
// stamped, and a benchmark of a day's run wants the stamps that run finds.
void waitUntilSettled(const QString& path);
