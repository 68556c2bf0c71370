#pragma once
// Reading and writing the settings that outlive a run (module AppMain).
#include <QDate>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace pemlyn {

class AppContext;

// Reads the keys into the state, each with its default; a value longer than 4096 characters
// reads as the default too. Shows nothing, never fails.
void LoadSettings(AppContext& app);
// Writes the keys from the state, one write each. When the store cannot be written, stops and
// says so in one box; never fails. True when they were written.
bool SaveSettings(AppContext& app);
// Every key and its text as SaveSettings writes them, in its order.
std::vector<std::pair<QString, QString>> StoredSettings(const AppContext& app);
// Writes these keys, as SaveSettings writes all of them (one box when the store cannot be written).
bool SaveSettingValues(AppContext& app, const std::vector<std::pair<QString, QString>>& values);
// File menu "Save Settings": the settings, then the signature.
void mnuFileSaveSettings_Click(AppContext& app);

// The conversions between stored text and state, for the settings and their tests.
namespace settingstext {

// The number at the start of the text, the way the classic Val reads it: leading blanks (space, tab,
// line breaks) skipped, an optional sign, digits with an optional decimal point, an optional exponent
// ("1e2", "1D2"). Text that does not begin with a number gives 0. Blanks inside the number and "&H"
// prefixes are not read. Empty when the number is too large for a double.
std::optional<double> LeadingNumber(const QString& text);
// LeadingNumber rounded to the nearest whole number, halves to the even one; empty when the result
// lies outside the integer's range.
std::optional<int16_t> ToInt16(const QString& text);
std::optional<int32_t> ToInt32(const QString& text);

// The day in the locale's short date form, the year always in four digits so that it reads back
// the same in any century. An invalid date gives "".
QString DateText(const QDate& day, const QLocale& locale);
// The day of a stored date: the locale's short form (with a two- or four-digit year), its long form,
// or ISO 8601; a time of day after the date is dropped. A two-digit year is put in the hundred years
// that ends twenty years after `today`. Empty when nothing fits.
std::optional<QDate> ParseDate(const QString& text, const QLocale& locale, const QDate& today);

}  // namespace settingstext

}  // namespace pemlyn
