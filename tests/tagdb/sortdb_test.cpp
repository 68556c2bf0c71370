// "Compact / Sort": the taglines renumbered 1 to n in text order, and never one lost, whichever step
// fails and wherever the process is killed.
#include "tagdb/sortdb.h"
#include "support/child_process.h"
#include "support/engine_support.h"
#include "support/test_app.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemlyn::test {
namespace {

const QString kAllDone = QStringLiteral("All Done!");
const QString kAllDoneTitle = QStringLiteral("Database Maintenance");
const char* const kDbVar = "PEMLYN_SORT_DB";
const char* const kStepVar = "PEMLYN_SORT_KILL_AT";

const SortStep kSteps[] = {SortStep::Create, SortStep::Copy, SortStep::Close, SortStep::Replace,
                           SortStep::Reopen};

const char* nameOf(SortStep s) {
    switch (s) {
        case SortStep::Create:
            return "create";
        case SortStep::Copy:
            return "copy";
        case SortStep::Close:
            return "close";
        case SortStep::Replace:
            return "replace";
        case SortStep::Reopen:
            return "reopen";
    }
    return "?";
}

// Every tagline of a database file as "ID text", in the order of the record numbers.
QStringList contentOf(const QString& path) {
    auto t = openTaglines(path);
    t.rs->setIndex(QStringLiteral("RecordID"));
    QStringList rows;
    if (!t.rs->eof()) {
        for (t.rs->MoveFirst(); !t.rs->eof(); t.rs->MoveNext()) {
            rows << t.rs->Value(QStringLiteral("ID")).toString() + u' ' +
                        t.rs->Value(QStringLiteral("TagText")).toString();
        }
    }
    return rows;
}

// The texts alone, in text order.
QStringList textsOf(const QString& path) {
    auto t = openTaglines(path);
    return textsForward(*t.rs);
}

// "1 text", "2 text" ... for texts already in the order of the index.
QStringList numbered(const QStringList& texts) {
    QStringList rows;
    for (int i = 0; i < texts.size(); ++i) {
        rows << QString::number(i + 1) + u' ' + texts[i];
    }
    return rows;
}

QString integrityOf(const QString& path) {
    RawDb raw(path, true);
    return raw.one(QStringLiteral("PRAGMA integrity_check"));
}

// What a compaction may leave in the folder.
QStringList leftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("SortedDB*"), QStringLiteral("sorteddb*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// Several hundred taglines, stored out of text order, in mixed case and with letters outside ASCII,
// so that the database spans many pages.
QStringList manyTaglines() {
    QStringList texts;
    const char* const words[] = {"zebra", "Apple", "éclair", "mango", "Quince", "banana", "Ösel", "kiwi"};
    for (int i = 0; i < 600; ++i) {
        texts << QStringLiteral("%1 number %2 %3")
                     .arg(QString::fromUtf8(words[(i * 7) % 8]))
                     .arg((i * 7919) % 600, 3, 10, QLatin1Char('0'))
                     .arg(QString(i % 40, QLatin1Char('.')));
    }
    return texts;
}

class Compaction : public ::testing::Test {
  protected:
    TestApp t;
    FrmMain& f = t->frmMain;
    QString db = t.path(QStringLiteral("tags.mdb"));

    ~Compaction() override { SetSortStepHook({}); }

    void open(const QStringList& texts) {
        makeTaglineFile(db, texts);
        t->gSig.OpenDB(db);
        ASSERT_EQ(t->gSig.DBIsOpen, -1);
    }
    void deleteIds(std::initializer_list<int> ids) {
        auto rs = engine::deref(t->gSig.recordset()).Clone();
        rs->setIndex(QStringLiteral("RecordID"));
        for (int id : ids) {
            rs->Seek(QStringLiteral("="), id);
            ASSERT_FALSE(rs->NoMatch());
            rs->Delete();
        }
    }
    void sort() {
        t.dialogs.expectMsgBox(kAllDone, 64, kAllDoneTitle);
        f.mnuDBSort.press();
    }
};

TEST_F(Compaction, RenumbersTheTaglinesInTextOrderWithoutGaps) {
    open({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("d"),
          QStringLiteral("E")});
    deleteIds({4});
    t->state.gRecord = 5;
    f.txtTaglineEdit.setText(QStringLiteral("untouched"));
    sort();
    EXPECT_EQ(contentOf(db), (QStringList{QStringLiteral("1 A"), QStringLiteral("2 b"), QStringLiteral("3 c"),
                                          QStringLiteral("4 E")}));
    EXPECT_EQ(t->gSig.DBIsOpen, -1);
    EXPECT_EQ(t->gSig.DBFileName, db);
    EXPECT_EQ(f.sbTop.panel(2), QStringLiteral("DB = ") + db) << "one blank after the equals sign";
    EXPECT_EQ(f.dtaTagline.DatabaseName(), db);
    EXPECT_EQ(f.dbcTagline.text(), QStringLiteral("A"));
    EXPECT_EQ(f.txtTaglineEdit.text(), QStringLiteral("untouched"));
    EXPECT_EQ(t->state.gRecord, 5);
    EXPECT_EQ(t.screen.pointers, (std::vector<int>{11, 0}));
    EXPECT_EQ(leftovers(t.home()), QStringList());
    // The open table works on the new file: the next tagline gets the next number.
    auto& rs = engine::deref(t->gSig.recordset());
    EXPECT_EQ(rs.Index(), QStringLiteral("PrimaryKey"));
    EXPECT_EQ(addTagline(rs, QStringLiteral("f")), 5);
}

TEST_F(Compaction, ManyTaglinesKeepEveryTextAndThePermissionsOfTheFile) {
    const QStringList texts = manyTaglines();
    open(texts);
    deleteIds({1, 2, 5, 9, 300, 600});
    const QStringList before = textsOf(db);
    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0640), 0);
    sort();
    EXPECT_EQ(contentOf(db), numbered(before));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(db).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    t->gSig.CloseDB();
    EXPECT_EQ(integrityOf(db), QStringLiteral("ok"));
}

