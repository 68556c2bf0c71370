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

const QString kTagText = QStringLiteral("TagText");
const QString kId = QStringLiteral("ID");

class EngineTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// ---- Creating ----

TEST_F(EngineTest, CreatedFileHasTheDaoSchemaAndIsReadableByPlainSqlite) {
    const QString file = path(QStringLiteral("Pemlyn32.mdb"));
    {
        auto db = createTaglineDb(file);
        auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
        EXPECT_EQ(addTagline(*rs, QStringLiteral("Första raden")), 1);
        EXPECT_EQ(addTagline(*rs, QStringLiteral("second line")), 2);
    }
    RawDb raw(file);  // no collation registered, as in the sqlite3 shell
    EXPECT_EQ(raw.one(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Taglines'")),
              QStringLiteral("CREATE TABLE \"Taglines\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "\"TagText\" VARCHAR(255) COLLATE PemlynText)"));
    EXPECT_EQ(raw.one(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'RecordID'")),
              QStringLiteral("CREATE INDEX \"RecordID\" ON \"Taglines\" (\"ID\")"));
    EXPECT_EQ(raw.one(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'PrimaryKey'")),
              QStringLiteral("CREATE UNIQUE INDEX \"PrimaryKey\" ON \"Taglines\" (\"TagText\")"));
    QStringList texts;
    ASSERT_EQ(raw.exec(QStringLiteral("SELECT TagText FROM Taglines"), &texts), 0);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Första raden"), QStringLiteral("second line")}));
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
}

// Every entry of a folder, hidden ones too.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A one-table schema, and the first recordset that completes a new database.
std::shared_ptr<Recordset> complete(Database& db) {
    auto td = db.CreateTableDef(QStringLiteral("Taglines"));
    td->AppendField(td->CreateField(QStringLiteral("TagText"), dbText, 255));
    db.AppendTableDef(td);
    return db.OpenRecordset(QStringLiteral("Taglines"));
}

TEST_F(EngineTest, CreateAddsMdbToANameWithoutExtensionAndReturnsItOpen) {
    auto db = DBEngine::Workspaces(0)->CreateDatabase(path(QStringLiteral("SortedDB")),
                                                      QString::fromLatin1(dbLangGeneral));
    EXPECT_EQ(db->Name(), path(QStringLiteral("SortedDB.mdb")));
    EXPECT_TRUE(db->isOpen());
    complete(*db);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("SortedDB.mdb"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("SortedDB"))));

    auto other = DBEngine::Workspaces(0)->CreateDatabase(path(QStringLiteral("tags.db")), QString());
    complete(*other);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("tags.db"))));
}

// A new database is built under a temporary name beside its own and takes its name only when its
// first recordset opens, complete: a crash or a failure before leaves nothing under the name.
TEST_F(EngineTest, NewDatabaseTakesItsNameOnlyWhenComplete) {
    const QString file = path(QStringLiteral("new.mdb"));
    auto db = DBEngine::Workspaces(0)->CreateDatabase(file, QString::fromLatin1(dbLangGeneral));
    EXPECT_FALSE(QFile::exists(file));
    const QStringList building = entriesOf(dir.path());
    ASSERT_EQ(building.size(), 1) << building.join(u' ').toStdString();
    EXPECT_TRUE(building.front().startsWith(QStringLiteral(".pemlyn-"))) << building.front().toStdString();
    auto rs = complete(*db);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(entriesOf(dir.path()).filter(QStringLiteral(".pemlyn-")), QStringList{})
        << "no temporary file left";
    rs->AddNew();
    rs->SetValue(QStringLiteral("TagText"), QStringLiteral("kept"));
    rs->Update();
    rs->Close();
    db->Close();
    EXPECT_EQ(RawDb(file).one(QStringLiteral("SELECT TagText FROM Taglines")), QStringLiteral("kept"));
    EXPECT_EQ(RawDb(file).one(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));

    // Closed before it was complete: dropped, and the name can be created again.
    const QString dropped = path(QStringLiteral("dropped.mdb"));
    DBEngine::Workspaces(0)->CreateDatabase(dropped, QString())->Close();
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("new.mdb")});
    createTaglineDb(dropped).reset();
    EXPECT_TRUE(QFile::exists(dropped));

    // The name taken by someone else while the database was built: refused, nothing overwritten.
    const QString taken = path(QStringLiteral("taken.mdb"));
    auto late = DBEngine::Workspaces(0)->CreateDatabase(taken, QString());
    writeFile(taken, "someone else's");
    EXPECT_EQ(errorOf([&] { complete(*late); }), err::DatabaseExists);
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
    EXPECT_EQ(fingerprint(file), before);
    // A database of ours is refused just the same.
    const QString ours = path(QStringLiteral("ours.mdb"));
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
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing"))));
}

