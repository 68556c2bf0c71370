#pragma once
// The settings file in the shape QSettings gives it when every value is a plain text: "[Group]"
// lines, "Key=value" lines, an empty line before each group but the first. Such a file is read and
// changed here without QSettings, which parses through a scratch copy and saves through a scratch
// file, a lock and a sync of its own; a file of any other shape is left to QSettings.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace pemlyn {

class PlainIni {
  public:
    // The file's groups and texts when it is exactly what this writer would write for them (and so
    // what QSettings writes for them too); nothing for any other file.
    static std::optional<PlainIni> parse(const QByteArray& bytes);

    // The text of `key` in `group`; nothing when the file has no such key.
    std::optional<QString> value(const QString& group, const QString& key) const;
    // Gives the key its new text. False, with nothing changed, when the file has no such key or the
    // text is not a plain one: the file then needs QSettings.
    bool set(const QString& group, const QString& key, const QString& text);
    QByteArray bytes() const;

  private:
    struct Entry {
        QByteArray group;
        QByteArray key;
        QString text;
    };
    qsizetype find(const QString& group, const QString& key) const;  // -1: none

    std::vector<Entry> entries_;
};

// `text` as QSettings writes it for a value: quoted where INI would change it, '"' and '\' escaped,
// the rest in UTF-8. Nothing for a text QSettings writes otherwise (control characters, a leading
// '@', broken UTF-16).
std::optional<QByteArray> PlainIniValue(const QString& text);

}  // namespace pemlyn
