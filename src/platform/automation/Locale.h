// The conventions that number and date texts follow: decimal and group
// separators, date order and pictures, names of months and days, currency.
// Conversions between text and values use the current locale of the thread;
// it starts as en-US whatever the machine's, and a script engine changes it
// for the length of a run (SetLocale).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace automation {

struct LocaleFormats {
    char decimal;
    const char* thousands; // may be more than one byte (a no-break space)
    // Pictures: d dd ddd dddd, M MM MMM MMMM, yy yyyy, h hh H HH, mm, ss,
    // tt (AM/PM), 'quoted text'.
    const char* shortDate;
    const char* longDate;
    const char* longTime;
    const char* am;
    const char* pm;
    // Currency pictures: '$' the symbol, 'n' the number.
    const char* currencySymbol;
    const char* currencyPositive;
    const char* currencyNegative;
    int currencyDigits;
    const char* const* months; // twelve full names
    const char* const* monthsShort;
    const char* const* days; // seven, from Sunday
    const char* const* daysShort;
};

struct LocaleDef {
    int32_t id;
    const char* name; // lower case, "en-us"
    const LocaleFormats* formats;
};

constexpr int32_t kEnglishUs = 1033;

// The locale of an id or a name ("de-de", any case); null when unknown.
const LocaleDef* findLocale(int32_t id);
const LocaleDef* findLocale(std::string_view name);

const LocaleFormats& currentLocale();
const LocaleFormats& englishUs();
void setCurrentLocale(const LocaleFormats& formats);

// Sets the current locale for a scope and restores the one before.
class LocaleScope {
public:
    explicit LocaleScope(const LocaleFormats& formats);
    ~LocaleScope();
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    const LocaleFormats& previous_;
};

// A date serial written with a picture of the given locale.
std::string formatDatePicture(double d, std::string_view picture, const LocaleFormats& locale);

} // namespace automation
