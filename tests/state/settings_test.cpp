// Loading and saving the settings through a real INI file.
#include "state/settings.h"

#include "engine/engine.h"
#include "platform/settingsstore.h"
#include "support/tagline_files.h"
#include "support/temp_settings.h"
#include "support/test_app.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace pemlyn {
namespace {

using test::TempSettings;
using test::TestApp;
const QString kApp = QStringLiteral("Pemlyn");
const QString kSection = QStringLiteral("Settings");

// Makes `locale` the one the settings use, for the test's lifetime.
class LocaleGuard {
  public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(old_); }

  private:
    QLocale old_;
};

// Forwards to a real store and keeps the keys in the order they were asked for.
class RecordingStore : public SettingsStore {
  public:
    explicit RecordingStore(SettingsStore& inner) : inner_(inner) {}
    QStringList reads, writes;
    QString GetSetting(const QString& app, const QString& section, const QString& key,
                       const QString& defaultValue) override {
        EXPECT_EQ(app, kApp);
        EXPECT_EQ(section, kSection);
        reads << key;
        return inner_.GetSetting(app, section, key, defaultValue);
    }
    void SaveSetting(const QString& app, const QString& section, const QString& key,
                     const QString& value) override {
        EXPECT_EQ(app, kApp);
        EXPECT_EQ(section, kSection);
        writes << key;
        inner_.SaveSetting(app, section, key, value);
    }
    int sectionWrites = 0;
    void SaveSection(const QString& app, const QString& section,
                     const std::vector<std::pair<QString, QString>>& values) override {
        ++sectionWrites;
        SettingsStore::SaveSection(app, section, values);  // key by key, so the order shows
    }

  private:
    SettingsStore& inner_;
};

// A run whose settings live in a temporary INI file.
class Settings : public ::testing::Test {
  protected:
    TestApp t;
    TempSettings ts{*t};
    AppState& s = t->state;

    void put(const QString& key, const QString& value) { ts.store.SaveSetting(kApp, kSection, key, value); }
    QString stored(const QString& key) {
        return ts.store.GetSetting(kApp, kSection, key, QStringLiteral("<absent>"));
    }
    // Puts state into every loaded field that no default gives, so that a field left unset shows.
    void scramble() {
        s.gNoTag = 77;
        s.gInterval = 77;
        s.gAlert = 77;
        s.gRecord = 77;
        s.gTerminate = 77;
        s.gSpawn = 77;
        s.gWindowsLineEndings = 77;
        s.gSequencer = SequencerMode::fromText(QStringLiteral("junk"));
        s.gFrequency = FrequencyMode::fromText(QStringLiteral("junk"));
        s.gLastChange = QDate(1980, 1, 1);
        s.gSpawnProgram = SplitPath(QStringLiteral("C:\\junk.exe"));
        t->gSig.SigFileName = QStringLiteral("junk");
        t->gSig.DBFileName = QStringLiteral("junk");
    }

    // What an empty store gives; the test clock's day is today.
    void expectFirstRunDefaults() {
        EXPECT_EQ(s.gNoTag, 1);
        EXPECT_EQ(s.gInterval, 0);
        EXPECT_EQ(s.gSequencer.text(), QStringLiteral("Static"));
        EXPECT_EQ(s.gFrequency.text(), QStringLiteral("Daily"));
        EXPECT_EQ(s.gLastChange, QDate(2026, 3, 14));
        EXPECT_EQ(s.gRecord, 0);
        EXPECT_EQ(s.gTerminate, 1);
        EXPECT_EQ(t->gSig.SigFileName, QString());
        EXPECT_EQ(s.gAlert, 0);
        EXPECT_EQ(s.gSpawn, 1);
        EXPECT_EQ(s.gSpawnProgram, PathParts{});
        EXPECT_EQ(t->gSig.DBFileName, t.home() + QStringLiteral("/Pemlyn32.mdb"));
        // The platform's own line breaks: LF here.
        EXPECT_EQ(s.gWindowsLineEndings, 0);
    }
};

TEST_F(Settings, FirstRunGivesEveryDefault) {
    scramble();
    LoadSettings(*t);
    expectFirstRunDefaults();
    // Reading alone writes nothing.
    EXPECT_FALSE(QFile::exists(ts.filePath()));
}

