// The per-user settings store on real INI files.
#include "platform/settingsstore.h"
#include "core/error.h"
#include "core/fileio.h"
#include "platform/plainini.h"
#include "support/child_process.h"
#include "support/temp_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <functional>

namespace pemlyn {
namespace {

using test::TempSettings;
const QString kApp = QStringLiteral("Pemlyn");
const QString kSection = QStringLiteral("Settings");

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Sets an environment variable for the test's lifetime, or unsets it when `value` is null.
class EnvGuard {
  public:
    EnvGuard(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~EnvGuard() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Texts that INI files like to change: blanks at the ends, empty values, line breaks, quotes,
// separators of INI syntax, QSettings' own markers and text outside ASCII.
TEST(IniSettingsStore, GivesBackEveryTextExactlyAsWritten) {
    const QStringList values{QStringLiteral(" 1"),
                             QStringLiteral("-1"),
                             QString(),
                             QStringLiteral("   "),
                             QStringLiteral("\t tab \t"),
                             QStringLiteral("line\r\n"),
                             QStringLiteral("\r\n\r\nfirst\nsecond\r\n"),
                             QStringLiteral("Gr\u00fc\u00dfe \u2603 \u65e5\u672c \U0001F600"),
                             QStringLiteral("a, b"),
                             QStringLiteral(",,"),
                             QStringLiteral("\"quoted\""),
                             QStringLiteral("semi;colon # hash = equals"),
                             QStringLiteral("C:\\Mail\\Pegasus\\winpm-32.exe"),
                             QStringLiteral("\\\\server\\share\\"),
                             QStringLiteral("@Variant(\\0\\0\\0\\x7f)"),
                             QStringLiteral("@Invalid()"),
                             QStringLiteral("[Settings]\nNoTag=5"),
                             QStringLiteral("%U0041 %41 \\x41"),
                             QString(1000, QLatin1Char('x'))};
    TempSettings ts;
    for (int i = 0; i < values.size(); ++i) {
        ts.store.SaveSetting(kApp, kSection, QStringLiteral("Key%1").arg(i), values[i]);
    }
    // A new store object reads the file as the next run would.
    IniSettingsStore reread(ts.filePath());
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].toStdString());
        EXPECT_EQ(
            reread.GetSetting(kApp, kSection, QStringLiteral("Key%1").arg(i), QStringLiteral("default")),
            values[i]);
    }
    // The text of one key never leaks into another.
    EXPECT_EQ(reread.GetSetting(kApp, kSection, QStringLiteral("NoTag"), QStringLiteral("default")),
              QStringLiteral("default"));
}

TEST(IniSettingsStore, DefaultOnlyForAnAbsentKey) {
    TempSettings ts;
    EXPECT_EQ(ts.store.GetSetting(kApp, kSection, QStringLiteral("DB"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    ts.store.SaveSetting(kApp, kSection, QStringLiteral("DB"), QString());
    EXPECT_EQ(ts.store.GetSetting(kApp, kSection, QStringLiteral("DB"), QStringLiteral("dflt")), QString());
    // Keys are addressed by section too.
    EXPECT_EQ(
        ts.store.GetSetting(kApp, QStringLiteral("Other"), QStringLiteral("DB"), QStringLiteral("dflt")),
        QStringLiteral("dflt"));
    ts.store.SaveSetting(kApp, kSection, QStringLiteral("DB"), QStringLiteral("x.mdb"));
    EXPECT_EQ(ts.store.GetSetting(kApp, kSection, QStringLiteral("DB"), QStringLiteral("dflt")),
              QStringLiteral("x.mdb"));
}

// A settled file is not read again while its stamp holds; a change in place that keeps its size and
// puts its old modification time back still shows, by its change time.
TEST(IniSettingsStore, ASettledFileIsReadAgainOnlyWhenItChanged) {
    TempSettings ts;
    const QByteArray path = QFile::encodeName(ts.filePath());
    writeFile(ts.filePath(), "[Settings]\nDB=aaaa\n");
    struct stat before {};
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    ::usleep(3200 * 1000);  // past the seconds in which a file counts as just changed
    auto db = [&] {
        return ts.store.GetSetting(kApp, kSection, QStringLiteral("DB"), QStringLiteral("none"));
    };
    EXPECT_EQ(db(), QStringLiteral("aaaa"));
    EXPECT_EQ(db(), QStringLiteral("aaaa"));

    {
        QFile f(ts.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(14));
        ASSERT_EQ(f.write("bbbb"), 4);
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    EXPECT_EQ(db(), QStringLiteral("bbbb"));

    // Replaced by another file of the same size.
    const QString other = ts.filePath() + QStringLiteral(".new");
    writeFile(other, "[Settings]\nDB=cccc\n");
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), path.constData()), 0);
    EXPECT_EQ(db(), QStringLiteral("cccc"));
    QFile::remove(ts.filePath());
    EXPECT_EQ(db(), QStringLiteral("none"));
}

TEST(IniSettingsStore, WritesThroughAtOnce) {
    TempSettings ts;
    ts.store.SaveSetting(kApp, kSection, QStringLiteral("Sequencer"), QStringLiteral("Random"));
    // No event loop runs here and the store object lives on: the file must already hold the value.
    QFile f(ts.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[Settings]")) << text.constData();
    EXPECT_TRUE(text.contains("Sequencer=Random")) << text.constData();
}

TEST(IniSettingsStore, ASectionIsWrittenAtOnceAndKeepsWhatItDoesNotName) {
    TempSettings ts;
    ts.store.SaveSetting(kApp, kSection, QStringLiteral("Other"), QStringLiteral("kept"));
    ts.store.SaveSection(kApp, kSection,
                         {{QStringLiteral("NoTag"), QStringLiteral(" 1")},
                          {QStringLiteral("Filename"), QStringLiteral("/home/jo/.signature")},
                          {QStringLiteral("Program"), QString()}});
    QFile f(ts.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Filename=/home/jo/.signature")) << text.constData();
    const std::pair<const char*, const char*> expected[] = {
        {"NoTag", " 1"}, {"Filename", "/home/jo/.signature"}, {"Program", ""}, {"Other", "kept"}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(ts.store.GetSetting(kApp, kSection, QString::fromLatin1(key), QStringLiteral("<absent>")),
                  QString::fromLatin1(value))
            << key;
    }
}

TEST(IniSettingsStore, PerUserFileUnderXdgConfigHome) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    EnvGuard xdg("XDG_CONFIG_HOME", config.path().toUtf8());
    IniSettingsStore store;
    const QString expected = config.path() + QStringLiteral("/Pemlyn/Pemlyn.ini");
    EXPECT_EQ(store.filePath(kApp), expected);
    store.SaveSetting(kApp, kSection, QStringLiteral("Alert"), QStringLiteral("1"));
    EXPECT_TRUE(QFileInfo::exists(expected));
    EXPECT_EQ(IniSettingsStore(expected).GetSetting(kApp, kSection, QStringLiteral("Alert"), QString()),
              QStringLiteral("1"));
}

TEST(IniSettingsStore, PerUserFileUnderHomeConfigWithoutXdgConfigHome) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EnvGuard xdg("XDG_CONFIG_HOME", QByteArray());
    EnvGuard homeVar("HOME", home.path().toUtf8());
    IniSettingsStore store;
    const QString expected = home.path() + QStringLiteral("/.config/Pemlyn/Pemlyn.ini");
    EXPECT_EQ(store.filePath(kApp), expected);
    store.SaveSetting(kApp, kSection, QStringLiteral("Alert"), QStringLiteral("0"));
    EXPECT_TRUE(QFileInfo::exists(expected));
}

// A settings file full of junk: no crash, every key reads as absent, and saving works afterwards.
TEST(IniSettingsStore, DamagedFileGivesDefaultsAndCanBeSavedAgain) {
    std::vector<QByteArray> damaged{
        QByteArray(4096, '\0'),
        QByteArray("\xff\xfe[\0S\0e\0t\0", 10),
        QByteArray("NoTag=\"unterminated\n\\\\\\\n=\n==\n[\n]\n"),
        QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
    };
    for (quint32 seed = 1; seed <= 16; ++seed) {
        QRandomGenerator random(seed);
        QByteArray bytes(8192, Qt::Uninitialized);
        for (char& b : bytes) {
            b = char(random.bounded(256));
        }
        damaged.push_back(bytes);
    }
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        TempSettings ts;
        writeFile(ts.filePath(), damaged[i]);
        for (const char* key : {"NoTag", "Interval", "Alert", "Filename", "Sequencer", "Frequency", "Date",
                                "DB", "Record", "Terminate", "Spawn", "Program"}) {
            EXPECT_EQ(ts.store.GetSetting(kApp, kSection, QLatin1String(key), QStringLiteral("default")),
                      QStringLiteral("default"))
                << key;
        }
        ts.store.SaveSetting(kApp, kSection, QStringLiteral("Sequencer"), QStringLiteral(" Random\r\n"));
        EXPECT_EQ(IniSettingsStore(ts.filePath())
                      .GetSetting(kApp, kSection, QStringLiteral("Sequencer"), QString()),
                  QStringLiteral(" Random\r\n"));
    }
}

// What a person may type into the file: values QSettings reads as something other than a string
// still give text, never the default, since the key is there.
TEST(IniSettingsStore, HandEditedValuesGiveText) {
    TempSettings ts;
    writeFile(ts.filePath(),
              "[Settings]\n"
              "Program=C:\\\\Mail\\\\a, b.exe\n"
              "Sequencer=@Invalid()\n"
              "Frequency=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x12)\n"
              "Filename=@ByteArray(sig.txt)\n"
              "NoTag=  -1  \n"
              "Alert=\n");
    auto get = [&](const char* key) {
        return ts.store.GetSetting(kApp, kSection, QLatin1String(key), QStringLiteral("default"));
    };
    EXPECT_EQ(get("Program"), QStringLiteral("C:\\Mail\\a, b.exe"));
    EXPECT_EQ(get("Sequencer"), QString());
    EXPECT_EQ(get("Frequency"), QString());
    EXPECT_EQ(get("Filename"), QStringLiteral("sig.txt"));
    EXPECT_EQ(get("NoTag"), QStringLiteral("-1"));
    EXPECT_EQ(get("Alert"), QString());
    EXPECT_EQ(get("Date"), QStringLiteral("default"));
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A file QSettings wrote gets a new text from the store and from QSettings itself: the same bytes
// either way, and the text reads back, through the store and through QSettings. A file whose texts
// are all plain is read and changed without QSettings; one with any other text is left to it.
TEST(IniSettingsStore, ChangesAFileExactlyAsQSettingsWould) {
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("0"), true},
        {QStringLiteral(" 1"), true},
        {QString(), true},
        {QStringLiteral("   "), true},
        {QStringLiteral("a, b"), true},
        {QStringLiteral(",,"), true},
        {QStringLiteral("x=y"), true},
        {QStringLiteral(";semi"), true},
        {QStringLiteral("#hash"), true},
        {QStringLiteral("\"quoted\" \"twice\""), true},
        {QStringLiteral("C:\\Mail\\Pegasus\\winpm-32.exe"), true},
        {QStringLiteral("\\\\server\\share\\"), true},
        {QStringLiteral("/home/jo/My Documents/sig.txt"), true},
        {QStringLiteral("Gr\u00fc\u00dfe \u2603 \u65e5\u672c \U0001F600"), true},
        {QStringLiteral("\u00a0no-break\u00a0"), true},
        {QStringLiteral("del\u007f"), true},
        {QStringLiteral("[Settings]"), true},
        {QStringLiteral("%U0041 %41"), true},
        {QStringLiteral("@Invalid()"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("\r\n"), false},
    };
    for (const auto& [value, plain] : cases) {
        SCOPED_TRACE(value.toStdString());
        QTemporaryDir dir;
        const QString ours = dir.filePath(QStringLiteral("ours.ini"));
        const QString theirs = dir.filePath(QStringLiteral("theirs.ini"));
        for (const QString& path : {ours, theirs}) {
            QSettings s(path, QSettings::IniFormat);
            s.setValue(QStringLiteral("Settings/Key"), QStringLiteral("old"));
            s.setValue(QStringLiteral("Settings/Other"), value);
            s.setValue(QStringLiteral("Window/Place"), QStringLiteral("1 2 3 4"));
        }
        EXPECT_EQ(PlainIni::parse(bytesOf(ours)).has_value(), plain) << bytesOf(ours).constData();
        {
            QSettings s(theirs, QSettings::IniFormat);
            s.setValue(QStringLiteral("Settings/Key"), value);
        }
        IniSettingsStore store(ours);
        store.SaveSetting(kApp, kSection, QStringLiteral("Key"), value);
        EXPECT_EQ(bytesOf(ours), bytesOf(theirs));

        IniSettingsStore reread(ours);
        EXPECT_EQ(reread.GetSetting(kApp, kSection, QStringLiteral("Key"), QStringLiteral("<absent>")),
                  value);
        EXPECT_EQ(reread.GetSetting(kApp, kSection, QStringLiteral("Other"), QStringLiteral("<absent>")),
                  value);
        EXPECT_EQ(reread.GetSetting(kApp, QStringLiteral("Window"), QStringLiteral("Place"), QString()),
                  QStringLiteral("1 2 3 4"));
        // Under a name QSettings has not read yet: it keeps what it parsed by name.
        const QString copy = dir.filePath(QStringLiteral("copy.ini"));
        ASSERT_TRUE(QFile::copy(ours, copy));
        EXPECT_EQ(QSettings(copy, QSettings::IniFormat).value(QStringLiteral("Settings/Key")),
                  QVariant(value));
    }
}

// Files close to the plain shape but not in it are left to QSettings, which reads them its own way.
TEST(IniSettingsStore, FilesOfAnotherShapeAreReadAsQSettingsReadsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"blanks around =", "[Settings]\nKey = spaced\n"},
        {"unquoted blanks", "[Settings]\nKey=  -1  \n"},
        {"a comment", "; mine\n[Settings]\nKey=commented\n"},
        {"Windows line breaks", "[Settings]\r\nKey=crlf\r\n"},
        {"no line break at the end", "[Settings]\nKey=last"},
        {"a key given twice", "[Settings]\nKey=first\nKey=second\n"},
        {"a group given twice", "[Settings]\nKey=one\n\n[Other]\nA=1\n\n[Settings]\nKey=two\n"},
        {"top-level keys", "[General]\nKey=top\n\n[Settings]\nKey=grouped\n"},
        {"an escape", "[Settings]\nKey=a\\tb\n"},
        {"a list", "[Settings]\nKey=a, b\n"},
        {"an empty group", "[Empty]\n\n[Settings]\nKey=after\n"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(PlainIni::parse(QByteArray(bytes)).has_value());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        writeFile(path, bytes);
        const QString copy = dir.filePath(QStringLiteral("copy.ini"));
        ASSERT_TRUE(QFile::copy(path, copy));
        QSettings qt(copy, QSettings::IniFormat);
        const QVariant expected = qt.value(QStringLiteral("Settings/Key"));
        IniSettingsStore store(path);
        EXPECT_EQ(store.GetSetting(kApp, kSection, QStringLiteral("Key"), QStringLiteral("<absent>")),
                  expected.typeId() == QMetaType::QStringList
                      ? expected.toStringList().join(QStringLiteral(", "))
                      : expected.toString());
        // A save goes through QSettings too, and keeps what QSettings read.
        store.SaveSetting(kApp, kSection, QStringLiteral("New"), QStringLiteral("added"));
        IniSettingsStore reread(path);
        EXPECT_EQ(reread.GetSetting(kApp, kSection, QStringLiteral("New"), QString()),
                  QStringLiteral("added"));
    }
}

