// The real program where the machine works against it: lock files left by killed runs, full disks, a
// program folder it may not write, a database it cannot use, leftovers of a first start that was
// killed. Every run ends, keeps what it cannot replace, and says why with status 1.
#include "platform/instanceguard.h"
#include "program_run.h"
#include "support/child_process.h"
#include "support/engine_support.h"
#include "support/tagline_files.h"

#include <QElapsedTimer>
#include <QSettings>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemlyn::test {
namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList eightTaglines() {
    QStringList texts;
    for (int i = 1; i <= 8; ++i) {
        texts << QStringLiteral("Tagline %1").arg(i);
    }
    return texts;
}

// The body as the body cache keeps it (CR LF), and as the signature file holds it (LF).
const QByteArray kBody = "Jane Doe\r\njane@example.org\r\n";
const QByteArray kBodyInFile = "Jane Doe\njane@example.org\n";
const QByteArray kHandEdited = "Jane Doe\r\njane@example.org\r\nmy own words this week\r\n";

class Robustness : public ProgramTest {
  protected:
    // "On Load" rotation by the sequence, the database and both caches in the home.
    void prepareOnLoad(const QString& sig, const QByteArray& extraSettings = {}) {
        QFile::remove(homeFile(QStringLiteral("Pemlyn32.mdb")));
        makeTaglineFile(homeFile(QStringLiteral("Pemlyn32.mdb")), eightTaglines());
        writeBytes(homeFile(QStringLiteral("QV-0032.SMV")), kBody);
        writeBytes(homeFile(QStringLiteral("QV-0033.SMV")), "Tagline 1\r\n");
        writeSettings("Filename=" + sig.toUtf8() +
                      "\nSequencer=Sequential\nFrequency=On Load\nRecord=1\nDate=2026-01-01\nAlert=1\n" +
                      extraSettings);
    }
    QString sigFile() const { return homeFile(QStringLiteral("signatur.pce")); }
};

// A kill while a lock file was being made leaves it empty; a lock file can also hold anything at all.
// Neither is a lock: the lock is the kernel's, and it ended with the process that held it. Without a
// runtime folder (as under cron) the lock lives in the cache folder and outlives a reboot: the same.
TEST_F(Robustness, LeftoverLockFilesNeverKeepARunOut) {
    struct Case {
        const char* what;
        bool runtimeFolder;
        QByteArray content;
    };
    const Case cases[] = {
        {"empty, in the runtime folder", true, {}},
        {"empty, in the cache folder", false, {}},
        {"naming a living process", true, "1\npemlyn\nlocalhost\n"},
        {"garbage", true, "\xff\xfe not a lock \x01"},
    };
    QTemporaryDir cache;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepareOnLoad(sigFile());
        QString lock;
        {
            // The path the program computes from its own environment.
            const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
            const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
            if (c.runtimeFolder) {
                qputenv("XDG_RUNTIME_DIR", runtimeDir().toUtf8());
                setEnv(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
            } else {
                qunsetenv("XDG_RUNTIME_DIR");
                unsetEnv(QStringLiteral("XDG_RUNTIME_DIR"));
            }
            qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
            setEnv(QStringLiteral("XDG_CACHE_HOME"), cache.path());
            lock = LockFileInstanceGuard::lockPath(homeDir());
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
            qputenv("XDG_CACHE_HOME", oldCache);
        }
        ASSERT_TRUE(lock.startsWith(c.runtimeFolder ? runtimeDir() : cache.path())) << lock.toStdString();
        writeBytes(lock, c.content);
        // The settings file's lock too: QSettings waited 30 seconds on an empty one.
        writeBytes(settingsFile() + QStringLiteral(".lock"), c.content);

        for (const char* tagline : {"Tagline 2", "Tagline 3"}) {
            QElapsedTimer clock;
            clock.start();
            const ProgramRun r = run({QStringLiteral("unload")});
            ASSERT_TRUE(r.finished);
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            EXPECT_FALSE(r.err.contains(QStringLiteral("already running"))) << r.err.toStdString();
            // Generous for a loaded machine; a wait on the lock took 30 seconds.
            EXPECT_LT(clock.elapsed(), 10000);
            EXPECT_EQ(bytesOf(sigFile()), kBodyInFile + tagline + "\n");
        }
    }
}

