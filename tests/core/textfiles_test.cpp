// Reading and writing the signature and cache files on real files.
#include "core/textfiles.h"

#include "core/fileio.h"
#include "signature/sigfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/file_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pemlyn {
namespace {

class TextFiles : public test::FileFolderTest {
  protected:
    // Like the read helper below, returns the PemlynError number, or 0 when the call succeeds.
    int errorOfWrite(const QString& target, const QString& value) {
        try {
            WriteTextFile(target, value);
        } catch (const PemlynError& e) {
            return e.number();
        }
        return 0;
    }
    int errorOfRead(const QString& target) {
        try {
            ReadTextFile(target);
        } catch (const PemlynError& e) {
            return e.number();
        }
        return 0;
    }
};

struct DecodeCase {
    const char* what;
    QByteArray bytes;
    QString text;
};

// Text that is valid UTF-8 as a whole is decoded as UTF-8; otherwise every byte is mapped through
// Windows-1252, and bytes 1252 leaves unassigned keep their own code point. In "caf\xC3\xA9 \xE9"
// the lone \xE9 breaks UTF-8, so \xC3 and \xA9 also fall to 1252 and give "Ã©". Overlong forms,
// surrogates and code points above U+10FFFF count as invalid UTF-8.
TEST_F(TextFiles, DecodesUtf8AndFallsBackToWindows1252) {
    const DecodeCase cases[] = {
        {"ascii", "plain text\r\n", QStringLiteral("plain text\r\n")},
        {"utf-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x80\x94 \xE2\x9C\x93 \xE6\x97\xA5\xF0\x9F\x98\x80",
         QStringLiteral("Grüße — ✓ 日😀")},
        {"windows-1252",
         "Gr\xFC\xDF"
         "e \x80 \x93q\x94 \x85\x99",
         QStringLiteral("Grüße € “q” …™")},
        {"unassigned 1252 bytes keep their code points", "\x81\x8D\x8F\x90\x9D",
         QStringLiteral("\u0081\u008D\u008F\u0090\u009D")},
        {"one bad byte makes the whole file 1252", "caf\xC3\xA9 \xE9", QStringLiteral("cafÃ© é")},
        {"cut-off sequence at the end", "abc\xC3", QStringLiteral("abcÃ")},
        {"overlong form", "\xC0\xAF", QStringLiteral("À¯")},
        {"surrogate", "\xED\xA0\x80", QStringLiteral("í\u00A0€")},
        {"above U+10FFFF", "\xF4\x90\x80\x80", QStringLiteral("ô\u0090€€")},
        {"byte order mark is kept", "\xEF\xBB\xBFx", QStringLiteral("\uFEFFx")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeFileText(c.bytes), c.text) << c.what;
    }
}

// The old 500 bytes must not leave a tail: the file is replaced whole, not overwritten in place.
TEST_F(TextFiles, WritesValueAndOneCrLfAsUtf8ReplacingTheWholeFile) {
    writeBytes("f.txt", QByteArray(500, 'z'));
    WriteTextFile(path("f.txt"), QStringLiteral("Grüße\r\nline 2"));
    EXPECT_EQ(bytesOf("f.txt"), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                           "e\r\nline 2\r\n"));

    WriteTextFile(path("empty.txt"), QString());
    // An empty value still gets its one line break.
    EXPECT_EQ(bytesOf("empty.txt"), QByteArray("\r\n"));
    // Only the two targets are in the folder, so no temporary was left behind.
    EXPECT_EQ(entries(), QStringList({"empty.txt", "f.txt"}));
}

