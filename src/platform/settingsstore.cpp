#include "platform/settingsstore.h"

#include "core/error.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

namespace pemlyn {

IniSettingsStore::IniSettingsStore() = default;

IniSettingsStore::IniSettingsStore(QString filePath) : fixedPath_(std::move(filePath)) {}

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
bool isPlainFileOrNone(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

}  // namespace

QString IniSettingsStore::GetSetting(const QString& app, const QString& section, const QString& key,
                                     const QString& defaultValue) {
    const QString path = filePath(app);
    if (!isPlainFileOrNone(path)) {
        return defaultValue;
    }
    // A fresh QSettings per call: it sees the file as it is now; Qt keeps the parsed file cached.
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(section);
    if (!settings.contains(key)) {
        return defaultValue;
    }
    // Everything we write comes back as a string. A hand-edited file can hold what QSettings reads
    // as something else: an unquoted "a, b" is a list, "@Invalid()" nothing. Give back the closest
    // text, never the default, since the key is present.
    const QVariant value = settings.value(key);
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
    if (!isPlainFileOrNone(path)) {
        throw PemlynError(err::PathFileAccess,
                          QDir::toNativeSeparators(path) + QStringLiteral(" is not a file"));
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(section);
    for (const auto& [key, value] : values) {
        settings.setValue(key, value);
    }
    settings.endGroup();
    // Written now (atomically, by QSettings), not at some later event: the program may end right after.
    settings.sync();
    if (settings.status() == QSettings::AccessError) {
        throw PemlynError(err::PathFileAccess,
                          QDir::toNativeSeparators(path) + QStringLiteral(" could not be written"));
    }
}

}  // namespace pemlyn
