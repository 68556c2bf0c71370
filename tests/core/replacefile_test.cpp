// Replacing a file whole: each step failing in turn, and every writer of the program going through
// the one replacement.
#include "core/replacefile.h"

#include "core/textfiles.h"
#include "tagdb/dbfiles.h"
#include "tagdb/taglinefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/file_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace pemlyn {
namespace {

class ReplaceFile : public test::FileFolderTest {
  protected:
    // Returns the number of the PemlynError the action throws, or 0 when it throws nothing; any
    // other exception leaves the test.
    static int errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const PemlynError& e) {
            return e.number();
        }
        return 0;
    }
};

struct StepCase {
    const char* what;
    // The replacement step at which the injected failure strikes.
    ReplaceStep step;
    // The errno the failed step reports, which the replacement must turn into number.
    int errnoValue;
    // The program error number expected for that errno, e.g. both ENOSPC and EFBIG become
    // DiskFull.
    int number;
    // Only a failure after the rename finds the new content in place.
    bool newContentInPlace;
};

// clang-format off
const StepCase kSteps[] = {
    {"create refused",       ReplaceStep::Create,     EACCES, err::PermissionDenied, false},
    {"disk full on write",   ReplaceStep::Write,      ENOSPC, err::DiskFull,         false},
    {"over the size limit",  ReplaceStep::Write,      EFBIG,  err::DiskFull,         false},
    {"sync fails",           ReplaceStep::Sync,       EIO,    err::PathFileAccess,   false},
    {"disk full on sync",    ReplaceStep::Sync,       ENOSPC, err::DiskFull,         false},
    {"close fails",          ReplaceStep::Close,      EIO,    err::PathFileAccess,   false},
    {"rename refused",       ReplaceStep::Rename,     EACCES, err::PermissionDenied, false},
    {"rename, folder gone",  ReplaceStep::Rename,     ENOENT, err::PathNotFound,     false},
    {"folder sync fails",    ReplaceStep::SyncFolder, EIO,    err::PathFileAccess,   true},
};
// clang-format on

TEST_F(ReplaceFile, EachFailedStepKeepsTheOldFileAndLeavesNoTemporary) {
    // Each case starts from a fresh "old" target and compares the folder listing before and after,
    // so a temporary left beside the target fails the case.
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.what);
        writeBytes("target.txt", "old");
        const QStringList before = entries();
        // Arms one failure for the next replacement only; it is spent by that replacement.
        testhooks::FailNextReplaceAt(c.step, c.errnoValue);
        EXPECT_EQ(errorOf([&] { ReplaceFileWhole(path("target.txt"), QByteArray("new")); }), c.number);
        // Only the folder sync comes after the rename, so only that case finds "new"; every
        // earlier failure leaves "old".
        EXPECT_EQ(bytesOf("target.txt"), c.newContentInPlace ? QByteArray("new") : QByteArray("old"));
        EXPECT_EQ(entries(), before);
    }
    // The failure was used once: the next replacement goes through.
    ReplaceFileWhole(path("target.txt"), QByteArray("newer"));
    // The last case's armed failure was used up, so this replacement is not failed.
    EXPECT_EQ(bytesOf("target.txt"), QByteArray("newer"));
}

TEST_F(ReplaceFile, AFailureAskedForButNotReachedDoesNotCarryOver) {
    // Armed at Rename, but the call below stops earlier, before any step is reached.
    testhooks::FailNextReplaceAt(ReplaceStep::Rename, EIO);
    // Fails before any step: the folder is missing.
    EXPECT_EQ(errorOf([&] { ReplaceFileWhole(path("missing/target.txt"), QByteArray("x")); }),
              err::PathNotFound);
    // Succeeding here shows the unreached failure was dropped rather than kept for this next call.
    ReplaceFileWhole(path("target.txt"), QByteArray("x"));
    EXPECT_EQ(bytesOf("target.txt"), QByteArray("x"));
}