// A shuffled round goes on in the rebuilt file: the taglines are renumbered, and none that was used
// up comes again before the rest of the round.
TEST_F(Compaction, TheShuffledRoundGoesOnInTheRebuiltFile) {
    // Without surrounding blanks, which a pick leaves out.
    QStringList texts = manyTaglines();
    for (QString& text : texts) {
        text = text.trimmed();
    }
    open(texts);
    deleteIds({7, 8});
    t->gSig.Signature = QStringLiteral("Jane Doe");
    t->gSig.SigFileName = t.path(QStringLiteral("signature"));
    t->state.gNeedSaveAs = 0;
    t->state.gSequencer = Sequencer::Shuffle;
    t->state.gFrequency = Frequency::Daily;
    for (int i = 0; i < 4000; ++i) {
        t.random.values.push_back(((i * 7919) % 4000) / 4000.0);
    }
    QSet<QString> round;
    auto changeTagNow = [&] {
        f.IconFunction(2).press();
        EXPECT_FALSE(round.contains(t->gSig.Tag)) << t->gSig.Tag.toStdString();
        round.insert(t->gSig.Tag);
    };
    for (int i = 0; i < 250; ++i) {
        changeTagNow();
    }
    sort();
    for (int i = 0; i < 348; ++i) {
        changeTagNow();
    }
    const QStringList all = textsOf(db);
    EXPECT_EQ(round, QSet<QString>(all.begin(), all.end()));
}

TEST_F(Compaction, AnEmptyDatabaseCompacts) {
    open({});
    sort();
    EXPECT_EQ(contentOf(db), QStringList());
    EXPECT_EQ(t->gSig.DBIsOpen, -1);
    EXPECT_EQ(leftovers(t.home()), QStringList());
}

TEST_F(Compaction, ADatabaseReachedThroughALinkIsReplacedBehindTheLink) {
    QDir(t.home()).mkdir(QStringLiteral("real"));
    const QString real = t.path(QStringLiteral("real/tags.mdb"));
    makeTaglineFile(real, {QStringLiteral("z"), QStringLiteral("y")});
    ASSERT_TRUE(QFile::link(real, db));
    t->gSig.OpenDB(db);
    sort();
    EXPECT_TRUE(QFileInfo(db).isSymLink());
    EXPECT_EQ(contentOf(real), (QStringList{QStringLiteral("1 y"), QStringLiteral("2 z")}));
    EXPECT_EQ(leftovers(t.path(QStringLiteral("real"))), QStringList());
}

TEST_F(Compaction, ADatabaseNamedLikeTheTemporaryOneCompacts) {
    db = t.path(QStringLiteral("SortedDB.mdb"));
    open({QStringLiteral("b"), QStringLiteral("a")});
    sort();
    EXPECT_EQ(contentOf(db), (QStringList{QStringLiteral("1 a"), QStringLiteral("2 b")}));
    t->gSig.CloseDB();
    EXPECT_EQ(leftovers(t.home()), QStringList{QStringLiteral("SortedDB.mdb")});
}

