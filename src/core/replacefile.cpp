#include "core/replacefile.h"

#include "core/fileio.h"
#include "core/tempfiles.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

namespace pemlyn {

namespace {

// The temporary files of a replacement are ".pemlyn-" and six letters or digits, beside the target.
constexpr char kTempSuffix[] = "";

[[noreturn]] void fail(int number, const QString& what) {
    throw PemlynError(number, what);
}

// ---- The test seam: one step of the next replacement fails as if the system had said so. ----

std::optional<std::pair<ReplaceStep, int>> gFailure;

// The errno the test asked for at this step, else `realErrno`.
int errnoAt(ReplaceStep step, int realErrno) {
    if (gFailure && gFailure->first == step) {
        const int injected = gFailure->second;
        gFailure.reset();
        return injected;
    }
    return realErrno;
}

// Runs a step's system call unless the test made the step fail (then the call is not made): 0 when
// it went well, else the errno.
template <typename Call>
int runStep(ReplaceStep step, Call call) {
    const int injected = errnoAt(step, 0);
    if (injected != 0) {
        return injected;
    }
    return call() == 0 ? 0 : errno;
}

// One replacement uses the failure or drops it: it never carries over to the next one.
struct FailureScope {
    ~FailureScope() { gFailure.reset(); }
};

// ---- The steps ----

// Follows symbolic links to the file that really gets written; a dangling link gives the missing
// target, which the replacement then creates.
QByteArray followLinks(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
        if (n < 0) {
            fail(numberFromErrno(errno), QStringLiteral("readlink"));
        }
        QByteArray target(buffer, n);
        if (!target.startsWith('/')) {
            target = fileio::FolderOf(path) + '/' + target;
        }
        path = target;
    }
    fail(err::PathFileAccess, QStringLiteral("too many symbolic links"));
}

// The target as it is now: whether it exists, and its mode and owner. Only a plain file that we may
// write is replaced: never a folder, a device or a pipe, and a read-only file stays read-only even
// where its folder would let us replace it.
bool inspectTarget(const QByteArray& target, const QString& path, struct stat& st) {
    if (::stat(target.constData(), &st) != 0) {
        if (errno != ENOENT) {
            fail(numberFromErrnoOnCreate(errno), QStringLiteral("stat ") + path);
        }
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        fail(err::PathFileAccess, path + QStringLiteral(" is not a file"));
    }
    fileio::Fd probe(::open(target.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (probe.get() < 0) {
        fail(numberFromErrno(errno), QStringLiteral("open for writing ") + path);
    }
    return true;
}

// The temporary file beside the target, while it is written. Preferably unnamed (O_TMPFILE), which a
// crash simply drops; it gets a name only for the moment of the rename. Where the file system has
// none, a named one, held locked, so that a crash leaves a file the next replacement in that folder
// recognises and removes. It is removed on every path but the rename.
class TempFile {
  public:
    TempFile(const QByteArray& folder, const QString& path) : folder_(folder), path_(path) {
        const int e = errnoAt(ReplaceStep::Create, 0);
        if (e != 0) {
            fail(numberFromErrnoOnCreate(e), QStringLiteral("create beside ") + path);
        }
        // An unnamed file is named through /proc; without it, a named one from the start.
        if (::access("/proc/self/fd", X_OK) != 0) {
            createNamed();
            return;
        }
        fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX);  // nobody else can see the file yet: immediate
            return;
        }
        const int why = errno;
        // Only a folder that cannot have unnamed files is worth a second try.
        if (why != EISDIR && why != EOPNOTSUPP && why != EINVAL && why != ENOENT && why != EPERM) {
            fail(numberFromErrnoOnCreate(why), QStringLiteral("create beside ") + path);
        }
        if (why == ENOENT && !QFileInfo(QFile::decodeName(folder)).isDir()) {
            fail(err::PathNotFound, QStringLiteral("create beside ") + path);
        }
        createNamed();
    }
    ~TempFile() {
        if (!name_.isEmpty() && !renamed_) {
            ::unlink(name_.constData());
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (lock_ >= 0) {
            ::close(lock_);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }

    // Gives an unnamed file its name beside the target; a named one has it already.
    void name() {
        if (!name_.isEmpty()) {
            return;
        }
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        for (int attempt = 0; name_.isEmpty() && attempt < 100; ++attempt) {
            const QByteArray candidate = tempfiles::RandomTempPath(folder_, kTempSuffix);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, candidate.constData(), AT_SYMLINK_FOLLOW) ==
                0) {
                name_ = candidate;
            } else if (errno != EEXIST) {
                fail(numberFromErrnoOnCreate(errno), QStringLiteral("name beside ") + path_);
            }
        }
        if (name_.isEmpty()) {
            fail(err::PathFileAccess, QStringLiteral("name beside ") + path_);
        }
    }

    // Closes the file and says whether that went well: a failed close can mean lost data. The lock
    // stays, on a second descriptor, until the rename is done, so that no other writer takes the
    // file for a leftover.
    void close() {
        lock_ = ::dup(fd_);
        const int e = runStep(ReplaceStep::Close, [this] {
            const int rc = ::close(fd_);
            fd_ = -1;
            return rc;
        });
        if (e != 0) {
            fail(numberFromErrno(e), QStringLiteral("close ") + path_);
        }
    }

    void renameOnto(const QByteArray& target) {
        const int e =
            runStep(ReplaceStep::Rename, [&] { return ::rename(name_.constData(), target.constData()); });
        if (e != 0) {
            fail(numberFromErrnoOnCreate(e), QStringLiteral("rename onto ") + path_);
        }
        renamed_ = true;
    }

  private:
    void createNamed() {
        fd_ = tempfiles::CreateLockedTemp(folder_, kTempSuffix, name_);
        if (fd_ < 0) {
            fail(numberFromErrnoOnCreate(errno), QStringLiteral("create beside ") + path_);
        }
    }

    QByteArray folder_;
    QString path_;
    QByteArray name_;
    int fd_ = -1;
    int lock_ = -1;
    bool renamed_ = false;
};

// The new file takes the old one's owner (where we may) and permissions; a new file gets what an
// ordinary create would give it.
void takeModeAndOwner(int fd, const struct stat* old) {
    if (old) {
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) {
            [[maybe_unused]] const int ignored = ::fchown(fd, old->st_uid, old->st_gid);
        }
        ::fchmod(fd, old->st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~fileio::CurrentUmask());
    }
}

