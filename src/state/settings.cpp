#include "state/settings.h"

#include "core/vbtext.h"
#include "state/appcontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pemlyn {

namespace {

const QString kApp = QStringLiteral("Pemlyn");
const QString kSection = QStringLiteral("Settings");

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

template <typename Int>
std::optional<Int> toInteger(const QString& text) {
    const std::optional<double> value = settingstext::LeadingNumber(text);
    if (!value) {
        return std::nullopt;
    }
    const double rounded = RoundHalfEven(*value);
    if (rounded < double(std::numeric_limits<Int>::min()) ||
        rounded > double(std::numeric_limits<Int>::max())) {
        return std::nullopt;
    }
    return Int(rounded);
}

// Qt date formats: a run of exactly two 'y' outside quoted text is a two-digit year.
QString widenYear(const QString& format, bool* hadTwoDigitYear = nullptr) {
    QString out;
    bool quoted = false;
    bool twoDigit = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (!quoted && c == QLatin1Char('y')) {
            qsizetype run = 0;
            while (i + run < format.size() && format.at(i + run) == QLatin1Char('y')) {
                ++run;
            }
            if (run == 2) {
                twoDigit = true;
                out += QStringLiteral("yyyy");
            } else {
                out += QString(run, QLatin1Char('y'));
            }
            i += run;
            continue;
        }
        out += c;
        ++i;
    }
    if (hadTwoDigitYear) {
        *hadTwoDigitYear = twoDigit;
    }
    return out;
}

std::optional<QDate> fixCentury(const QDate& parsed, const QDate& today) {
    const int twoDigits = parsed.year() % 100;
    int year = today.year() - today.year() % 100 + twoDigits;
    if (year > today.year() + 20) {
        year -= 100;
    }
    const QDate fixed(year, parsed.month(), parsed.day());
    if (!fixed.isValid()) {
        return std::nullopt;
    }
    return fixed;
}

// No setting is anywhere near this long: a longer value is damage (or a hostile file), and reads as
// the key's default rather than costing time and memory at every start.
constexpr qsizetype kMaxSettingLength = 4096;

QString readText(SettingsStore& store, const QString& key, const QString& defaultText) {
    const QString value = store.GetSetting(kApp, kSection, key, defaultText);
    return value.size() > kMaxSettingLength ? defaultText : value;
}

}  // namespace

namespace settingstext {

std::optional<double> LeadingNumber(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t') ||
                     text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n'))) {
        ++i;
    }
    std::string number;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        if (text.at(i) == QLatin1Char('-')) {
            number += '-';
        }
        ++i;
    }
    // For telling an overflow from an underflow: the power of ten of the first significant digit.
    qsizetype integerDigits = 0;
    qsizetype significantInteger = 0;
    qsizetype leadingFractionZeros = 0;
    bool significantFraction = false;
    while (i < n && isAsciiDigit(text.at(i))) {
        if (significantInteger > 0 || text.at(i) != QLatin1Char('0')) {
            ++significantInteger;
        }
        number += char(text.at(i).unicode());
        ++integerDigits;
        ++i;
    }
    qsizetype fractionDigits = 0;
    if (i < n && text.at(i) == QLatin1Char('.')) {
        number += '.';
        ++i;
        while (i < n && isAsciiDigit(text.at(i))) {
            if (!significantFraction && text.at(i) == QLatin1Char('0')) {
                ++leadingFractionZeros;
            } else {
                significantFraction = true;
            }
            number += char(text.at(i).unicode());
            ++fractionDigits;
            ++i;
        }
    }
    if (integerDigits + fractionDigits == 0) {
        return 0.0;
    }
    long long exponent = 0;
    if (i < n && QStringLiteral("eEdD").contains(text.at(i))) {
        qsizetype j = i + 1;
        bool negative = false;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-'))) {
            negative = text.at(j) == QLatin1Char('-');
            ++j;
        }
        if (j < n && isAsciiDigit(text.at(j))) {
            std::string digits;
            while (j < n && isAsciiDigit(text.at(j))) {
                digits += char(text.at(j).unicode());
                if (exponent < 1'000'000'000) {
                    exponent = exponent * 10 + (text.at(j).unicode() - '0');
                }
                ++j;
            }
            if (negative) {
                exponent = -exponent;
            }
            number += 'e';
            number += negative ? "-" : "";
            number += digits;
        }
    }
    double value = 0;
    const std::errc ec = std::from_chars(number.data(), number.data() + number.size(), value).ec;
    if (ec == std::errc::result_out_of_range) {
        const long long magnitude =
            (significantInteger > 0 ? significantInteger : -leadingFractionZeros) + exponent;
        if (magnitude <= 0) {
            return 0.0;  // too small for a double: it rounds to 0 anyway
        }
        return std::nullopt;
    }
    if (ec != std::errc()) {
        return 0.0;
    }
    return value;
}

