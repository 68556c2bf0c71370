// The tagline engine on real files in a temporary folder.
#include "support/engine_support.h"

#include "engine/engine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace pemlyn::test {
namespace {

using namespace pemlyn::engine;

// Field names as the engine reports them; the table's text column and its record number.
const QString kTagText = QStringLiteral("TagText");
const QString kId = QStringLiteral("ID");

// Each test gets a fresh temporary folder that is removed with the fixture, so files made by one
// test never reach another; path() names a file inside it.
class EngineTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// ---- Creating ----

TEST_F(EngineTest, CreatedFileHasTheDaoSchemaAndIsReadableByPlainSqlite) {
    const QString file = path(QStringLiteral("Pemlyn32.mdb"));
    {
        // The block ends db and rs before the plain connection below opens the file; addTagline
        // returns the record number given, and numbering starts at 1.
        auto db = createTaglineDb(file);
        auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
        EXPECT_EQ(addTagline(*rs, QStringLiteral("Första raden")), 1);
        EXPECT_EQ(addTagline(*rs, QStringLiteral("second line")), 2);
    }
    RawDb raw(file);  // no collation registered, as in the sqlite3 shell
    // The stored schema text must match exactly, identifier quoting and the COLLATE PemlynText
    // clause included, so other SQLite tools see the same table and indexes.
    EXPECT_EQ(raw.one(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Taglines'")),
              QStringLiteral("CREATE TABLE \"Taglines\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "\"TagText\" VARCHAR(255) COLLATE PemlynText)"));
    EXPECT_EQ(raw.one(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'RecordID'")),
              QStringLiteral("CREATE INDEX \"RecordID\" ON \"Taglines\" (\"ID\")"));
    EXPECT_EQ(raw.one(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'PrimaryKey'")),
              QStringLiteral("CREATE UNIQUE INDEX \"PrimaryKey\" ON \"Taglines\" (\"TagText\")"));
    QStringList texts;
    // The plain select compares nothing on TagText, so it runs although this connection has no
    // PemlynText collation.
    ASSERT_EQ(raw.exec(QStringLiteral("SELECT TagText FROM Taglines"), &texts), 0);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Första raden"), QStringLiteral("second line")}));
    // The journal mode is kept in the file, so a fresh connection reports the wal mode the engine
    // set.
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
}

// Every entry of a folder, hidden ones too.
QStringList entriesOf(const QString& folder) {
    // Hidden entries must be listed too, because the temporary build file has a name starting with
    // a dot.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A one-table schema, and the first recordset that completes a new database.
std::shared_ptr<Recordset> complete(Database& db) {
    // A single text field of size 255 is enough for AppendTableDef; opening the recordset
    // afterwards is the step that finishes a new database.
    auto td = db.CreateTableDef(QStringLiteral("Taglines"));
    td->AppendField(td->CreateField(QStringLiteral("TagText"), dbText, 255));
    db.AppendTableDef(td);
    return db.OpenRecordset(QStringLiteral("Taglines"));
}

TEST_F(EngineTest, CreateAddsMdbToANameWithoutExtensionAndReturnsItOpen) {
    // Created without an extension, the name gets ".mdb"; Name() reports the extended path, and
    // the database is open before any table exists.
    auto db = DBEngine::Workspaces(0)->CreateDatabase(path(QStringLiteral("SortedDB")),
                                                      QString::fromLatin1(dbLangGeneral));
    EXPECT_EQ(db->Name(), path(QStringLiteral("SortedDB.mdb")));
    EXPECT_TRUE(db->isOpen());
    complete(*db);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("SortedDB.mdb"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("SortedDB"))));

    // A name that already has an extension keeps it, and an empty locale string is accepted.
    auto other = DBEngine::Workspaces(0)->CreateDatabase(path(QStringLiteral("tags.db")), QString());
    complete(*other);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("tags.db"))));
}

