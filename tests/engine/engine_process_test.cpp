// The engine between processes: exclusive use, a killed writer, files the user may not write.
// The other process is this test program itself, running the disabled child test below; parent and
// child talk through lines starting with "@@ " on the child's stdin and stdout.
#include "support/engine_support.h"

#include "engine/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <random>
#include <set>
#include <string>

namespace pemlyn::test {
namespace {

using namespace pemlyn::engine;

// The child test reads its mode and database path from these two variables, which the Child
// constructor sets in the environment of the process it starts.
const char* const kModeVar = "PEMLYN_ENGINE_CHILD";
const char* const kDbVar = "PEMLYN_ENGINE_DB";

// Each message carries the "@@ " prefix so that Child::expect can pick it out of the test
// framework's own output on the same stdout; std::endl flushes, so the parent's waitForReadyRead
// sees the line at once instead of when a buffer fills.
void say(const std::string& line) {
    std::cout << "@@ " << line << std::endl;
}

// The child: what it does depends on the mode its parent gave it.
TEST(EngineChild, DISABLED_Run) {
    const QString mode = qEnvironmentVariable(kModeVar);
    const QString file = qEnvironmentVariable(kDbVar);
    // Without a mode the test was run directly, for example by a plain
    // --gtest_also_run_disabled_tests, and has nothing to do.
    if (mode.isEmpty()) {
        GTEST_SKIP() << "run by the engine process tests only";
    }
    // The count keeps its -1 when opening throws, so a refused open reports its error number with
    // COUNT -1, and a successful one reports 0 with the real count.
    if (mode == u"try") {  // open and count, once
        int number = 0;
        long count = -1;
        try {
            auto t = openTaglines(file);
            count = t.rs->RecordCount();
        } catch (const PemlynError& e) {
            number = e.number();
        }
        say("RESULT " + std::to_string(number) + " COUNT " + std::to_string(count));
    } else if (mode == u"create") {
        // errorOf gives the number of the error the call raised, and 0 when it raised none.
        say("RESULT " + std::to_string(errorOf([&] { createTaglineDb(file); })));
    } else if (mode == u"sqlite") {  // another program: plain SQLite, no collation, no flock
        // RawDb goes to the file through SQLite alone; the parent compares the exec result code
        // with SQLITE_BUSY.
        RawDb raw(file);
        QStringList rows;
        const int rc = raw.exec(QStringLiteral("SELECT count(*) FROM Taglines"), &rows);
        say("SQLITE " + std::to_string(rc));
    } else if (mode == u"hold") {  // keeps the file open and adds what it is told to
        // OPEN is said only after openTaglines has returned, so once the parent has read it, the
        // file is surely held by this process.
        auto t = openTaglines(file);
        say("OPEN");
        std::string line;
        // Each line read from stdin becomes a tagline and is answered with its new ID; QUIT or a
        // closed stdin ends the loop, and leaving the scope releases t and with it the file.
        while (std::getline(std::cin, line) && line != "QUIT") {
            say("ID " + std::to_string(addTagline(*t.rs, QString::fromStdString(line))));
        }
    } else if (mode == u"add") {  // adds until killed
        auto t = openTaglines(file);
        // An ID is printed only after addTagline has returned, so every ID the parent reads
        // belongs to a record whose addition had finished; the killed-writer test depends on this
        // order.
        for (int i = 1;; ++i) {
            say("ID " + std::to_string(addTagline(*t.rs, QStringLiteral("tagline number %1").arg(i))));
        }
    } else if (mode == u"create-loop") {  // creates one database after the other until killed
        for (int i = 1;; ++i) {
            // For a base of ".../made", a process id of 4242 and i of 3, the name is
            // ".../made-4242-3.mdb"; the process id keeps names apart across runs, since i starts
            // again at 1 in every new child.
            const QString name = file + QStringLiteral("-%1-%2.mdb").arg(::getpid()).arg(i);
            auto db = createTaglineDb(name);
            // Every database made here gets exactly one record, so a complete one reopens with a
            // count of 0 (killed before the add) or 1.
            auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
            addTagline(*rs, QStringLiteral("the first"));
            say("CREATED " + std::to_string(i));
        }
    } else if (mode == u"full") {  // a disk that fills up: the file-size limit, its signal ignored
        // With SIGXFSZ ignored, a write beyond the size limit fails with an error the engine sees
        // instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit, in bytes, comes from the parent; soft and hard limit are the same, so the
        // child cannot raise it again.
        const rlimit limit{rlim_t(qEnvironmentVariableIntValue("PEMLYN_ENGINE_LIMIT")),
                           rlim_t(qEnvironmentVariableIntValue("PEMLYN_ENGINE_LIMIT"))};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        say("RESULT " + std::to_string(errorOf([&] {
                auto db = createTaglineDb(file);
                auto rs = db->OpenRecordset(QStringLiteral("Taglines"));
                // The bound is far beyond what either limit allows, so the limit is reached, and
                // errorOf reports the first error thrown, during creation or while adding.
                for (int i = 1; i < 100000; ++i) {
                    addTagline(*rs,
                               QStringLiteral("a tagline long enough to fill a page soon, number %1").arg(i));
                }
            })));
    }
}

// Starts this same test program as a second process, running only the disabled child test in the
// given mode, and talks to it over its stdin and stdout; the destructor kills a child still
// running, so a temporary Child used inside one EXPECT lives exactly as long as that expression.
class Child {
  public:
    // limit is only read by the "full" mode; for the others it goes into the environment empty.
    Child(const QString& mode, const QString& file, bool asNobody = false, const QString& limit = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kModeVar), mode);
        env.insert(QString::fromLatin1(kDbVar), file);
        env.insert(QStringLiteral("PEMLYN_ENGINE_LIMIT"), limit);
        process_.setProcessEnvironment(env);
        // On Linux /proc/self/exe names this program's own binary, so the child runs the same
        // build as the parent.
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        QStringList args{QStringLiteral("--gtest_filter=EngineChild.DISABLED_Run"),
                         QStringLiteral("--gtest_also_run_disabled_tests")};
        // setpriv runs the child with another user and group id and no supplementary groups; its
        // options come first, then the program and the test options.
        if (asNobody) {
            args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                               QStringLiteral("--clear-groups"), self} +
                   args;
            process_.start(QStringLiteral("setpriv"), args);
        } else {
            process_.start(self, args);
        }
        // A child that fails to start is recorded as a failure here, and the test goes on; expect
        // then reports the word it did not receive.
        EXPECT_TRUE(process_.waitForStarted()) << process_.errorString().toStdString();
    }
    ~Child() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // The rest of the next line the child said that starts with `word`.
    QString expect(const QString& word) {
        // Matching is by prefix, so with word "ID" the line "@@ ID 17" gives "17", with the spaces
        // around it trimmed.
        const QString prefix = QStringLiteral("@@ ") + word;
        for (;;) {
            // Only complete lines are read; every line without the prefix, such as the test
            // framework's own output, is dropped.
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (line.startsWith(prefix)) {
                    return line.mid(prefix.size()).trimmed();
                }
            }
            // Each wait lasts at most 60 seconds, and fails at once when the child has ended; the
            // "<nothing>" answer lets callers stop their loops with an assertion.
            if (!process_.waitForReadyRead(60000)) {
                ADD_FAILURE() << "child ended without saying " << word.toStdString() << "\n"
                              << process_.readAllStandardOutput().toStdString()
                              << process_.readAllStandardError().toStdString();
                return QStringLiteral("<nothing>");
            }
        }
    }
    // The newline ends the line the child's getline waits for; waiting for the bytes to be written
    // sends the line before the caller goes on to wait for a reply.
    void send(const QString& line) {
        process_.write((line + u'\n').toUtf8());
        process_.waitForBytesWritten();
    }
    QProcess& process() { return process_; }

  private:
    QProcess process_;
};