std::optional<int16_t> ToInt16(const QString& text) {
    return toInteger<int16_t>(text);
}

std::optional<int32_t> ToInt32(const QString& text) {
    return toInteger<int32_t>(text);
}

QString DateText(const QDate& day, const QLocale& locale) {
    if (!day.isValid()) {
        return QString();
    }
    // Many short forms have a two-digit year ("M/d/yy"); four digits keep 2026 from reading back as 1926.
    return locale.toString(day, widenYear(locale.dateFormat(QLocale::ShortFormat)));
}

std::optional<QDate> ParseDate(const QString& text, const QLocale& locale, const QDate& today) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    QStringList formats{shortFormat, widenYear(shortFormat), locale.dateFormat(QLocale::LongFormat)};
    formats.removeDuplicates();

    // The whole text first, then shorter heads cut at blanks, so that a time of day after the date goes.
    // A date in any of the forms is a few words: only heads of the first few words are tried, so that a
    // long text of many words costs no more than a short one.
    constexpr size_t kMaxWords = 8;
    std::vector<qsizetype> cuts;
    for (qsizetype i = 1; i < trimmed.size() && cuts.size() < kMaxWords; ++i) {
        if (trimmed.at(i).isSpace() && !trimmed.at(i - 1).isSpace()) {
            cuts.push_back(i);
        }
    }
    QStringList heads{trimmed};
    for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
        heads << trimmed.left(*cut);
    }
    for (const QString& head : heads) {
        for (const QString& format : formats) {
            const QDate date = locale.toDate(head, format);
            if (date.isValid()) {
                bool twoDigitYear = false;
                widenYear(format, &twoDigitYear);
                return twoDigitYear ? fixCentury(date, today) : std::optional<QDate>(date);
            }
        }
        QDate iso = QDate::fromString(head, Qt::ISODate);
        if (!iso.isValid()) {
            iso = QDateTime::fromString(head, Qt::ISODate).date();
        }
        if (iso.isValid()) {
            return iso;
        }
    }
    return std::nullopt;
}

}  // namespace settingstext

namespace {

// One key's stored text as LoadSettings sees it: the key's default when it is absent or overlong.
class StoredText {
  public:
    StoredText(SettingsStore& store, QString key, QString defaultText)
        : store_(store), key_(std::move(key)), default_(std::move(defaultText)) {}
    // One read of the store.
    QString read() const { return readText(store_, key_, default_); }
    const QString& defaultText() const { return default_; }
    // The stored text, or `absent` when the key is not there.
    QString readOr(const QString& absent) const { return readText(store_, key_, absent); }

  private:
    SettingsStore& store_;
    QString key_;
    QString default_;
};

// A 16-bit number. A stored number outside the range keeps the key's default rather than wrapping.
template <int16_t AppState::*Field>
void loadInt16(AppContext& app, const StoredText& stored) {
    app.state.*Field =
        settingstext::ToInt16(stored.read()).value_or(*settingstext::ToInt16(stored.defaultText()));
}
// Written with a sign position: " 1", "-1".
template <int16_t AppState::*Field>
QString signedNumber(const AppContext& app) {
    return Str(app.state.*Field);
}
// Written plain: "1".
template <int16_t AppState::*Field>
QString plainNumber(const AppContext& app) {
    return QString::number(app.state.*Field);
}

template <typename ModeType, ModeType AppState::*Field>
void loadMode(AppContext& app, const StoredText& stored) {
    app.state.*Field = ModeType::fromText(stored.read());
}
template <typename ModeType, ModeType AppState::*Field>
QString saveMode(const AppContext& app) {
    return (app.state.*Field).text();
}

void loadDate(AppContext& app, const StoredText& stored) {
    const QDate today = app.clock().today();
    if (stored.read().isEmpty()) {
        app.state.gLastChange = today;
        return;
    }
    const QString text = stored.read();
    const QLocale locale;
    // What the last run wrote, today's date or yesterday's for a daily run, is known by writing those
    // two dates the same way: the locale's date parser (costly to set up) reads the rest.
    for (const QDate& day : {today, today.addDays(-1)}) {
        if (text == settingstext::DateText(day, locale)) {
            app.state.gLastChange = day;
            return;
        }
    }
    // A date that cannot be read keeps the default, today, as a missing one does.
    app.state.gLastChange = settingstext::ParseDate(text, locale, today).value_or(today);
}

void loadDatabase(AppContext& app, const StoredText& stored) {
    // Every save writes "DB": without it, no run has kept settings yet.
    const QString absent = QStringLiteral("\x01absent");
    const QString db = stored.readOr(absent);
    app.state.settingsFound = db != absent;
    app.gSig.DBFileName = app.state.settingsFound ? db : stored.defaultText();
    if (app.gSig.DBFileName.isEmpty()) {
        // The default file itself: its name in lower case is the same file only where names
        // ignore letter case.
        app.gSig.DBFileName = stored.defaultText();
    }
}

// The other signature files as one value: a JSON list of {"name", "template", "output", "crlf"}.
// What cannot be read as such is no list.
void loadOtherSignatures(AppContext& app, const StoredText& stored) {
    std::vector<OtherSignature> list;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.read().toUtf8());
    for (const QJsonValue& value : doc.array()) {
        const QJsonObject o = value.toObject();
        OtherSignature s{
            o.value(QStringLiteral("name")).toString(), o.value(QStringLiteral("template")).toString(),
            o.value(QStringLiteral("output")).toString(), o.value(QStringLiteral("crlf")).toBool()};
        if (!s.name.isEmpty() && !s.templateFile.isEmpty() && !s.outputFile.isEmpty()) {
            list.push_back(s);
        }
    }
    app.state.otherSignatures = list;
}

