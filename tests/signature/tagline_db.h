#pragma once
// Small tagline databases for the signature tests, made through the engine like the program does.
#include "support/test_app.h"

#include <QStringList>

#include <initializer_list>

namespace pemlyn::test {

// A new tagline database file with the program's schema (the index "RecordID" may be left out).
void CreateTaglineFile(const QString& file, bool withRecordIdIndex = true);

// Creates "tags.mdb" in the test's home and opens it with OpenDB; `texts` become records 1, 2, 3 ...
void OpenTaglineDb(TestApp& t, const QStringList& texts, bool withRecordIdIndex = true);

// Taglines "Tagline 1" ... "Tagline n", numbered 1 to n.
QStringList NumberedTaglines(int n);

// Deletes the records with these numbers.
void DeleteRecords(TestApp& t, std::initializer_list<int> ids);
void DeleteRecordRange(TestApp& t, int first, int last);

// Makes the next record added get number `next` (the engine hands out numbers upwards from the
// largest ever given): closes the database, moves its counter, opens it again.
void SetNextRecordNumber(TestApp& t, qint64 next);

// The text of record `id`, "" when there is none.
QString TextOfRecord(TestApp& t, int id);

}  // namespace pemlyn::test
