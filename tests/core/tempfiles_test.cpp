// Temporary files beside a target: a recognisable name, held locked while in use, removed by the next
// writer once nobody holds them.
#include "core/tempfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemlyn::tempfiles {
namespace {

// Hidden and System are needed: temporaries start with a dot, and a symbolic link whose target has
// gone is listed only under System.
QStringList entries(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

TEST(TempFiles, ANewTemporaryIsHeldUntilItsWriterLetsGo) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    QByteArray path;
    // Returns an open descriptor, negative on failure, and fills path with the created file's full
    // path.
    const int fd = CreateLockedTemp(folder, ".mdb", path);
    ASSERT_GE(fd, 0);
    // Drops the folder and the separator after it, leaving the bare file name to match.
    const QByteArray name = path.mid(folder.size() + 1);
    EXPECT_TRUE(IsTempName(name.constData(), ".mdb")) << name.constData();
    EXPECT_FALSE(IsTempName(name.constData(), "")) << "the suffix is part of the pattern";
    struct stat st {};
    ASSERT_EQ(::stat(path.constData(), &st), 0);
    // A temporary is created readable and writable by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A symbolic link to the temporary, which removal must leave alone although it points at a
    // matching file.
    QFile::link(QString::fromLocal8Bit(path), dir.filePath(QStringLiteral("other")));
    // A companion file named after the temporary plus "-wal", which removal takes along with it.
    QFile(QString::fromLocal8Bit(path + "-wal")).open(QIODevice::WriteOnly);

    // The writer still holds its lock through fd, so nothing may be removed yet.
    RemoveStaleTemps(folder, ".mdb", {"-wal"});
    EXPECT_TRUE(QFile::exists(QString::fromLocal8Bit(path))) << "still held by its writer";
    const int other = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A second descriptor cannot take an exclusive lock, which shows the writer's lock is really
    // held.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);

    ::close(fd);  // as a crash would
    RemoveStaleTemps(folder, ".mdb", {"-wal"});
    // With the lock released, the temporary and its "-wal" companion are both removed; the link
    // stays, now pointing at nothing.
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("other")}) << "the file and its companion go";
}

// A match needs ".pemlyn-", exactly six letters or digits, then exactly the given suffix: five or
// seven characters, a '-', no leading dot, a capital P or an unexpected suffix each fail.
TEST(TempFiles, OnlyTheExactPatternCounts) {
    const struct {
        const char* name;
        const char* suffix;
        bool matches;
    } cases[] = {
        {".pemlyn-aZ09xy", "", true}, {".pemlyn-aZ09xy.mdb", ".mdb", true}, {".pemlyn-aZ09xy.mdb", "", false},
        {".pemlyn-aZ09x", "", false}, {".pemlyn-aZ09xyz", "", false},       {".pemlyn-aZ0-xy", "", false},
        {"pemlyn-aZ09xy", "", false}, {".Pemlyn-aZ09xy", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTempName(c.name, c.suffix), c.matches) << c.name << " / " << c.suffix;
    }
}

}  // namespace
}  // namespace pemlyn::tempfiles