// ---- Opening ----

TEST_F(EngineTest, OpenRefusesWhatIsNotADatabaseOfOurs) {
    writeFile(path(QStringLiteral("empty.mdb")), QByteArray());
    writeFile(path(QStringLiteral("text.mdb")), "Just some words, not a database at all.\r\n");
    writeFile(path(QStringLiteral("short.mdb")), QByteArray("SQLite format 3\0", 16));
    writeFile(path(QStringLiteral("afile")), "x");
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
        const FileFingerprint before = fingerprint(c.name);
        EXPECT_EQ(errorOf([&] { DBEngine::Workspaces(0)->OpenDatabase(c.name, true, false); }), c.number)
            << c.name.toStdString();
        EXPECT_EQ(fingerprint(c.name), before) << c.name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("nothere.mdb"))));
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
        QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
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
        RawDb(noTable).exec(QStringLiteral("CREATE TABLE Other (x)"));
        RawDb raw(noIndex);
        raw.exec(QStringLiteral(
            "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY AUTOINCREMENT, TagText VARCHAR(255));"
            "CREATE INDEX RecordID ON Taglines (ID); INSERT INTO Taglines (TagText) VALUES ('one')"));
    }
    {
        auto db = DBEngine::Workspaces(0)->OpenDatabase(noTable, true, false);
        EXPECT_EQ(errorOf([&] { db->OpenRecordset(QStringLiteral("Taglines")); }), err::ObjectNotFound);
    }
    const FileFingerprint before = fingerprint(noIndex);
    {
        auto db = DBEngine::Workspaces(0)->OpenDatabase(noIndex, true, false);
        auto rs = db->OpenRecordset(QStringLiteral("taglines"));  // table names ignore case
        EXPECT_EQ(errorOf([&] { rs->setIndex(QStringLiteral("PrimaryKey")); }), err::IndexNotFound);
        rs->setIndex(QStringLiteral("recordid"));
        EXPECT_EQ(rs->Index(), QStringLiteral("RecordID"));
        rs->Seek(QStringLiteral("="), 1);
        EXPECT_EQ(rs->Value(kTagText).toString(), QStringLiteral("one"));
    }
    // Reading a foreign file leaves it as it was (its journal mode too).
    EXPECT_EQ(fingerprint(noIndex).sha256, before.sha256);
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
    EXPECT_EQ(b.db->Name(), QStringLiteral("./shared.mdb"));

    addTagline(*a.rs, QStringLiteral("seen by all"));
    for (auto* t : {&b, &c}) {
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
    EXPECT_EQ(addTagline(*t.rs, QStringLiteral("d")), 4);
    t.rs->setIndex(QStringLiteral("RecordID"));
    t.rs->MoveLast();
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
    RawDb(file).exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 2147483646 WHERE name = 'Taglines'"));
    auto t = openTaglines(file);
    EXPECT_EQ(addTagline(*t.rs, QStringLiteral("last one")), 2147483647);
    t.rs->AddNew();
    t.rs->SetValue(kTagText, QStringLiteral("one too many"));
    EXPECT_EQ(errorOf([&] { t.rs->Update(); }), err::Overflow);
    EXPECT_EQ(t.rs->RecordCount(), 2);
    t.rs->Seek(QStringLiteral("="), QStringLiteral("one too many"));
    EXPECT_TRUE(t.rs->NoMatch());
}

// ---- Update refusals ----

class EngineRecordsTest : public EngineTest {
  protected:
    void SetUp() override {
        file = path(QStringLiteral("tags.mdb"));
        createTaglineDb(file).reset();
        t = openTaglines(file);
    }
    Recordset& rs() { return *t.rs; }
    QStringList all() { return textsForward(rs()); }
    QString file;
    OpenTaglines t;
};

