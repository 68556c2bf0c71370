#pragma once
// Inside the engine: what a walk of an index that found it in our order leaves behind, so that the
// next start on the very same, untouched file need not walk it again.
#include <QByteArray>
#include <QString>

namespace pemlyn::engine {

// The file as the system describes it: which file it is, its size and its last change, and whether a
// log beside it holds more of the database. Empty when any of it cannot be read, or when a log or
// journal holds pages the file alone does not (such a file is never taken as known).
QByteArray DescribeFileForStamp(const QString& path);

// Whether the stamp in `folder` for this file, table and index says that a walk found exactly this
// file (as `described`) in order. Any doubt (no folder, no stamp, an unreadable or foreign stamp) is
// no. When it holds, `records` takes the number of records the walk counted, or -1 when the stamp
// names none.
bool OrderStampHolds(const QString& folder, const QString& path, const QString& tableAndIndex,
                     const QByteArray& described, qint64* records = nullptr);

// Leaves the stamp after a walk found the index in order, when the file is described the same now as
// before the walk and has not changed in the last seconds (a change within the clock's resolution
// could leave the same description). `records` is the number of records the walk counted (-1: not
// counted). A stamp that cannot be written costs nothing but the next walk.
void LeaveOrderStamp(const QString& folder, const QString& path, const QString& tableAndIndex,
                     const QByteArray& described, qint64 records);

// The count of a table's records that a run without a walk made itself, for the next such run on the
// very same, untouched file: a stamp of its own kind beside the order stamps, holding nothing but the
// count. Whether it holds for this file (as `described`); when it does, `records` takes the count.
bool CountStampHolds(const QString& folder, const QString& path, const QString& table,
                     const QByteArray& described, qint64* records);

// Leaves that stamp after a count, on the same terms as LeaveOrderStamp.
void LeaveCountStamp(const QString& folder, const QString& path, const QString& table,
                     const QByteArray& described, qint64 records);

}  // namespace pemlyn::engine
