// One instance per user and program directory; a lock left by a process that died does not keep the
// next start out.
#include "platform/instanceguard.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace pemlyn::test {
namespace {

class InstanceGuardTest : public ::testing::Test {
  protected:
    InstanceGuardTest() {
        // Lock files in a folder of this test only.
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    }
    ~InstanceGuardTest() override { qputenv("XDG_RUNTIME_DIR", oldRuntime_); }
    QString programDir(const char* name) const { return homes_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir runtime_;
    QTemporaryDir homes_;
    QByteArray oldRuntime_;
};

TEST_F(InstanceGuardTest, TheFirstInstanceRunsAndASecondOneIsRefused) {
    LockFileInstanceGuard first(programDir("home"));
    EXPECT_FALSE(first.PrevInstance());
    EXPECT_FALSE(first.PrevInstance());  // asking again does not find itself
    LockFileInstanceGuard second(programDir("home"));
    EXPECT_TRUE(second.PrevInstance());
}

TEST_F(InstanceGuardTest, AnotherProgramDirectoryIsAnotherInstance) {
    LockFileInstanceGuard first(programDir("home"));
    ASSERT_FALSE(first.PrevInstance());
    LockFileInstanceGuard other(programDir("portable"));
    EXPECT_FALSE(other.PrevInstance());
    // The same folder written another way is the same instance.
    LockFileInstanceGuard again(programDir("portable/../home"));
    EXPECT_TRUE(again.PrevInstance());
}

TEST_F(InstanceGuardTest, AReleasedPlaceCanBeTakenAgain) {
    LockFileInstanceGuard first(programDir("home"));
    ASSERT_FALSE(first.PrevInstance());
    first.release();
    LockFileInstanceGuard next(programDir("home"));
    EXPECT_FALSE(next.PrevInstance());
}

TEST_F(InstanceGuardTest, ALockLeftByAKilledInstanceIsStale) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        LockFileInstanceGuard guard(programDir("home"));
        const char answer = guard.PrevInstance() ? 'n' : 'y';
        (void)!::write(ready[1], &answer, 1);
        for (;;) {
            ::pause();  // killed here, holding the lock
        }
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y') << "the child could not take the lock";
    {
        LockFileInstanceGuard whileAlive(programDir("home"));
        EXPECT_TRUE(whileAlive.PrevInstance());
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(QFile::exists(LockFileInstanceGuard::lockPath(programDir("home"))));
    LockFileInstanceGuard after(programDir("home"));
    EXPECT_FALSE(after.PrevInstance());
}

// A kill while the lock file was being made leaves it empty, and any program can leave anything in it.
// The lock is the kernel's, held by a living process: what the file holds never keeps anyone out.
TEST_F(InstanceGuardTest, WhatALockFileHoldsKeepsNoOneOut) {
    const QByteArray contents[] = {QByteArray(), QByteArray("1\npemlyn\nlocalhost\n"),
                                   QByteArray::number(qint64(::getpid())) + "\npemlyn\n",
                                   QByteArray("\xff\x01")};
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toStdString());
        QFile file(LockFileInstanceGuard::lockPath(programDir("home")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        LockFileInstanceGuard guard(programDir("home"));
        EXPECT_FALSE(guard.PrevInstance());
        LockFileInstanceGuard second(programDir("home"));
        EXPECT_TRUE(second.PrevInstance());
    }
}

}  // namespace
}  // namespace pemlyn::test