TEST_F(EngineRecordsTest, UpdateRefusesBadTextsAndStoresNothing) {
    addTagline(rs(), QStringLiteral("Hello World"));
    addTagline(rs(), QStringLiteral("Ärger im Büro"));
    addTagline(rs(), QStringLiteral("Straße"));
    const struct {
        const char* what;
        QVariant text;
        int number;
    } cases[] = {
        {"256 characters", QString(256, u'x'), err::FieldTooSmall},
        {"256 with line breaks", QString(127, u'y') + QStringLiteral("\r\n") + QString(127, u'y'),
         err::FieldTooSmall},
        {"empty", QString(), err::ZeroLength},
        {"zero-length", QStringLiteral(""), err::ZeroLength},
        {"Null", QVariant(), err::FieldIsNull},
        {"same text", QStringLiteral("Hello World"), err::DuplicateKey},
        {"other case", QStringLiteral("hELLO wORLD"), err::DuplicateKey},
        {"other case, umlauts", QStringLiteral("ÄRGER IM BÜRO"), err::DuplicateKey},
        {"full folding", QStringLiteral("STRASSE"), err::DuplicateKey},
    };
    for (const auto& c : cases) {
        rs().AddNew();
        rs().SetValue(kTagText, c.text);
        EXPECT_EQ(errorOf([&] { rs().Update(); }), c.number) << c.what;
        rs().CancelUpdate();
    }
    rs().AddNew();  // the text never set
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::FieldIsNull);
    rs().CancelUpdate();
    EXPECT_EQ(rs().RecordCount(), 3);
    EXPECT_EQ(all(), (QStringList{QStringLiteral("Ärger im Büro"), QStringLiteral("Hello World"),
                                  QStringLiteral("Straße")}));
}

TEST_F(EngineRecordsTest, AddTextKeepsTheRulesOfUpdateAndAnswersADuplicateWithFalse) {
    EXPECT_TRUE(rs().AddText(kTagText, QStringLiteral("Stra\u00dfe")));
    EXPECT_TRUE(rs().AddText(QStringLiteral("tagtext"), QString(255, u'x')));
    EXPECT_FALSE(rs().AddText(kTagText, QStringLiteral("STRASSE")));
    EXPECT_FALSE(rs().AddText(kTagText, QString(255, u'X')));
    EXPECT_EQ(errorOf([&] { rs().AddText(kTagText, QString(256, u'y')); }), err::FieldTooSmall);
    EXPECT_EQ(errorOf([&] { rs().AddText(kTagText, QString()); }), err::ZeroLength);
    EXPECT_EQ(errorOf([&] { rs().AddText(QStringLiteral("ID"), QStringLiteral("7")); }),
              err::FieldNotUpdatable);
    EXPECT_EQ(errorOf([&] { rs().AddText(QStringLiteral("Nope"), QStringLiteral("7")); }), err::ItemNotFound);
    // Numbered as AddNew and Update number them; the current record stays none.
    EXPECT_EQ(addTagline(rs(), QStringLiteral("third")), 3);
    EXPECT_EQ(all(),
              (QStringList{QStringLiteral("Stra\u00dfe"), QStringLiteral("third"), QString(255, u'x')}));

    // Inside a transaction that is rolled back, nothing stays.
    t.db->BeginTrans();
    EXPECT_TRUE(rs().AddText(kTagText, QStringLiteral("fleeting")));
    t.db->Rollback();
    EXPECT_EQ(rs().RecordCount(), 3);
}

TEST_F(EngineRecordsTest, AcceptsTextsThatDifferOtherwiseThanInCase) {
    const QStringList texts{QString(255, u'z'),
                            QStringLiteral("resume"),
                            QStringLiteral("résumé"),
                            QStringLiteral("Hello World "),
                            QStringLiteral(" Hello World"),
                            QStringLiteral("Hello World"),
                            QStringLiteral("line\r\nbreak")};
    for (const QString& text : texts) {
        rs().AddNew();
        rs().SetValue(kTagText, text);
        EXPECT_EQ(errorOf([&] { rs().Update(); }), 0) << text.toStdString();
    }
    EXPECT_EQ(rs().RecordCount(), texts.size());
    rs().Seek(QStringLiteral("="), QString(255, u'Z'));
    EXPECT_EQ(rs().Value(kTagText).toString(), QString(255, u'z'));
}

TEST_F(EngineRecordsTest, EditRefusesADuplicateAndKeepsTheStoredText) {
    addTagline(rs(), QStringLiteral("alpha"));
    addTagline(rs(), QStringLiteral("beta"));
    rs().Seek(QStringLiteral("="), QStringLiteral("beta"));
    rs().Edit();
    rs().SetValue(QStringLiteral("Tagtext"), QStringLiteral("ALPHA"));
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::DuplicateKey);
    rs().CancelUpdate();
    EXPECT_EQ(all(), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    // Changing only the case of the record itself is no duplicate.
    rs().Seek(QStringLiteral("="), QStringLiteral("beta"));
    rs().Edit();
    rs().SetValue(kTagText, QStringLiteral("BETA"));
    rs().Update();
    EXPECT_EQ(all(), (QStringList{QStringLiteral("alpha"), QStringLiteral("BETA")}));
}

