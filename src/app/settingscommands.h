#pragma once
// Setting Pemlyn up without a desktop: `pemlyn --settings` prints the settings as KEY=VALUE lines,
// the values as the program understands them (not their stored spelling); `pemlyn --set KEY=VALUE`
// checks each value as the menus do and stores them, all of them or none.
#include "state/appcontext.h"

#include <QStringList>

#include <functional>

namespace pemlyn {

// The keys, in the order --settings prints them, with what each one takes (for --help and the manual).
struct SettingsKey {
    QString name;
    QString values;  // what it takes, for people; empty: the program keeps it, it cannot be set
};
const std::vector<SettingsKey>& SettingsKeys();

// Reads the settings and gives one KEY=VALUE line a key. Shows nothing, writes nothing.
QStringList SettingsLines(AppContext& app);

// Reads the settings, applies every KEY=VALUE, and writes the keys whose stored text changed. A value
// refused (unknown key, value out of rule) is said in one line to `refused` each, and nothing is
// written: status 2. Status 1 when Pemlyn is running (its close would overwrite them) or the store
// cannot be written; 0 otherwise, silently.
int SetSettings(AppContext& app, const QStringList& assignments,
                const std::function<void(const QString&)>& refused);

}  // namespace pemlyn