TEST_F(Settings, LoadsAndSavesTheKeysInTheirOwnOrders) {
    RecordingStore recording(ts.store);
    t->ports.settings = &recording;
    LoadSettings(*t);
    // The twelve classic keys, then the line endings, the moment of the last change, the main
    // window's place and the other signature files.
    EXPECT_EQ(recording.reads,
              (QStringList{"DB", "Interval", "NoTag", "Sequencer", "Frequency", "Date", "Record", "Terminate",
                           "Filename", "Alert", "Spawn", "Program", "WindowsLineEndings", "LastChangeTime",
                           "MainWindow", "OtherSignatures"}));
    SaveSettings(*t);
    EXPECT_EQ(recording.writes,
              (QStringList{"NoTag", "Interval", "Alert", "Filename", "Sequencer", "Frequency", "Date", "DB",
                           "Record", "Terminate", "Spawn", "Program", "WindowsLineEndings", "LastChangeTime",
                           "MainWindow", "OtherSignatures"}));
    EXPECT_EQ(recording.sectionWrites, 1) << "the keys are written together";
    // A stored date is read twice: once to see that it is there, once to use it.
    recording.reads.clear();
    LoadSettings(*t);
    EXPECT_EQ(recording.reads.count(QStringLiteral("Date")), 2);
}