TEST_F(EngineRecordsTest, FieldsAndPendingEditsFollowDao) {
    EXPECT_EQ(errorOf([&] { rs().SetValue(kTagText, QStringLiteral("x")); }), err::UpdateWithoutAddNew);
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::UpdateWithoutAddNew);
    EXPECT_EQ(errorOf([&] { rs().CancelUpdate(); }), err::UpdateWithoutAddNew);
    EXPECT_EQ(errorOf([&] { rs().Edit(); }), err::NoCurrentRecord);
    rs().AddNew();
    EXPECT_EQ(rs().EditMode(), 2);
    EXPECT_TRUE(rs().Value(QStringLiteral("tagTEXT")).isNull());
    EXPECT_EQ(errorOf([&] { rs().Value(QStringLiteral("Text")); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs().SetValue(kId, 7); }), err::FieldNotUpdatable);
    rs().SetValue(QStringLiteral("tagtext"), QStringLiteral("first"));
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("first"));
    rs().Update();
    EXPECT_EQ(rs().EditMode(), 0);

    // A move drops a pending record: the Update that follows has nothing to write.
    rs().AddNew();
    rs().SetValue(kTagText, QStringLiteral("dropped"));
    rs().MoveFirst();
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::UpdateWithoutAddNew);
    rs().AddNew();
    rs().SetValue(kTagText, QStringLiteral("dropped"));
    rs().setIndex(QStringLiteral("RecordID"));
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::UpdateWithoutAddNew);
    EXPECT_EQ(all(), QStringList{QStringLiteral("first")});
    // A failed Update keeps the record pending, as DAO does; it is written only when fixed.
    rs().AddNew();
    rs().SetValue(kTagText, QString(300, u'q'));
    EXPECT_EQ(errorOf([&] { rs().Update(); }), err::FieldTooSmall);
    EXPECT_EQ(rs().EditMode(), 2);
    rs().SetValue(kTagText, QStringLiteral("fixed"));
    rs().Update();
    EXPECT_EQ(rs().RecordCount(), 2);
}

TEST_F(EngineRecordsTest, CurrentRecordAfterAddEditAndDelete) {
    for (const char* text : {"apple", "banana", "cherry", "damson"}) {
        addTagline(rs(), QString::fromLatin1(text));
    }
    rs().Seek(QStringLiteral("="), QStringLiteral("banana"));
    // After AddNew + Update the current record stays what it was.
    rs().AddNew();
    rs().SetValue(kTagText, QStringLiteral("aardvark"));
    rs().Update();
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("banana"));
    // After Edit + Update it is the edited record, at its new place in the order.
    rs().Edit();
    rs().SetValue(kTagText, QStringLiteral("zucchini"));
    rs().Update();
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("zucchini"));
    EXPECT_EQ(rs().Value(kId).toInt(), 2);
    rs().MovePrevious();
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("damson"));
    // After Delete there is no current record; MoveNext goes on from the deleted one's place.
    rs().Seek(QStringLiteral("="), QStringLiteral("cherry"));
    rs().Delete();
    EXPECT_EQ(errorOf([&] { rs().Value(kTagText); }), err::NoCurrentRecord);
    EXPECT_FALSE(rs().current().has_value());
    EXPECT_EQ(errorOf([&] { rs().Delete(); }), err::NoCurrentRecord);
    rs().MoveNext();
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("damson"));
    EXPECT_EQ(all(), (QStringList{QStringLiteral("aardvark"), QStringLiteral("apple"),
                                  QStringLiteral("damson"), QStringLiteral("zucchini")}));
}

// ---- Moves and seeks ----

TEST_F(EngineRecordsTest, EmptyTableHasNoCurrentRecord) {
    EXPECT_TRUE(rs().eof());
    EXPECT_TRUE(rs().bof());
    for (const QString& index : {QStringLiteral("PrimaryKey"), QStringLiteral("RecordID")}) {
        rs().setIndex(index);
        EXPECT_EQ(errorOf([&] { rs().MoveFirst(); }), err::NoCurrentRecord);
        EXPECT_EQ(errorOf([&] { rs().MoveLast(); }), err::NoCurrentRecord);
        EXPECT_EQ(errorOf([&] { rs().Value(kTagText); }), err::NoCurrentRecord);
        EXPECT_EQ(errorOf([&] { rs().Value(kId); }), err::NoCurrentRecord);
        EXPECT_TRUE(rs().eof());
    }
    // A fresh recordset on an empty table stands at BOF and EOF at once.
    auto fresh = t.db->OpenRecordset(QStringLiteral("Taglines"));
    EXPECT_TRUE(fresh->eof() && fresh->bof());
    EXPECT_EQ(errorOf([&] { fresh->MoveNext(); }), err::NoCurrentRecord);
    EXPECT_EQ(rs().RecordCount(), 0);
}