// A new database is built under a temporary name beside its own and takes its name only when its
// first recordset opens, complete: a crash or a failure before leaves nothing under the name.
TEST_F(EngineTest, NewDatabaseTakesItsNameOnlyWhenComplete) {
    const QString file = path(QStringLiteral("new.mdb"));
    auto db = DBEngine::Workspaces(0)->CreateDatabase(file, QString::fromLatin1(dbLangGeneral));
    // Until complete() runs, nothing exists under the requested name.
    EXPECT_FALSE(QFile::exists(file));
    const QStringList building = entriesOf(dir.path());
    // The only entry in the folder is the file being built, under a ".pemlyn-" name beside the
    // target.
    ASSERT_EQ(building.size(), 1) << building.join(u' ').toStdString();
    EXPECT_TRUE(building.front().startsWith(QStringLiteral(".pemlyn-"))) << building.front().toStdString();
    auto rs = complete(*db);
    EXPECT_TRUE(QFile::exists(file));
    // After the first recordset opens, the build file has been moved to its name, with no
    // temporary copy left.
    EXPECT_EQ(entriesOf(dir.path()).filter(QStringLiteral(".pemlyn-")), QStringList{})
        << "no temporary file left";
    rs->AddNew();
    rs->SetValue(QStringLiteral("TagText"), QStringLiteral("kept"));
    rs->Update();
    rs->Close();
    db->Close();
    // A fresh plain connection reads the record written before the close, and the file stays in
    // wal mode.
    EXPECT_EQ(RawDb(file).one(QStringLiteral("SELECT TagText FROM Taglines")), QStringLiteral("kept"));
    EXPECT_EQ(RawDb(file).one(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));

    // Closed before it was complete: dropped, and the name can be created again.
    const QString dropped = path(QStringLiteral("dropped.mdb"));
    // Closing before the first recordset removes the build file: the folder then holds only
    // new.mdb, so dropped.mdb was never made.
    DBEngine::Workspaces(0)->CreateDatabase(dropped, QString())->Close();
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("new.mdb")});
    // Because nothing was left under the dropped name, it can be created again.
    createTaglineDb(dropped).reset();
    EXPECT_TRUE(QFile::exists(dropped));

    // The name taken by someone else while the database was built: refused, nothing overwritten.
    const QString taken = path(QStringLiteral("taken.mdb"));
    auto late = DBEngine::Workspaces(0)->CreateDatabase(taken, QString());
    // Another writer takes the name while the database is still being built.
    writeFile(taken, "someone else's");
    // The final move sees the file now under the name and refuses with DatabaseExists rather than
    // replacing it.
    EXPECT_EQ(errorOf([&] { complete(*late); }), err::DatabaseExists);
    // Releasing the refused handle also removes its build file, as the filter below checks.
    late.reset();
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("someone else's"));
    EXPECT_EQ(entriesOf(dir.path()).filter(QStringLiteral(".pemlyn-")), QStringList{});
}

TEST_F(EngineTest, CreateRefusesAnExistingFileAndLeavesItUntouched) {
    const QString file = path(QStringLiteral("old.mdb"));
    writeFile(file, "precious content");
    const FileFingerprint before = fingerprint(file);
    auto ws = DBEngine::Workspaces(0);
    EXPECT_EQ(errorOf([&] { ws->CreateDatabase(file, QString::fromLatin1(dbLangGeneral)); }),
              err::DatabaseExists);
    // Also when the extension is added to the name.
    EXPECT_EQ(errorOf([&] { ws->CreateDatabase(path(QStringLiteral("old")), QString()); }),
              err::DatabaseExists);
    // The whole fingerprint is compared, not only the hash, so neither refusal touched the file in
    // any way.
    EXPECT_EQ(fingerprint(file), before);
    // A database of ours is refused just the same.
    const QString ours = path(QStringLiteral("ours.mdb"));
    // The reset closes the new database, so it exists on disk complete before the second create is
    // tried.
    createTaglineDb(ours).reset();
    EXPECT_EQ(errorOf([&] { ws->CreateDatabase(ours, QString()); }), err::DatabaseExists);
}

TEST_F(EngineTest, CreateRefusesBadPaths) {
    auto ws = DBEngine::Workspaces(0);
    writeFile(path(QStringLiteral("afile")), "x");
    const struct {
        QString name;
        int number;
    } cases[] = {
        {QString(), err::NotValidPath},
        {QStringLiteral("   "), err::NotValidPath},
        {path(QStringLiteral("missing/new.mdb")), err::NotValidPath},
        {path(QStringLiteral("afile/new.mdb")), err::NotValidPath},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { ws->CreateDatabase(c.name, QString()); }), c.number) << c.name.toStdString();
    }
    // A refused create never makes the missing parent folder.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing"))));
}

