#include "platform/settingsstore.h"

#include "core/error.h"
#include "core/replacefile.h"
#include "core/textfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace pemlyn {

IniSettingsStore::IniSettingsStore() = default;

IniSettingsStore::IniSettingsStore(QString filePath) : fixedPath_(std::move(filePath)) {}

IniSettingsStore::~IniSettingsStore() = default;

namespace {

// The scratch copies need no disk: the session's runtime folder or the shared memory folder where
// there is one, so that the syncs QSettings makes on its own copy and lock cost nothing.
QString scratchTemplate() {
    for (const QString& folder : {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/dev/shm")}) {
        const QFileInfo info(folder);
        if (!folder.isEmpty() && info.isDir() && info.isWritable()) {
            return folder + QStringLiteral("/pemlyn-settings-XXXXXX");
        }
    }
    return QDir::tempPath() + QStringLiteral("/pemlyn-settings-XXXXXX");
}

// A file changed within these last nanoseconds is compared byte for byte: it may change again within
// the same tick of the file system's clock, unseen by its stamp.
constexpr qint64 kSettled = 3'000'000'000;

}  // namespace

void IniSettingsStore::read(const QString& path, const std::optional<FileStamp>& stamp) {
    const bool haveReader = plain_ || reader_;
    if (haveReader && readerPath_ == path && stamp && readerStamp_ == stamp &&
        !stamp->changedWithin(kSettled)) {
        return;  // the file as it was read, not changed since
    }
    QFile file(path);
    // Unbuffered: a file of a few hundred bytes is read by one call, without a 16 KiB buffer first.
    const QByteArray bytes =
        file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.readAll() : QByteArray();
    if (haveReader && readerPath_ == path && readerBytes_ == bytes) {
        readerStamp_ = stamp;
        return;
    }
    readerPath_ = path;
    readerBytes_ = bytes;
    readerStamp_ = stamp;
    reader_.reset();
    plain_ = PlainIni::parse(bytes);
    if (plain_) {
        return;
    }
    // Parsed from a copy under a name of its own: Qt keeps what it parsed by name and reads a file
    // again only when its size or time changed, which a file replaced within one tick of the clock
    // does not show. QSettings reads its file when it is made and never again unless written, so the
    // copy goes at once: a run that ends by _exit (or is killed) leaves no scratch behind.
    const QTemporaryDir copies(scratchTemplate());
    QString source = path;
    if (copies.isValid()) {
        const QString copy = copies.filePath(QStringLiteral("read.ini"));
        QFile out(copy);
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) {
            source = copy;
        }
    }
    reader_ = std::make_unique<QSettings>(source, QSettings::IniFormat);
}

QString IniSettingsStore::filePath(const QString& app) const {
    if (!fixedPath_.isEmpty()) {
        return fixedPath_;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + app +
           QLatin1Char('/') + app + QStringLiteral(".ini");
}

namespace {

// A settings file that is there but is no plain file (a pipe, a device, a folder) is never opened:
// reading a pipe would block the program for ever.
bool isPlainFileOrNone(const std::optional<FileStamp>& stamp) {
    return !stamp || stamp->plainFile;
}

// Holds the settings file's lock for a save. A lock on a file (never removed, its content never read),
// which the kernel releases when its holder ends: a writer that was killed leaves nothing that keeps
// the next one waiting. A living holder is waited for a short while only.
class SettingsLock {
  public:
    explicit SettingsLock(const QString& lockFile) {
        fd_ = ::open(QFile::encodeName(lockFile).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd_ < 0) {
            return;  // a folder without room for it: the save itself will say what is wrong
        }
        for (int attempt = 0;; ++attempt) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                return;  // a file system without locks: save unlocked
            }
            if (attempt >= kAttempts) {
                ::close(fd_);
                fd_ = -1;
                throw PemlynError(err::PermissionDenied, QStringLiteral("settings held by another program"));
            }
            ::usleep(kPauseMicroseconds);
        }
    }
    ~SettingsLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

  private:
    // Another run's save takes milliseconds: a second is plenty.
    static constexpr int kAttempts = 50;
    static constexpr int kPauseMicroseconds = 20000;
    int fd_ = -1;
};

}  // namespace

QString IniSettingsStore::GetSetting(const QString& app, const QString& section, const QString& key,
                                     const QString& defaultValue) {
    const QString path = filePath(app);
    const std::optional<FileStamp> stamp = StampOfFile(path);
    if (!isPlainFileOrNone(stamp)) {
        return defaultValue;
    }
    // The one reader sees the file as it is now.
    read(path, stamp);
    if (plain_) {
        return plain_->value(section, key).value_or(defaultValue);
    }
    QSettings& settings = *reader_;
    const QString fullKey = section + QLatin1Char('/') + key;
    if (!settings.contains(fullKey)) {
        return defaultValue;
    }
    const QVariant value = settings.value(fullKey);
    // Everything we write comes back as a string. A hand-edited file can hold what QSettings reads
    // as something else: an unquoted "a, b" is a list, "@Invalid()" nothing. Give back the closest
    // text, never the default, since the key is present.
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QStringLiteral(", "));
    }
    if (value.canConvert<QString>()) {
        return value.toString();
    }
    return QString();
}