// A compaction that was killed leaves a copy holding nothing new: it goes. A database of that name
// holding something else stays, and the compaction works under another name.
TEST_F(Compaction, ALeftoverCopyIsRemovedButAnotherDatabaseOfThatNameStays) {
    open({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")});
    makeTaglineFile(t.path(QStringLiteral("SortedDB.mdb")), {QStringLiteral("a"), QStringLiteral("b")});
    sort();
    EXPECT_EQ(leftovers(t.home()), QStringList());

    makeTaglineFile(t.path(QStringLiteral("SortedDB.mdb")),
                    {QStringLiteral("a"), QStringLiteral("not in tags")});
    const FileFingerprint theirs = fingerprint(t.path(QStringLiteral("SortedDB.mdb")));
    sort();
    EXPECT_EQ(fingerprint(t.path(QStringLiteral("SortedDB.mdb"))), theirs);
    EXPECT_EQ(leftovers(t.home()), QStringList{QStringLiteral("SortedDB.mdb")});
    EXPECT_EQ(contentOf(db),
              (QStringList{QStringLiteral("1 a"), QStringLiteral("2 b"), QStringLiteral("3 c")}));

    // Letter case counts: "A" is not the "a" that is stored.
    QFile::remove(t.path(QStringLiteral("SortedDB.mdb")));
    makeTaglineFile(t.path(QStringLiteral("SortedDB.mdb")), {QStringLiteral("A")});
    sort();
    EXPECT_EQ(leftovers(t.home()), QStringList{QStringLiteral("SortedDB.mdb")});
}

TEST_F(Compaction, WithNoDatabaseOpenItSaysSo) {
    t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must first select a database."), 16,
                           QStringLiteral("No Database Loaded"));
    f.mnuDBSort.press();
    EXPECT_TRUE(t.screen.pointers.empty());
}

// Each step failing in turn: the box by the error's number, every tagline kept, the database open
// again, nothing left behind, the normal pointer.
TEST_F(Compaction, AFailureAtAnyStepLosesNothingAndReopensTheDatabase) {
    const QStringList texts = manyTaglines();
    open(texts);
    deleteIds({3, 7});
    const QStringList sortedTexts = textsOf(db);
    const QString reopen = QStringLiteral("Reopening the previous database.");
    const struct {
        int number;
        QString box;
        QString title;
    } failures[] = {
        {3043, QStringLiteral("Undocumented Error"), QStringLiteral("Pemlyn Database Error #3043")},
        {75, QStringLiteral("I'm a failure! I can't kill the old db!\r\n") + reopen,
         QStringLiteral("Pemlyn Database Error #75")},
        {3015, QStringLiteral("Your Database is missing a required index.\r\n") + reopen,
         QStringLiteral("Pemlyn Database Error #3015")},
    };
    for (const auto& failure : failures) {
        for (SortStep failing : kSteps) {
            SCOPED_TRACE(std::string(nameOf(failing)) + " " + std::to_string(failure.number));
            const QStringList before = contentOf(db);
            SetSortStepHook([&](SortStep s) {
                if (s == failing) {
                    throw PemlynError(failure.number, QStringLiteral("injected"));
                }
            });
            t.screen.pointers.clear();
            t.dialogs.expectMsgBox(failure.box, 16, failure.title);
            f.mnuDBSort.press();
            SetSortStepHook({});

            EXPECT_EQ(t->gSig.DBIsOpen, -1);
            EXPECT_EQ(t->gSig.DBFileName, db);
            EXPECT_EQ(f.dtaTagline.DatabaseName(), db);
            EXPECT_EQ(t.screen.pointers, (std::vector<int>{11, 0}));
            EXPECT_EQ(leftovers(t.home()), QStringList());
            EXPECT_EQ(textsOf(db), sortedTexts);
            // Before the replacement the old file is as it was; after it the new one is there.
            EXPECT_EQ(contentOf(db), failing == SortStep::Reopen ? numbered(sortedTexts) : before);
        }
    }
    t->gSig.CloseDB();
    EXPECT_EQ(integrityOf(db), QStringLiteral("ok"));
}

// Made by another program: no collation of ours on the text, and one tagline whose bytes are not
// UTF-8. Every walk through it is bounded by the number of records: the compaction ends, refuses, and
// the file is as it was.
TEST_F(Compaction, ATaglineThatIsNotUtf8EndsTheCompactionAndChangesNothing) {
    {
        RawDb raw(db);
        ASSERT_EQ(
            raw.exec(QStringLiteral(
                "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY AUTOINCREMENT, TagText VARCHAR(255) NOT NULL);"
                "CREATE INDEX RecordID ON Taglines (ID);"
                "CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText);"
                "INSERT INTO Taglines (TagText) VALUES ('alpha'), ('beta'), (CAST(X'6E3534360280FF22' AS "
                "TEXT)),"
                " ('gamma'), ('delta'), (CAST(X'FF' AS TEXT)), ('zeta')")),
            0);
    }
    const FileFingerprint before = fingerprint(db);
    t->gSig.OpenDB(db);
    ASSERT_EQ(t->gSig.DBIsOpen, -1);
    t.dialogs.expectMsgBox(QStringLiteral("The tagline database ") + db +
                               QStringLiteral(" is damaged and was not compacted; it is as it was.\r\n"
                                              "Reopening the previous database."),
                           16, QStringLiteral("Pemlyn Database Error #3049"));
    f.mnuDBSort.press();
    EXPECT_EQ(t->gSig.DBIsOpen, -1);
    t->gSig.CloseDB();
    EXPECT_EQ(fingerprint(db).sha256, before.sha256);
    EXPECT_EQ(leftovers(t.home()), QStringList());
}

// Damaged files that open: pages overwritten here and there, as a crash of the disk leaves them.
// SQLite's check finds them before the compaction reads a garbled tagline into its copy, and the
// file stays as it was.
TEST_F(Compaction, ADamagedDatabaseIsRefusedAndLeftAsItWas) {
    const QStringList texts = manyTaglines();
    int refused = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        QFile::remove(db);
        makeTaglineFile(db, texts);
        DamagePages(db, seed);
        if (errorOf([&] { openTaglines(db).rs->CheckOrder(); }) != 0 || PassesIntegrityCheck(db)) {
            continue;  // refused already at the open, or no damage that matters
        }
        TestApp app;
        app->gSig.OpenDB(db);
        ASSERT_EQ(app->gSig.DBIsOpen, -1);
        const FileFingerprint before = fingerprint(db);
        app.dialogs.expectMsgBox(QStringLiteral("The tagline database ") + db +
                                     QStringLiteral(" is damaged and was not compacted; it is as it was.\r\n"
                                                    "Reopening the previous database."),
                                 16, QStringLiteral("Pemlyn Database Error #3049"));
        app->frmMain.mnuDBSort.press();
        app->gSig.CloseDB();
        EXPECT_EQ(fingerprint(db).sha256, before.sha256);
        EXPECT_EQ(leftovers(t.home()), QStringList());
        ++refused;
    }
    // The damage must have reached files that open, or this test shows nothing.
    EXPECT_GE(refused, 5);
}