TEST_F(Settings, WindowsLineEndingsIsAFlagWithASignPosition) {
    // clang-format off
    const struct { const char* stored; int16_t flag; const char* written; } cases[] = {
        {nullptr, 0, " 0"},   // absent: the platform's own, LF
        {"-1", -1, "-1"},
        {" 0", 0, " 0"},
        {"1", 1, " 1"},
        {"junk", 0, " 0"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        if (c.stored) {
            put(QStringLiteral("WindowsLineEndings"), QString::fromLatin1(c.stored));
        }
        s.gWindowsLineEndings = 77;
        LoadSettings(*t);
        EXPECT_EQ(s.gWindowsLineEndings, c.flag);
        SaveSettings(*t);
        EXPECT_EQ(stored("WindowsLineEndings"), QString::fromLatin1(c.written));
    }
}

struct StoredState {
    int16_t noTag, interval, alert;
    QString sigFile, sequencer, frequency;
    QDate lastChange;
    QString db;
    int32_t record;
    int16_t terminate, spawn;
    QString program;
};

class SaveThenLoad : public Settings, public ::testing::WithParamInterface<StoredState> {};

TEST_P(SaveThenLoad, GivesBackEveryValue) {
    const StoredState& v = GetParam();
    s.gNoTag = v.noTag;
    s.gInterval = v.interval;
    s.gAlert = v.alert;
    t->gSig.SigFileName = v.sigFile;
    s.gSequencer = SequencerMode::fromText(v.sequencer);
    s.gFrequency = FrequencyMode::fromText(v.frequency);
    s.gLastChange = v.lastChange;
    t->gSig.DBFileName = v.db;
    s.gRecord = v.record;
    s.gTerminate = v.terminate;
    s.gSpawn = v.spawn;
    s.gSpawnProgram = SplitPath(v.program);
    SaveSettings(*t);

    // The next run, with the same store and a different day.
    TestApp next;
    next.clock.moment = QDateTime(QDate(2031, 7, 9), QTime(12, 0));
    IniSettingsStore store(ts.filePath());
    next->ports.settings = &store;
    LoadSettings(*next);
    const AppState& r = next->state;
    EXPECT_EQ(r.gNoTag, v.noTag);
    EXPECT_EQ(r.gInterval, v.interval);
    EXPECT_EQ(r.gAlert, v.alert);
    EXPECT_EQ(next->gSig.SigFileName, v.sigFile);
    EXPECT_EQ(r.gSequencer.text(), v.sequencer);
    EXPECT_EQ(r.gFrequency.text(), v.frequency);
    EXPECT_EQ(r.gLastChange, v.lastChange);
    EXPECT_EQ(next->gSig.DBFileName, v.db);
    EXPECT_EQ(r.gRecord, v.record);
    EXPECT_EQ(r.gTerminate, v.terminate);
    EXPECT_EQ(r.gSpawn, v.spawn);
    EXPECT_EQ(r.gSpawnProgram, SplitPath(v.program));
    EXPECT_EQ(r.gSpawnProgram.FullPath, v.program);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SaveThenLoad,
    ::testing::Values(
        StoredState{1, 0, 0, "", "Static", "Daily", QDate(2026, 3, 14), "/home/u/Pemlyn32.mdb", 0, 1, 1, ""},
        StoredState{-1, 15, 1, "C:\\EUDORA\\signatur.pce", "Random", "On Load", QDate(1999, 12, 31),
                    "C:\\PEMLYN\\Pemlyn32.mdb", 12345, 0, 0, "C:\\EUDORA\\EUDORA.EXE"},
        // Empty texts, line breaks at the end, blanks at the start, text outside ASCII.
        StoredState{0, -59, -1, QString::fromUtf8("  /home/j\u00f6rg/Signatur \u65e5\u672c.txt\r\n"), "", "",
                    QDate(2000, 2, 29), QString::fromUtf8(" /tmp/Tagz\u00e4hler.mdb\n"), -1, -1, 15,
                    QString::fromUtf8(" C:\\Programme\\P\u00f6st.exe\r\n")},
        StoredState{32767, -32768, 32767, "\r\n", " Sequential ", "Demo\r\n", QDate(2079, 6, 6), "\t",
                    2147483647, -32768, 32767, "\\\\server\\share\\mail.exe"},
        StoredState{5, 59, 0, "sig", "Static", "Variable", QDate(1926, 3, 14), "a", -2147483647 - 1, 2, 3,
                    "/usr/bin/mail"}));

TEST_F(Settings, WritesNumbersWithASignPositionAndAlertPlain) {
    s.gNoTag = 1;
    s.gInterval = 15;
    s.gAlert = 0;
    s.gRecord = 0;
    s.gTerminate = -1;
    s.gSpawn = 1;
    SaveSettings(*t);
    EXPECT_EQ(stored("NoTag"), QStringLiteral(" 1"));
    EXPECT_EQ(stored("Interval"), QStringLiteral(" 15"));
    EXPECT_EQ(stored("Alert"), QStringLiteral("0"));
    EXPECT_EQ(stored("Record"), QStringLiteral(" 0"));
    EXPECT_EQ(stored("Terminate"), QStringLiteral("-1"));
    EXPECT_EQ(stored("Spawn"), QStringLiteral(" 1"));

    s.gAlert = 1;
    s.gNoTag = 0;
    s.gRecord = -123456;
    SaveSettings(*t);
    EXPECT_EQ(stored("Alert"), QStringLiteral("1"));
    EXPECT_EQ(stored("NoTag"), QStringLiteral(" 0"));
    EXPECT_EQ(stored("Record"), QStringLiteral("-123456"));
    s.gAlert = -1;
    SaveSettings(*t);
    EXPECT_EQ(stored("Alert"), QStringLiteral("-1"));
}

TEST_F(Settings, WritesTextsAndProgramUnchanged) {
    t->gSig.SigFileName = QStringLiteral(" sig.txt ");
    s.gSequencer = Sequencer::Random;
    s.gFrequency = Frequency::None;
    t->gSig.DBFileName = QStringLiteral("/x/Pemlyn32.mdb");
    s.gSpawnProgram = SplitPath(QStringLiteral("C:\\Mail\\winpm.exe"));
    SaveSettings(*t);
    EXPECT_EQ(stored("Filename"), QStringLiteral(" sig.txt "));
    EXPECT_EQ(stored("Sequencer"), QStringLiteral("Random"));
    EXPECT_EQ(stored("Frequency"), QString());
    EXPECT_EQ(stored("DB"), QStringLiteral("/x/Pemlyn32.mdb"));
    EXPECT_EQ(stored("Program"), QStringLiteral("C:\\Mail\\winpm.exe"));
}

// How stored number texts read. A number outside its integer's range keeps the key's default.
struct NumberCase {
    const char* key;
    const char* stored;
    int64_t expected;
};

class ReadsNumber : public Settings, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ReadsNumber, AsTheClassicValThenRounded) {
    const NumberCase& c = GetParam();
    put(QLatin1String(c.key), QString::fromUtf8(c.stored));
    scramble();
    LoadSettings(*t);
    const QString key = QLatin1String(c.key);
    const int64_t got = key == "NoTag"       ? s.gNoTag
                        : key == "Interval"  ? s.gInterval
                        : key == "Alert"     ? s.gAlert
                        : key == "Record"    ? s.gRecord
                        : key == "Terminate" ? s.gTerminate
                                             : s.gSpawn;
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsNumber,
    ::testing::Values(
        NumberCase{"NoTag", " 1", 1}, NumberCase{"NoTag", "-1", -1}, NumberCase{"NoTag", "0", 0},
        NumberCase{"NoTag", "", 0},  // present but empty: no number, not the default
        NumberCase{"Interval", " 15", 15}, NumberCase{"Interval", "2.5", 2}, NumberCase{"Interval", "3.5", 4},
        NumberCase{"Interval", "abc", 0}, NumberCase{"Interval", "12abc", 12},
        NumberCase{"Interval", "+3", 3}, NumberCase{"Interval", "  \t7", 7},
        NumberCase{"Interval", "\r\n8", 8}, NumberCase{"Interval", "1e2", 100},
        NumberCase{"Interval", "1D1", 10}, NumberCase{"Interval", "25e-1", 2},
        NumberCase{"Interval", "1e", 1}, NumberCase{"Interval", "7e+", 7}, NumberCase{"Interval", ".5", 0},
        NumberCase{"Interval", "1.5", 2}, NumberCase{"Interval", "0.5000001", 1},
        NumberCase{"Interval", "-2.5", -2}, NumberCase{"Interval", "-3.5", -4},
        NumberCase{"Interval", "-0.4", 0}, NumberCase{"Interval", "4.", 4}, NumberCase{"Interval", "1 2", 1},
        NumberCase{"Interval", "1,5", 1}, NumberCase{"Interval", "&H10", 0},
        NumberCase{"Interval", "0x10", 0}, NumberCase{"Interval", "- 5", 0}, NumberCase{"Interval", "--5", 0},
        NumberCase{"Interval", "\u0663", 0},  // a digit, but not an ASCII one
        NumberCase{"Interval", "00000000000000000000000042", 42}, NumberCase{"Interval", "1e-999", 0},
        NumberCase{"Interval", "0.0000000000001", 0},
        // Ends of the 16-bit range, and beyond them the key's default.
        NumberCase{"Alert", "32767", 32767}, NumberCase{"Alert", "-32768", -32768},
        NumberCase{"Alert", "-32768.5", -32768}, NumberCase{"Alert", "32767.4", 32767},
        NumberCase{"Alert", "32767.5", 0}, NumberCase{"Alert", "32768", 0}, NumberCase{"NoTag", "40000", 1},
        NumberCase{"NoTag", "-32769", 1}, NumberCase{"Terminate", "1e999", 1},
        NumberCase{"Spawn", "99999999999999999999999", 1}, NumberCase{"Spawn", "65535", 1},
        NumberCase{"Terminate", "0", 0},
        // The record counter is 32 bits wide.
        NumberCase{"Record", " 40000", 40000}, NumberCase{"Record", "1e9", 1000000000},
        NumberCase{"Record", "2147483647", 2147483647}, NumberCase{"Record", "-2147483648", -2147483648LL},
        NumberCase{"Record", "2147483646.5", 2147483646}, NumberCase{"Record", "2147483648", 0},
        NumberCase{"Record", "-2147483649", 0}, NumberCase{"Record", "7.5", 8},
        NumberCase{"Record", "x", 0}));

