/*
 * Test helpers for the engine. They open the Taglines table through the engine, add and list
 * taglines, turn a thrown PemlynError into its number, reach SQLite directly without the engine,
 * and take file fingerprints. RawDb owns one sqlite3 connection, opened read-write with create,
 * can register the engine's text collation, and closes the connection when destroyed.
 * editWithForeignCollation uses a RawDb to register its own PemlynText collation before running
 * SQL.
 */
#include "support/engine_support.h"

#include "engine/engine_internal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>

namespace pemlyn::test {

using namespace pemlyn::engine;

OpenTaglines openTaglines(const QString& path) {
    OpenTaglines t;
    t.db = DBEngine::Workspaces(0)->OpenDatabase(path, true, false);
    t.rs = t.db->OpenRecordset(QStringLiteral("Taglines"), dbOpenTable);
    t.rs->setIndex(QStringLiteral("PrimaryKey"));
    return t;
}

qint64 addTagline(Recordset& rs, const QString& text) {
    rs.AddNew();
    rs.SetValue(QStringLiteral("TagText"), text);
    rs.Update();
    // The new record's ID is found by seeking its text on a clone through PrimaryKey. When the
    // seek finds nothing, the test gets a failure and -1 is returned.
    auto clone = rs.Clone();
    clone->setIndex(QStringLiteral("PrimaryKey"));
    clone->Seek(QStringLiteral("="), text);
    EXPECT_FALSE(clone->NoMatch()) << text.toStdString();
    return clone->NoMatch() ? -1 : clone->Value(QStringLiteral("ID")).toLongLong();
}

QStringList textsForward(Recordset& rs) {
    QStringList texts;
    // An empty table returns an empty list without calling MoveFirst.
    if (rs.RecordCount() == 0) {
        return texts;
    }
    rs.MoveFirst();
    while (!rs.eof()) {
        texts << rs.Value(QStringLiteral("TagText")).toString();
        rs.MoveNext();
    }
    return texts;
}

// Only PemlynError is caught; any other exception passes through to the test.
int errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const PemlynError& e) {
        return e.number();
    }
    return 0;
}

RawDb::RawDb(const QString& path, bool withCollation) {
    // The result code is kept for openResult(). db_ is checked before the collation is registered
    // because a failed open may leave it null.
    openRc_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (withCollation && db_) {
        registerTextCollation(db_);
    }
}

RawDb::~RawDb() {
    sqlite3_close_v2(db_);
}

int RawDb::exec(const QString& sql, QStringList* rows) {
    // Appends the first column of each row, with SQL NULL as an empty string. Returning 0 lets
    // sqlite3_exec go on, and with no list given nothing is collected.
    auto collect = [](void* out, int n, char** values, char**) {
        if (out && n > 0) {
            static_cast<QStringList*>(out)->append(QString::fromUtf8(values[0] ? values[0] : ""));
        }
        return 0;
    };
    return sqlite3_exec(db_, sql.toUtf8().constData(), collect, rows, nullptr);
}

QString RawDb::one(const QString& sql) {
    QStringList rows;
    int rc = exec(sql, &rows);
    EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << sqlite3_errmsg(db_);
    // value(0) gives an empty QString when the query returned no row.
    return rows.value(0);
}

namespace {
// With "ab" and "abc" it returns 2 - 3 = -1, so "ab" sorts first. "Ab" and "ab" have equal lengths
// and different bytes, so they never compare equal.
int lengthThenBytes(void*, int na, const void* a, int nb, const void* b) {
    if (na != nb) {
        return na - nb;
    }
    return std::memcmp(a, b, size_t(na));
}
}  // namespace

int editWithForeignCollation(const QString& path, const QString& sql) {
    RawDb raw(path);
    EXPECT_EQ(raw.openResult(), SQLITE_OK);
    // The collation is registered on a connection opened without the engine's one, so index
    // comparisons run through lengthThenBytes.
    sqlite3_create_collation_v2(raw.handle(), "PemlynText", SQLITE_UTF8, nullptr, &lengthThenBytes, nullptr);
    const int rc = raw.exec(sql);
    EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << sqlite3_errmsg(raw.handle());
    return rc;
}

// An empty path gives the defaults: empty hash, null time and size -1. A missing file also keeps
// an empty hash and size -1.
FileFingerprint fingerprint(const QString& path) {
    FileFingerprint f;
    if (path.isEmpty()) {
        return f;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        f.sha256 = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    QFileInfo info(path);
    f.modified = info.lastModified();
    f.size = info.exists() ? info.size() : -1;
    return f;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT_TRUE returns from this function on failure, so nothing is written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

}  // namespace pemlyn::test
