// What the library's files share: argument helpers and the functions one
// section uses from another or the table of built-ins names.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/vbscript/Runtime.h"
#include "platform/vbscript/Text.h"

namespace vbs::library {

using namespace automation;

inline constexpr int32_t kMissing = int32_t(0x80020004);

inline bool has(const Variant* a, int n, int i)
{
    return i < n && !(a[i].type() == vtError && a[i].asError() == kMissing);
}

inline bool anyNull(const Variant* a, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i].isNull())
            return true;
    return false;
}

inline Variant val(const Variant& v)
{
    return v.isObject() ? defaultValue(v) : v;
}

inline std::string str(const Variant& v)
{
    return val(v).toString();
}

inline long lng(const Variant& v)
{
    return val(v).toLong();
}

inline int compareArg(const Variant* a, int n, int i)
{
    if (!has(a, n, i))
        return 0;
    long c = lng(a[i]);
    if (c < 0 || c > 2)
        raise(VbsError::InvalidProcedureCall);
    return c == 0 ? 0 : 1;
}

// A string argument with its character facts.
struct S {
    std::string own;
    std::string_view s;
    bool ascii;
    explicit S(const Variant& v)
    {
        if (v.isString()) {
            s = v.asString();
            ascii = v.isAsciiString();
        } else {
            own = val(v).toText();
            s = own;
            ascii = text::isAscii(s);
        }
    }
    size_t len() const { return text::countChars(s, ascii); }
    size_t off(size_t chars) const { return text::offsetOf(s, chars, ascii); }
};

inline Variant ret(std::string s)
{
    return Variant::str(std::move(s));
}

// A string known to be ASCII keeps that fact, so that later character-wise
// functions need not scan it.
inline Variant retAscii(std::string s, bool ascii)
{
    Variant v = Variant::str(std::move(s));
    if (ascii)
        v.markAscii();
    return v;
}

// Conversions.
Variant fnCBool(Frame&, Variant* a, int);
Variant fnCByte(Frame&, Variant* a, int);
Variant fnCCur(Frame&, Variant* a, int);
Variant fnCDate(Frame&, Variant* a, int);
Variant fnCDbl(Frame&, Variant* a, int);
Variant fnCInt(Frame&, Variant* a, int);
Variant fnCLng(Frame&, Variant* a, int);
Variant fnCSng(Frame&, Variant* a, int);
Variant fnCStr(Frame&, Variant* a, int);
Variant fnHex(Frame&, Variant* a, int);
Variant fnOct(Frame&, Variant* a, int);
Variant fnFix(Frame&, Variant* a, int);
Variant fnInt(Frame&, Variant* a, int);
Variant fnAbs(Frame&, Variant* a, int);
Variant fnSgn(Frame&, Variant* a, int);
Variant fnRound(Frame&, Variant* a, int n);

// Strings.
Variant fnAsc(Frame&, Variant* a, int);
Variant fnAscW(Frame&, Variant* a, int);
Variant fnAscB(Frame&, Variant* a, int);
Variant fnChr(Frame&, Variant* a, int);
Variant fnChrW(Frame&, Variant* a, int);
Variant fnChrB(Frame&, Variant* a, int);
Variant fnLen(Frame&, Variant* a, int);
Variant fnLenB(Frame&, Variant* a, int);
Variant fnLeft(Frame&, Variant* a, int);
Variant fnRight(Frame&, Variant* a, int);
Variant fnMid(Frame&, Variant* a, int n);
Variant fnLeftB(Frame&, Variant* a, int);
Variant fnRightB(Frame&, Variant* a, int);
Variant fnMidB(Frame&, Variant* a, int n);
Variant fnLTrim(Frame&, Variant* a, int);
Variant fnRTrim(Frame&, Variant* a, int);
Variant fnTrim(Frame&, Variant* a, int);
Variant fnUCase(Frame&, Variant* a, int);
Variant fnLCase(Frame&, Variant* a, int);
Variant fnSpace(Frame&, Variant* a, int);
Variant fnString(Frame&, Variant* a, int);
Variant fnStrReverse(Frame&, Variant* a, int);
Variant fnInStr(Frame&, Variant* a, int n);
Variant fnInStrB(Frame&, Variant* a, int n);
Variant fnInStrRev(Frame&, Variant* a, int n);
Variant fnStrComp(Frame&, Variant* a, int n);
Variant fnReplace(Frame&, Variant* a, int n);
Variant fnSplit(Frame&, Variant* a, int n);
Variant fnJoin(Frame&, Variant* a, int n);
Variant fnFilter(Frame&, Variant* a, int n);
Variant fnEscape(Frame&, Variant* a, int);
Variant fnUnescape(Frame&, Variant* a, int);

