// Damaged and foreign files: every walk ends or stops with a number, a refused file stays as it was,
// and the engine never reaches the record number through a name a column can hide.
#include "support/engine_support.h"

#include "engine/engine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace pemlyn::test {
namespace {

using namespace pemlyn::engine;

const QString kTagText = QStringLiteral("TagText");

class EngineDamageTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // A writable copy of a hostile fixture, so that a write would be possible and would show.
    QString hostile(const QString& name) const {
        const QString copy = path(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(PEMLYN_FIXTURES_DIR "/hostile/") + name, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }
    QTemporaryDir dir;
};

// Walks the current index from the first record to EOF, but never further than `limit` steps: a
// walk that needs more goes round in circles.
struct Walk {
    int steps = 0;
    bool reachedEof = false;
    int number = 0;
};
Walk walk(Recordset& rs, int limit) {
    Walk w;
    w.number = errorOf([&] {
        rs.MoveFirst();
        while (!rs.eof() && w.steps <= limit) {
            rs.Value(kTagText);
            rs.MoveNext();
            ++w.steps;
        }
        w.reachedEof = rs.eof();
    });
    return w;
}

// What the engine makes of each file found by fuzzing: a clear number or a working database.
TEST_F(EngineDamageTest, HostileFilesGiveANumberOrWorkAndNeverLoop) {
    // The index "PrimaryKey" is out of order: the walk that positions need used to go round for ever.
    // The file also ends in a stray byte after its last page, which is refused before SQLite sees it
    // (its first write would pad the file); without that byte the walk itself is reached.
    {
        const QString file = hostile(QStringLiteral("positions-hang.mdb"));
        const FileFingerprint before = fingerprint(file);
        EXPECT_EQ(errorOf([&] { openTaglines(file); }), err::Damaged);
        EXPECT_EQ(fingerprint(file), before);
        ASSERT_TRUE(QFile::resize(file, 13 * 4096));
        auto t = openTaglines(file);
        EXPECT_EQ(errorOf([&] { t.rs->CheckOrder(); }), err::Damaged);
        EXPECT_EQ(errorOf([&] { t.rs->ReadRows(300, 30); }), err::Damaged);
        const Walk w = walk(*t.rs, 2000);
        EXPECT_TRUE(w.reachedEof || w.number == err::Damaged) << w.number;
    }
    // The table's own order leads back to a record already passed.
    {
        const QString file = hostile(QStringLiteral("movenext-cycle.mdb"));
        auto t = openTaglines(file);
        t.rs->setIndex(QStringLiteral("RecordID"));
        const Walk w = walk(*t.rs, 1000);
        EXPECT_EQ(w.number, err::Damaged);
        EXPECT_FALSE(w.reachedEof);
        EXPECT_LE(w.steps, 7);
    }
    // A header SQLite would "repair" before refusing the file: refused as it is, unchanged.
    {
        const QString file = hostile(QStringLiteral("refused-but-rewritten.mdb"));
        const FileFingerprint before = fingerprint(file);
        EXPECT_EQ(errorOf([&] { openTaglines(file); }), err::Damaged);
        EXPECT_EQ(fingerprint(file), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no -wal or -shm left";
    }
    // A column named "rowid": the records are reached by their real number all the same.
    {
        const QString file = hostile(QStringLiteral("rowidcol.mdb"));
        auto t = openTaglines(file);
        const Walk byText = walk(*t.rs, 100);
        EXPECT_TRUE(byText.reachedEof);
        EXPECT_EQ(byText.steps, 7);
        t.rs->setIndex(QStringLiteral("RecordID"));
        const Walk byNumber = walk(*t.rs, 100);
        EXPECT_TRUE(byNumber.reachedEof);
        EXPECT_EQ(byNumber.steps, 7);
        EXPECT_EQ(t.rs->ReadRows(0, 10).size(), 7u);
    }
}

// Header fields that every SQLite file has, and a size that agrees with them: a file that breaks one
// is damaged, and refused before SQLite may touch it.
TEST_F(EngineDamageTest, DamagedHeadersAreRefusedAndLeftAlone) {
    const QString good = path(QStringLiteral("good.mdb"));
    makeTaglineFile(good, {QStringLiteral("one"), QStringLiteral("two")});
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    const struct {
        const char* what;
        int offset;
        QByteArray value;
        int number;
    } cases[] = {
        {"page size not a power of two", 16, QByteArray("\x03\xE8", 2), err::Damaged},
        {"page size too small", 16, QByteArray("\x00\x80", 2), err::Damaged},
        {"unknown write version", 18, QByteArray("\x07", 1), err::Damaged},
        {"payload fraction", 21, QByteArray("\x41", 1), err::Damaged},
        {"reserved bytes set", 72, QByteArray("\x91\x91", 2), err::Damaged},
        {"schema format beyond 4", 44, QByteArray("\x00\x00\x00\x09", 4), err::Damaged},
        {"text encoding beyond 3", 56, QByteArray("\x00\x00\x00\x05", 4), err::Damaged},
        {"a part of a page after the last", -1, QByteArray(), err::Damaged},
        {"more pages than the file has", 28, QByteArray("\x00\x00\x01\x00", 4), err::Damaged},
        {"a changed user version is fine", 60, QByteArray("\x00\x00\x00\x2A", 4), 0},
    };
    const QByteArray strayByte = bytes + QByteArray(1, 'x');  // as a fuzzer's insert leaves it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("case.mdb"));
        QByteArray changed = c.offset < 0 ? strayByte : bytes;
        changed.replace(std::max(c.offset, 0), c.value.size(), c.value);
        writeFile(file, changed);
        const FileFingerprint before = fingerprint(file);
        EXPECT_EQ(errorOf([&] {
                      auto t = openTaglines(file);
                      t.rs->CheckOrder();
                  }),
                  c.number);
        if (c.number != 0) {
            EXPECT_EQ(fingerprint(file), before);
        }
        QFile::remove(file);
    }
}

// SQLite's three names of the record number, hidden one after the other by columns of foreign
// tables: the engine takes the alias or a name no column hides, and refuses a table that has none.
TEST_F(EngineDamageTest, ColumnsNamedLikeTheRecordNumberDoNotHideIt) {
    const struct {
        const char* what;
        const char* schema;
        int number;  // of opening the recordset
    } cases[] = {
        {"rowid column, number alias", "rowid TEXT, ID INTEGER PRIMARY KEY, TagText TEXT", 0},
        {"every name hidden, number alias",
         "rowid TEXT, _rowid_ TEXT, oid TEXT, ID INTEGER PRIMARY KEY, TagText TEXT", 0},
        {"rowid column, no alias", "rowid TEXT, ID INTEGER, TagText TEXT", 0},
        {"every name hidden, no alias", "rowid TEXT, _rowid_ TEXT, oid TEXT, ID INTEGER, TagText TEXT",
         err::Unrecognized},
        {"descending key is no alias", "ID INTEGER PRIMARY KEY DESC, TagText TEXT, rowid TEXT", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QString::fromLatin1(c.what) + QStringLiteral(".mdb"));
        {
            RawDb raw(file);
            ASSERT_EQ(raw.exec(QStringLiteral(
                                   "CREATE TABLE Taglines (%1);"
                                   "CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText);"
                                   "INSERT INTO Taglines (ID, TagText) VALUES (10, 'ten'), (20, 'twenty')")
                                   .arg(QLatin1String(c.schema))),
                      SQLITE_OK);
            // Texts in the columns that hide the names, which a bare name would take for numbers.
            for (const char* column : {"rowid", "_rowid_", "oid"}) {
                if (QByteArray(c.schema).startsWith(QByteArray(column) + " TEXT") ||
                    QByteArray(c.schema).contains(", " + QByteArray(column) + " TEXT")) {
                    raw.exec(
                        QStringLiteral("UPDATE Taglines SET %1 = 'not a number'").arg(QLatin1String(column)));
                }
            }
        }
        auto db = DBEngine::Workspaces(0)->OpenDatabase(file, true, false);
        std::shared_ptr<Recordset> rs;
        EXPECT_EQ(errorOf([&] { rs = db->OpenRecordset(QStringLiteral("Taglines")); }), c.number);
        if (!rs) {
            continue;
        }
        rs->setIndex(QStringLiteral("PrimaryKey"));
        EXPECT_EQ(textsForward(*rs), (QStringList{QStringLiteral("ten"), QStringLiteral("twenty")}));
        rs->Seek(QStringLiteral("="), QStringLiteral("twenty"));
        EXPECT_EQ(rs->Value(QStringLiteral("ID")).toInt(), 20);
        EXPECT_EQ(rs->AbsolutePosition(), 1);
        rs->Edit();
        rs->SetValue(kTagText, QStringLiteral("twenty-one"));
        rs->Update();
        rs->Seek(QStringLiteral("="), QStringLiteral("ten"));
        rs->Delete();
        EXPECT_EQ(textsForward(*rs), QStringList{QStringLiteral("twenty-one")});
    }
}

// Foreign files the engine cannot use give the nearest number, not "disk or network error"; one it
// can use works.
TEST_F(EngineDamageTest, ForeignFilesTheEngineCannotUseGiveTheirOwnNumbers) {
    const struct {
        const char* name;
        const char* sql;
        std::function<void(Recordset&)> use;
        int number;
    } cases[] = {
        {"withoutrowid.mdb",
         "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText TEXT) WITHOUT ROWID;"
         "INSERT INTO Taglines VALUES (1, 'one')",
         nullptr, err::Unrecognized},
        {"collation.mdb",
         "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText TEXT);"
         "CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText COLLATE NOCASE);"
         "INSERT INTO Taglines VALUES (1, 'one');"
         "PRAGMA writable_schema = ON;"
         "UPDATE sqlite_master SET sql = replace(sql, 'NOCASE', 'Klingon') WHERE name = 'PrimaryKey'",
         [](Recordset& rs) {
             rs.setIndex(QStringLiteral("PrimaryKey"));
             rs.Seek(QStringLiteral("="), QStringLiteral("one"));
         },
         err::Unrecognized},
        {"nocase.mdb",  // an index in another order than its column's: walked and sought in its own
         "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText TEXT);"
         "CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText COLLATE NOCASE);"
         "INSERT INTO Taglines VALUES (1, 'b'), (2, 'A'), (3, 'c')",
         [](Recordset& rs) {
             rs.setIndex(QStringLiteral("PrimaryKey"));
             EXPECT_EQ(textsForward(rs),
                       (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
             rs.Seek(QStringLiteral("="), QStringLiteral("B"));
             EXPECT_EQ(rs.Value(QStringLiteral("ID")).toInt(), 1);
             EXPECT_EQ(rs.AbsolutePosition(), 1);
         },
         0},
        {"check.mdb",
         "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText TEXT CHECK (length(TagText) < 4))",
         [](Recordset& rs) {
             rs.AddNew();
             rs.SetValue(QStringLiteral("TagText"), QStringLiteral("too long"));
             rs.Update();
         },
         err::ValidationRule},
        {"strict.mdb", "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY, TagText TEXT, n INTEGER) STRICT",
         [](Recordset& rs) {
             rs.AddNew();
             rs.SetValue(QStringLiteral("TagText"), QStringLiteral("fine"));
             rs.SetValue(QStringLiteral("n"), QStringLiteral("not a number"));
             rs.Update();
         },
         err::ConversionError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        ASSERT_EQ(RawDb(file).exec(QString::fromLatin1(c.sql)), SQLITE_OK);
        const FileFingerprint before = fingerprint(file);
        EXPECT_EQ(errorOf([&] {
                      auto db = DBEngine::Workspaces(0)->OpenDatabase(file, true, false);
                      auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
                      if (c.use) {
                          c.use(*rs);
                      }
                  }),
                  c.number);
        EXPECT_EQ(fingerprint(file).sha256, before.sha256);
    }
}

TEST_F(EngineDamageTest, DamagedSchemaIsRefusedAtOpen) {
    const QString file = path(QStringLiteral("schema.mdb"));
    makeTaglineFile(file, {QStringLiteral("one")});
    ASSERT_EQ(RawDb(file).exec(QStringLiteral("PRAGMA writable_schema = ON;"
                                              "UPDATE sqlite_master SET sql = 'CREATE TABLE Taglines (' "
                                              "WHERE name = 'Taglines'")),
              SQLITE_OK);
    const FileFingerprint before = fingerprint(file);
    EXPECT_EQ(errorOf([&] { DBEngine::Workspaces(0)->OpenDatabase(file, true, false); }), err::Damaged);
    EXPECT_EQ(fingerprint(file), before);
}

// A text column's size is the first number its declared type gives in brackets.
TEST_F(EngineDamageTest, TextSizesComeFromTheDeclaredType) {
    struct Case {
        const char* type;
        int size;
    };
    const Case cases[] = {
        {"VARCHAR( 80 )", 80},        {"CHAR(10)", 10},
        {"TEXT", kMaxTextSize},       {"CHARACTER VARYING(12)", 12},
        {"VARCHAR(0)", kMaxTextSize}, {"VARCHAR(99999999999)", kMaxTextSize},
        {"NVARCHAR (7, 2)", 7},
    };
    const QString file = path(QStringLiteral("sizes.mdb"));
    QString columns;
    for (const Case& c : cases) {
        columns += QStringLiteral(", c%1 %2").arg(columns.count(u',')).arg(QString::fromLatin1(c.type));
    }
    ASSERT_EQ(RawDb(file).exec(QStringLiteral("CREATE TABLE Taglines (ID INT") + columns + u')'), SQLITE_OK);
    auto db = DBEngine::Workspaces(0)->OpenDatabase(file, true, false);
    auto td = db->TableDefs(QStringLiteral("Taglines"));
    ASSERT_EQ(td->Fields.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(td->Fields[i + 1]->Type, dbText) << cases[i].type;
        EXPECT_EQ(td->Fields[i + 1]->Size, cases[i].size) << cases[i].type;
    }
}

// The definition OpenDB checks: the record number as an auto-increment Long, texts with their size
// (never more than the engine keeps), and each index with its fields.
TEST_F(EngineDamageTest, TableDefsDescribeTheTableInTheFile) {
    const QString ours = path(QStringLiteral("ours.mdb"));
    makeTaglineFile(ours, {});
    const QString foreign = path(QStringLiteral("foreign.mdb"));
    ASSERT_EQ(RawDb(foreign).exec(QStringLiteral(
                  "CREATE TABLE Taglines (ID INT, TagText VARCHAR(1000), Score REAL, Data BLOB);"
                  "CREATE INDEX Two ON Taglines (TagText, ID);"
                  "CREATE INDEX Expression ON Taglines (lower(TagText))")),
              SQLITE_OK);
    {
        auto db = DBEngine::Workspaces(0)->OpenDatabase(ours, true, false);
        auto td = db->TableDefs(QStringLiteral("taglines"));
        EXPECT_EQ(td->Name, QStringLiteral("Taglines"));
        ASSERT_EQ(td->Fields.size(), 2u);
        EXPECT_EQ(td->Fields[0]->Name, QStringLiteral("ID"));
        EXPECT_EQ(td->Fields[0]->Type, dbLong);
        EXPECT_EQ(td->Fields[0]->Attributes, dbAutoIncrField);
        EXPECT_EQ(td->Fields[1]->Type, dbText);
        EXPECT_EQ(td->Fields[1]->Size, 255);
        QStringList indexes;
        for (const auto& index : td->Indexes) {
            ASSERT_EQ(index->Fields.size(), 1u);
            indexes << index->Name + u':' + index->Fields[0]->Name + (index->Unique ? u'!' : u' ');
        }
        indexes.sort();
        EXPECT_EQ(indexes,
                  (QStringList{QStringLiteral("PrimaryKey:TagText!"), QStringLiteral("RecordID:ID ")}));
        EXPECT_EQ(errorOf([&] { db->TableDefs(QStringLiteral("Nothing")); }), err::ItemNotFound);
    }
    auto db = DBEngine::Workspaces(0)->OpenDatabase(foreign, true, false);
    auto td = db->TableDefs(QStringLiteral("Taglines"));
    ASSERT_EQ(td->Fields.size(), 4u);
    EXPECT_EQ(td->Fields[0]->Type, dbLong);
    EXPECT_EQ(td->Fields[0]->Attributes, 0) << "a plain number, not the record number";
    EXPECT_EQ(td->Fields[1]->Size, kMaxTextSize);
    EXPECT_EQ(td->Fields[2]->Type, dbDouble);
    EXPECT_EQ(td->Fields[3]->Type, dbLongBinary);
    for (const auto& index : td->Indexes) {
        if (index->Name == QLatin1String("Two")) {
            EXPECT_EQ(index->Fields.size(), 2u);
        } else {
            ASSERT_EQ(index->Fields.size(), 1u);
            EXPECT_EQ(index->Fields[0]->Name, QString()) << "an expression has no field name";
        }
    }
    // The engine keeps no more than its limit, whatever the file declares.
    auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
    rs->AddNew();
    rs->SetValue(kTagText, QString(kMaxTextSize + 1, u'x'));
    EXPECT_EQ(errorOf([&] { rs->Update(); }), err::FieldTooSmall);
}

}  // namespace
}  // namespace pemlyn::test