// ReadTextFile returns the bytes unchanged; ReadCacheFile removes one trailing CRLF and nothing
// else, so "abc\r\n\r\n" gives "abc\r\n", a bare "\n" or "\r" stays, and spaces are kept.
TEST_F(TextFiles, ReadsWholeFileAndCacheDropsExactlyOneFinalCrLf) {
    struct Case {
        QByteArray bytes;
        QString cache;
    };
    const Case cases[] = {
        {"abc\r\n", "abc"}, {"abc\r\n\r\n", "abc\r\n"},
        {"abc\n", "abc\n"}, {"abc", "abc"},
        {"\r\n", ""},       {"", ""},
        {"abc\r", "abc\r"}, {"  a\r\nb  \r\n", "  a\r\nb  "},
    };
    for (const auto& c : cases) {
        writeBytes("c.txt", c.bytes);
        EXPECT_EQ(ReadTextFile(path("c.txt")), QString::fromUtf8(c.bytes)) << c.bytes.toStdString();
        EXPECT_EQ(ReadCacheFile(path("c.txt")), c.cache) << c.bytes.toStdString();
        QFile::remove(path("c.txt"));
    }
}

TEST_F(TextFiles, RefusesHugeAndBinaryFiles) {
    writeBytes("limit.txt", QByteArray(kMaxTextFileBytes, 'a'));
    // A file of exactly kMaxTextFileBytes is still read; the limit is inclusive.
    EXPECT_EQ(ReadTextFile(path("limit.txt")).size(), kMaxTextFileBytes);

    writeBytes("huge.txt", QByteArray(kMaxTextFileBytes + 1, 'a'));
    try {
        ReadTextFile(path("huge.txt"));
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const TextFileRefused& e) {
        // One byte over the limit is refused with OutOfMemory and a reason text.
        EXPECT_EQ(e.number(), err::OutOfMemory);
        EXPECT_EQ(e.reason(), QStringLiteral("is larger than 1 MB and was not read."));
    }

    // Eight bytes holding NUL bytes, refused as not text with PathFileAccess instead.
    writeBytes("binary.bin", QByteArray("MZ\x90\0\x03\0\0\0", 8));
    try {
        ReadCacheFile(path("binary.bin"));
        ADD_FAILURE() << "a binary file was read";
    } catch (const TextFileRefused& e) {
        EXPECT_EQ(e.number(), err::PathFileAccess);
        EXPECT_EQ(e.reason(), QStringLiteral("is not a text file and was not read."));
    }
}