TEST_F(Settings, EmptyDbNameBecomesTheDefaultDatabase) {
    put(QStringLiteral("DB"), QString());
    LoadSettings(*t);
    EXPECT_EQ(t->gSig.DBFileName, t.home() + QStringLiteral("/Pemlyn32.mdb"));
}

TEST_F(Settings, StoredTextsAreTakenAsTheyAre) {
    put(QStringLiteral("DB"), QStringLiteral("/nowhere/x.mdb"));
    put(QStringLiteral("Sequencer"), QStringLiteral("Sideways"));
    put(QStringLiteral("Frequency"), QString());
    put(QStringLiteral("Filename"), QStringLiteral("/does/not/exist.txt"));
    LoadSettings(*t);
    EXPECT_EQ(t->gSig.DBFileName, QStringLiteral("/nowhere/x.mdb"));
    EXPECT_EQ(s.gSequencer.text(), QStringLiteral("Sideways"));
    EXPECT_EQ(s.gFrequency.text(), QString());
    EXPECT_EQ(t->gSig.SigFileName, QStringLiteral("/does/not/exist.txt"));
}

TEST_F(Settings, ProgramIsSplitIntoItsParts) {
    put(QStringLiteral("Program"), QStringLiteral("C:\\Program Files\\Eudora\\Eudora.exe"));
    LoadSettings(*t);
    EXPECT_EQ(s.gSpawnProgram.FullPath, QStringLiteral("C:\\Program Files\\Eudora\\Eudora.exe"));
    EXPECT_EQ(s.gSpawnProgram.BaseName, QStringLiteral("Eudora"));
    EXPECT_EQ(s.gSpawnProgram.Drive, QStringLiteral("C:"));
    EXPECT_EQ(s.gSpawnProgram.Extension, QStringLiteral(".exe"));

    put(QStringLiteral("Program"), QString());
    LoadSettings(*t);
    EXPECT_EQ(s.gSpawnProgram, PathParts{});
}