// A small file system of its own, filled up: the machine's full disk, as root can make it.
class FullDisk : public Robustness {
  protected:
    void SetUp() override {
        ASSERT_TRUE(mountPoint_.isValid());
        if (::mount("tmpfs", QFile::encodeName(mountPoint_.path()).constData(), "tmpfs", 0, "size=256k") !=
            0) {
            GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root): " << std::strerror(errno);
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) {
            ::umount2(QFile::encodeName(mountPoint_.path()).constData(), MNT_DETACH);
        }
    }
    QString full(const QString& name) const { return mountPoint_.filePath(name); }
    // Takes every byte that is left.
    void fill() {
        QFile filler(full(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        QFile more(full(QStringLiteral("filler2")));
        if (more.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            while (more.write("x", 1) == 1) {
            }
        }
    }

  private:
    QTemporaryDir mountPoint_;
    bool mounted_ = false;
};

TEST_F(FullDisk, TheSettingsFileIsKeptAndTheRunSaysSo) {
    prepareOnLoad(sigFile());
    const QString folder = full(QStringLiteral("Pemlyn"));
    QDir().mkpath(folder);
    const QString ini = folder + QStringLiteral("/Pemlyn.ini");
    QFile::copy(settingsFile(), ini);
    const QByteArray before = bytesOf(ini);
    setEnv(QStringLiteral("XDG_CONFIG_HOME"), full(QString()));
    fill();

    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Pemlyn Error # 61"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Your settings could not be saved"))) << r.err.toStdString();
    EXPECT_EQ(bytesOf(ini), before);
    // Nothing of the failed save is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("Pemlyn.ini"), QStringLiteral("Pemlyn.ini.lock")}));
}

TEST_F(FullDisk, TheSignatureFileIsKeptAndTheRunSaysSo) {
    const QString sig = full(QStringLiteral("signatur.pce"));
    writeBytes(sig, kHandEdited);
    prepareOnLoad(sig);
    fill();

    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Undocumented error # 61"))) << r.err.toStdString();
    EXPECT_EQ(bytesOf(sig), kHandEdited);
    EXPECT_EQ(bytesOf(homeFile(QStringLiteral("QV-0033.SMV"))), QByteArray("Tagline 1\r\n"));
}

TEST_F(FullDisk, AnExportKeepsTheOldFileAndSaysSo) {
    prepareOnLoad(sigFile());
    const QString out = full(QStringLiteral("taglines.txt"));
    const QString fresh = full(QStringLiteral("new-taglines.txt"));
    writeBytes(out, "an older export\r\n");
    fill();

    // A new file that does not fit: said with its number, and nothing is left behind.
    const ProgramRun r = run({QStringLiteral("--export"), fresh});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Pemlyn Export Error #61"))) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Taglines written"))) << r.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(QDir(QFileInfo(fresh).absolutePath())
                  .entryList(QDir::Files | QDir::Hidden)
                  .filter(QStringLiteral(".pemlyn")),
              QStringList());

    // An older export is never replaced unasked, full disk or not.
    const ProgramRun again = run({QStringLiteral("--export"), out});
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("already exists"))) << again.err.toStdString();
    EXPECT_EQ(bytesOf(out), QByteArray("an older export\r\n"));
}

// Installed where the user may not write (a shared program folder): the caches cannot be kept, so
// each run would take the whole signature file, last tagline included, for the body and add one
// more. A rotation that cannot keep its body cache writes no signature and says why.
TEST_F(Robustness, AProgramFolderTheUserMayNotWriteNeverGrowsTheSignature) {
    QTemporaryDir home(PublicTempTemplate());
    QTemporaryDir own(PublicTempTemplate());
    OpenToEveryone(home.path());
    ASSERT_EQ(::chown(QFile::encodeName(own.path()).constData(), kNobody, kNobody), 0);
    const QString config = own.filePath(QStringLiteral("config"));
    const QString runtime = own.filePath(QStringLiteral("runtime"));
    const QString db = own.filePath(QStringLiteral("tags.mdb"));
    const QString sig = own.filePath(QStringLiteral("signatur.pce"));
    QDir().mkpath(config + QStringLiteral("/Pemlyn"));
    QDir().mkpath(runtime);
    makeTaglineFile(db, eightTaglines());
    writeBytes(sig, "Jane Doe\r\nTagline 1\r\n");
    writeBytes(config + QStringLiteral("/Pemlyn/Pemlyn.ini"),
               "[Settings]\nFilename=" + sig.toUtf8() + "\nDB=" + db.toUtf8() +
                   "\nSequencer=Sequential\nFrequency=On Load\nRecord=1\nAlert=1\n");
    for (const QString& path : {config, config + QStringLiteral("/Pemlyn"),
                                config + QStringLiteral("/Pemlyn/Pemlyn.ini"), runtime, db, sig}) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
    }
    ::chmod(QFile::encodeName(runtime).constData(), 0700);

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("PEMLYN_HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("HOME"), own.path());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QProcess process;
        process.setProcessEnvironment(env);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(
            QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
             QStringLiteral("--clear-groups"), QStringLiteral(PEMLYN_BINARY), QStringLiteral("unload")});
        const ProgramRun r = finish(process);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("The signature file was not changed")))
            << r.err.toStdString();
        EXPECT_EQ(bytesOf(sig), QByteArray("Jane Doe\r\nTagline 1\r\n"));
        EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
}