TEST_F(EngineRecordsTest, MovesFollowEitherIndex) {
    // Added in this order: IDs 1..6.
    const QStringList added{QStringLiteral("cherry"), QStringLiteral("Apple"), QStringLiteral("éclair"),
                            QStringLiteral("banana"), QStringLiteral("Zebra"), QStringLiteral("apricot")};
    for (const QString& text : added) {
        addTagline(rs(), text);
    }
    const QStringList byText{QStringLiteral("Apple"),  QStringLiteral("apricot"), QStringLiteral("banana"),
                             QStringLiteral("cherry"), QStringLiteral("éclair"),  QStringLiteral("Zebra")};
    rs().setIndex(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(all(), byText);
    EXPECT_TRUE(rs().eof());
    EXPECT_FALSE(rs().bof());
    EXPECT_EQ(errorOf([&] { rs().MoveNext(); }), err::NoCurrentRecord);
    // Backwards from the end.
    QStringList backwards;
    rs().MoveLast();
    while (!rs().bof()) {
        backwards.prepend(rs().Value(kTagText).toString());
        rs().MovePrevious();
    }
    EXPECT_EQ(backwards, byText);
    EXPECT_EQ(errorOf([&] { rs().MovePrevious(); }), err::NoCurrentRecord);

    rs().setIndex(QStringLiteral("RecordID"));
    EXPECT_EQ(all(), added);
    rs().MoveLast();
    EXPECT_EQ(rs().Value(kId).toInt(), 6);
    rs().MoveFirst();
    EXPECT_EQ(rs().Value(kId).toInt(), 1);
    EXPECT_EQ(rs().current()->text, QStringLiteral("cherry"));
}

TEST_F(EngineRecordsTest, SeekFindsByNumberOrByTextWithoutRegardToCase) {
    for (const char* text : {"one", "Two", "three", "Grüße"}) {
        addTagline(rs(), QString::fromUtf8(text));
    }
    rs().setIndex(QStringLiteral("PrimaryKey"));
    const struct {
        QString key;
        qint64 id;  // 0: no match
    } byText[] = {
        {QStringLiteral("two"), 2},    {QStringLiteral("TWO"), 2},
        {QStringLiteral("Three"), 3},  {QStringLiteral("GRÜSSE"), 4},
        {QStringLiteral("grüße"), 4},  {QStringLiteral("tw"), 0},
        {QStringLiteral("two "), 0},   {QString(), 0},
        {QStringLiteral("Grusse"), 0},
    };
    for (const auto& c : byText) {
        rs().Seek(QStringLiteral("="), c.key);
        EXPECT_EQ(rs().NoMatch(), c.id == 0) << c.key.toStdString();
        if (c.id) {
            EXPECT_EQ(rs().Value(kId).toLongLong(), c.id) << c.key.toStdString();
        } else {
            EXPECT_EQ(errorOf([&] { rs().Value(kTagText); }), err::NoCurrentRecord);
        }
    }
    rs().setIndex(QStringLiteral("RecordID"));
    for (qint64 id : {1, 4, 2}) {
        rs().Seek(QStringLiteral("="), id);
        ASSERT_FALSE(rs().NoMatch());
        EXPECT_EQ(rs().Value(kId).toLongLong(), id);
    }
    rs().Seek(QStringLiteral("="), QStringLiteral("3"));  // a number in text, as VB would convert it
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("three"));
    for (qint64 id : {0LL, 5LL, -1LL, 4294967297LL}) {
        rs().Seek(QStringLiteral("="), id);
        EXPECT_TRUE(rs().NoMatch()) << id;
    }
    EXPECT_EQ(errorOf([&] { rs().Seek(QStringLiteral("="), QStringLiteral("abc")); }), err::DataTypeMismatch);
    // The other comparisons find the nearest record in the index order.
    rs().Seek(QStringLiteral(">="), 3);
    EXPECT_EQ(rs().Value(kId).toInt(), 3);
    rs().Seek(QStringLiteral(">"), 3);
    EXPECT_EQ(rs().Value(kId).toInt(), 4);
    rs().Seek(QStringLiteral("<"), 3);
    EXPECT_EQ(rs().Value(kId).toInt(), 2);
    EXPECT_EQ(errorOf([&] { rs().Seek(QStringLiteral("~"), 3); }), err::InvalidArgument);
    // Without a current index there is nothing to seek in.
    auto fresh = t.db->OpenRecordset(QStringLiteral("Taglines"));
    EXPECT_EQ(errorOf([&] { fresh->Seek(QStringLiteral("="), 1); }), err::NotIndexed);
    EXPECT_EQ(errorOf([&] { fresh->setIndex(QStringLiteral("NoSuchIndex")); }), err::IndexNotFound);
}

