/*
 * Holds the fixed conventions of the supported locales and the thread's current choice among them,
 * and writes a date serial through a picture such as "dd/MM/yyyy". Each LocaleDef maps an id and a
 * lower-case name to one shared LocaleFormats, so several ids can point at one set, and findLocale
 * searches that table in order. currentLocale reads a per-thread pointer that starts at en-US;
 * LocaleScope swaps it for a block and puts back the one before on exit. formatDatePicture splits
 * a serial into calendar parts once, then walks the picture, copying quoted text and other
 * characters and expanding each run of a picture letter through field.
 */
#include "platform/automation/Locale.h"

#include <cmath>
#include <cstdio>

#include "platform/automation/Variant.h"

namespace automation {

namespace {

// Month names are indexed 0 to 11 and day names 0 to 6 from Sunday, the order field uses with
// month - 1 and weekdayIndex.
const char* const kEnMonths[] = { "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December" };
const char* const kEnMonthsShort[]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
const char* const kEnDays[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
const char* const kEnDaysShort[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };

const char* const kDeMonths[] = { "Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
    "Oktober", "November", "Dezember" };
const char* const kDeMonthsShort[]
    = { "Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez" };
const char* const kDeDays[] = { "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag" };
const char* const kDeDaysShort[] = { "So", "Mo", "Di", "Mi", "Do", "Fr", "Sa" };

const char* const kFrMonths[] = { "janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
    "octobre", "novembre", "décembre" };
const char* const kFrMonthsShort[]
    = { "janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc." };
const char* const kFrDays[] = { "dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi" };
const char* const kFrDaysShort[] = { "dim.", "lun.", "mar.", "mer.", "jeu.", "ven.", "sam." };

const char* const kEsMonths[] = { "enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto",
    "septiembre", "octubre", "noviembre", "diciembre" };
const char* const kEsMonthsShort[]
    = { "ene.", "feb.", "mar.", "abr.", "may.", "jun.", "jul.", "ago.", "sept.", "oct.", "nov.", "dic." };
const char* const kEsDays[] = { "domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado" };
const char* const kEsDaysShort[] = { "dom.", "lun.", "mar.", "mié.", "jue.", "vie.", "sáb." };

const char* const kItMonths[] = { "gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto",
    "settembre", "ottobre", "novembre", "dicembre" };
const char* const kItMonthsShort[]
    = { "gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic" };
const char* const kItDays[] = { "domenica", "lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato" };
const char* const kItDaysShort[] = { "dom", "lun", "mar", "mer", "gio", "ven", "sab" };

const char* const kNlMonths[] = { "januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus",
    "september", "oktober", "november", "december" };
const char* const kNlMonthsShort[]
    = { "jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec" };
const char* const kNlDays[] = { "zondag", "maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag" };
const char* const kNlDaysShort[] = { "zo", "ma", "di", "wo", "do", "vr", "za" };

const char* const kJaMonths[]
    = { "1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月" };
const char* const kJaDays[] = { "日曜日", "月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日" };
const char* const kJaDaysShort[] = { "日", "月", "火", "水", "木", "金", "土" };

// The fr-FR group separator; parseNumber compares separators as whole strings, so its two bytes
// match as one separator.
constexpr const char* kNoBreakSpace = "\xC2\xA0";

// Fields follow LocaleFormats in order: decimal, group separator, short and long date, long time,
// AM, PM, currency symbol, positive and negative currency pictures, currency digits, then the four
// name tables. Locales with empty AM and PM texts write nothing for a tt field.
const LocaleFormats kEnUs { '.', ",", "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm:ss tt", "AM", "PM", "$", "$n", "($n)", 2,
    kEnMonths, kEnMonthsShort, kEnDays, kEnDaysShort };
const LocaleFormats kEnGb { '.', ",", "dd/MM/yyyy", "dd MMMM yyyy", "HH:mm:ss", "AM", "PM", "£", "$n", "-$n", 2,
    kEnMonths, kEnMonthsShort, kEnDays, kEnDaysShort };
const LocaleFormats kDeDe { ',', ".", "dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm:ss", "", "", "€", "n $", "-n $", 2,
    kDeMonths, kDeMonthsShort, kDeDays, kDeDaysShort };
const LocaleFormats kFrFr { ',', kNoBreakSpace, "dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm:ss", "", "", "€", "n $",
    "-n $", 2, kFrMonths, kFrMonthsShort, kFrDays, kFrDaysShort };
const LocaleFormats kEsEs { ',', ".", "dd/MM/yyyy", "dddd, d' de 'MMMM' de 'yyyy", "H:mm:ss", "", "", "€", "n $",
    "-n $", 2, kEsMonths, kEsMonthsShort, kEsDays, kEsDaysShort };
const LocaleFormats kItIt { ',', ".", "dd/MM/yyyy", "dddd d MMMM yyyy", "HH:mm:ss", "", "", "€", "n $", "-n $", 2,
    kItMonths, kItMonthsShort, kItDays, kItDaysShort };
const LocaleFormats kNlNl { ',', ".", "d-M-yyyy", "dddd d MMMM yyyy", "HH:mm:ss", "", "", "€", "$ n", "$ -n", 2,
    kNlMonths, kNlMonthsShort, kNlDays, kNlDaysShort };
// ja-jp passes its full month names as the short ones too, so MMM and MMMM write the same text,
// and it keeps no currency decimals.
const LocaleFormats kJaJp { '.', ",", "yyyy/MM/dd", "yyyy'年'M'月'd'日'", "H:mm:ss", "午前", "午後", "¥", "$n", "-$n",
    0, kJaMonths, kJaMonths, kJaDays, kJaDaysShort };

// The ids a script may set. Those without conventions of their own are
// accepted so that scripts which set them keep running; their texts follow
// en-US.
constexpr LocaleDef kLocales[] = {
    { 1033, "en-us", &kEnUs },
    { 2057, "en-gb", &kEnGb },
    { 1031, "de-de", &kDeDe },
    { 1036, "fr-fr", &kFrFr },
    { 3082, "es-es", &kEsEs },
    { 1034, "es-es_tradnl", &kEsEs },
    { 1040, "it-it", &kItIt },
    { 1043, "nl-nl", &kNlNl },
    { 1041, "ja-jp", &kJaJp },
    { 3081, "en-au", &kEnUs },
    { 4105, "en-ca", &kEnUs },
    { 2055, "de-ch", &kEnUs },
    { 3079, "de-at", &kEnUs },
    { 2060, "fr-be", &kEnUs },
    { 3084, "fr-ca", &kEnUs },
    { 1046, "pt-br", &kEnUs },
    { 2070, "pt-pt", &kEnUs },
    { 1049, "ru-ru", &kEnUs },
    { 1045, "pl-pl", &kEnUs },
    { 1053, "sv-se", &kEnUs },
    { 1030, "da-dk", &kEnUs },
    { 1044, "nb-no", &kEnUs },
    { 1035, "fi-fi", &kEnUs },
    { 1029, "cs-cz", &kEnUs },
    { 1038, "hu-hu", &kEnUs },
    { 1055, "tr-tr", &kEnUs },
    { 1032, "el-gr", &kEnUs },
    { 2052, "zh-cn", &kEnUs },
    { 1028, "zh-tw", &kEnUs },
    { 1042, "ko-kr", &kEnUs },
};

// Each thread has its own pointer, so a locale set by a run on one thread does not change
// conversions on another; whatever it points at must outlive its use.
thread_local const LocaleFormats* t_current = &kEnUs;

constexpr int kDaysPerWeek = 7;
constexpr int kSaturday = 6; // the weekday of serial 0, 30 December 1899

// Serial 0 is a Saturday, so the day count shifted by six, modulo seven, gives an index from
// Sunday. trunc takes the whole-day part toward zero, and the double modulo keeps negative counts
// in range: d = 1 gives (1 + 6) % 7 = 0, Sunday; d = -1 gives ((-1 % 7 + 7) % 7 + 6) % 7 = 5,
// Friday.
int weekdayIndex(double d)
{
    const int64_t days = int64_t(std::trunc(d));
    return int(((days % kDaysPerWeek + kDaysPerWeek) % kDaysPerWeek + kSaturday) % kDaysPerWeek);
}

// Calendar parts of one serial, filled once per picture so every field reads them without
// splitting the serial again.
struct DateParts {
    int year, month, day, hour, minute, second, weekday;
};

// One field of a picture: `letter` repeated `count` times.
std::string field(char letter, size_t count, const DateParts& p, const LocaleFormats& l)
{
    char buf[16];
    // number writes v padded to two digits when twoDigits is set, else with as many digits as it
    // needs; buf holds any int.
    auto number = [&](int v, bool twoDigits) {
        std::snprintf(buf, sizeof buf, twoDigits ? "%02d" : "%d", v);
        return std::string(buf);
    };
    switch (letter) {
    // Four or more d write the full weekday name, three the short one, one or two the day of the
    // month; M uses the same counts for months.
    case 'd':
        if (count >= 4)
            return l.days[p.weekday];
        if (count == 3)
            return l.daysShort[p.weekday];
        return number(p.day, count == 2);
    case 'M':
        if (count >= 4)
            return l.months[p.month - 1];
        if (count == 3)
            return l.monthsShort[p.month - 1];
        return number(p.month, count == 2);
    case 'y':
        // Up to two y write the year modulo 100 padded to two digits, so 2005 gives "05"; three or
        // more write the full year.
        return count <= 2 ? number(p.year % 100, true) : number(p.year, false);
    case 'h':
        // The 12-hour clock writes hour 0 as 12 and hour 13 as 1.
        return number(p.hour % 12 == 0 ? 12 : p.hour % 12, count >= 2);
    case 'H':
        return number(p.hour, count >= 2);
    case 'm':
        return number(p.minute, count >= 2);
    case 's':
        return number(p.second, count >= 2);
    case 't':
        // A run of t of any length writes the whole designator.
        return p.hour < 12 ? l.am : l.pm;
    default:
        return std::string(count, letter);
    }
}

// Only these letters start a field; every other character, including bytes of UTF-8 text in a
// picture, is copied as it stands.
bool isPictureLetter(char c)
{
    return c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't';
}

} // namespace

// Searches the table in order; the ids are distinct, so the first match is the only one.
const LocaleDef* findLocale(int32_t id)
{
    for (const LocaleDef& l : kLocales)
        if (l.id == id)
            return &l;
    return nullptr;
}

// The name is lowered in ASCII only before comparing, so "DE-de" finds de-de.
const LocaleDef* findLocale(std::string_view name)
{
    const std::string lower = lowerAscii(name);
    for (const LocaleDef& l : kLocales)
        if (lower == l.name)
            return &l;
    return nullptr;
}

const LocaleFormats& currentLocale()
{
    return *t_current;
}

const LocaleFormats& englishUs()
{
    return kEnUs;
}

void setCurrentLocale(const LocaleFormats& formats)
{
    t_current = &formats;
}

// The previous formats are taken before switching, so nested scopes restore in reverse order as
// they are destroyed, and a setCurrentLocale inside the scope is undone at its end.
LocaleScope::LocaleScope(const LocaleFormats& formats)
    : previous_(*t_current)
{
    t_current = &formats;
}

LocaleScope::~LocaleScope()
{
    t_current = &previous_;
}

// Case matters: M is month and m minute, so "MM/mm" writes month then minute. A quote starts
// literal text running to the next quote, or to the end when there is none; in es-ES, "d' de
// 'MMMM" on 5 March writes "5 de marzo", and two quotes in a row copy nothing.
std::string formatDatePicture(double d, std::string_view picture, const LocaleFormats& locale)
{
    DateParts p {};
    partsFromDate(d, p.year, p.month, p.day, p.hour, p.minute, p.second);
    p.weekday = weekdayIndex(d);
    std::string out;
    for (size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            const size_t end = picture.find('\'', i + 1);
            const size_t stop = end == std::string_view::npos ? picture.size() : end;
            out.append(picture.substr(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (isPictureLetter(c)) {
            // A run of one letter is one field whose count is the run's length: "yyyy" is a single
            // field of four.
            size_t j = i;
            while (j < picture.size() && picture[j] == c)
                ++j;
            out += field(c, j - i, p, locale);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace automation