// A pipe where the body cache belongs can no more keep the body than a read-only folder can.
TEST_F(Robustness, APipeInPlaceOfTheBodyCacheNeverGrowsTheSignature) {
    prepareOnLoad(sigFile());
    QFile::remove(homeFile(QStringLiteral("QV-0032.SMV")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(homeFile(QStringLiteral("QV-0032.SMV"))).constData(), 0600), 0);
    writeBytes(sigFile(), "Jane Doe\r\nTagline 1\r\n");
    for (int i = 0; i < 2; ++i) {
        const ProgramRun r = run({QStringLiteral("unload")});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(bytesOf(sigFile()), QByteArray("Jane Doe\r\nTagline 1\r\n"));
    }
}

// A run that picked no new tagline has nothing new to write: the signature file stays as the user
// left it, hand edits included.
// The settings are read from a scratch copy in the runtime folder. A run ends without unwinding, so
// a copy kept for the run was left there, one folder a day in memory for the daily run.
TEST_F(Robustness, RunsLeaveNothingInTheRuntimeFolderButTheInstanceLock) {
    prepareOnLoad(sigFile());
    const QList<QStringList> commands = {{QStringLiteral("unload")},
                                         {QStringLiteral("--settings")},
                                         {QStringLiteral("--set"), QStringLiteral("interval=5")},
                                         {QStringLiteral("--print")},
                                         {QStringLiteral("unload")}};
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(QLatin1Char(' ')).toStdString());
        const ProgramRun r = run(command);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList left =
            QDir(runtimeDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
        for (const QString& name : left) {
            EXPECT_TRUE(name.startsWith(QStringLiteral("pemlyn-")) && name.endsWith(QStringLiteral(".lock")))
                << name.toStdString();
        }
    }
    EXPECT_EQ(bytesOf(sigFile()), kBodyInFile + "Tagline 3\n");
}

TEST_F(Robustness, ARunThatPickedNothingWritesNothing) {
    struct Case {
        const char* what;
        QByteArray database;  // the database file's bytes; null: no file
    };
    QByteArray damaged = "SQLite format 3";
    damaged.append('\0');
    damaged.append(QByteArray(4000, '\x5a'));
    const Case cases[] = {
        {"no database", QByteArray()},
        {"a damaged database", damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepareOnLoad(sigFile());
        // Not the default name, which a first start would fill with its starter taglines.
        const QString db = homeFile(QStringLiteral("tags.mdb"));
        QFile::remove(db);
        if (!c.database.isNull()) {
            writeBytes(db, c.database);
        }
        writeBytes(sigFile(), kHandEdited);
        writeSettings("Filename=" + sigFile().toUtf8() + "\nDB=" + db.toUtf8() +
                      "\nSequencer=Sequential\nFrequency=On Load\nRecord=1\nDate=2026-01-01\nAlert=1\n");
        const ProgramRun r = run({QStringLiteral("unload")});
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(bytesOf(sigFile()), kHandEdited);
        EXPECT_EQ(bytesOf(homeFile(QStringLiteral("QV-0033.SMV"))), QByteArray("Tagline 1\r\n"));
    }
}

// A first start killed between its steps leaves the database it was building with its log. The next
// start must not take that log for the log of its own new file.
TEST_F(Robustness, LeftoversOfAKilledFirstStartNeverStopTheNext) {
    const QString building = homeFile(QStringLiteral("Pemlyn32.mdb.new"));
    {
        // Another database in the middle of its work: its log holds pages not yet in the file.
        RawDb other(building);
        ASSERT_EQ(other.exec(QStringLiteral("PRAGMA journal_mode=WAL")), 0);
        ASSERT_EQ(other.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")), 0);
        ASSERT_EQ(other.exec(QStringLiteral("CREATE TABLE Other(x); INSERT INTO Other VALUES (1), (2)")), 0);
        // Copied as a kill leaves them, before the close could fold the log in.
        QFile::copy(building + QStringLiteral("-wal"), building + QStringLiteral("-wal.kept"));
    }
    QFile::remove(building + QStringLiteral("-wal"));
    ASSERT_TRUE(QFile::rename(building + QStringLiteral("-wal.kept"), building + QStringLiteral("-wal")));
    ASSERT_GT(QFileInfo(building + QStringLiteral("-wal")).size(), 0);
    // And a log beside the database's own name, whose file is not there.
    ASSERT_TRUE(QFile::copy(building + QStringLiteral("-wal"), homeFile(QStringLiteral("Pemlyn32.mdb-wal"))));

    writeSettings("Filename=" + sigFile().toUtf8() + "\nSequencer=Sequential\nFrequency=On Load\nAlert=1\n");
    const ProgramRun r = run({QStringLiteral("unload")});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    RawDb installed(homeFile(QStringLiteral("Pemlyn32.mdb")));
    EXPECT_GE(installed.one(QStringLiteral("SELECT count(*) FROM Taglines")).toInt(), 40);
    EXPECT_EQ(QDir(homeDir()).entryList({QStringLiteral("Pemlyn32.mdb.new*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

}  // namespace
}  // namespace pemlyn::test
