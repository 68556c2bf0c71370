/*
 * Makes and edits tagline databases for the tests through the same gSig engine the program uses.
 * OpenTaglineDb creates the file, opens it, then adds the texts in order as records. The deletion
 * helpers seek by the "RecordID" index, so they need a file made with that index.
 * SetNextRecordNumber edits the SQLite counter while the engine has the file closed, then opens it
 * again.
 */
#include "tagline_db.h"

#include "support/tagline_files.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace pemlyn::test {

void CreateTaglineFile(const QString& file, bool withRecordIdIndex) {
    // Closed right away: the file is only created here, and OpenDB opens it again later.
    createTaglineDb(file, {.recordId = withRecordIdIndex})->Close();
}

void OpenTaglineDb(TestApp& t, const QStringList& texts, bool withRecordIdIndex) {
    const QString file = t.path(QStringLiteral("tags.mdb"));
    CreateTaglineFile(file, withRecordIdIndex);
    t->gSig.OpenDB(file);
    // The ASSERT ends only this helper; a failed open adds no records.
    ASSERT_TRUE(t->gSig.DBIsOpen);
    auto& rs = *t->gSig.recordset();
    // Each text goes through AddNew, SetValue and Update, so records are numbered in list order.
    for (const QString& text : texts) {
        rs.AddNew();
        rs.SetValue(QStringLiteral("TagText"), text);
        rs.Update();
    }
}

QStringList NumberedTaglines(int n) {
    QStringList texts;
    for (int i = 1; i <= n; ++i) {
        texts << QStringLiteral("Tagline %1").arg(i);
    }
    return texts;
}

// Seeks each number on the "RecordID" index; the first number not found ends the helper, leaving
// the earlier deletions done. With first greater than last nothing is deleted.
void DeleteRecordRange(TestApp& t, int first, int last) {
    auto& rs = *t->gSig.recordset();
    rs.setIndex(QStringLiteral("RecordID"));
    for (int id = first; id <= last; ++id) {
        rs.Seek(QStringLiteral("="), id);
        ASSERT_FALSE(rs.NoMatch()) << "record " << id;
        rs.Delete();
    }
}

void DeleteRecords(TestApp& t, std::initializer_list<int> ids) {
    for (int id : ids) {
        DeleteRecordRange(t, id, id);
    }
}

void SetNextRecordNumber(TestApp& t, qint64 next) {
    const QString file = t->gSig.DBFileName;
    t->gSig.CloseDB();
    ASSERT_FALSE(t->gSig.DBIsOpen);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    // The engine hands out seq + 1 next, so next = 100 stores 99; exactly one changed row shows
    // that the "Taglines" counter row exists.
    const QByteArray sql =
        "UPDATE sqlite_sequence SET seq = " + QByteArray::number(next - 1) + " WHERE name = 'Taglines'";
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_free(message);
    sqlite3_close(db);
    t->gSig.OpenDB(file);
    ASSERT_TRUE(t->gSig.DBIsOpen);
}

QString TextOfRecord(TestApp& t, int id) {
    // A clone, so the index and position of the shared recordset stay as they were.
    auto rs = t->gSig.recordset()->Clone();
    rs->setIndex(QStringLiteral("RecordID"));
    rs->Seek(QStringLiteral("="), id);
    return rs->NoMatch() ? QString() : rs->Value(QStringLiteral("TagText")).toString();
}

}  // namespace pemlyn::test
