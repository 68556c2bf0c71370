// The settings file as SaveSettings leaves it, byte for byte: how the settings are kept inside the
// program may change, what a user's file holds for the same state must not. The expected files were
// written by the program before its settings became one table (with the keys added since).
#include "state/settings.h"

#include "support/temp_settings.h"
#include "support/test_app.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

namespace pemlyn {
namespace {

using test::TempSettings;
using test::TestApp;

QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QString expectedFile(const char* name) {
    return QStringLiteral(PEMLYN_FIXTURES_DIR "/settings/") + QLatin1String(name);
}

// Kept in the build folder, to look at when the comparison fails.
void keepForLooking(const QByteArray& bytes, const char* name) {
    QFile file(QStringLiteral(PEMLYN_BUILD_DIR "/") + QLatin1String(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

class SettingsFile : public ::testing::Test {
  protected:
    // The short date form decides how "Date" is written: one locale, whatever the machine's.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(old_); }

    TestApp t;
    TempSettings ts{*t};
    AppState& s = t->state;

  private:
    QLocale old_;
};

TEST_F(SettingsFile, EveryKeySetIsWrittenAsBefore) {
    s.gNoTag = -1;
    s.gInterval = 15;
    s.gAlert = 1;
    t->gSig.SigFileName = QStringLiteral("/home/ann/Mail/signatur 1.pce");
    s.gSequencer = Sequencer::Sequential;
    s.gFrequency = Frequency::OnLoad;
    s.gLastChange = QDate(2026, 3, 14);
    t->gSig.DBFileName = QStringLiteral("/home/ann/Tagzeilen/Sprüche.mdb");
    s.gRecord = -2147483647 - 1;
    s.gTerminate = 0;
    s.gSpawn = 0;
    s.gSpawnProgram = SplitPath(QStringLiteral("/usr/bin/thunderbird"));
    s.gWindowsLineEndings = True;
    s.lastChangeTime = QDateTime(QDate(2026, 3, 14), QTime(8, 5), Qt::UTC);
    s.mainWindowPlace = {1200, 900, 10980, 8730};
    SaveSettings(*t);

    const QByteArray written = readAll(ts.filePath());
    keepForLooking(written, "settings-every-key.ini");
    EXPECT_EQ(written.toStdString(), readAll(expectedFile("every-key.ini")).toStdString());
}

TEST_F(SettingsFile, FirstRunDefaultsAreWrittenAsBefore) {
    t->programDir = QStringLiteral("/home/ann/.local/share/Pemlyn");
    t.clock.moment = QDateTime(QDate(2026, 1, 2), QTime(9, 0));
    LoadSettings(*t);
    SaveSettings(*t);

    const QByteArray written = readAll(ts.filePath());
    keepForLooking(written, "settings-first-run.ini");
    EXPECT_EQ(written.toStdString(), readAll(expectedFile("first-run.ini")).toStdString());
}

// Odd stored values read and saved again: modes the program does not know come back exactly as they
// were, numbers as the program always wrote them.
TEST_F(SettingsFile, OddValuesReadAndSavedGiveTheSameFileAsBefore) {
    QFile::remove(ts.filePath());
    ASSERT_TRUE(QFile::copy(expectedFile("odd-values.ini"), ts.filePath()));
    QFile::setPermissions(ts.filePath(), QFile::ReadOwner | QFile::WriteOwner);
    t->programDir = QStringLiteral("/home/ann/.local/share/Pemlyn");  // "DB" is empty there
    LoadSettings(*t);
    SaveSettings(*t);

    const QByteArray written = readAll(ts.filePath());
    keepForLooking(written, "settings-odd-values.ini");
    EXPECT_EQ(written.toStdString(), readAll(expectedFile("odd-values-saved.ini")).toStdString());
}

}  // namespace
}  // namespace pemlyn
