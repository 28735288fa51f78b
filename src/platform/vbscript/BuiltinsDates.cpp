// The library's date and time functions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "platform/automation/Creation.h"
#include "platform/automation/Locale.h"
#include "platform/vbscript/Library.h"
#include "platform/vbscript/Nodes.h"
#include "platform/vbscript/Text.h"

namespace vbs::library {

// ---- dates ----

double nowLocal()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    time_t t = tv.tv_sec;
    tm lt;
    localtime_r(&t, &lt);
    double d = dateFromParts(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    return d + (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) / 86400.0;
}

double secondsSinceMidnight()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    time_t t = tv.tv_sec;
    tm lt;
    localtime_r(&t, &lt);
    return lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec + tv.tv_usec / 1e6;
}

Variant fnNow(Frame&, Variant*, int)
{
    return Variant::date(nowLocal());
}
Variant fnDate(Frame&, Variant*, int)
{
    return Variant::date(std::floor(nowLocal()));
}
Variant fnTime(Frame&, Variant*, int)
{
    double d = nowLocal();
    return Variant::date(d - std::floor(d));
}
Variant fnTimer(Frame&, Variant*, int)
{
    return Variant::single(float(std::floor(secondsSinceMidnight() * 100.0) / 100.0));
}

struct Parts {
    int y, m, d, h, mi, s;
};
Parts partsOf(double date)
{
    Parts p;
    partsFromDate(date, p.y, p.m, p.d, p.h, p.mi, p.s);
    return p;
}
double dateArg(const Variant& v)
{
    Variant x = val(v);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    return x.toDate();
}

Variant datePart(const Variant& v, int which)
{
    Variant x = val(v);
    if (x.isNull())
        return x;
    Parts p = partsOf(x.toDate());
    int r = which == 0 ? p.y : which == 1 ? p.m : which == 2 ? p.d : which == 3 ? p.h : which == 4 ? p.mi : p.s;
    return Variant::integer(int16_t(r));
}
Variant fnYear(Frame&, Variant* a, int)
{
    return datePart(a[0], 0);
}
Variant fnMonth(Frame&, Variant* a, int)
{
    return datePart(a[0], 1);
}
Variant fnDay(Frame&, Variant* a, int)
{
    return datePart(a[0], 2);
}
Variant fnHour(Frame&, Variant* a, int)
{
    return datePart(a[0], 3);
}
Variant fnMinute(Frame&, Variant* a, int)
{
    return datePart(a[0], 4);
}
Variant fnSecond(Frame&, Variant* a, int)
{
    return datePart(a[0], 5);
}

int weekdayOf(double date, int firstDay)
{
    int64_t days = int64_t(std::floor(date));
    int sundayBased = int(((days % 7) + 7 + 6) % 7); // 0 = Sunday
    if (firstDay == 0)
        firstDay = 1;
    return (sundayBased - (firstDay - 1) + 7) % 7 + 1;
}

Variant fnWeekday(Frame&, Variant* a, int n)
{
    Variant x = val(a[0]);
    if (x.isNull())
        return x;
    int fd = has(a, n, 1) ? int(lng(a[1])) : 1;
    if (fd < 0 || fd > 7)
        raise(VbsError::InvalidProcedureCall);
    return Variant::integer(int16_t(weekdayOf(x.toDate(), fd)));
}

Variant fnMonthName(Frame&, Variant* a, int n)
{
    long m = lng(a[0]);
    if (m < 1 || m > 12)
        raise(VbsError::InvalidProcedureCall);
    bool abbr = has(a, n, 1) && val(a[1]).toBool();
    const automation::LocaleFormats& locale = automation::currentLocale();
    return ret((abbr ? locale.monthsShort : locale.months)[m - 1]);
}
Variant fnWeekdayName(Frame&, Variant* a, int n)
{
    long d = lng(a[0]);
    bool abbr = has(a, n, 1) && val(a[1]).toBool();
    long fd = has(a, n, 2) ? lng(a[2]) : 1;
    if (fd == 0)
        fd = 1;
    if (d < 1 || d > 7 || fd < 1 || fd > 7)
        raise(VbsError::InvalidProcedureCall);
    const automation::LocaleFormats& locale = automation::currentLocale();
    return ret((abbr ? locale.daysShort : locale.days)[(d - 1 + fd - 1) % 7]);
}

int fixYear(long y)
{
    return y >= 0 && y < 30 ? int(2000 + y) : y >= 30 && y < 100 ? int(1900 + y) : int(y);
}