// A content callback that throws mid-stream after writing a block: its own error number comes out,
// not one of the replacement's.
TEST_F(ReplaceFile, ContentThatGivesUpKeepsTheOldFile) {
    writeBytes("target.txt", "old");
    const QStringList before = entries();
    EXPECT_EQ(errorOf([&] {
                  ReplaceFileWhole(path("target.txt"), [](const ContentSink& write) {
                      write("half", 4);
                      throw PemlynError(err::DiskIo, QStringLiteral("the source broke off"));
                  });
              }),
              err::DiskIo);
    EXPECT_EQ(bytesOf("target.txt"), QByteArray("old"));
    // The half-written temporary is removed, so the listing is unchanged.
    EXPECT_EQ(entries(), before);
}

// The sink takes a pointer and a length; blocks are appended in order and a zero-length block adds
// nothing.
TEST_F(ReplaceFile, ContentIsWrittenInItsBlocks) {
    ReplaceFileWhole(path("target.txt"), [](const ContentSink& write) {
        write("one ", 4);
        write("", 0);
        write("two", 3);
    });
    EXPECT_EQ(bytesOf("target.txt"), QByteArray("one two"));
}

TEST_F(ReplaceFile, MovingOverTakesTheTargetsPlaceOrLeavesBoth) {
    for (const StepCase& c : kSteps) {
        if (c.step == ReplaceStep::Create || c.step == ReplaceStep::Write) {
            // MoveFileOver has no Create or Write step, so only the Sync, Close, Rename and
            // SyncFolder cases apply.
            continue;  // a move writes nothing
        }
        SCOPED_TRACE(c.what);
        writeBytes("target.db", "old");
        writeBytes("sorted.db", "new");
        testhooks::FailNextReplaceAt(c.step, c.errnoValue);
        EXPECT_EQ(errorOf([&] { MoveFileOver(path("sorted.db"), path("target.db")); }), c.number);
        EXPECT_EQ(bytesOf("target.db"), c.newContentInPlace ? QByteArray("new") : QByteArray("old"));
        // Before the rename both files stay as they were; once the rename is done, sorted.db no
        // longer exists under its own name.
        EXPECT_EQ(QFile::exists(path("sorted.db")), !c.newContentInPlace);
    }
    writeBytes("target.db", "old");
    writeBytes("sorted.db", "new");
    MoveFileOver(path("sorted.db"), path("target.db"));
    EXPECT_EQ(bytesOf("target.db"), QByteArray("new"));
    // A successful move consumes sorted.db, leaving only the target.
    EXPECT_EQ(entries(), QStringList{QStringLiteral("target.db")});
}

// Every writer of whole files goes through the one replacement: a failed rename fails each of
// them with the same number, and each leaves its old file as it was.
TEST_F(ReplaceFile, EveryWriterGoesThroughIt) {
    // The source Save DB As copies from; it stays in the folder across all writers.
    writeBytes("source.db", "copy me");
    const struct {
        const char* what;
        std::function<void(const QString& target)> write;
    } writers[] = {
        {"the signature and cache files", [](const QString& target) { WriteTextFile(target, "new"); }},
        {"an exported list",
         [](const QString& target) {
             WriteTaglineFile(target, {"one", "two"}, TaglineFileKind::TextList);
         }},
        {"an exported fortune file",
         [](const QString& target) {
             WriteTaglineFile(target, {"one", "two"}, TaglineFileKind::Fortune);
         }},
        {"Save DB As", [this](const QString& target) { CopyFileReplacing(path("source.db"), target); }},
        {"compaction",
         [this](const QString& target) {
             // The move consumes sorted.db, so each compaction call writes it again first.
             writeBytes("sorted.db", "sorted");
             MoveFileOver(path("sorted.db"), target);
         }},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.what);
        writeBytes("target", "old");
        // A read-only file system at the rename must give PermissionDenied from every writer,
        // which shows they share the one replacement path.
        testhooks::FailNextReplaceAt(ReplaceStep::Rename, EROFS);
        EXPECT_EQ(errorOf([&] { writer.write(path("target")); }), err::PermissionDenied);
        EXPECT_EQ(bytesOf("target"), QByteArray("old"));

        // With no failure armed, the same writer now succeeds and the content differs from "old".
        writer.write(path("target"));
        EXPECT_NE(bytesOf("target"), QByteArray("old"));
    }
}

}  // namespace
}  // namespace pemlyn