// On disk before the rename, so that a crash leaves the old file or the new one, never an empty
// one. EINVAL: a file system that cannot sync (nothing to wait for).
void syncData(int fd, const QString& path) {
    int e = fileio::SyncData(fd) == 0 ? 0 : errno;
    if (e == EINVAL) {
        e = 0;
    }
    e = errnoAt(ReplaceStep::Sync, e);
    if (e != 0) {
        fail(numberFromErrno(e), QStringLiteral("sync ") + path);
    }
}

// So that the rename survives a crash of the machine. By then the new content is in place: a failure
// here is still reported, since the rename may not last.
void syncFolder(const QByteArray& folder, const QString& path) {
    fileio::Fd fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int e = 0;
    if (fd.get() >= 0 && ::fsync(fd.get()) != 0 && errno != EINVAL) {
        e = errno;
    }
    e = errnoAt(ReplaceStep::SyncFolder, e);
    if (e != 0) {
        fail(numberFromErrno(e), QStringLiteral("sync the folder of ") + path);
    }
}

}  // namespace

struct PendingFile::Impl {
    Impl(const QString& path, const QByteArray& target, const QByteArray& folder)
        : path(path), target(target), folder(folder), temp(folder, path) {}
    QString path;
    QByteArray target;
    QByteArray folder;
    TempFile temp;
    Durability durability = Durability::Durable;
    bool committed = false;
};

PendingFile::PendingFile(const QString& path, const QByteArray& bytes, Durability durability)
    : PendingFile(
          path, [&bytes](const ContentSink& write) { write(bytes.constData(), bytes.size()); }, durability) {}

PendingFile::PendingFile(const QString& path, const ContentSource& content, Durability durability) {
    try {
        fileio::CheckName(path);
        const QByteArray target = followLinks(fileio::NativePath(path));
        struct stat old {};
        const bool exists = inspectTarget(target, path, old);

        const QByteArray folder = fileio::FolderOf(target);
        // What replacements cut short by a crash left here.
        tempfiles::RemoveStaleTemps(folder, kTempSuffix);

        auto impl = std::make_unique<Impl>(path, target, folder);
        impl->durability = durability;
        TempFile& temp = impl->temp;
        takeModeAndOwner(temp.fd(), exists ? &old : nullptr);
        const int e = errnoAt(ReplaceStep::Write, 0);
        if (e != 0) {
            fail(numberFromErrno(e), QStringLiteral("write ") + path);
        }
        const int fd = temp.fd();
        content([fd, &path](const char* data, qsizetype size) { fileio::WriteAll(fd, data, size, path); });
        if (durability == Durability::Durable) {
            syncData(temp.fd(), path);
        }
        temp.name();
        temp.close();
        impl_ = std::move(impl);
    } catch (...) {
        gFailure.reset();
        throw;
    }
}

// The temporary goes with the Impl unless it was renamed; a test failure never outlives its replacement.
PendingFile::~PendingFile() {
    gFailure.reset();
}

void PendingFile::commit() {
    if (impl_->committed) {
        return;
    }
    impl_->temp.renameOnto(impl_->target);
    impl_->committed = true;
    if (impl_->durability == Durability::Durable) {
        syncFolder(impl_->folder, impl_->path);
    }
}

void ReplaceFileWhole(const QString& path, const QByteArray& bytes, Durability durability) {
    PendingFile(path, bytes, durability).commit();
}

void ReplaceFileWhole(const QString& path, const ContentSource& content, Durability durability) {
    PendingFile(path, content, durability).commit();
}

void MoveFileOver(const QString& from, const QString& to) {
    FailureScope scope;
    fileio::CheckName(from);
    fileio::CheckName(to);
    const QByteArray source = fileio::NativePath(from);
    const QByteArray target = fileio::NativePath(to);

    fileio::Fd fd(::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        fail(numberFromErrno(errno), QStringLiteral("open ") + from);
    }
    struct stat old {};
    if (::stat(target.constData(), &old) == 0) {
        takeModeAndOwner(fd.get(), &old);
    }
    int e = ::fsync(fd.get()) == 0 || errno == EINVAL ? 0 : errno;
    e = errnoAt(ReplaceStep::Sync, e);
    if (e != 0) {
        fail(numberFromErrno(e), QStringLiteral("sync ") + from);
    }
    e = runStep(ReplaceStep::Close, [&] { return fd.close(); });
    if (e != 0) {
        fail(numberFromErrno(e), QStringLiteral("close ") + from);
    }
    e = runStep(ReplaceStep::Rename, [&] { return ::rename(source.constData(), target.constData()); });
    if (e != 0) {
        fail(numberFromErrnoOnCreate(e), QStringLiteral("rename onto ") + to);
    }
    syncFolder(fileio::FolderOf(target), to);
}

namespace testhooks {

void FailNextReplaceAt(ReplaceStep step, int errnoValue) {
    gFailure = std::make_pair(step, errnoValue);
}

}  // namespace testhooks

}  // namespace pemlyn