// FileExists returns -1 for true and 0 for false; a link counts only when it leads to a readable
// plain file.
TEST_F(TextFiles, FileExistsOnlyForReadablePlainFiles) {
    writeBytes("file.txt", "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path("file.txt"), path("link.txt")));
    ASSERT_TRUE(QFile::link(path("gone.txt"), path("dangling.txt")));

    struct Case {
        QString path;
        int16_t expected;
    };
    const Case cases[] = {
        {path("file.txt"), -1},
        {path("link.txt"), -1},
        {path("missing.txt"), 0},
        {path("dangling.txt"), 0},
        {QString(), 0},
        {path("folder"), 0},
        {path("pipe"), 0},  // and must not wait for a writer
        {path("file.txt") + QStringLiteral("/below"), 0},
        {path("file.txt") + QChar(u'\0') + QStringLiteral("x"), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.expected) << c.path.toStdString();
    }
}

// A missing folder or a path below a file gives PathNotFound, a folder, a pipe or an empty path
// give PathFileAccess, and an embedded NUL gives BadFileName.
TEST_F(TextFiles, FailedWritesKeepTheOldContentAndLeaveNoTemporaryFile) {
    writeBytes("old.txt", "old\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    const QStringList before = entries();

    EXPECT_EQ(errorOfWrite(path("no such folder/sig.txt"), "new"), err::PathNotFound);
    EXPECT_EQ(errorOfWrite(path("old.txt/below"), "new"), err::PathNotFound);
    EXPECT_EQ(errorOfWrite(path("folder"), "new"), err::PathFileAccess);
    EXPECT_EQ(errorOfWrite(path("pipe"), "new"), err::PathFileAccess);
    EXPECT_EQ(errorOfWrite(QString(), "new"), err::PathFileAccess);
    EXPECT_EQ(errorOfWrite(path("bad") + QChar(u'\0'), "new"), err::BadFileName);

    EXPECT_EQ(bytesOf("old.txt"), QByteArray("old\r\n"));
    // None of the failed writes left a temporary in the folder.
    EXPECT_EQ(entries(), before);
}

// The data must be on disk before the new file takes the old one's name: a crash after the rename
// would otherwise leave an empty file. A sync that fails stops the write, and the old file stays.
TEST_F(TextFiles, ASyncThatFailsKeepsTheOldFile) {
    // Makes every sync fail with the given errno for as long as it lives; the destructor restores
    // normal syncs by passing 0.
    struct SyncsFail {
        explicit SyncsFail(int e) { fileio::FailSyncsForTesting(e); }
        ~SyncsFail() { fileio::FailSyncsForTesting(0); }
    };
    writeBytes("old.txt", "old\r\n");
    const QStringList before = entries();
    {
        const SyncsFail failing(EIO);
        EXPECT_EQ(errorOfWrite(path("old.txt"), "new"), err::PathFileAccess);
        // A new file fails the same way, so the sync is not skipped when there is no old file to
        // protect.
        EXPECT_EQ(errorOfWrite(path("new.txt"), "new"), err::PathFileAccess);
        try {
            // The lower-level byte writer is also stopped by a failing sync.
            WriteFileBytes(path("old.txt"), "new");
            ADD_FAILURE() << "written without a sync";
        } catch (const PemlynError&) {
        }
    }
    {
        const SyncsFail full(ENOSPC);
        // ENOSPC from the sync becomes DiskFull, not the general PathFileAccess.
        EXPECT_EQ(errorOfWrite(path("old.txt"), "new"), err::DiskFull);
    }
    EXPECT_EQ(bytesOf("old.txt"), QByteArray("old\r\n"));
    EXPECT_EQ(entries(), before);
    // With syncs restored the same write succeeds, so the earlier failures came only from the
    // injected sync errors.
    EXPECT_EQ(errorOfWrite(path("old.txt"), "new"), 0);
    EXPECT_EQ(bytesOf("old.txt"), QByteArray("new\r\n"));
}

// A cache is made again from the signature and the settings: it waits for no sync (one that would
// fail does not stop it), and a cache that holds the value already is not written at all.
TEST_F(TextFiles, ACacheIsRenamedWithoutASyncAndKeptWhenUnchanged) {
    struct SyncsFail {
        explicit SyncsFail(int e) { fileio::FailSyncsForTesting(e); }
        ~SyncsFail() { fileio::FailSyncsForTesting(0); }
    };
    writeBytes("cache.smv", "Jane\r\n");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path("cache.smv")).constData(), &before), 0);
    // nullptr means the cache already holds this value and there is nothing to commit.
    EXPECT_EQ(PrepareCacheFile(path("cache.smv"), "Jane"), nullptr);
    WriteCacheFile(path("cache.smv"), "Jane");
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path("cache.smv")).constData(), &after), 0);
    // Same inode and same modification time to the nanosecond: the unchanged cache was not
    // replaced nor even touched.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);

    const QStringList entriesBefore = entries();
    {
        const SyncsFail failing(EIO);
        // The same length, another text: written.
        WriteCacheFile(path("cache.smv"), "John");
        PrepareCacheFile(path("new.smv"), "Tagline")->commit();
        // Within the same failing scope the durable signature write is still stopped, so only
        // cache writes skip the sync.
        EXPECT_EQ(errorOfWrite(path("durable.txt"), "new"), err::PathFileAccess);
    }
    EXPECT_EQ(bytesOf("cache.smv"), QByteArray("John\r\n"));
    EXPECT_EQ(bytesOf("new.smv"), QByteArray("Tagline\r\n"));
    // Only new.smv is added; the cache writes left no temporaries behind.
    EXPECT_EQ(entries(), entriesBefore + QStringList{QStringLiteral("new.smv")});
}

