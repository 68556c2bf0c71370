// Checking a file with SQLite's own integrity check, and rebuilding indexes that another program
// left out of our order (one that ordered "PemlynText" its own way, say).
#include "engine/repair.h"

#include "engine/engine_internal.h"

#include <QRegularExpression>

#include <algorithm>

namespace pemlyn::engine {

namespace {

// The connection this process holds on the database's file (one per file, shared by every object).
std::shared_ptr<Connection> connectionOf(const Database& db) {
    if (!db.isOpen()) {
        fail(err::ObjectInvalid);
    }
    return Connection::open(db.Name(), false);
}

QStringList integrityFindings(Connection& c, int limit) {
    QStringList findings;
    Statement s = c.query(QStringLiteral("PRAGMA integrity_check(%1)").arg(std::max(limit, 1)));
    try {
        while (s.step()) {
            // Several findings may come as one text; the first is headed by the database's name.
            for (const QString& line : s.text(0).split(u'\n', Qt::SkipEmptyParts)) {
                if (line != QLatin1String("ok") && !line.startsWith(QLatin1String("*** in database"))) {
                    findings << line;
                }
            }
        }
    } catch (const PemlynError& e) {
        // Pages so damaged that the check itself cannot go on: one more finding.
        findings << e.description();
    }
    return findings;
}

struct IndexOfTable {
    QString name;
    QString sql;  // empty for one SQLite made itself (a UNIQUE constraint of the table)
};

std::vector<IndexOfTable> indexesOf(Connection& c, const QString& table) {
    std::vector<IndexOfTable> indexes;
    Statement s =
        c.query(QStringLiteral("SELECT name, coalesce(sql, '') FROM sqlite_master "
                               "WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE ORDER BY rowid"));
    s.bind(1, table);
    while (s.step()) {
        indexes.push_back({s.text(0), s.text(1)});
    }
    return indexes;
}

// Makes an index again from the statement the file's schema keeps for it: that one statement and
// nothing after it, and only when it makes an index, since the text comes from the file.
void createIndexAgain(Connection& c, const QString& sql) {
    static const QRegularExpression createIndex(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(c.db(), utf8.constData(), int(utf8.size()), &statement, &tail);
    const bool alone = tail && QByteArray(tail).trimmed().isEmpty();
    if (rc == SQLITE_OK && (!alone || !createIndex.match(sql).hasMatch())) {
        sqlite3_finalize(statement);
        fail(err::Damaged, c.path());
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        c.failSqlite(sqlite3_extended_errcode(c.db()));
    }
}

}  // namespace

QStringList IntegrityCheck(Database& db, int limit) {
    return integrityFindings(*connectionOf(db), limit);
}

bool IndexProblemsOnly(Database& db, const QString& table, const QStringList& findings) {
    const auto connection = connectionOf(db);
    Connection& c = *connection;
    const std::vector<IndexOfTable> indexes = indexesOf(c, table);
    auto isIndexName = [&](const QString& name) {
        for (const auto& index : indexes) {
            if (index.name.compare(name, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    };
    // SQLite's words for an index whose entries disagree with the table. Damage to the pages of any
    // tree ("On tree page ...", "Multiple uses ...") is never taken for one: that is the records'.
    static const QRegularExpression entry(QStringLiteral(
        "^(?:row \\d+ missing from index|wrong # of entries in index|non-unique entry in index) (.+)$"));
    for (const QString& finding : findings) {
        const auto e = entry.match(finding);
        if (!e.hasMatch() || !isIndexName(e.captured(1))) {
            return false;
        }
    }
    return true;
}

std::vector<Row> TextTwins(Database& db, const QString& table, const QString& field) {
    const auto connection = connectionOf(db);
    Connection& c = *connection;
    const TableInfo info = describeTable(c, table);
    QString quotedField;
    for (const ColumnInfo& column : info.columns) {
        if (column.name.compare(field, Qt::CaseInsensitive) == 0) {
            quotedField = column.quoted;
        }
    }
    if (quotedField.isEmpty()) {
        fail(err::ItemNotFound);
    }
    // NOT INDEXED: the table's own records, sorted here in our order; equal texts come together, the
    // lowest number first.
    Statement s =
        c.query(QStringLiteral("SELECT %1, %2 FROM %3 NOT INDEXED WHERE %2 IS NOT NULL "
                               "ORDER BY %2 COLLATE %4, %1")
                    .arg(info.rowid, quotedField, quoteName(info.name), QLatin1String(kTextCollation)));
    std::vector<Row> twins;
    QString first;
    bool haveFirst = false;
    while (s.step()) {
        Row row{s.int64(0), s.text(1)};
        if (haveFirst && compareText(first, row.text) == 0) {
            twins.push_back(std::move(row));
        } else {
            first = row.text;
            haveFirst = true;
        }
    }
    std::sort(twins.begin(), twins.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    return twins;
}

void RebuildIndexes(Database& db, const QString& table, const std::vector<qint64>& remove) {
    const auto connection = connectionOf(db);
    Connection& c = *connection;
    if (c.readOnly()) {
        fail(err::ReadOnlyDb);
    }
    const TableInfo info = describeTable(c, table);
    const std::vector<IndexOfTable> indexes = indexesOf(c, table);
    // Building an index sorts every record: the room a window's connection has, also for a
    // connection that came to pass through a few pages only.
    c.exec("PRAGMA cache_size=-32768");
    // A transaction of its own, whose rollback leaves the file as it was; a savepoint inside one of
    // the caller's.
    const bool own = sqlite3_get_autocommit(c.db()) != 0;
    c.exec(own ? "BEGIN" : "SAVEPOINT rebuildIndexes");
    try {
        // The indexes go first: deleting a record from an index out of order cannot find its entry.
        bool ownIndexes = false;
        for (const auto& index : indexes) {
            if (index.sql.isEmpty()) {
                ownIndexes = true;
            } else {
                c.exec(("DROP INDEX " + quoteName(index.name)).toUtf8().constData());
            }
        }
        const QString deleteOne =
            QStringLiteral("DELETE FROM %1 WHERE %2 = ?1").arg(quoteName(info.name), info.rowid);
        for (qint64 id : remove) {
            Statement s = c.query(deleteOne);
            s.bind(1, id);
            s.run();
        }
        for (const auto& index : indexes) {
            if (!index.sql.isEmpty()) {
                createIndexAgain(c, index.sql);
            }
        }
        if (ownIndexes) {
            c.exec(("REINDEX " + quoteName(info.name)).toUtf8().constData());
        }
        // The indexes are in the order of today's collation now.
        qint64 appId = 0;
        {
            Statement s = c.query(QStringLiteral("PRAGMA application_id"));
            appId = s.step() ? s.int64(0) : 0;
        }
        if (appId == kApplicationId) {
            c.exec(("PRAGMA user_version=" + QByteArray::number(textCollationVersion())).constData());
        }
        if (!integrityFindings(c, 1).isEmpty()) {
            fail(err::Damaged, c.path());
        }
        c.exec(own ? "COMMIT" : "RELEASE rebuildIndexes");
    } catch (...) {
        sqlite3_exec(c.db(), own ? "ROLLBACK" : "ROLLBACK TO rebuildIndexes; RELEASE rebuildIndexes", nullptr,
                     nullptr, nullptr);
        c.changed();
        throw;
    }
    c.changed();
}

}  // namespace pemlyn::engine