// Math.
double num(const Variant& v);
Variant fnAtn(Frame&, Variant* a, int);
Variant fnCos(Frame&, Variant* a, int);
Variant fnSin(Frame&, Variant* a, int);
Variant fnTan(Frame&, Variant* a, int);
Variant fnExp(Frame&, Variant* a, int);
Variant fnLog(Frame&, Variant* a, int);
Variant fnSqr(Frame&, Variant* a, int);
Variant fnRnd(Frame& f, Variant* a, int n);
Variant fnRandomize(Frame& f, Variant* a, int n);

// Dates.
double secondsSinceMidnight();
Variant fnNow(Frame&, Variant*, int);
Variant fnDate(Frame&, Variant*, int);
Variant fnTime(Frame&, Variant*, int);
Variant fnTimer(Frame&, Variant*, int);
Variant fnYear(Frame&, Variant* a, int);
Variant fnMonth(Frame&, Variant* a, int);
Variant fnDay(Frame&, Variant* a, int);
Variant fnHour(Frame&, Variant* a, int);
Variant fnMinute(Frame&, Variant* a, int);
Variant fnSecond(Frame&, Variant* a, int);
Variant fnWeekday(Frame&, Variant* a, int n);
Variant fnMonthName(Frame&, Variant* a, int n);
Variant fnWeekdayName(Frame&, Variant* a, int n);
Variant fnDateSerial(Frame&, Variant* a, int);
Variant fnTimeSerial(Frame&, Variant* a, int);
Variant fnDateValue(Frame&, Variant* a, int);
Variant fnTimeValue(Frame&, Variant* a, int);
Variant fnDateAdd(Frame&, Variant* a, int);
Variant fnDateDiff(Frame&, Variant* a, int n);
Variant fnDatePart(Frame&, Variant* a, int n);
Variant fnFormatDateTime(Frame&, Variant* a, int n);

// Formatting.
Variant fnFormatNumber(Frame&, Variant* a, int n);
Variant fnFormatCurrency(Frame&, Variant* a, int n);
Variant fnFormatPercent(Frame&, Variant* a, int n);

// Arrays.
Variant fnIsArray(Frame&, Variant* a, int);
Variant fnIsEmpty(Frame&, Variant* a, int);
Variant fnIsNull(Frame&, Variant* a, int);
Variant fnIsObject(Frame&, Variant* a, int);
Variant fnIsNumeric(Frame&, Variant* a, int);
Variant fnIsDate(Frame&, Variant* a, int);
Variant fnVarType(Frame&, Variant* a, int);
Variant fnTypeName(Frame&, Variant* a, int);
Variant fnArray(Frame&, Variant* a, int n);
Variant bound(Variant* a, int n, bool upper);
Variant fnLBound(Frame&, Variant* a, int n);
Variant fnUBound(Frame&, Variant* a, int n);
Variant fnRGB(Frame&, Variant* a, int);
Variant fnScriptEngine(Frame&, Variant*, int);
Variant fnMajor(Frame&, Variant*, int);
Variant fnMinor(Frame&, Variant*, int);
Variant fnBuild(Frame&, Variant*, int);

// Locale.
Variant fnGetLocale(Frame& f, Variant*, int);
Variant fnSetLocale(Frame& f, Variant* a, int n);

// Host.
Variant fnCreateObject(Frame&, Variant* a, int);
Variant fnGetObject(Frame& f, Variant* a, int n);
Variant fnMsgBox(Frame& f, Variant* a, int n);
Variant fnInputBox(Frame& f, Variant* a, int n);
Variant fnErr(Frame& f, Variant*, int);
Variant fnEval(Frame& f, Variant* a, int);
Variant fnExecute(Frame& f, Variant* a, int);
Variant fnExecuteGlobal(Frame& f, Variant* a, int);
Variant fnGetRef(Frame& f, Variant* a, int);

} // namespace vbs::library