QString saveOtherSignatures(const AppContext& app) {
    if (app.state.otherSignatures.empty()) {
        return QString();
    }
    QJsonArray array;
    for (const OtherSignature& s : app.state.otherSignatures) {
        array.append(QJsonObject{{QStringLiteral("name"), s.name},
                                 {QStringLiteral("template"), s.templateFile},
                                 {QStringLiteral("output"), s.outputFile},
                                 {QStringLiteral("crlf"), s.windowsLineEndings}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void loadWindowPlace(AppContext& app, const StoredText& stored) {
    const QStringList parts = stored.read().split(u' ', Qt::SkipEmptyParts);
    WindowPlace place;
    bool ok = parts.size() == 4;
    double* fields[] = {&place.left, &place.top, &place.width, &place.height};
    for (qsizetype i = 0; ok && i < 4; ++i) {
        *fields[i] = parts[i].toDouble(&ok);
        ok = ok && std::isfinite(*fields[i]) && std::abs(*fields[i]) < 1e7;
    }
    // Anything else is damage: the window opens as it would the first time.
    app.state.mainWindowPlace = ok && !place.isEmpty() ? place : WindowPlace{};
}

QString saveWindowPlace(const AppContext& app) {
    const FrmMain& f = app.frmMain;
    const WindowPlace place = f.hasBeenShown()
                                  ? WindowPlace{f.left(), f.top(), f.clientWidth(), f.clientHeight()}
                                  : app.state.mainWindowPlace;
    if (place.isEmpty()) {
        return QString();
    }
    return QStringLiteral("%1 %2 %3 %4")
        .arg(std::lround(place.left))
        .arg(std::lround(place.top))
        .arg(std::lround(place.width))
        .arg(std::lround(place.height));
}

// One stored setting: its key, where LoadSettings reads it, its default on reading, and how its text
// becomes state and back. A default `inProgramDir` is a file name in the program directory.
struct SettingRow {
    const char* key;
    int readOrder;
    const char* defaultText;
    bool inProgramDir;
    void (*load)(AppContext& app, const StoredText& stored);
    QString (*save)(const AppContext& app);
};

// Every setting, once, in the order SaveSettings writes them. Adding a setting is adding a row.
// clang-format off
const SettingRow kSettings[] = {
    {"NoTag",      3, "1",            false, loadInt16<&AppState::gNoTag>,      signedNumber<&AppState::gNoTag>},
    {"Interval",   2, "0",            false, loadInt16<&AppState::gInterval>,   signedNumber<&AppState::gInterval>},
    {"Alert",     10, "0",            false, loadInt16<&AppState::gAlert>,      plainNumber<&AppState::gAlert>},
    {"Filename",   9, "",             false,
     [](AppContext& app, const StoredText& stored) { app.gSig.SigFileName = stored.read(); },
     [](const AppContext& app) { return app.gSig.SigFileName; }},
    {"Sequencer",  4, "Static",       false, loadMode<SequencerMode, &AppState::gSequencer>,
                                             saveMode<SequencerMode, &AppState::gSequencer>},
    {"Frequency",  5, "Daily",        false, loadMode<FrequencyMode, &AppState::gFrequency>,
                                             saveMode<FrequencyMode, &AppState::gFrequency>},
    {"Date",       6, "",             false, loadDate,
     [](const AppContext& app) { return settingstext::DateText(app.state.gLastChange, QLocale()); }},
    {"DB",         1, "Pemlyn32.mdb", true,  loadDatabase,
     [](const AppContext& app) { return app.gSig.DBFileName; }},
    {"Record",     7, "0",            false,
     [](AppContext& app, const StoredText& stored) {
         // Out of range keeps the default, 0.
         app.state.gRecord = settingstext::ToInt32(stored.read()).value_or(0);
     },
     [](const AppContext& app) { return Str(app.state.gRecord); }},
    {"Terminate",  8, "1",            false, loadInt16<&AppState::gTerminate>,  signedNumber<&AppState::gTerminate>},
    {"Spawn",     11, "1",            false, loadInt16<&AppState::gSpawn>,      signedNumber<&AppState::gSpawn>},
    {"Program",   12, "",             false,
     [](AppContext& app, const StoredText& stored) { app.state.gSpawnProgram = SplitPath(stored.read()); },
     [](const AppContext& app) { return app.state.gSpawnProgram.FullPath; }},
    {"WindowsLineEndings", 13, kDefaultWindowsLineEndings ? "-1" : "0", false,
     loadInt16<&AppState::gWindowsLineEndings>, signedNumber<&AppState::gWindowsLineEndings>},
    // Not one of the classic keys: the moment of the last change, which "Variable" counts from in
    // every run, command-line runs included. Absent or unreadable: unknown.
    {"LastChangeTime", 14, "",        false,
     [](AppContext& app, const StoredText& stored) {
         app.state.lastChangeTime = QDateTime::fromString(stored.read(), Qt::ISODate);
     },
     [](const AppContext& app) {
         const QDateTime& t = app.state.lastChangeTime;
         return t.isValid() ? t.toUTC().toString(Qt::ISODate) : QString();
     }},
    // Not one of the classic keys: the main window's place and the size of its client area, in
    // twips ("left top width height"), as a shown window last had them. A run that showed no window
    // keeps what was there.
    {"MainWindow", 15, "",            false, loadWindowPlace, saveWindowPlace},
    // Not one of the classic keys either: Options | Other Signature Files...
    {"OtherSignatures", 16, "",       false, loadOtherSignatures, saveOtherSignatures},
};
// clang-format on

QString defaultOf(const SettingRow& row, const AppContext& app) {
    if (*row.defaultText == '\0') {
        return QString();
    }
    const QString text = QLatin1String(row.defaultText);
    return row.inProgramDir ? app.programDir + u'/' + text : text;
}

}  // namespace

void LoadSettings(AppContext& app) {
    std::vector<const SettingRow*> rows;
    for (const SettingRow& row : kSettings) {
        rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(),
              [](const SettingRow* a, const SettingRow* b) { return a->readOrder < b->readOrder; });
    for (const SettingRow* row : rows) {
        row->load(app, StoredText(app.settings(), QLatin1String(row->key), defaultOf(*row, app)));
    }
    app.state.settingsLoaded = true;
}

std::vector<std::pair<QString, QString>> StoredSettings(const AppContext& app) {
    std::vector<std::pair<QString, QString>> values;
    for (const SettingRow& row : kSettings) {
        values.emplace_back(QLatin1String(row.key), row.save(app));
    }
    return values;
}

bool SaveSettings(AppContext& app) {
    return SaveSettingValues(app, StoredSettings(app));
}

bool SaveSettingValues(AppContext& app, const std::vector<std::pair<QString, QString>>& values) {
    try {
        app.settings().SaveSection(kApp, kSection, values);
        return true;
    } catch (const PemlynError& e) {
        // Said once, not for each key: the user must know that the settings were not kept.
        app.dialogs().MsgBox(QStringLiteral("Your settings could not be saved: ") + e.description() + u'.',
                             mb::Critical, QStringLiteral("Pemlyn Error # ") + QString::number(e.number()));
        return false;
    }
}

void mnuFileSaveSettings_Click(AppContext& app) {
    const bool kept = SaveSettings(app);
    StatusBarState& bar = app.frmMain.sbTop;
    const int notes = bar.messageCount();
    app.gSig.SaveSig();
    if (kept) {
        // One note for both: the signature's own would hide that the settings were kept.
        bar.showMessage(bar.messageCount() != notes
                            ? QStringLiteral("Settings saved; signature saved to ") + app.gSig.SigFileName
                            : QStringLiteral("Settings saved"));
    }
}

}  // namespace pemlyn
