// The stamp the order walk leaves in the cache folder: a file unchanged since a walk found it sound
// is not walked again; any change to the file, a stamp that is not ours and a cache folder that
// cannot be written all mean the walk, which finds damage as before.
#include "support/child_process.h"
#include "support/engine_support.h"

#include "engine/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>

namespace pemlyn::test {
namespace {

using namespace pemlyn::engine;

const QStringList kTaglines = {QStringLiteral("Always look on the bright side"), QStringLiteral("Banana"),
                               QStringLiteral("Carpe diem"), QStringLiteral("Élan vital"),
                               QStringLiteral("Less is more")};

// A file changed within the last two seconds is never stamped: wait until the files have settled.
void letSettle() {
    QThread::msleep(2200);
}

// Opens the file as the window does and checks its order with the stamps in `stamps`; the number of
// the error, 0 when the order is sound.
int checkOrder(const QString& file, const QString& stamps) {
    return errorOf([&] { openTaglines(file).rs->CheckOrder(stamps); });
}

// The one stamp in a folder of its own; empty when there is none.
QString stampIn(const QString& folder) {
    const QStringList stamps = QDir(folder).entryList({QStringLiteral("order-*.stamp")}, QDir::Files);
    return stamps.size() == 1 ? folder + u'/' + stamps.first() : QString();
}

ino_t inodeOf(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the file's modification time to `mtime` again, as a program that hides its change would.
void setModified(const QString& path, const struct timespec& mtime) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, mtime};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct timespec modifiedOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

class OrderStampTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // A new file of kTaglines, settled and walked: the path of its stamp in `stamps`.
    QString stampedFile() {
        makeTaglineFile(file, kTaglines);
        letSettle();
        EXPECT_EQ(checkOrder(file, stamps), 0);
        const QString stamp = stampIn(stamps);
        EXPECT_FALSE(stamp.isEmpty());
        return stamp;
    }
    QTemporaryDir dir;
    const QString file = path(QStringLiteral("taglines.mdb"));
    const QString stamps = path(QStringLiteral("cache/Pemlyn"));
};

TEST_F(OrderStampTest, AnUnchangedFileIsTakenFromItsStampAndAnyChangeIsWalkedAgain) {
    struct Case {
        const char* what;
        std::function<void(const QString& file)> change;
        int expected;  // from the check after the change
    };
    const QString sqlInsert = QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('Zebra crossing')");
    const QString foreignInsert =
        QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('zz'), ('Aardvarks rise early'), ('BANANA')");
    const std::vector<Case> cases = {
        {"nothing", [](const QString&) {}, 0},
        {"a tagline added by the engine",
         [](const QString& file) {
             auto t = openTaglines(file);
             addTagline(*t.rs, QStringLiteral("Zebra crossing"));
         },
         0},
        {"a tagline added through the sqlite3 shell with our collation",
         [&](const QString& file) { ASSERT_EQ(RawDb(file, true).exec(sqlInsert), SQLITE_OK); }, 0},
        {"the file replaced by another with the same taglines",
         [&](const QString& file) {
             const QString other = file + QStringLiteral(".new");
             makeTaglineFile(other, kTaglines);
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()),
                       0);
         },
         0},
        {"foreign-ordered entries planted",
         [&](const QString& file) { ASSERT_EQ(editWithForeignCollation(file, foreignInsert), SQLITE_OK); },
         err::Damaged},
        {"foreign-ordered entries planted, the modification time set back",
         [&](const QString& file) {
             const struct timespec before = modifiedOf(file);
             ASSERT_EQ(editWithForeignCollation(file, foreignInsert), SQLITE_OK);
             setModified(file, before);
         },
         err::Damaged},
    };
    auto fileOf = [&](size_t i) { return path(QStringLiteral("case%1.mdb").arg(i)); };
    auto stampsOf = [&](size_t i) { return path(QStringLiteral("cache%1/Pemlyn").arg(i)); };
    for (size_t i = 0; i < cases.size(); ++i) {
        makeTaglineFile(fileOf(i), kTaglines);
        // Just made: walked, and not stamped.
        EXPECT_EQ(checkOrder(fileOf(i), stampsOf(i)), 0);
        EXPECT_EQ(stampIn(stampsOf(i)), QString()) << cases[i].what;
    }
    letSettle();
    std::vector<ino_t> stampInodes;
    std::vector<QByteArray> stampContents;
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(checkOrder(fileOf(i), stampsOf(i)), 0);
        const QString stamp = stampIn(stampsOf(i));
        ASSERT_FALSE(stamp.isEmpty()) << cases[i].what;
        stampInodes.push_back(inodeOf(stamp));
        stampContents.push_back(contentOf(stamp));
        // Taken from the stamp: a walk would have written it again.
        EXPECT_EQ(checkOrder(fileOf(i), stampsOf(i)), 0);
        EXPECT_EQ(inodeOf(stampIn(stampsOf(i))), stampInodes[i]) << cases[i].what;
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].change(fileOf(i));
    }
    letSettle();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(checkOrder(fileOf(i), stampsOf(i)), cases[i].expected);
        const QString stamp = stampIn(stampsOf(i));
        if (i == 0) {
            EXPECT_EQ(inodeOf(stamp), stampInodes[i]);
        } else if (cases[i].expected == 0) {
            // Walked again, and stamped anew for the file as it is now.
            EXPECT_NE(contentOf(stamp), stampContents[i]);
        } else {
            // Damage is found on every start, whatever stamp is left.
            EXPECT_EQ(checkOrder(fileOf(i), stampsOf(i)), cases[i].expected);
        }
    }
    // Without a stamp folder (the check the user asks for) the walk always runs.
    EXPECT_EQ(errorOf([&] { openTaglines(fileOf(4)).rs->CheckOrder(); }), err::Damaged);
}