void IniSettingsStore::SaveSetting(const QString& app, const QString& section, const QString& key,
                                   const QString& value) {
    SaveSection(app, section, {{key, value}});
}

void IniSettingsStore::SaveSection(const QString& app, const QString& section,
                                   const std::vector<std::pair<QString, QString>>& values) {
    const QString path = filePath(app);
    const std::optional<FileStamp> stamp = StampOfFile(path);
    if (!isPlainFileOrNone(stamp)) {
        throw PemlynError(err::PathFileAccess,
                          QDir::toNativeSeparators(path) + QStringLiteral(" is not a file"));
    }
    // A file that holds every value already is left as it is: nothing to write, nothing to sync.
    if (stamp) {
        read(path, stamp);
        bool same = plain_ || reader_->status() == QSettings::NoError;
        for (const auto& [key, value] : values) {
            if (plain_) {
                same = same && plain_->value(section, key) == value;
            } else {
                const QVariant now = reader_->value(section + QLatin1Char('/') + key);
                same = same && now.typeId() == QMetaType::QString && now.toString() == value;
            }
        }
        if (same) {
            return;
        }
    }
    const QString couldNot = QDir::toNativeSeparators(path) + QStringLiteral(" could not be written");
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        // One writer at a time; the kernel ends the hold of a writer that died.
        const SettingsLock lock(path + QStringLiteral(".lock"));
        const QByteArray old = QFileInfo::exists(path) ? ReadFileBytes(path) : QByteArray();
        // The everyday save: a file of the plain shape that has every key already gets the new texts
        // as QSettings would write them, read back here before the file is replaced.
        if (std::optional<PlainIni> ini = PlainIni::parse(old)) {
            bool plain = true;
            for (const auto& [key, value] : values) {
                plain = plain && ini->set(section, key, value);
            }
            const QByteArray bytes = ini->bytes();
            const std::optional<PlainIni> check = PlainIni::parse(bytes);
            for (const auto& [key, value] : values) {
                plain = plain && check && check->value(section, key) == value;
            }
            if (plain) {
                // The one write that must last: synced, renamed, and its folder synced.
                WriteFileBytes(path, bytes);
                // What was read back is the file now: the next read need not parse it again.
                readerPath_ = path;
                readerBytes_ = bytes;
                readerStamp_.reset();
                reader_.reset();
                plain_ = check;
                return;
            }
        }
        // QSettings keeps the file's format (every group and key, its escapes), but it renames its new
        // file over the old one even when a write or the sync failed: on a full disk that leaves an
        // empty settings file. So it writes a copy in a scratch folder, and the copy replaces the
        // file through our own writer, which checks every step and keeps the old file on a failure.
        const QTemporaryDir scratch(scratchTemplate());
        if (!scratch.isValid()) {
            throw PemlynError(err::PathFileAccess, QStringLiteral("no scratch folder"));
        }
        const QString copy = scratch.filePath(QStringLiteral("settings.ini"));
        ReplaceFileWhole(copy, old, Durability::Renamed);
        {
            QSettings settings(copy, QSettings::IniFormat);
            settings.beginGroup(section);
            for (const auto& [key, value] : values) {
                settings.setValue(key, value);
            }
            settings.endGroup();
            settings.sync();
            // A format error is the old content's, which the new file leaves behind.
            if (settings.status() == QSettings::AccessError) {
                throw PemlynError(err::PathFileAccess, QStringLiteral("scratch copy"));
            }
        }
        const QByteArray bytes = ReadFileBytes(copy);
        // Read back under another name (QSettings keeps what it parsed by name): every value must be
        // in the bytes that go to the real file.
        const QString check = scratch.filePath(QStringLiteral("check.ini"));
        ReplaceFileWhole(check, bytes, Durability::Renamed);
        QSettings reread(check, QSettings::IniFormat);
        reread.beginGroup(section);
        for (const auto& [key, value] : values) {
            if (reread.value(key).toString() != value) {
                throw PemlynError(err::PathFileAccess, QStringLiteral("scratch copy"));
            }
        }
        // The one write that must last: synced, renamed, and its folder synced.
        WriteFileBytes(path, bytes);
    } catch (const PemlynError& e) {
        // A full disk says so by its number; everything else is the file that could not be written.
        throw PemlynError(e.number() == err::DiskFull ? err::DiskFull : err::PathFileAccess, couldNot);
    }
}

}  // namespace pemlyn