TEST_F(EngineRecordsTest, PositionsRowsCountAndClones) {
    for (const char* text : {"d", "b", "a", "c"}) {
        addTagline(rs(), QString::fromLatin1(text));
    }
    rs().setIndex(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(rs().RecordCount(), 4);
    EXPECT_EQ(rs().AbsolutePosition(), -1);
    rs().Seek(QStringLiteral("="), QStringLiteral("c"));
    EXPECT_EQ(rs().AbsolutePosition(), 2);
    rs().setAbsolutePosition(1);
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("b"));
    EXPECT_EQ(errorOf([&] { rs().setAbsolutePosition(4); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs().setAbsolutePosition(-1); }), err::NoCurrentRecord);
    const auto rows = rs().ReadRows(1, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, QStringLiteral("b"));
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_EQ(rows[1].text, QStringLiteral("c"));
    EXPECT_EQ(rs().ReadRows(3, 10).size(), 1u);
    EXPECT_TRUE(rs().ReadRows(4, 10).empty());

    rs().Seek(QStringLiteral("="), QStringLiteral("a"));
    auto clone = rs().Clone();
    EXPECT_EQ(clone->Index(), QStringLiteral("PrimaryKey"));
    EXPECT_FALSE(clone->current().has_value());
    clone->MoveLast();
    clone->Delete();  // "d", through the clone
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("a"));
    EXPECT_EQ(rs().RecordCount(), 3);
    // A record deleted through another cursor is gone for this one too.
    clone->Seek(QStringLiteral("="), QStringLiteral("a"));
    clone->Delete();
    EXPECT_EQ(errorOf([&] { rs().Value(kTagText); }), err::RecordDeleted);
    EXPECT_FALSE(rs().current().has_value());
    rs().MoveNext();
    EXPECT_EQ(rs().Value(kTagText).toString(), QStringLiteral("b"));
}

TEST_F(EngineRecordsTest, ReadRowsInChunksGivesTheIndexOrderAlsoAcrossChanges) {
    for (int i = 0; i < 40; ++i) {
        addTagline(rs(), QStringLiteral("tag %1 %2").arg(QChar(u'a' + (i * 7) % 26)).arg(i));
    }
    for (const QString& index : {QStringLiteral("PrimaryKey"), QStringLiteral("RecordID")}) {
        rs().setIndex(index);
        const QStringList expected = all();
        auto readAll = [&](long chunk) {
            QStringList texts;
            for (long p = 0; p < rs().RecordCount(); p += chunk) {
                for (const Row& row : rs().ReadRows(p, chunk)) {
                    texts << row.text;
                }
            }
            return texts;
        };
        EXPECT_EQ(readAll(7), expected) << index.toStdString();
        EXPECT_EQ(readAll(1), expected) << index.toStdString();
        // Going back, skipping ahead, and reading after a change all start from the right row.
        EXPECT_EQ(rs().ReadRows(3, 1).at(0).text, expected[3]);
        EXPECT_EQ(rs().ReadRows(30, 2).at(1).text, expected[31]);
        EXPECT_EQ(rs().ReadRows(2, 1).at(0).text, expected[2]);
        rs().ReadRows(10, 5);
        auto other = rs().Clone();
        other->setIndex(index);
        other->setAbsolutePosition(12);
        other->Delete();  // the row at position 12, just after the last one read
        EXPECT_EQ(rs().ReadRows(15, 1).at(0).text, expected[16]) << index.toStdString();
        addTagline(rs(), expected[12]);
    }
}

TEST_F(EngineRecordsTest, PositionsHoldAcrossManyRecordsAndChanges) {
    for (int i = 1; i <= 700; ++i) {
        addTagline(rs(), QStringLiteral("%1 tag %2").arg(QChar(u'A' + (i * 11) % 26)).arg(i));
    }
    for (const QString& index : {QStringLiteral("PrimaryKey"), QStringLiteral("RecordID")}) {
        rs().setIndex(index);
        for (int round = 0; round < 2; ++round) {
            const QStringList expected = all();
            for (long p : {0L, 1L, 255L, 256L, 257L, 511L, 512L, 600L, long(expected.size()) - 1}) {
                rs().setAbsolutePosition(p);
                EXPECT_EQ(rs().Value(kTagText).toString(), expected[p]) << index.toStdString() << " " << p;
                EXPECT_EQ(rs().AbsolutePosition(), p) << index.toStdString();
                EXPECT_EQ(rs().ReadRows(p, 1).at(0).text, expected[p]) << index.toStdString() << " " << p;
            }
            EXPECT_EQ(errorOf([&] { rs().setAbsolutePosition(long(expected.size())); }),
                      err::NoCurrentRecord);
            // Another cursor changes the table: every position after the change moves.
            auto other = rs().Clone();
            other->setIndex(index);
            other->setAbsolutePosition(round == 0 ? 3 : 300);
            other->Delete();
        }
    }
    // The record itself changed by another cursor is found at its new place.
    rs().setIndex(QStringLiteral("PrimaryKey"));
    rs().MoveFirst();
    auto other = rs().Clone();
    other->setIndex(QStringLiteral("PrimaryKey"));
    other->MoveFirst();
    other->Edit();
    other->SetValue(kTagText, QStringLiteral("zzz at the end"));
    other->Update();
    EXPECT_EQ(rs().AbsolutePosition(), rs().RecordCount() - 1);
}