// The child: compacts the database it is given and kills itself at the step it is told.
TEST(CompactionChild, DISABLED_KilledAtAStep) {
    const QString file = qEnvironmentVariable(kDbVar);
    const int at = qEnvironmentVariableIntValue(kStepVar);
    ASSERT_FALSE(file.isEmpty());
    TestApp t;
    t->gSig.OpenDB(file);
    ASSERT_EQ(t->gSig.DBIsOpen, -1);
    SetSortStepHook([at](SortStep s) {
        if (static_cast<int>(s) == at) {
            ::kill(::getpid(), SIGKILL);
        }
    });
    t->frmMain.mnuDBSort.press();
    ADD_FAILURE() << "the compaction ran to its end";
}

TEST(CompactionKilled, BetweenAnyTwoStepsEveryTaglineStaysAndTheNextCompactionRuns) {
    const QStringList texts = manyTaglines();
    for (SortStep step : kSteps) {
        SCOPED_TRACE(nameOf(step));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("tags.mdb"));
        makeTaglineFile(file, texts);
        {
            // Gaps in the numbers, and changes that are still in the log when the child starts.
            auto t = openTaglines(file);
            t.rs->setIndex(QStringLiteral("RecordID"));
            for (int id : {2, 40, 41}) {
                t.rs->Seek(QStringLiteral("="), id);
                t.rs->Delete();
            }
        }
        const QStringList sortedTexts = textsOf(file);

        const ChildOutcome child =
            RunChildTest("CompactionChild.DISABLED_KilledAtAStep",
                         {{kDbVar, file.toStdString()}, {kStepVar, std::to_string(static_cast<int>(step))}});
        ASSERT_EQ(child.signal, SIGKILL) << child.output;

        EXPECT_EQ(textsOf(file), sortedTexts);
        EXPECT_EQ(integrityOf(file), QStringLiteral("ok"));

        TestApp t;
        t->gSig.OpenDB(file);
        t.dialogs.expectMsgBox(kAllDone, 64, kAllDoneTitle);
        t->frmMain.mnuDBSort.press();
        EXPECT_EQ(contentOf(file), numbered(sortedTexts));
        EXPECT_EQ(leftovers(dir.path()), QStringList());
        t->gSig.CloseDB();
        EXPECT_EQ(integrityOf(file), QStringLiteral("ok"));
    }
}

}  // namespace
}  // namespace pemlyn::test
