#include "core/tempfiles.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pemlyn::tempfiles {

namespace {

constexpr char kPrefix[] = ".pemlyn-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr int kRandomLength = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool IsTempName(const char* name, const char* suffix) {
    if (std::strncmp(name, kPrefix, kPrefixLength) != 0) {
        return false;
    }
    const char* p = name + kPrefixLength;
    for (int i = 0; i < kRandomLength; ++i) {
        if (!isLetterOrDigit(p[i])) {
            return false;
        }
    }
    return std::strcmp(p + kRandomLength, suffix) == 0;
}

QByteArray RandomTempPath(const QByteArray& folder, const char* suffix) {
    QByteArray path = folder + '/' + kPrefix;
    for (int i = 0; i < kRandomLength; ++i) {
        path += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    }
    return path + suffix;
}

int CreateLockedTemp(const QByteArray& folder, const char* suffix, QByteArray& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = RandomTempPath(folder, suffix);
        const int fd = ::open(candidate.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // Between the create and the lock another writer may take the new file for a leftover: it
        // then holds the lock, or has removed the name already. Either way, take another name. (On a
        // file system without flock nobody can lock, and nobody removes anything.)
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        struct stat st {};
        if (taken || ::fstat(fd, &st) != 0 || st.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        path = candidate;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

void RemoveStaleTemps(const QByteArray& folder, const char* suffix,
                      std::initializer_list<const char*> companions) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        return;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTempName(entry->d_name, suffix)) {
            continue;
        }
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            continue;
        }
        struct stat held {};
        struct stat named {};
        // Only a plain file of ours that no writer holds, and still the one under that name.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
            for (const char* companion : companions) {
                ::unlinkat(dirFd, (QByteArray(entry->d_name) + companion).constData(), 0);
            }
            ::unlinkat(dirFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace pemlyn::tempfiles