TEST_F(OrderStampTest, AStampThatIsNotOursIsIgnored) {
    const QString stamp = stampedFile();
    ASSERT_FALSE(stamp.isEmpty());
    const QByteArray good = contentOf(stamp);
    // The order's lines, without the count of records that ends a stamp.
    const QByteArray order = good.left(good.lastIndexOf("records "));
    ASSERT_TRUE(good.endsWith("\nrecords 5\n"));
    QByteArray otherFile = good;
    otherFile.replace("taglines.mdb", "taglines.mdx");
    // Its own length: a NUL comes first.
    static constexpr char kBinary[] = "\x00\xff\x13\x37 not a stamp";
    const struct {
        const char* what;
        QByteArray content;
    } garbage[] = {
        {"empty", QByteArray()},
        {"binary", QByteArray(kBinary, sizeof kBinary - 1)},
        {"cut short", good.left(good.size() - 3)},
        {"one line more", good + "stat 1 2 3 4 5\n"},
        {"another file's", otherFile},
        {"huge", good + QByteArray(1 << 20, 'x')},
        {"a count that is no number", order + "records five\n"},
        {"a negative count", order + "records -5\n"},
        {"a count without its line's end", order + "records 5"},
        {"a count too large for any file", order + "records 99999999999999999999999\n"},
        {"two counts", good + "records 5\n"},
    };
    for (const auto& g : garbage) {
        SCOPED_TRACE(g.what);
        {
            QFile f(stamp);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(g.content);
        }
        const ino_t planted = inodeOf(stamp);
        EXPECT_EQ(checkOrder(file, stamps), 0);
        // Walked, and the stamp written anew.
        EXPECT_NE(inodeOf(stamp), planted);
        EXPECT_EQ(contentOf(stamp), good);
    }
    // A folder in the stamp's place is no stamp either.
    ASSERT_TRUE(QFile::remove(stamp));
    ASSERT_TRUE(QDir().mkdir(stamp));
    EXPECT_EQ(checkOrder(file, stamps), 0);
}