// Readable keys before the damage are kept rather than thrown away with it.
TEST(IniSettingsStore, KeepsWhatCanBeReadBeforeDamage) {
    TempSettings ts;
    QByteArray bytes("[Settings]\nRecord=\" 42\"\n");
    bytes.append(QByteArray("\0\xff\x01[\x80\n=\n", 9));
    writeFile(ts.filePath(), bytes);
    EXPECT_EQ(ts.store.GetSetting(kApp, kSection, QStringLiteral("Record"), QStringLiteral("0")),
              QStringLiteral(" 42"));
}

// Something else than a plain file where the settings file belongs is never opened (a pipe would
// block the program for ever): every key reads as absent, a save says why it failed, and the thing
// stays as it was.
TEST(IniSettingsStore, SomethingElseThanAFileGivesDefaultsAndRefusesTheSave) {
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
        std::function<bool(const QFileInfo&)> still;
    } cases[] = {
        {"folder", [](const QString& path) { return QDir().mkpath(path); },
         [](const QFileInfo& info) { return info.isDir(); }},
        {"named pipe",
         [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         [](const QFileInfo& info) { return info.exists() && !info.isFile() && !info.isDir(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempSettings ts;
        ASSERT_TRUE(c.make(ts.filePath()));
        EXPECT_EQ(ts.store.GetSetting(kApp, kSection, QStringLiteral("Alert"), QStringLiteral("0")),
                  QStringLiteral("0"));
        try {
            ts.store.SaveSetting(kApp, kSection, QStringLiteral("Alert"), QStringLiteral("1"));
            ADD_FAILURE() << "saved into something that is no file";
        } catch (const PemlynError& e) {
            EXPECT_EQ(e.number(), err::PathFileAccess);
            EXPECT_EQ(e.description(), ts.filePath() + QStringLiteral(" is not a file"));
        }
        EXPECT_TRUE(c.still(QFileInfo(ts.filePath())));
    }
}

// QSettings renames its new file over the old one even when the write failed: on a full disk the
// settings were emptied while the save said nothing. A write that fails at any step keeps the old file.
TEST(IniSettingsStore, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char* what;
        int errnoValue;
        int number;
    };
    const Case cases[] = {
        {"full disk", ENOSPC, err::DiskFull},
        {"over the size limit", EFBIG, err::DiskFull},
        {"input/output error", EIO, err::PathFileAccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempSettings ts;
        ts.store.SaveSection(kApp, kSection,
                             {{QStringLiteral("Record"), QStringLiteral(" 7")},
                              {QStringLiteral("DB"), QStringLiteral("/home/jane/tags.mdb")}});
        QFile file(ts.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        fileio::FailSyncsForTesting(c.errnoValue);
        try {
            ts.store.SaveSetting(kApp, kSection, QStringLiteral("Record"), QStringLiteral(" 8"));
            ADD_FAILURE() << "saved although the write failed";
        } catch (const PemlynError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.description(), ts.filePath() + QStringLiteral(" could not be written"));
        }
        fileio::FailSyncsForTesting(0);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        EXPECT_EQ(ts.store.GetSetting(kApp, kSection, QStringLiteral("Record"), QString()),
                  QStringLiteral(" 7"));
        EXPECT_EQ(QDir(QFileInfo(ts.filePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QFileInfo(ts.filePath()).fileName(),
                               QFileInfo(ts.filePath()).fileName() + QStringLiteral(".lock")}));
    }
}

// The settings lock is the kernel's: an empty lock file, as a killed writer leaves it, is no lock; a
// living writer's lock is waited for, a short while only.
TEST(IniSettingsStore, OnlyALivingWriterHoldsTheSettingsLock) {
    TempSettings ts;
    const QString lockFile = ts.filePath() + QStringLiteral(".lock");
    writeFile(lockFile, QByteArray());
    ts.store.SaveSetting(kApp, kSection, QStringLiteral("Record"), QStringLiteral(" 7"));
    writeFile(lockFile, "12345\nPemlyn\nhost\n");
    ts.store.SaveSetting(kApp, kSection, QStringLiteral("Record"), QStringLiteral(" 8"));

    const int held = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    try {
        ts.store.SaveSetting(kApp, kSection, QStringLiteral("Record"), QStringLiteral(" 9"));
        ADD_FAILURE() << "saved while another writer held the file";
    } catch (const PemlynError& e) {
        EXPECT_EQ(e.number(), err::PathFileAccess);
    }
    ::close(held);
    ts.store.SaveSetting(kApp, kSection, QStringLiteral("Record"), QStringLiteral(" 9"));
    EXPECT_EQ(ts.store.GetSetting(kApp, kSection, QStringLiteral("Record"), QString()), QStringLiteral(" 9"));
}

TEST(IniSettingsStoreChild, DISABLED_SaveIntoAFileTheUserMayNotWrite) {
    const QString file = qEnvironmentVariable("PEMLYN_SETTINGS_FILE");
    if (file.isEmpty()) {
        GTEST_SKIP() << "run by IniSettingsStore.AFileTheUserMayNotWriteRefusesTheSave";
    }
    IniSettingsStore store(file);
    EXPECT_EQ(store.GetSetting(kApp, kSection, QStringLiteral("Record"), QString()), QStringLiteral(" 7"));
    try {
        store.SaveSetting(kApp, kSection, QStringLiteral("Record"), QStringLiteral(" 8"));
        ADD_FAILURE() << "saved into a file the user may not write";
    } catch (const PemlynError& e) {
        EXPECT_EQ(e.number(), err::PathFileAccess);
        EXPECT_EQ(e.description(), file + QStringLiteral(" could not be written"));
    }
}

// As an ordinary user, since root may write anything.
TEST(IniSettingsStore, AFileTheUserMayNotWriteRefusesTheSave) {
    QTemporaryDir dir(QStringLiteral("/tmp/pemlyn-settings-XXXXXX"));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7555)));
    const QString file = dir.filePath(QStringLiteral("Pemlyn.ini"));
    writeFile(file, "[Settings]\nRecord=\" 7\"\n");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions(0x6444)));
    const test::ChildOutcome child =
        test::RunChildTest("IniSettingsStoreChild.DISABLED_SaveIntoAFileTheUserMayNotWrite",
                           {{"PEMLYN_SETTINGS_FILE", file.toStdString()}}, true);
    EXPECT_TRUE(child.passed()) << child.output;
    IniSettingsStore store(file);
    EXPECT_EQ(store.GetSetting(kApp, kSection, QStringLiteral("Record"), QString()), QStringLiteral(" 7"));
}

}  // namespace
}  // namespace pemlyn