// Every test gets a fresh temporary folder of its own, removed with the fixture.
class EngineProcessTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(EngineProcessTest, ASecondProcessIsRefusedAtOnceWhileTheFirstGoesOn) {
    const QString file = path(QStringLiteral("held.mdb"));
    // The database is created and its handle dropped at once, then opened again; the parent keeps
    // this open recordset until it closes it near the end.
    auto t = [&] {
        createTaglineDb(file).reset();
        return openTaglines(file);
    }();
    addTagline(*t.rs, QStringLiteral("before"));

    // While the parent holds the file, a second engine process is refused when it opens, and its
    // count stays -1.
    EXPECT_EQ(Child(QStringLiteral("try"), file).expect(QStringLiteral("RESULT")),
              QStringLiteral("3045 COUNT -1"));
    // Any SQLite program is kept out too, not only this engine.
    EXPECT_EQ(Child(QStringLiteral("sqlite"), file).expect(QStringLiteral("SQLITE")),
              QString::number(SQLITE_BUSY));

    // The refusals have not disturbed the holder: it can still add and read back both records.
    addTagline(*t.rs, QStringLiteral("after"));
    EXPECT_EQ(textsForward(*t.rs), (QStringList{QStringLiteral("after"), QStringLiteral("before")}));
    // Closing both the recordset and the database gives up the hold, so the next child may open
    // the file and counts both records.
    t.rs->Close();
    t.db->Close();
    EXPECT_EQ(Child(QStringLiteral("try"), file).expect(QStringLiteral("RESULT")),
              QStringLiteral("0 COUNT 2"));
}