Variant fnDateSerial(Frame&, Variant* a, int)
{
    if (anyNull(a, 3))
        raise(VbsError::InvalidUseOfNull);
    double d = dateFromParts(fixYear(lng(a[0])), int(lng(a[1])), int(lng(a[2])));
    if (d < -657434.0 || d >= 2958466.0)
        raise(VbsError::InvalidProcedureCall);
    return Variant::date(d);
}
Variant fnTimeSerial(Frame&, Variant* a, int)
{
    if (anyNull(a, 3))
        raise(VbsError::InvalidUseOfNull);
    double secs = double(lng(a[0])) * 3600 + double(lng(a[1])) * 60 + double(lng(a[2]));
    double d = secs / 86400.0;
    // Negative times count back from midnight of 30 December 1899.
    if (d < 0) {
        double day = std::floor(d);
        d = day - (d - day);
    }
    return Variant::date(d);
}
// DateValue and TimeValue read a text or take a date; Null is 94, a number 13.
double dateOrText(const Variant& v)
{
    Variant x = val(v);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    if (!x.isString() && x.type() != vtDate)
        raise(VbsError::TypeMismatch);
    return x.toDate();
}
Variant fnDateValue(Frame&, Variant* a, int)
{
    return Variant::date(std::trunc(dateOrText(a[0])));
}
Variant fnTimeValue(Frame&, Variant* a, int)
{
    double d = dateOrText(a[0]);
    return Variant::date(std::fabs(d - std::trunc(d)));
}

std::string intervalArg(const Variant& v)
{
    return lowerAscii(str(v));
}