// How a stored "Date" reads, in a given locale. Today is 14 March 2026.
struct DateCase {
    const char* locale;
    const char16_t* stored;
    QDate expected;
};

class ReadsDate : public Settings, public ::testing::WithParamInterface<DateCase> {};

TEST_P(ReadsDate, ToTheDayAlone) {
    const DateCase& c = GetParam();
    LocaleGuard locale{QLocale(QLatin1String(c.locale))};
    put(QStringLiteral("Date"), QString::fromUtf16(c.stored));
    s.gLastChange = QDate(1980, 1, 1);
    LoadSettings(*t);
    EXPECT_EQ(s.gLastChange, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsDate,
    ::testing::Values(
        // The locale's own short form, as written, and with a time of day after it.
        DateCase{"C", u"1 Feb 2025", QDate(2025, 2, 1)},
        DateCase{"C", u"1 Feb 2025 13:45:10", QDate(2025, 2, 1)},
        DateCase{"en_US", u"2/1/2025", QDate(2025, 2, 1)},
        DateCase{"en_US", u"2/1/2025 1:45 PM", QDate(2025, 2, 1)},
        DateCase{"de_DE", u"01.02.2025", QDate(2025, 2, 1)},
        DateCase{"de_DE", u"01.02.2025 23:59", QDate(2025, 2, 1)},
        DateCase{"hu_HU", u"2025. 02. 01.", QDate(2025, 2, 1)},
        DateCase{"hu_HU", u"2025. 02. 01. 8:05", QDate(2025, 2, 1)},
        // Two-digit years land within the hundred years that ends twenty years from today.
        DateCase{"en_US", u"2/1/25", QDate(2025, 2, 1)}, DateCase{"en_US", u"2/1/46", QDate(2046, 2, 1)},
        DateCase{"en_US", u"2/1/47", QDate(1947, 2, 1)},
        DateCase{"de_DE", u"14.03.26 09:26", QDate(2026, 3, 14)},
        DateCase{"de_DE", u"29.02.24", QDate(2024, 2, 29)},
        // ISO 8601 in any locale; the long form; blanks around the text.
        DateCase{"de_DE", u"2025-02-01", QDate(2025, 2, 1)},
        DateCase{"en_US", u"2025-02-01T13:45:10", QDate(2025, 2, 1)},
        DateCase{"C", u"  2025-02-01 13:45  ", QDate(2025, 2, 1)},
        DateCase{"de_DE", u"Samstag, 1. Februar 2025", QDate(2025, 2, 1)},
        // What a run writes, today's or yesterday's date, and the day before that.
        DateCase{"C", u"14 Mar 2026", QDate(2026, 3, 14)}, DateCase{"C", u"13 Mar 2026", QDate(2026, 3, 13)},
        DateCase{"C", u"12 Mar 2026", QDate(2026, 3, 12)},
        DateCase{"en_US", u"3/14/2026", QDate(2026, 3, 14)},
        DateCase{"en_US", u"3/13/2026", QDate(2026, 3, 13)},
        DateCase{"de_DE", u"13.03.2026", QDate(2026, 3, 13)},
        // Absent-like and unreadable texts keep the default: today.
        DateCase{"C", u"", QDate(2026, 3, 14)}, DateCase{"C", u"not a date", QDate(2026, 3, 14)},
        DateCase{"en_US", u"13/32/2025", QDate(2026, 3, 14)},
        DateCase{"de_DE", u"31.02.2025", QDate(2026, 3, 14)}, DateCase{"C", u"45000", QDate(2026, 3, 14)},
        DateCase{"C", u"   ", QDate(2026, 3, 14)}));

// Wherever the locale's date parser reads the date a run writes, it reads that very day, in every
// locale Qt knows: a run may tell today's and yesterday's own texts by writing them, without the
// parser. A few locales write digits outside the Basic Multilingual Plane, which the parser cannot
// read at all: there a run's own text of today or yesterday is still known.
TEST_F(Settings, TheDateARunWritesReadsBackAsThatDayInEveryLocale) {
    const QDate today(2026, 3, 14);
    const QDate yesterday = today.addDays(-1);
    QStringList unreadable;
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        for (const QDate& day : {today, yesterday, QDate(2000, 2, 29), QDate(1999, 12, 31)}) {
            const QString text = settingstext::DateText(day, locale);
            const std::optional<QDate> parsed = settingstext::ParseDate(text, locale, today);
            if (!parsed) {
                unreadable << locale.name();
                EXPECT_TRUE(
                    std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isHighSurrogate(); }))
                    << locale.name().toStdString() << " " << text.toStdString();
                continue;
            }
            EXPECT_EQ(*parsed, day) << locale.name().toStdString() << " " << text.toStdString();
        }
    }
    EXPECT_TRUE(unreadable.contains(QStringLiteral("ccp_BD"))) << "the case below is one of them";

    const QLocale chakma{QStringLiteral("ccp_BD")};
    LocaleGuard guard{chakma};
    put(QStringLiteral("Date"), settingstext::DateText(yesterday, chakma));
    LoadSettings(*t);
    EXPECT_EQ(s.gLastChange, yesterday);
}