// A replacement in two steps: ready beside the file, then in place; dropped before that, it leaves
// the old file and nothing beside it.
TEST_F(TextFiles, APendingFileReplacesOnlyWhenCommitted) {
    writeBytes("old.txt", "old\r\n");
    const QStringList before = entries();
    {
        // Preparing writes the new content beside the file; the target keeps its old bytes until
        // commit().
        const std::unique_ptr<PendingFile> pending = PrepareTextFile(path("old.txt"), "new");
        EXPECT_EQ(bytesOf("old.txt"), QByteArray("old\r\n"));
    }
    EXPECT_EQ(bytesOf("old.txt"), QByteArray("old\r\n"));
    // Dropping the uncommitted pending file removes its temporary, so the folder is as it was.
    EXPECT_EQ(entries(), before);
    PrepareTextFile(path("old.txt"), "new")->commit();
    EXPECT_EQ(bytesOf("old.txt"), QByteArray("new\r\n"));
    // After commit the temporary has taken the target's name, so the listing is the same as
    // before.
    EXPECT_EQ(entries(), before);
    // Whatever the write itself would refuse, the first step refuses.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // The first step already refuses a folder or a missing parent, before anything is committed.
    EXPECT_THROW(PrepareTextFile(path("folder"), "new"), PemlynError);
    EXPECT_THROW(PrepareTextFile(path("missing/file"), "new"), PemlynError);
}

// What a program would refuse to read back is never written: the old content stays.
TEST_F(TextFiles, WritesNothingThatCouldNotBeReadBack) {
    writeBytes("old.txt", "old\r\n");
    // Each case has its value, the reason TextFileProblem is expected to give, and an empty reason
    // for one that fits.
    const struct {
        const char* what;
        QString value;
        QString problem;
    } cases[] = {
        {"over 1 MB with its line break", QString(kMaxTextFileBytes - 1, u'a'),
         QStringLiteral("is larger than 1 MB")},
        {"over 1 MB once encoded", QString(kMaxTextFileBytes / 2, u'\u00e9'),
         QStringLiteral("is larger than 1 MB")},
        {"a NUL", QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after"),
         QStringLiteral("holds a NUL character")},
        {"just fits", QString(kMaxTextFileBytes - 2, u'a'), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TextFileProblem(c.value), c.problem);
        if (c.problem.isEmpty()) {
            WriteTextFile(path("fits.txt"), c.value);
            // The value that fits reads back exactly through the cache reader, line break
            // stripped.
            EXPECT_EQ(ReadCacheFile(path("fits.txt")), c.value);
            continue;
        }
        try {
            WriteTextFile(path("old.txt"), c.value);
            ADD_FAILURE() << "written";
        } catch (const TextFileRefused& e) {
            // Every refusal, a NUL included, carries OutOfMemory; only the reason text differs.
            EXPECT_EQ(e.number(), err::OutOfMemory);
            EXPECT_EQ(e.reason(), c.problem + QStringLiteral(" and was not written."));
        }
        EXPECT_EQ(bytesOf("old.txt"), QByteArray("old\r\n"));
    }
}

// A write cut short by a crash may leave a temporary file beside the target; the next write in that
// folder removes it, but never one that a writer still holds, nor anything else.
TEST_F(TextFiles, LeftoversOfCrashedWritesGoWithTheNextWrite) {
    // Of these, only ".pemlyn-Ab3xY9" and ".pemlyn-000000" match the pattern with no suffix and
    // are unlocked, so only those two go; the bare prefix, seven characters, the ".mdb" suffix and
    // notes.txt stay.
    for (const char* name : {".pemlyn-Ab3xY9", ".pemlyn-000000", ".pemlyn-Held42", ".pemlyn-toolong7",
                             ".pemlyn-Ab3xY9.mdb", ".pemlyn-", "notes.txt"}) {
        writeBytes(QString::fromLatin1(name), "partial");
    }
    // A link with a matching name is kept, and its target notes.txt must keep its content.
    ASSERT_TRUE(QFile::link(path("notes.txt"), path(".pemlyn-Link00")));
    // Another writer, still at work.
    const int held = ::open(QFile::encodeName(path(".pemlyn-Held42")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // An exclusive lock on a matching name stands for a writer still at work, so the cleanup must
    // skip it.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    WriteTextFile(path("sig.txt"), QStringLiteral("new"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral(".pemlyn-"), QStringLiteral(".pemlyn-Ab3xY9.mdb"),
                                      QStringLiteral(".pemlyn-Held42"), QStringLiteral(".pemlyn-Link00"),
                                      QStringLiteral(".pemlyn-toolong7"), QStringLiteral("notes.txt"),
                                      QStringLiteral("sig.txt")}));
    EXPECT_EQ(bytesOf("notes.txt"), QByteArray("partial"));
    ::close(held);

    // Once its writer is gone, it goes too.
    WriteTextFile(path("sig.txt"), QStringLiteral("newer"));
    // With the lock released, the next write in the folder removes it.
    EXPECT_FALSE(entries().contains(QStringLiteral(".pemlyn-Held42")));
}

