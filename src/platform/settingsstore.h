#pragma once
// The per-user settings store: one INI file per application, in QSettings' format.
#include "core/filestamp.h"
#include "core/ports.h"
#include "platform/plainini.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace pemlyn {

// A settings file that is not a plain file (a pipe, a device, a folder) is never opened: every key
// reads as absent, and a save fails with 75.
class IniSettingsStore : public SettingsStore {
  public:
    // The per-user file of each application: <config folder>/<app>/<app>.ini, the config folder being
    // $XDG_CONFIG_HOME, else ~/.config, on Linux.
    IniSettingsStore();
    // One given file holds the settings, whatever application name a call passes (tests, portable use).
    explicit IniSettingsStore(QString filePath);
    ~IniSettingsStore() override;

    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& defaultValue) override;
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override;
    void SaveSection(const QString& app, const QString& section,
                     const std::vector<std::pair<QString, QString>>& values) override;

    // The file that holds the settings of `app`.
    QString filePath(const QString& app) const;

  private:
    // Brings the one reader up to the file as it is now: `plain_` for a file of the plain shape,
    // else `reader_`.
    void read(const QString& path, const std::optional<FileStamp>& stamp);

    QString fixedPath_;
    // One reader for the run, made again when the file's bytes change: the plain shape read here,
    // anything else by QSettings over a private copy of the bytes.
    std::optional<PlainIni> plain_;
    std::unique_ptr<QSettings> reader_;
    QString readerPath_;
    QByteArray readerBytes_;
    std::optional<FileStamp> readerStamp_;
};

}  // namespace pemlyn