TEST_F(Settings, DateWithTimeOfDayWrittenByTheLocaleReadsAsThatDay) {
    for (const char* name : {"C", "en_US", "de_DE", "en_GB", "ja_JP", "hu_HU", "fr_FR"}) {
        SCOPED_TRACE(name);
        const QLocale locale{QLatin1String(name)};
        LocaleGuard guard{locale};
        const QDateTime moment(QDate(2024, 11, 5), QTime(17, 42, 3));
        put(QStringLiteral("Date"), locale.toString(moment, QLocale::ShortFormat));
        LoadSettings(*t);
        EXPECT_EQ(s.gLastChange, QDate(2024, 11, 5));
    }
}

// What is written reads back as the same day in each locale, also where the short form has a
// two-digit year.
TEST_F(Settings, DateReadsBackUnchangedInEveryLocale) {
    const std::vector<std::pair<const char*, QString>> written{
        {"C", QStringLiteral("14 Mar 2026")},    {"en_US", QStringLiteral("3/14/2026")},
        {"de_DE", QStringLiteral("14.03.2026")}, {"en_GB", QStringLiteral("14/03/2026")},
        {"ja_JP", QStringLiteral("2026/03/14")}, {"hu_HU", QStringLiteral("2026. 03. 14.")},
        {"cs_CZ", QStringLiteral("14.03.2026")},
    };
    for (const auto& [name, text] : written) {
        SCOPED_TRACE(name);
        LocaleGuard guard{QLocale(QLatin1String(name))};
        s.gLastChange = QDate(2026, 3, 14);
        SaveSettings(*t);
        EXPECT_EQ(stored(QStringLiteral("Date")), text);
        for (const QDate day :
             {QDate(2026, 3, 14), QDate(1926, 3, 14), QDate(2000, 2, 29), QDate(2099, 12, 31),
              QDate(1900, 1, 1), QDate(2046, 1, 1), QDate(2047, 1, 1)}) {
            s.gLastChange = day;
            SaveSettings(*t);
            s.gLastChange = QDate();
            LoadSettings(*t);
            EXPECT_EQ(s.gLastChange, day) << stored(QStringLiteral("Date")).toStdString();
        }
    }
}