TEST_F(TextFiles, ReadFailuresCarryTheirNumbers) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // A missing file gives FileNotFound, while a folder or an empty path give PathFileAccess.
    EXPECT_EQ(errorOfRead(path("missing.txt")), err::FileNotFound);
    EXPECT_EQ(errorOfRead(path("folder")), err::PathFileAccess);
    EXPECT_EQ(errorOfRead(QString()), err::PathFileAccess);
}

TEST_F(TextFiles, KeepsPermissionsAndOwnerOfTheReplacedFile) {
    writeBytes("sig.txt", "old\r\n");
    const QByteArray name = QFile::encodeName(path("sig.txt"));
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    // The new content arrives in a new file, so mode, owner and group must be carried over onto
    // it; 0640 and 65534 are values the new file would not get by itself.
    ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);

    WriteTextFile(path("sig.txt"), QStringLiteral("new"));

    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(bytesOf("sig.txt"), QByteArray("new\r\n"));
}

TEST_F(TextFiles, NewFileGetsOrdinaryPermissions) {
    // Under umask 022 a created file is expected to end at 0644, not at the owner-only mode of a
    // temporary.
    const mode_t old = ::umask(022);
    WriteTextFile(path("new.txt"), QStringLiteral("x"));
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("new.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(TextFiles, SymbolicLinkStaysALinkAndItsTargetGetsTheText) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    writeBytes("real/signatur.pce", "old\r\n");
    // Absolute link, relative link, a chain of two, and a link to a file not there yet.
    ASSERT_TRUE(QFile::link(path("real/signatur.pce"), path("abs.pce")));
    ASSERT_EQ(::symlink("real/signatur.pce", QFile::encodeName(path("rel.pce")).constData()), 0);
    ASSERT_EQ(::symlink("rel.pce", QFile::encodeName(path("chain.pce")).constData()), 0);
    ASSERT_EQ(::symlink("real/later.pce", QFile::encodeName(path("dangling.pce")).constData()), 0);

    // The write follows each link to its final file and replaces that file, leaving the link
    // itself in place.
    for (const char* link : {"abs.pce", "rel.pce", "chain.pce"}) {
        const QString text = QStringLiteral("through ") + QLatin1String(link);
        WriteTextFile(path(link), text);
        EXPECT_TRUE(QFileInfo(path(link)).isSymLink()) << link;
        EXPECT_EQ(bytesOf("real/signatur.pce"), (text + QStringLiteral("\r\n")).toUtf8()) << link;
    }
    // A link whose target is missing gets its target created through it.
    WriteTextFile(path("dangling.pce"), QStringLiteral("created"));
    EXPECT_TRUE(QFileInfo(path("dangling.pce")).isSymLink());
    EXPECT_EQ(bytesOf("real/later.pce"), QByteArray("created\r\n"));
    // The real folder holds just the two files, so no temporary was left beside the link targets.
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"later.pce", "signatur.pce"}));
}

// Two links pointing at each other: both the write and FileExists must give up instead of
// following them forever.
TEST_F(TextFiles, LinkLoopIsAnErrorNotAHang) {
    ASSERT_EQ(::symlink("b", QFile::encodeName(path("a")).constData()), 0);
    ASSERT_EQ(::symlink("a", QFile::encodeName(path("b")).constData()), 0);
    EXPECT_EQ(errorOfWrite(path("a"), "x"), err::PathFileAccess);
    EXPECT_EQ(FileExists(path("a")), 0);
}

}  // namespace
}  // namespace pemlyn