// ---- Opening ----

TEST_F(EngineTest, OpenRefusesWhatIsNotADatabaseOfOurs) {
    writeFile(path(QStringLiteral("empty.mdb")), QByteArray());
    writeFile(path(QStringLiteral("text.mdb")), "Just some words, not a database at all.\r\n");
    // Exactly the 16-byte SQLite header and nothing more: too short to be a database.
    writeFile(path(QStringLiteral("short.mdb")), QByteArray("SQLite format 3\0", 16));
    writeFile(path(QStringLiteral("afile")), "x");
    // A folder that carries a database name is refused as a file that cannot be opened, not as an
    // unrecognized one.
    QDir(dir.path()).mkdir(QStringLiteral("folder.mdb"));
    const struct {
        QString name;
        int number;
    } cases[] = {
        {path(QStringLiteral("nothere.mdb")), err::FileNotFoundDb},
        {path(QStringLiteral("nofolder/x.mdb")), err::NotValidPath},
        {path(QStringLiteral("afile/x.mdb")), err::NotValidPath},
        {QString(), err::NotValidPath},
        {QStringLiteral("  "), err::NotValidPath},
        {path(QStringLiteral("empty.mdb")), err::Unrecognized},
        {path(QStringLiteral("text.mdb")), err::Unrecognized},
        {path(QStringLiteral("short.mdb")), err::Unrecognized},
        {path(QStringLiteral("folder.mdb")), err::CannotOpenFile},
    };
    for (const auto& c : cases) {
        // The fingerprint is taken before every attempt and compared after it, so even a refused
        // open must leave the path as it found it.
        const FileFingerprint before = fingerprint(c.name);
        EXPECT_EQ(errorOf([&] { DBEngine::Workspaces(0)->OpenDatabase(c.name, true, false); }), c.number)
            << c.name.toStdString();
        EXPECT_EQ(fingerprint(c.name), before) << c.name.toStdString();
    }
    // Opening a missing file must not create it.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("nothere.mdb"))));
    // Four files were written (the folder is not counted with QDir::Files), so any journal or -wal
    // file left by an open would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4) << "no journal or -wal files left";
}

