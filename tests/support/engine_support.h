#pragma once
// Helpers of the engine tests: the tagline schema built with the DAO steps, raw SQLite access that
// bypasses the engine, and file fingerprints.
#include "engine/engine.h"
#include "support/tagline_files.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

struct sqlite3;

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (const QString& s : l) {
        *os << " \"" << s.toStdString() << '"';
    }
    *os << " }";
}

namespace pemlyn::test {

// Opens `path` and a recordset over "Taglines" with the index "PrimaryKey".
struct OpenTaglines {
    std::shared_ptr<engine::Database> db;
    std::shared_ptr<engine::Recordset> rs;
};
OpenTaglines openTaglines(const QString& path);

// Adds one tagline and returns its ID (found again through "PrimaryKey").
qint64 addTagline(engine::Recordset& rs, const QString& text);

// Every text in the order of the current index, from MoveFirst to EOF.
QStringList textsForward(engine::Recordset& rs);

// The number of the PemlynError `action` throws; 0 when it throws none.
int errorOf(const std::function<void()>& action);

// A plain SQLite connection, as another program would open the file: without our collation unless
// asked for.
class RawDb {
  public:
    explicit RawDb(const QString& path, bool withCollation = false);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    // Runs `sql`; returns the SQLite result code and the first column of every row.
    int exec(const QString& sql, QStringList* rows = nullptr);
    QString one(const QString& sql);  // first column of the first row; fails the test on error
    int openResult() const { return openRc_; }
    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
    int openRc_ = 0;
};

// Changes `path` the way DB Browser for SQLite does when it lacks our collation: its own stand-in
// "PemlynText" (shorter texts first, then byte by byte) orders every entry it adds to the indexes,
// and a text that differs from a stored one only in letter case is taken as new. Runs `sql`; returns
// SQLite's result code.
int editWithForeignCollation(const QString& path, const QString& sql);

struct FileFingerprint {
    QByteArray sha256;
    QDateTime modified;
    qint64 size = -1;
    bool operator==(const FileFingerprint&) const = default;
};
FileFingerprint fingerprint(const QString& path);

void writeFile(const QString& path, const QByteArray& bytes);

}  // namespace pemlyn::test
