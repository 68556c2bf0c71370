#pragma once
// The small file pieces that every writer of whole files needs: names checked before use, descriptors
// closed on every path, writes that go on after a signal, data synced before a rename.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace pemlyn::fileio {

// An empty name or one with a NUL in it names no file: 75 or 52.
void CheckName(const QString& path);

// The name as the system takes it.
QByteArray NativePath(const QString& path);

// The folder part of a native path: "." for a bare name, "/" for a file in the root.
QByteArray FolderOf(const QByteArray& path);

// Closes its descriptor when it goes, unless released or closed first.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and gives close()'s result: a failed close can mean lost data.
    int close();
    int release();

  private:
    int fd_;
};

// The file's data (not its times) on disk.
int SyncData(int fd);

// The process's umask, which only changing it can read.
mode_t CurrentUmask();

// Writes all of `size` bytes; a failure throws with the number of errno.
void WriteAll(int fd, const char* data, qsizetype size, const QString& path);

}  // namespace pemlyn::fileio
