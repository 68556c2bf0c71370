// Starting the mail reader: a program given by its full path starts detached; anything that is not
// a startable program is reported as a failure, never run through a shell or the search path.
#include "platform/launcher.h"
#include "support/core_app.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pemlyn::test {
namespace {

// ASSERT_TRUE in a void helper returns only from the helper, so a failed write or permission
// change marks the test failed while the calling test keeps running.
void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

// Owner and group may run the file; it is used for the scripts that start() is expected to accept.
constexpr QFile::Permissions kExecutable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
// No execute bit at all, so start() must refuse such a file even though it exists and is readable.
constexpr QFile::Permissions kPlain = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;

TEST(Launcher, StartsTheProgramAndDoesNotWaitForIt) {
    coreApp();
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("started"));
    const QString program = dir.filePath(QStringLiteral("mail reader"));  // a blank in the name
    // The 0.2 second sleep before pwd writes the mark is what makes the next check meaningful: a
    // start() that waited for the program would return only after the mark exists.
    writeFile(program, "#!/bin/sh\nsleep 0.2\npwd > \"" + mark.toUtf8() + "\"\n", kExecutable);
    ProcessLauncher launcher;
    ASSERT_TRUE(launcher.start(program));
    EXPECT_FALSE(QFile::exists(mark)) << "the launch waited for the program";
    // Waits for a non-empty file rather than an existing one, since the shell's redirection
    // creates the mark empty before pwd writes into it.
    EXPECT_TRUE(runEventsUntil([&] { return QFile(mark).size() > 0; }));
    // It runs in its own folder.
    QFile written(mark);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // canonicalPath resolves any symbolic links in the temporary folder's path, so it can match
    // the folder pwd printed.
    EXPECT_EQ(QString::fromUtf8(written.readAll()).trimmed(), QDir(dir.path()).canonicalPath());
}

TEST(Launcher, WhatCannotBeStartedFails) {
    coreApp();
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("notes.txt"));
    writeFile(plain, "not a program\n", kPlain);
    const QString garbage = dir.filePath(QStringLiteral("garbage"));
    // Executable bits on contents that are no runnable program; the explicit length 14 keeps
    // exactly the bytes written out.
    writeFile(garbage, QByteArray("\x7f\x45\x4c\x46 truncated", 14), kExecutable);
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"nothing chosen", QString()},
        {"a name without a folder (no search along PATH)", QStringLiteral("sh")},
        {"a relative path", QStringLiteral("bin/sh")},
        {"a missing file", dir.filePath(QStringLiteral("EUDORA.EXE"))},
        {"a folder", dir.path()},
        {"a file that may not be run", plain},
        {"a file the system cannot run", garbage},
        {"a command line, not a path", QStringLiteral("/bin/sh -c true")},
    };
    ProcessLauncher launcher;
    for (const auto& c : cases) {
        // c.what names the case in the failure message, since every case runs through the same
        // launcher.
        EXPECT_FALSE(launcher.start(c.path)) << c.what;
    }
}

}  // namespace
}  // namespace pemlyn::test