TEST_F(EngineTest, RealJetFilesAreRefusedAndNeverWritten) {
    const QDir fixtures(QStringLiteral(PEMLYN_FIXTURES_DIR "/jet"));
    const QStringList files = fixtures.entryList({QStringLiteral("*.mdb")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        // A writable copy, so that a write would be possible and would show.
        const QString copy = path(name);
        ASSERT_TRUE(QFile::copy(fixtures.filePath(name), copy));
        // A copy may keep the fixture's read-only mode; giving the owner write permission means an
        // unwanted write would succeed and show up in the fingerprint.
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Each fixture is tried twice: the original and its writable copy.
        for (const QString& file : {fixtures.filePath(name), copy}) {
            const FileFingerprint before = fingerprint(file);
            EXPECT_EQ(errorOf([&] { DBEngine::Workspaces(0)->OpenDatabase(file, true, false); }),
                      err::Unrecognized)
                << file.toStdString();
            EXPECT_EQ(fingerprint(file), before) << file.toStdString();
            EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
            EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
        }
    }
}

TEST_F(EngineTest, ForeignSqliteFilesFailAtTheTableOrIndex) {
    const QString noTable = path(QStringLiteral("notable.mdb"));
    const QString noIndex = path(QStringLiteral("noindex.mdb"));
    { RawDb raw(noTable); }
    {
        // notable.mdb is a SQLite file with an unrelated table; noIndex.mdb has Taglines and
        // RecordID but no PrimaryKey, and TagText has no collation.
        RawDb(noTable).exec(QStringLiteral("CREATE TABLE Other (x)"));
        RawDb raw(noIndex);
        raw.exec(QStringLiteral(
            "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY AUTOINCREMENT, TagText VARCHAR(255));"
            "CREATE INDEX RecordID ON Taglines (ID); INSERT INTO Taglines (TagText) VALUES ('one')"));
    }
    {
        auto db = DBEngine::Workspaces(0)->OpenDatabase(noTable, true, false);
        // The file opens; the missing table shows only when the recordset is opened.
        EXPECT_EQ(errorOf([&] { db->OpenRecordset(QStringLiteral("Taglines")); }), err::ObjectNotFound);
    }
    // The fingerprint is taken after the raw setup and before the engine touches the file, so any
    // engine write would show.
    const FileFingerprint before = fingerprint(noIndex);
    {
        auto db = DBEngine::Workspaces(0)->OpenDatabase(noIndex, true, false);
        auto rs = db->OpenRecordset(QStringLiteral("taglines"));  // table names ignore case
        // A missing index is reported when it is chosen, not when the recordset opens.
        EXPECT_EQ(errorOf([&] { rs->setIndex(QStringLiteral("PrimaryKey")); }), err::IndexNotFound);
        // Index names are matched ignoring case, and Index() reports the stored spelling.
        rs->setIndex(QStringLiteral("recordid"));
        EXPECT_EQ(rs->Index(), QStringLiteral("RecordID"));
        rs->Seek(QStringLiteral("="), 1);
        EXPECT_EQ(rs->Value(kTagText).toString(), QStringLiteral("one"));
    }
    // Reading a foreign file leaves it as it was (its journal mode too).
    EXPECT_EQ(fingerprint(noIndex).sha256, before.sha256);
    // "delete" is SQLite's default journal mode: the engine did not switch a foreign file to wal.
    EXPECT_EQ(RawDb(noIndex).one(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
}

TEST_F(EngineTest, AFileThisProcessHoldsIsSharedNotRefused) {
    const QString file = path(QStringLiteral("shared.mdb"));
    auto created = createTaglineDb(file);  // left open, as CreateDB does
    auto a = openTaglines(file);
    // Another spelling of the same file: a relative name and a link.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    auto b = openTaglines(QStringLiteral("./shared.mdb"));
    QDir::setCurrent(before);
    ASSERT_TRUE(QFile::link(file, path(QStringLiteral("link.mdb"))));
    auto c = openTaglines(path(QStringLiteral("link.mdb")));
    // Name() reports the spelling the caller gave, not the resolved path.
    EXPECT_EQ(b.db->Name(), QStringLiteral("./shared.mdb"));

    addTagline(*a.rs, QStringLiteral("seen by all"));
    for (auto* t : {&b, &c}) {
        // The upper-case seek finds the lower-case text because PrimaryKey compares ignoring case,
        // and the record added through one holder is visible through the others.
        t->rs->Seek(QStringLiteral("="), QStringLiteral("SEEN BY ALL"));
        EXPECT_FALSE(t->rs->NoMatch());
    }
    // Closing one holder leaves the others working.
    created->Close();
    a.rs->Close();
    a.db->Close();
    EXPECT_FALSE(a.db->isOpen());
    EXPECT_EQ(b.rs->RecordCount(), 1);
    EXPECT_EQ(errorOf([&] { a.rs->MoveFirst(); }), err::ObjectInvalid);
    EXPECT_EQ(errorOf([&] { a.db->OpenRecordset(QStringLiteral("Taglines")); }), err::ObjectInvalid);
}

TEST_F(EngineTest, ReopeningAfterEveryHolderClosedWorks) {
    const QString file = path(QStringLiteral("again.mdb"));
    {
        auto db = createTaglineDb(file);
        // The block closes both handles, the clean close the check below depends on.
        addTagline(*db->OpenRecordset(QStringLiteral("Taglines")), QStringLiteral("kept"));
    }
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal"))) << "a clean close checkpoints";
    auto t = openTaglines(file);
    EXPECT_EQ(textsForward(*t.rs), QStringList{QStringLiteral("kept")});
}

// ---- Record numbers ----

TEST_F(EngineTest, NumbersStartAtOneAndAreNeverGivenTwice) {
    const QString file = path(QStringLiteral("numbers.mdb"));
    {
        auto db = createTaglineDb(file);
        auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
        EXPECT_EQ(addTagline(*rs, QStringLiteral("a")), 1);
        EXPECT_EQ(addTagline(*rs, QStringLiteral("b")), 2);
        EXPECT_EQ(addTagline(*rs, QStringLiteral("c")), 3);
        rs->setIndex(QStringLiteral("RecordID"));
        rs->MoveLast();
        rs->Delete();  // the highest
    }
    auto t = openTaglines(file);
    // Record 3 was deleted, yet the next number is 4: the highest number ever given is remembered
    // across closes, not worked out from the records left.
    EXPECT_EQ(addTagline(*t.rs, QStringLiteral("d")), 4);
    t.rs->setIndex(QStringLiteral("RecordID"));
    t.rs->MoveLast();
    // With RecordID as the index, MoveLast goes to the highest remaining record: first 4, then 2,
    // leaving only 1, and still the next number is 5.
    t.rs->Delete();
    t.rs->MoveLast();
    t.rs->Delete();
    EXPECT_EQ(addTagline(*t.rs, QStringLiteral("e")), 5);
}

TEST_F(EngineTest, ARecordNumberBeyondLongIsAnOverflow) {
    const QString file = path(QStringLiteral("full.mdb"));
    {
        auto db = createTaglineDb(file);
        addTagline(*db->OpenRecordset(QStringLiteral("Taglines")), QStringLiteral("first"));
    }
    // The stored sequence is set one below 2147483647, the largest long, so exactly one more
    // record fits.
    RawDb(file).exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 2147483646 WHERE name = 'Taglines'"));
    auto t = openTaglines(file);
    EXPECT_EQ(addTagline(*t.rs, QStringLiteral("last one")), 2147483647);
    t.rs->AddNew();
    t.rs->SetValue(kTagText, QStringLiteral("one too many"));
    // The next number, 2147483648, is beyond long, so Update fails with Overflow and stores
    // nothing: the count stays 2 and the text cannot be found.
    EXPECT_EQ(errorOf([&] { t.rs->Update(); }), err::Overflow);
    EXPECT_EQ(t.rs->RecordCount(), 2);
    t.rs->Seek(QStringLiteral("="), QStringLiteral("one too many"));
    EXPECT_TRUE(t.rs->NoMatch());
}

TEST_F(EngineTest, IndexesOfForeignFilesKeepTheirOwnOrder) {
    const QString file = path(QStringLiteral("binary.mdb"));
    RawDb(file).exec(QStringLiteral(
        "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY AUTOINCREMENT, TagText VARCHAR(255));"
        "CREATE INDEX RecordID ON Taglines (ID); CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText);"
        "INSERT INTO Taglines (TagText) VALUES ('b'), ('B'), ('a'), ('C')"));
    auto t = openTaglines(file);
    // Without the engine's collation the index keeps SQLite's byte order, where every upper-case
    // letter sorts before every lower-case one: B, C, a, b.
    EXPECT_EQ(textsForward(*t.rs), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("a"),
                                                QStringLiteral("b")}));
    t.rs->Seek(QStringLiteral("="), QStringLiteral("a"));
    // Positions count from 0: B is 0, C is 1, a is 2.
    EXPECT_EQ(t.rs->AbsolutePosition(), 2);
    // The rows from position 1 are C then a, matching the same order.
    EXPECT_EQ(t.rs->ReadRows(1, 2).at(1).text, QStringLiteral("a"));
    t.rs->Seek(QStringLiteral("="), QStringLiteral("c"));
    // Byte order tells case apart, so "c" misses though "C" is stored.
    EXPECT_TRUE(t.rs->NoMatch());
}

// ---- Schema steps ----

TEST_F(EngineTest, SchemaStepsRefuseWhatDaoRefuses) {
    auto db = DBEngine::Workspaces(0)->CreateDatabase(path(QStringLiteral("schema.mdb")), QString());
    auto td = db->CreateTableDef(QStringLiteral("Taglines"));
    // A table definition with no fields is refused when appended.
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(td); }), err::NoFieldDefined);
    auto bad = td->CreateField(QStringLiteral("When"), 8);  // dbDate: not offered
    td->AppendField(bad);
    // The unsupported type is accepted by AppendField and refused only when the table is appended.
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(td); }), err::InvalidFieldType);

    td = db->CreateTableDef(QStringLiteral("Taglines"));
    td->AppendField(td->CreateField(QStringLiteral("TagText"), dbText, 255));
    // Field names are compared ignoring case, so "tagtext" twins "TagText".
    EXPECT_EQ(errorOf([&] { td->AppendField(td->CreateField(QStringLiteral("tagtext"), dbText)); }),
              err::InvalidArgument);
    db->AppendTableDef(td);
    // A table definition that has been appended takes no more fields.
    EXPECT_EQ(errorOf([&] { td->AppendField(td->CreateField(QStringLiteral("More"), dbText)); }),
              err::InvalidArgument);
    auto again = db->CreateTableDef(QStringLiteral("TAGLINES"));
    again->AppendField(again->CreateField(QStringLiteral("x"), dbLong));
    // Table names ignore case, so "TAGLINES" is taken.
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(again); }), err::TableExists);

    auto idx = td->CreateIndex(QStringLiteral("PrimaryKey"));
    // An index needs at least one field, and every field must exist in the table.
    EXPECT_EQ(errorOf([&] { td->AppendIndex(idx); }), err::NoFieldDefined);
    idx = td->CreateIndex(QStringLiteral("ByMissing"));
    idx->AppendField(idx->CreateField(QStringLiteral("Missing")));
    EXPECT_EQ(errorOf([&] { td->AppendIndex(idx); }), err::ItemNotFound);
    idx = td->CreateIndex(QStringLiteral("PrimaryKey"));
    idx->Primary = true;
    idx->AppendField(idx->CreateField(QStringLiteral("TagText")));
    td->AppendIndex(idx);
    auto twin = td->CreateIndex(QStringLiteral("primarykey"));
    twin->AppendField(twin->CreateField(QStringLiteral("TagText")));
    // Index names ignore case, so "primarykey" is taken.
    EXPECT_EQ(errorOf([&] { td->AppendIndex(twin); }), err::IndexExists);

    std::shared_ptr<TableDef> none;
    // A null table definition is refused as unset, not dereferenced.
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(none); }), err::ObjectNotSet);
    db->Close();
    // Once the database is closed, every schema call fails with ObjectInvalid.
    EXPECT_EQ(errorOf([&] { db->CreateTableDef(QStringLiteral("x")); }), err::ObjectInvalid);
}