// The roles of the test before, swapped: the child holds the file and this process is refused.
TEST_F(EngineProcessTest, AFileHeldByAnotherProcessIsRefusedHere) {
    const QString file = path(QStringLiteral("theirs.mdb"));
    createTaglineDb(file).reset();
    {
        // The inner scope makes the holder's destructor run before the file is opened again below.
        Child holder(QStringLiteral("hold"), file);
        // Waiting for OPEN makes the refusals below certain, not a race against the child's
        // opening.
        holder.expect(QStringLiteral("OPEN"));
        EXPECT_EQ(errorOf([&] { DBEngine::Workspaces(0)->OpenDatabase(file, true, false); }), err::FileInUse);
        {
            RawDb raw(file);
            QStringList rows;
            EXPECT_EQ(raw.exec(QStringLiteral("SELECT * FROM Taglines"), &rows), SQLITE_BUSY);
        }
        // The holder goes on working meanwhile.
        holder.send(QStringLiteral("written by the holder"));
        // The table was empty, so the holder's first record gets ID 1.
        EXPECT_EQ(holder.expect(QStringLiteral("ID")), QStringLiteral("1"));
        holder.send(QStringLiteral("QUIT"));
        // After QUIT the child leaves its loop and ends, and only then is the file free for
        // openTaglines.
        EXPECT_TRUE(holder.process().waitForFinished());
    }
    auto t = openTaglines(file);
    EXPECT_EQ(textsForward(*t.rs), QStringList{QStringLiteral("written by the holder")});
}

TEST_F(EngineProcessTest, AForeignRollbackJournalFileIsHeldExclusivelyAndKeepsItsMode) {
    const QString file = path(QStringLiteral("foreign.mdb"));
    // The table and indexes are made with plain SQLite in its own default journal mode, not by
    // createTaglineDb.
    RawDb(file).exec(QStringLiteral(
        "CREATE TABLE Taglines (ID INTEGER PRIMARY KEY AUTOINCREMENT, TagText VARCHAR(255) COLLATE NOCASE);"
        "CREATE INDEX RecordID ON Taglines (ID); CREATE UNIQUE INDEX PrimaryKey ON Taglines (TagText)"));
    {
        auto t = openTaglines(file);
        addTagline(*t.rs, QStringLiteral("Plain"));
        // While the engine has the file open, plain SQLite and a second engine process are both
        // refused.
        EXPECT_EQ(Child(QStringLiteral("sqlite"), file).expect(QStringLiteral("SQLITE")),
                  QString::number(SQLITE_BUSY));
        EXPECT_EQ(Child(QStringLiteral("try"), file).expect(QStringLiteral("RESULT")),
                  QStringLiteral("3045 COUNT -1"));
    }
    RawDb raw(file);
    // After the engine has closed it, the file is back in the journal mode it had, and what was
    // added is stored.
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    EXPECT_EQ(raw.one(QStringLiteral("SELECT TagText FROM Taglines")), QStringLiteral("Plain"));
}