TEST_F(Settings, UnsetDateIsWrittenEmptyAndReadsAsToday) {
    s.gLastChange = QDate();
    SaveSettings(*t);
    EXPECT_EQ(stored(QStringLiteral("Date")), QString());
    t.clock.moment = QDateTime(QDate(2027, 1, 2), QTime(0, 0, 1));
    LoadSettings(*t);
    EXPECT_EQ(s.gLastChange, QDate(2027, 1, 2));
}

TEST_F(Settings, DamagedFileLoadsEveryDefault) {
    QByteArray junk(3000, Qt::Uninitialized);
    for (int i = 0; i < junk.size(); ++i) {
        junk[i] = char((i * 7919 + 13) % 256);
    }
    {
        QFile f(ts.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(junk);
    }
    scramble();
    LoadSettings(*t);
    expectFirstRunDefaults();

    // And the next save makes a file that loads.
    s.gSequencer = Sequencer::Random;
    s.gRecord = 9;
    SaveSettings(*t);
    scramble();
    LoadSettings(*t);
    EXPECT_EQ(s.gSequencer.text(), QStringLiteral("Random"));
    EXPECT_EQ(s.gRecord, 9);
}

// The settings file found by fuzzing: a "Date" of 64 KB of "a a a ...". Read as a missing date, at
// once (it used to take seconds and gigabytes).
TEST_F(Settings, HostileDateOfManyBlanksReadsAsToday) {
    ASSERT_TRUE(QFile::remove(ts.filePath()) || !QFile::exists(ts.filePath()));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(PEMLYN_FIXTURES_DIR "/hostile/date-blanks-64KB.ini"), ts.filePath()));
    scramble();
    LoadSettings(*t);
    expectFirstRunDefaults();
}

// Longer than any setting can be: read as the key's default, as if absent. Up to the limit a value
// is taken as it is.
TEST_F(Settings, OverlongValuesReadAsTheirDefaults) {
    const QString atLimit(4096, u'x');
    const QString overLimit(4097, u'x');
    const QString numberOverLimit = QStringLiteral("-1") + QString(4095, u' ');
    for (const char* key : {"Sequencer", "Frequency", "Filename", "DB", "Program", "Date"}) {
        put(QLatin1String(key), overLimit);
    }
    for (const char* key : {"NoTag", "Interval", "Alert", "Record", "Terminate", "Spawn"}) {
        put(QLatin1String(key), numberOverLimit);
    }
    scramble();
    LoadSettings(*t);
    expectFirstRunDefaults();

    put(QStringLiteral("Sequencer"), atLimit);
    put(QStringLiteral("NoTag"), QStringLiteral("-1") + QString(4094, u' '));
    LoadSettings(*t);
    EXPECT_EQ(s.gSequencer.text(), atLimit);
    EXPECT_EQ(s.gNoTag, -1);
}

// A date is a few words: whatever follows them is never tried as part of it, so a long text costs no
// more than a short one, and a date before many words still reads.
TEST_F(Settings, DateBeforeManyWordsStillReads) {
    QString words;
    for (int i = 0; i < 1000; ++i) {
        words += QStringLiteral(" word");
    }
    const QDate today(2026, 3, 14);
    EXPECT_EQ(settingstext::ParseDate(QStringLiteral("1 Feb 2025") + words, QLocale::c(), today),
              QDate(2025, 2, 1));
    EXPECT_EQ(settingstext::ParseDate(QStringLiteral("2025-02-01 13:45") + words, QLocale::c(), today),
              QDate(2025, 2, 1));
    EXPECT_EQ(settingstext::ParseDate(words, QLocale::c(), today), std::nullopt);
}