TEST_F(EngineTest, IndexesOfForeignFilesKeepTheirOwnOrder) {
    const QString file = path(QStringLiteral("binary.mdb"));
    RawDb(file).exec(QStringLiteral(
        "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY AUTOINCREMENT, TagText VARCHAR(255));"
        "CREATE INDEX RecordID ON Taglines (ID); CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText);"
        "INSERT INTO Taglines (TagText) VALUES ('b'), ('B'), ('a'), ('C')"));
    auto t = openTaglines(file);
    EXPECT_EQ(textsForward(*t.rs), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("a"),
                                                QStringLiteral("b")}));
    t.rs->Seek(QStringLiteral("="), QStringLiteral("a"));
    EXPECT_EQ(t.rs->AbsolutePosition(), 2);
    EXPECT_EQ(t.rs->ReadRows(1, 2).at(1).text, QStringLiteral("a"));
    t.rs->Seek(QStringLiteral("="), QStringLiteral("c"));
    EXPECT_TRUE(t.rs->NoMatch());
}

TEST_F(EngineRecordsTest, NullObjectsAndClosedRecordsets) {
    std::shared_ptr<Recordset> none;
    EXPECT_EQ(errorOf([&] { deref(none).MoveFirst(); }), err::ObjectNotSet);
    rs().Close();
    EXPECT_EQ(errorOf([&] { rs().MoveFirst(); }), err::ObjectInvalid);
    EXPECT_EQ(errorOf([&] { rs().AddNew(); }), err::ObjectInvalid);
    EXPECT_FALSE(rs().current().has_value());
}

// ---- Order and equality of texts ----

TEST(EngineCompareText, EqualExactlyWhenTheCaseFoldingsAreEqual) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"hello", "HELLO", true},
        {"Ärger", "äRGER", true},
        {"Straße", "STRASSE", true},
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
        {"ﬁne", "FINE", true},
        {"resume", "résumé", false},
        {"a", "a ", false},
        {"", "", true},
        {"", " ", false},
        {"abc", "abd", false},
        {"Kelvin", "\u212Aelvin", true},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(compareText(a, b) == 0, c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(compareText(a, b), -compareText(b, a)) << c.a << " / " << c.b;
    }
}

TEST(EngineCompareText, OrdersForPeopleInOneTotalOrder) {
    // English order, case and accents aside: not the order of code points.
    const QStringList expected{QStringLiteral("a"),      QStringLiteral("Äpfel"),  QStringLiteral("Apple"),
                               QStringLiteral("apples"), QStringLiteral("Banana"), QStringLiteral("cote"),
                               QStringLiteral("côte"),   QStringLiteral("Zebra"),  QStringLiteral("zèbre")};
    QStringList shuffled = expected;
    std::mt19937 random(7);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::sort(shuffled.begin(), shuffled.end(),
              [](const QString& x, const QString& y) { return compareText(x, y) < 0; });
    EXPECT_EQ(shuffled, expected);

    // A total order, antisymmetric and transitive, whose equal texts are those with equal foldings.
    const struct {
        QString text;
        int group;
    } sample[] = {
        {QStringLiteral("a"), 1},       {QStringLiteral("A"), 1},  {QStringLiteral("á"), 2},
        {QStringLiteral("Á"), 2},       {QStringLiteral("ß"), 3},  {QStringLiteral("ss"), 3},
        {QStringLiteral("SS"), 3},      {QStringLiteral("s"), 4},  {QStringLiteral("é"), 5},
        {QStringLiteral("e\u0301"), 6}, {QStringLiteral("E"), 7},  {QStringLiteral("ﬀ"), 8},
        {QStringLiteral("ff"), 8},      {QStringLiteral("Ω"), 9},  {QStringLiteral("ω"), 9},
        {QStringLiteral("1"), 10},      {QStringLiteral("-"), 11}, {QString(), 12},
    };
    for (const auto& x : sample) {
        for (const auto& y : sample) {
            const int xy = compareText(x.text, y.text);
            EXPECT_EQ(xy > 0, compareText(y.text, x.text) < 0);
            EXPECT_EQ(xy == 0, x.group == y.group) << x.text.toStdString() << " / " << y.text.toStdString();
            for (const auto& z : sample) {
                if (xy <= 0 && compareText(y.text, z.text) <= 0) {
                    EXPECT_LE(compareText(x.text, z.text), 0)
                        << x.text.toStdString() << " " << y.text.toStdString() << " " << z.text.toStdString();
                }
            }
        }
    }
}

