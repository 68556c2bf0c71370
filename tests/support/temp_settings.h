#pragma once
// A settings store of its own in a temporary folder, for tests that load or save settings.
#include "platform/settingsstore.h"
#include "state/appcontext.h"

#include <QTemporaryDir>

namespace pemlyn::test {

class TempSettings {
  public:
    TempSettings();
    // Also plugs the store into the run's ports.
    explicit TempSettings(AppContext& app);

    QString filePath() const { return file_; }

  private:
    QTemporaryDir dir_;
    QString file_;

  public:
    IniSettingsStore store;
};

}  // namespace pemlyn::test