TEST_F(EngineProcessTest, AKilledWriterLosesNothingThatReturned) {
    const QString file = path(QStringLiteral("killed.mdb"));
    createTaglineDb(file).reset();
    // A set, so an ID read twice is counted once.
    std::set<qint64> printed;
    {
        Child writer(QStringLiteral("add"), file);
        while (printed.size() < 300) {
            const QString id = writer.expect(QStringLiteral("ID"));
            // A child that ended early gives "<nothing>"; the assertion stops the loop, which
            // would otherwise never reach 300.
            ASSERT_NE(id, QStringLiteral("<nothing>"));
            printed.insert(id.toLongLong());
        }
        // QProcess::kill sends SIGKILL on Unix, so the writer cannot clean up or close anything.
        writer.process().kill();  // SIGKILL, in the middle of its run
        writer.process().waitForFinished();
        EXPECT_EQ(writer.process().exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(QFile::exists(file + QStringLiteral("-wal"))) << "the commits wait in the log";
        // IDs it printed before it died count as well.
        while (writer.process().canReadLine()) {
            const QString line = QString::fromUtf8(writer.process().readLine()).trimmed();
            if (line.startsWith(QStringLiteral("@@ ID "))) {
                printed.insert(line.mid(6).toLongLong());
            }
        }
    }
    {
        // Opening again after the kill must find every record whose ID was printed, with the text
        // it was given.
        auto t = openTaglines(file);
        // Seeking by number needs the RecordID index.
        t.rs->setIndex(QStringLiteral("RecordID"));
        for (qint64 id : printed) {
            t.rs->Seek(QStringLiteral("="), id);
            ASSERT_FALSE(t.rs->NoMatch()) << "ID " << id << " lost";
            EXPECT_EQ(t.rs->Value(QStringLiteral("TagText")).toString(),
                      QStringLiteral("tagline number %1").arg(id));
        }
        // At least as many, not exactly: the child may have added records whose IDs it had no time
        // to print.
        EXPECT_GE(t.rs->RecordCount(), long(printed.size()));
    }
    // The integrity check shows the killed writer left the file sound, not only the printed
    // records readable.
    RawDb raw(file, true);
    EXPECT_EQ(raw.one(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// As an ordinary user, since root may write anything.
TEST_F(EngineProcessTest, FilesTheUserMayNotReadAndWriteAreRefused) {
    // The folder must be reachable by the child running under another user id, or every case would
    // fail on the folder and not on its file.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    const QString locked = path(QStringLiteral("locked"));
    const auto all = QFileDevice::Permissions(0x6666);
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Each case gives a file, the permissions it gets, and the error number expected on opening
    // it, 0 for success.
    const struct {
        QString name;
        QFileDevice::Permissions permissions;
        int number;
    } cases[] = {
        {QStringLiteral("fine.mdb"), all, 0},  // the control: the same steps work when allowed
        {QStringLiteral("readonly.mdb"), readOnly, err::CannotOpenFile},
        {QStringLiteral("ownerrw.mdb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner,
         err::CannotOpenFile},
        {QStringLiteral("locked/inside.mdb"), all, err::CannotOpenFile},
    };
    // All files are created first, with this process's rights; only then does each get its
    // permissions.
    for (const auto& c : cases) {
        const QString file = path(c.name);
        createTaglineDb(file).reset();
        ASSERT_TRUE(QFile::setPermissions(file, c.permissions));
    }
    // The locked folder keeps read and search rights but loses every write right, and only after
    // its file was created inside it.
    QFile::setPermissions(locked,
                          readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    for (const auto& c : cases) {
        const QString file = path(c.name);
        // A refused open must leave the file as it was; the fingerprint is compared only for the
        // refused cases.
        const FileFingerprint before = fingerprint(file);
        // section takes the text before the first space, the error number, and drops " COUNT ..."
        // after it.
        EXPECT_EQ(
            Child(QStringLiteral("try"), file, true).expect(QStringLiteral("RESULT")).section(u' ', 0, 0),
            QString::number(c.number))
            << c.name.toStdString();
        if (c.number != 0) {
            EXPECT_EQ(fingerprint(file), before) << c.name.toStdString();
        }
    }
    // Creating: a folder the user may not write to.
    EXPECT_EQ(Child(QStringLiteral("create"), path(QStringLiteral("locked/new.mdb")), true)
                  .expect(QStringLiteral("RESULT")),
              QString::number(err::CannotOpenFile));
    // A refused creation leaves no file behind in the locked folder.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("locked/new.mdb"))));
    // The control for creating: in the open folder, the same user may create.
    EXPECT_EQ(Child(QStringLiteral("create"), path(QStringLiteral("new.mdb")), true)
                  .expect(QStringLiteral("RESULT")),
              QStringLiteral("0"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("new.mdb"))));
}

// Killed again and again while it creates databases: a name holds a complete database or nothing,
// and what a killed creation left behind goes with the next one.
TEST_F(EngineProcessTest, KillsWhileCreatingLeaveCompleteDatabasesOrNone) {
    const QString base = path(QStringLiteral("made"));
    // A fixed seed gives the same sequence of kill delays on every run.
    std::mt19937 random(20261213);
    // The temporary files a creation leaves are those, hidden ones included, whose names contain
    // ".pemlyn-".
    auto temporaries = [&] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".pemlyn-"));
    };
    for (int run = 0; run < 25; ++run) {
        Child creator(QStringLiteral("create-loop"), base);
        // Each run waits for at least one finished creation, so at least 25 databases exist at the
        // end.
        ASSERT_NE(creator.expect(QStringLiteral("CREATED")), QStringLiteral("<nothing>"));
        // A random wait of 0 to 20 milliseconds makes the kill land at different points of a later
        // creation.
        QThread::usleep(std::uniform_int_distribution<int>(0, 20000)(random));
        creator.process().kill();
        creator.process().waitForFinished();
        // The creations before cleared what earlier kills left: at most the one this kill cut short.
        EXPECT_LE(temporaries().size(), 1) << temporaries().join(u' ').toStdString();
    }
    // These are the names the create-loop mode gives, from the base "made".
    const QStringList made = QDir(dir.path()).entryList({QStringLiteral("made-*.mdb")}, QDir::Files);
    EXPECT_GE(made.size(), 25);
    for (const QString& name : made) {
        auto t = openTaglines(path(name));
        // Every name opens as a complete database, with the one record or without it.
        EXPECT_LE(t.rs->RecordCount(), 1) << name.toStdString();
    }
    // A creation in this process clears what the last kill left, so no temporary file remains.
    createTaglineDb(path(QStringLiteral("last.mdb"))).reset();
    EXPECT_EQ(temporaries(), QStringList{});
}

// A full disk (here the file-size limit, whose signal is ignored as the program ignores it) is
// "not enough space on disk", when creating as when adding.
TEST_F(EngineProcessTest, AFullDiskIsNotEnoughSpace) {
    // Both limits are in bytes; SCOPED_TRACE tells which limit a failure belongs to.
    for (const char* limit : {"1024", "65536"}) {
        SCOPED_TRACE(limit);
        const QString file = path(QStringLiteral("full-%1.mdb").arg(QLatin1String(limit)));
        // The child does not run under another user here, but with the file-size limit set; each
        // limit has a file of its own.
        EXPECT_EQ(Child(QStringLiteral("full"), file, false, QString::fromLatin1(limit))
                      .expect(QStringLiteral("RESULT")),
                  QString::number(err::DiskFullDb));
    }
}

}  // namespace
}  // namespace pemlyn::test