// A settings file that is no plain file: read as an empty store without blocking (a named pipe would
// wait for a writer for ever), and a save says once that it could not be made.
TEST_F(Settings, SettingsFileThatIsNoFileGivesDefaultsAndASaveSaysSo) {
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"folder", [](const QString& path) { return QDir().mkpath(path); }},
        {"named pipe",
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestApp run;
        TempSettings settings{*run};
        ASSERT_TRUE(c.make(settings.filePath()));
        LoadSettings(*run);
        EXPECT_EQ(run->state.gSequencer.text(), QStringLiteral("Static"));
        EXPECT_EQ(run->gSig.DBFileName, run.home() + QStringLiteral("/Pemlyn32.mdb"));
        run.dialogs.expectMsgBox(QStringLiteral("Your settings could not be saved: ") + settings.filePath() +
                                     QStringLiteral(" is not a file."),
                                 16, QStringLiteral("Pemlyn Error # 75"));
        SaveSettings(*run);
        EXPECT_TRUE(run.dialogs.done());
    }
}

// The main window's place and client size: read when sound, kept as they were by a run that showed
// no window, and taken from the window by one that did.
TEST_F(Settings, MainWindowKeepsTheShownWindowsPlaceAndSize) {
    const struct {
        const char* stored;
        WindowPlace loaded;
        const char* saved;
    } cases[] = {
        {"1200 900 10980 8730", {1200, 900, 10980, 8730}, "1200 900 10980 8730"},
        {" -300  40.6 7320 5820 ", {-300, 40.6, 7320, 5820}, "-300 41 7320 5820"},
        {"", {}, ""},
        {"junk", {}, ""},
        {"1 2 3", {}, ""},
        {"1 2 3 4 5", {}, ""},
        {"1 2 0 5820", {}, ""},
        {"1 2 7320 nan", {}, ""},
        {"1 2 1e300 5820", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        put(QStringLiteral("MainWindow"), QString::fromLatin1(c.stored));
        LoadSettings(*t);
        EXPECT_EQ(s.mainWindowPlace, c.loaded);
        SaveSettings(*t);
        EXPECT_EQ(stored(QStringLiteral("MainWindow")), QString::fromLatin1(c.saved));
    }
    // Once the window has been shown, its own place and size are kept, hidden in the tray or not.
    FrmMain& f = t->frmMain;
    f.setVisible(true);
    f.setLeft(2400.5);
    f.setTop(1800);
    f.setClientSize(10980, 8730);
    f.setVisible(false);
    SaveSettings(*t);
    EXPECT_EQ(stored(QStringLiteral("MainWindow")), QStringLiteral("2401 1800 10980 8730"));
}

TEST_F(Settings, SaveSettingsMenuSavesSettingsThenTheSignature) {
    s.gNeedSaveAs = -1;
    s.gRecord = 31;
    t.dialogs.expectMsgBox(QStringLiteral("Sorry, you must use Save As"), 16,
                           QStringLiteral("No Filename Selected"));
    mnuFileSaveSettings_Click(*t);
    EXPECT_EQ(stored(QStringLiteral("Record")), QStringLiteral(" 31"));
    EXPECT_TRUE(t.dialogs.done());
}

// SaveSig's new record number and day reach the store only with the next save.
TEST_F(Settings, SaveSettingsMenuStoresTheStateFromBeforeTheSignatureSave) {
    LocaleGuard locale{QLocale::c()};
    // A tagline database with two taglines, made through the engine and opened as the program does.
    const QString db = t.path(QStringLiteral("tags.mdb"));
    test::makeTaglineFile(db, {QStringLiteral("First tagline"), QStringLiteral("Second tagline")});
    t->gSig.OpenDB(db);
    ASSERT_NE(t->gSig.DBIsOpen, 0);
    const QString sigFile = t.path(QStringLiteral("signatur.pce"));
    t->gSig.SigFileName = sigFile;
    t->gSig.Signature = QStringLiteral("Body");
    t->gSig.Tag = QStringLiteral("Second tagline");
    t->frmMain.txtDisplay.setText(QStringLiteral("Body\r\nSecond tagline"));
    s.gRecord = 0;
    s.gLastChange = QDate(2026, 3, 1);

    mnuFileSaveSettings_Click(*t);

    QFile f(sigFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Body\nSecond tagline\n"));
    EXPECT_EQ(s.gRecord, 2);
    EXPECT_EQ(s.gLastChange, QDate(2026, 3, 14));
    EXPECT_EQ(stored(QStringLiteral("Record")), QStringLiteral(" 0"));
    EXPECT_EQ(stored(QStringLiteral("Date")), QStringLiteral("1 Mar 2026"));
}

}  // namespace
}  // namespace pemlyn