Variant fnDateAdd(Frame&, Variant* a, int)
{
    std::string iv = intervalArg(a[0]);
    if (a[1].isNull() || a[2].isNull())
        raise(VbsError::InvalidUseOfNull);
    double n = num(a[1]);
    double d = dateArg(a[2]);
    long k = long(std::trunc(n));
    double r;
    if (iv == "yyyy" || iv == "q" || iv == "m") {
        long months = iv == "yyyy" ? k * 12 : iv == "q" ? k * 3 : k;
        Parts p = partsOf(d);
        int y = p.y + int((p.m - 1 + months) >= 0 ? (p.m - 1 + months) / 12 : -((11 - (p.m - 1 + months)) / 12));
        int m = int(((p.m - 1 + months) % 12 + 12) % 12) + 1;
        static const int md[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
        int last = md[m - 1] + ((m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) ? 1 : 0);
        double day = dateFromParts(y, m, std::min(p.d, last));
        double time = std::fabs(d - std::trunc(d));
        r = day + (day < 0 ? -time : time);
    } else if (iv == "y" || iv == "d" || iv == "w") {
        r = d + double(k);
    } else if (iv == "ww") {
        r = d + double(k) * 7;
    } else if (iv == "h") {
        r = d + n / 24.0;
    } else if (iv == "n") {
        r = d + n / 1440.0;
    } else if (iv == "s") {
        r = d + n / 86400.0;
    } else {
        raise(VbsError::InvalidProcedureCall);
    }
    if (r < -657434.0 || r >= 2958466.0)
        raise(VbsError::InvalidProcedureCall);
    return Variant::date(r);
}

int64_t floorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

int64_t secondsOf(double d)
{
    // A date's instant in seconds, keeping the time part's sign rule.
    double whole = std::trunc(d);
    double frac = std::fabs(d - whole);
    return int64_t(whole) * 86400 + int64_t(std::nearbyint(frac * 86400.0));
}

// The first day of the week (0 the system's, 1 Sunday .. 7) and the first
// week of the year (0 the system's .. 3) arguments.
int weekArg(Variant* a, int n, int i, int largest)
{
    if (!has(a, n, i))
        return 1;
    Variant v = val(a[i]);
    if (v.isNull())
        raise(VbsError::InvalidUseOfNull);
    long k = v.toLong();
    if (k < 0 || k > largest)
        raise(VbsError::InvalidProcedureCall);
    return k == 0 ? 1 : int(k);
}
constexpr int kLastWeekday = 7, kLastFirstWeek = 3;

Variant fnDateDiff(Frame&, Variant* a, int n)
{
    std::string iv = intervalArg(a[0]);
    const int fd = weekArg(a, n, 3, kLastWeekday);
    weekArg(a, n, 4, kLastFirstWeek);
    if (a[1].isNull() || a[2].isNull())
        return Variant::null();
    double d1 = dateArg(a[1]), d2 = dateArg(a[2]);
    Parts p1 = partsOf(d1), p2 = partsOf(d2);
    int64_t r;
    if (iv == "yyyy")
        r = p2.y - p1.y;
    else if (iv == "q")
        r = (p2.y * 4 + (p2.m - 1) / 3) - (p1.y * 4 + (p1.m - 1) / 3);
    else if (iv == "m")
        r = (p2.y * 12 + p2.m) - (p1.y * 12 + p1.m);
    else if (iv == "y" || iv == "d")
        r = int64_t(dateFromParts(p2.y, p2.m, p2.d) - dateFromParts(p1.y, p1.m, p1.d));
    else if (iv == "w")
        r = int64_t(dateFromParts(p2.y, p2.m, p2.d) - dateFromParts(p1.y, p1.m, p1.d)) / 7;
    else if (iv == "ww") {
        int64_t a1 = int64_t(dateFromParts(p1.y, p1.m, p1.d)), a2 = int64_t(dateFromParts(p2.y, p2.m, p2.d));
        // Count the first days of the week crossed.
        int64_t off = fd - 1;
        r = floorDiv(a2 + 6 - off, 7) - floorDiv(a1 + 6 - off, 7);
    } else if (iv == "h")
        r = floorDiv(secondsOf(d2), 3600) - floorDiv(secondsOf(d1), 3600);
    else if (iv == "n")
        r = floorDiv(secondsOf(d2), 60) - floorDiv(secondsOf(d1), 60);
    else if (iv == "s")
        r = secondsOf(d2) - secondsOf(d1);
    else
        raise(VbsError::InvalidProcedureCall);
    if (r >= INT32_MIN && r <= INT32_MAX)
        return Variant::longv(int32_t(r));
    return Variant::dbl(double(r));
}

int weekOfYear(double d, int fd, int fw)
{
    Parts p = partsOf(d);
    double jan1 = dateFromParts(p.y, 1, 1);
    int wdJan1 = weekdayOf(jan1, fd); // 1..7 relative to fd
    int dayOfYear = int(std::floor(d) - jan1);
    int week = (dayOfYear + wdJan1 - 1) / 7 + 1;
    if (fw == 2 && wdJan1 > 4)
        --week;
    if (fw == 3 && wdJan1 > 1)
        --week;
    if (week < 1)
        return weekOfYear(jan1 - 1, fd, fw);
    return week;
}

Variant fnDatePart(Frame&, Variant* a, int n)
{
    std::string iv = intervalArg(a[0]);
    const int fd = weekArg(a, n, 2, kLastWeekday);
    const int fw = weekArg(a, n, 3, kLastFirstWeek);
    Variant x = val(a[1]);
    if (x.isNull())
        return x;
    double d = x.toDate();
    Parts p = partsOf(d);
    int r;
    if (iv == "yyyy")
        r = p.y;
    else if (iv == "q")
        r = (p.m - 1) / 3 + 1;
    else if (iv == "m")
        r = p.m;
    else if (iv == "y")
        r = int(std::floor(d) - dateFromParts(p.y, 1, 1)) + 1;
    else if (iv == "d")
        r = p.d;
    else if (iv == "w")
        r = weekdayOf(d, fd);
    else if (iv == "ww")
        r = weekOfYear(d, fd, fw);
    else if (iv == "h")
        r = p.h;
    else if (iv == "n")
        r = p.mi;
    else if (iv == "s")
        r = p.s;
    else
        raise(VbsError::InvalidProcedureCall);
    return Variant::integer(int16_t(r));
}

// FormatDateTime's named formats, by number: the general form, then the
// locale's long date, short date and long time pictures; the short time is
// 24-hour in every locale.
enum class DateFormat { General, LongDate, ShortDate, LongTime, ShortTime };

Variant fnFormatDateTime(Frame&, Variant* a, int n)
{
    Variant x = val(a[0]);
    if (x.isNull())
        raise(VbsError::InvalidUseOfNull);
    double d = x.toDate();
    const long fmt = has(a, n, 1) ? lng(a[1]) : 0;
    const automation::LocaleFormats& locale = automation::currentLocale();
    switch (DateFormat(fmt)) {
    case DateFormat::General:
        return ret(formatDate(d));
    case DateFormat::LongDate:
        return ret(automation::formatDatePicture(d, locale.longDate, locale));
    case DateFormat::ShortDate:
        return ret(automation::formatDatePicture(d, locale.shortDate, locale));
    case DateFormat::LongTime:
        return ret(automation::formatDatePicture(d, locale.longTime, locale));
    case DateFormat::ShortTime:
        return ret(automation::formatDatePicture(d, "HH:mm", locale));
    }
    raise(VbsError::InvalidProcedureCall);
}

} // namespace vbs::library