// The number of records the walk counted is kept with its stamp, so that a start need not count
// them again; it is the file's own number on every start and after every change, whoever made it.
TEST_F(OrderStampTest, TheRecordCountOfAStampedFileFollowsEveryChange) {
    const QString stamp = stampedFile();
    ASSERT_FALSE(stamp.isEmpty());
    const ino_t stamped = inodeOf(stamp);
    {
        // From the stamp, then through the engine's own changes, on this cursor and on a clone.
        auto t = openTaglines(file);
        t.rs->CheckOrder(stamps);
        EXPECT_EQ(t.rs->RecordCount(), kTaglines.size());
        const auto clone = t.rs->Clone();
        addTagline(*t.rs, QStringLiteral("Zebra crossing"));
        EXPECT_EQ(t.rs->RecordCount(), kTaglines.size() + 1);
        EXPECT_EQ(clone->RecordCount(), kTaglines.size() + 1);
        t.rs->MoveFirst();
        t.rs->Delete();
        t.rs->MoveFirst();
        t.rs->Delete();
        EXPECT_EQ(t.rs->RecordCount(), kTaglines.size() - 1);
        EXPECT_EQ(clone->RecordCount(), kTaglines.size() - 1);
    }
    EXPECT_EQ(inodeOf(stamp), stamped);
    letSettle();
    {
        // Changed by the engine: walked again and counted anew.
        auto t = openTaglines(file);
        t.rs->CheckOrder(stamps);
        EXPECT_EQ(t.rs->RecordCount(), kTaglines.size() - 1);
    }
    EXPECT_NE(inodeOf(stamp), stamped);
    ASSERT_EQ(
        RawDb(file, true)
            .exec(QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('Xylophones'), ('Yak shaving')")),
        SQLITE_OK);
    letSettle();
    for (const char* start : {"after the sqlite3 shell's change", "from the stamp of that walk"}) {
        SCOPED_TRACE(start);
        auto t = openTaglines(file);
        t.rs->CheckOrder(stamps);
        EXPECT_EQ(t.rs->RecordCount(), kTaglines.size() + 1);
    }
}

// A run that walks nothing (an unload's pick) takes the count of a stamp that holds for this very file,
// and counts the records itself without one.
TEST_F(OrderStampTest, ARunThatWalksNothingTakesTheCountOfAStampThatHolds) {
    const QString stamp = stampedFile();
    ASSERT_FALSE(stamp.isEmpty());
    // A count changed in the stamp by hand: only a count taken from it can say 4.
    QByteArray forged = contentOf(stamp);
    ASSERT_TRUE(forged.endsWith("\nrecords 5\n"));
    forged.replace(forged.size() - 2, 1, "4");
    {
        QFile f(stamp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(forged), forged.size());
    }
    const struct Case {
        const char* what;
        QString folder;
        long expected;
    } cases[] = {{"the stamp holds", stamps, 4}, {"no stamp folder", QString(), long(kTaglines.size())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto t = openTaglines(file);
        t.rs->TakeStampedCount(c.folder);
        EXPECT_EQ(t.rs->RecordCount(), c.expected);
    }
    ASSERT_EQ(RawDb(file, true).exec(QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('Xylophones')")),
              SQLITE_OK);
    auto t = openTaglines(file);
    t.rs->TakeStampedCount(stamps);
    EXPECT_EQ(t.rs->RecordCount(), long(kTaglines.size()) + 1) << "the file changed: its records counted";
}

// A run that walks nothing and finds no stamp counts the records itself. On a large table it leaves
// that count for the next such run on the very same file; a small table is counted every time.
TEST_F(OrderStampTest, ARunThatCountsALargeTableLeavesTheCountForTheNext) {
    const QString small = path(QStringLiteral("small.mdb"));
    makeTaglineFile(small, kTaglines);
    makeTaglineFile(file, kTaglines);
    ASSERT_EQ(RawDb(file, true)
                  .exec(QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4995) "
                      "INSERT INTO Taglines (TagText) SELECT printf('Tagline %05d', i) FROM n")),
              SQLITE_OK);
    letSettle();
    auto count = [&](const QString& of, const QString& folder) {
        auto t = openTaglines(of);
        t.rs->TakeStampedCount(folder);
        return t.rs->RecordCount();
    };
    auto countStamps = [&] { return QDir(stamps).entryList({QStringLiteral("count-*.stamp")}, QDir::Files); };

    EXPECT_EQ(count(small, stamps), long(kTaglines.size()));
    EXPECT_EQ(countStamps(), QStringList()) << "five records are counted every time";
    EXPECT_EQ(count(file, stamps), 5000);
    ASSERT_EQ(countStamps().size(), 1);
    EXPECT_EQ(stampIn(stamps), QString()) << "a count is no walk: no order stamp";

    // A count changed in the stamp by hand: only a count taken from it can say 4321.
    const QString stamp = stamps + u'/' + countStamps().first();
    QByteArray forged = contentOf(stamp);
    ASSERT_TRUE(forged.endsWith("\nrecords 5000\n"));
    forged.replace("\nrecords 5000\n", "\nrecords 4321\n");
    {
        QFile f(stamp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(forged), forged.size());
    }
    EXPECT_EQ(count(file, stamps), 4321);
    EXPECT_EQ(count(file, QString()), 5000) << "no stamp folder";
    EXPECT_EQ(checkOrder(file, stamps), 0) << "the window's walk takes nothing from a count stamp";

    ASSERT_EQ(RawDb(file, true).exec(QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('Xylophones')")),
              SQLITE_OK);
    EXPECT_EQ(count(file, stamps), 5001) << "the file changed: its records counted";
}

// As "nobody", with a cache folder it may not write: the walk runs every time, finds damage as
// before, and nothing fails for want of a stamp.
TEST(OrderStampChild, DISABLED_AnUnwritableCacheFolderCostsOnlyTheStamp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sound = dir.filePath(QStringLiteral("sound.mdb"));
    const QString foreign = dir.filePath(QStringLiteral("foreign.mdb"));
    makeTaglineFile(sound, kTaglines);
    makeTaglineFile(foreign, kTaglines);
    ASSERT_EQ(editWithForeignCollation(foreign,
                                       QStringLiteral("INSERT INTO Taglines (TagText) VALUES ('zz'), ('A')")),
              SQLITE_OK);
    const QString closed = dir.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_TRUE(QFile::setPermissions(closed, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    letSettle();
    for (const QString& stamps : {closed, closed + QStringLiteral("/Pemlyn")}) {
        SCOPED_TRACE(stamps.toStdString());
        EXPECT_EQ(checkOrder(sound, stamps), 0);
        EXPECT_EQ(checkOrder(sound, stamps), 0);
        EXPECT_EQ(checkOrder(foreign, stamps), err::Damaged);
    }
    EXPECT_EQ(QDir(closed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST(OrderStampAsUser, AnUnwritableCacheFolderCostsOnlyTheStamp) {
    const ChildOutcome child =
        RunChildTest("OrderStampChild.DISABLED_AnUnwritableCacheFolderCostsOnlyTheStamp", {}, true);
    EXPECT_TRUE(child.passed()) << child.output;
}

}  // namespace
}  // namespace pemlyn::test
