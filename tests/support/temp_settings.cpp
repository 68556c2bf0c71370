/*
 * Gives a test its own INI settings store in a temporary folder, optionally plugged into an
 * AppContext's ports.
 */
#include "support/temp_settings.h"

#include <gtest/gtest.h>

namespace pemlyn::test {

TempSettings::TempSettings() : file_(dir_.filePath(QStringLiteral("Pemlyn.ini"))), store(file_) {
    EXPECT_TRUE(dir_.isValid());
}

TempSettings::TempSettings(AppContext& app) : TempSettings() {
    app.ports.settings = &store;
}

}  // namespace pemlyn::test