TEST_F(EngineRecordsTest, TheIndexOrderIsCompareText) {
    const QStringList texts{QStringLiteral("Zulu"),    QStringLiteral("émigré"),   QStringLiteral("Emigrant"),
                            QStringLiteral("ärger"),   QStringLiteral("Arg"),      QStringLiteral("100 ways"),
                            QStringLiteral("#1"),      QStringLiteral("straße"),   QStringLiteral("strasse!"),
                            QStringLiteral("Ω omega"), QStringLiteral("zulu time")};
    for (const QString& text : texts) {
        addTagline(rs(), text);
    }
    QStringList sorted = texts;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return compareText(a, b) < 0; });
    EXPECT_EQ(all(), sorted);
}

// ---- Schema steps ----

TEST_F(EngineTest, SchemaStepsRefuseWhatDaoRefuses) {
    auto db = DBEngine::Workspaces(0)->CreateDatabase(path(QStringLiteral("schema.mdb")), QString());
    auto td = db->CreateTableDef(QStringLiteral("Taglines"));
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(td); }), err::NoFieldDefined);
    auto bad = td->CreateField(QStringLiteral("When"), 8);  // dbDate: not offered
    td->AppendField(bad);
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(td); }), err::InvalidFieldType);

    td = db->CreateTableDef(QStringLiteral("Taglines"));
    td->AppendField(td->CreateField(QStringLiteral("TagText"), dbText, 255));
    EXPECT_EQ(errorOf([&] { td->AppendField(td->CreateField(QStringLiteral("tagtext"), dbText)); }),
              err::InvalidArgument);
    db->AppendTableDef(td);
    EXPECT_EQ(errorOf([&] { td->AppendField(td->CreateField(QStringLiteral("More"), dbText)); }),
              err::InvalidArgument);
    auto again = db->CreateTableDef(QStringLiteral("TAGLINES"));
    again->AppendField(again->CreateField(QStringLiteral("x"), dbLong));
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(again); }), err::TableExists);

    auto idx = td->CreateIndex(QStringLiteral("PrimaryKey"));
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
    EXPECT_EQ(errorOf([&] { td->AppendIndex(twin); }), err::IndexExists);

    std::shared_ptr<TableDef> none;
    EXPECT_EQ(errorOf([&] { db->AppendTableDef(none); }), err::ObjectNotSet);
    db->Close();
    EXPECT_EQ(errorOf([&] { db->CreateTableDef(QStringLiteral("x")); }), err::ObjectInvalid);
}

TEST_F(EngineTest, IndexesAreRebuiltWhenTheCollationVersionChanged) {
    const QString file = path(QStringLiteral("old-order.mdb"));
    createTaglineDb(file).reset();
    QString version;
    {
        // What an older order leaves behind: an index sorted some other way, and its version stamp.
        RawDb raw(file);
        version = raw.one(QStringLiteral("PRAGMA user_version"));
        sqlite3_create_collation(raw.handle(), "PemlynText", SQLITE_UTF8, nullptr,
                                 [](void*, int na, const void* a, int nb, const void* b) {
                                     const int r = std::memcmp(a, b, std::min(na, nb));
                                     return r != 0 ? -r : nb - na;
                                 });
        raw.exec(QStringLiteral("PRAGMA user_version = 12345"));
        ASSERT_EQ(raw.exec(QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('alpha'), ('beta'), "
                                          "('gamma'), ('delta')")),
                  SQLITE_OK);
    }
    EXPECT_NE(RawDb(file, true).one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    {
        auto t = openTaglines(file);
        EXPECT_EQ(textsForward(*t.rs), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"),
                                                    QStringLiteral("delta"), QStringLiteral("gamma")}));
        t.rs->Seek(QStringLiteral("="), QStringLiteral("GAMMA"));
        EXPECT_FALSE(t.rs->NoMatch());
    }
    RawDb raw(file, true);
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA user_version")), version);
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

}  // namespace
}  // namespace pemlyn::test