TEST_F(EngineTest, IndexesAreRebuiltWhenTheCollationVersionChanged) {
    const QString file = path(QStringLiteral("old-order.mdb"));
    createTaglineDb(file).reset();
    QString version;
    {
        // What an older order leaves behind: an index sorted some other way, and its version stamp.
        RawDb raw(file);
        // The stamp the engine wrote, kept to check that the engine writes it again after
        // rebuilding.
        version = raw.one(QStringLiteral("PRAGMA user_version"));
        // This PemlynText reverses byte order: memcmp over the shorter length, negated, so "beta"
        // sorts before "alpha"; on an equal prefix nb - na puts the longer text first.
        sqlite3_create_collation(raw.handle(), "PemlynText", SQLITE_UTF8, nullptr,
                                 [](void*, int na, const void* a, int nb, const void* b) {
                                     const int r = std::memcmp(a, b, std::min(na, nb));
                                     return r != 0 ? -r : nb - na;
                                 });
        raw.exec(QStringLiteral("PRAGMA user_version = 12345"));
        // Rows inserted under the reversed collation land in PrimaryKey in the wrong order for the
        // real one.
        ASSERT_EQ(raw.exec(QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('alpha'), ('beta'), "
                                          "('gamma'), ('delta')")),
                  SQLITE_OK);
    }
    // A connection using the engine's collation finds the index out of order.
    EXPECT_NE(RawDb(file, true).one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    {
        auto t = openTaglines(file);
        // On open the engine sees the different stamp and rebuilds the indexes, so the walk is
        // alphabetical again and the case-blind seek finds "gamma".
        EXPECT_EQ(textsForward(*t.rs), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"),
                                                    QStringLiteral("delta"), QStringLiteral("gamma")}));
        t.rs->Seek(QStringLiteral("="), QStringLiteral("GAMMA"));
        EXPECT_FALSE(t.rs->NoMatch());
    }
    RawDb raw(file, true);
    // After the rebuild the engine's own stamp is back and SQLite finds no damage.
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA user_version")), version);
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

}  // namespace
}  // namespace pemlyn::test
