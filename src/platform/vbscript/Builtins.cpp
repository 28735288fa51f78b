// The table of the VBScript library's functions, and its constants. The
// functions are in the Builtins*.cpp files, a section each.
#include <unordered_map>

#include "platform/vbscript/Library.h"

namespace vbs {

using namespace automation;

namespace {

using namespace library;

const BuiltinDef kBuiltins[] = {
    { "abs", fnAbs, 1, 1 },
    { "array", fnArray, 0, 127 },
    { "asc", fnAsc, 1, 1 },
    { "ascb", fnAscB, 1, 1 },
    { "ascw", fnAscW, 1, 1 },
    { "atn", fnAtn, 1, 1 },
    { "cbool", fnCBool, 1, 1 },
    { "cbyte", fnCByte, 1, 1 },
    { "ccur", fnCCur, 1, 1 },
    { "cdate", fnCDate, 1, 1 },
    { "cdbl", fnCDbl, 1, 1 },
    { "chr", fnChr, 1, 1 },
    { "chrb", fnChrB, 1, 1 },
    { "chrw", fnChrW, 1, 1 },
    { "cint", fnCInt, 1, 1 },
    { "clng", fnCLng, 1, 1 },
    { "cos", fnCos, 1, 1 },
    { "createobject", fnCreateObject, 1, 2 },
    { "csng", fnCSng, 1, 1 },
    { "cstr", fnCStr, 1, 1 },
    { "date", fnDate, 0, 0 },
    { "dateadd", fnDateAdd, 3, 3 },
    { "datediff", fnDateDiff, 3, 5 },
    { "datepart", fnDatePart, 2, 4 },
    { "dateserial", fnDateSerial, 3, 3 },
    { "datevalue", fnDateValue, 1, 1 },
    { "day", fnDay, 1, 1 },
    { "err", fnErr, 0, 0 },
    { "escape", fnEscape, 1, 1 },
    { "eval", fnEval, 1, 1 },
    { "execute", fnExecute, 1, 1 },
    { "executeglobal", fnExecuteGlobal, 1, 1 },
    { "exp", fnExp, 1, 1 },
    { "filter", fnFilter, 2, 4 },
    { "fix", fnFix, 1, 1 },
    { "formatcurrency", fnFormatCurrency, 1, 5 },
    { "formatdatetime", fnFormatDateTime, 1, 2 },
    { "formatnumber", fnFormatNumber, 1, 5 },
    { "formatpercent", fnFormatPercent, 1, 5 },
    { "getlocale", fnGetLocale, 0, 0 },
    { "getobject", fnGetObject, 0, 2 },
    { "getref", fnGetRef, 1, 1 },
    { "hex", fnHex, 1, 1 },
    { "hour", fnHour, 1, 1 },
    { "inputbox", fnInputBox, 1, 7 },
    { "instr", fnInStr, 2, 4 },
    { "instrb", fnInStrB, 2, 4 },
    { "instrrev", fnInStrRev, 2, 4 },
    { "int", fnInt, 1, 1 },
    { "isarray", fnIsArray, 1, 1 },
    { "isdate", fnIsDate, 1, 1 },
    { "isempty", fnIsEmpty, 1, 1 },
    { "isnull", fnIsNull, 1, 1 },
    { "isnumeric", fnIsNumeric, 1, 1 },
    { "isobject", fnIsObject, 1, 1 },
    { "join", fnJoin, 1, 2 },
    { "lbound", fnLBound, 1, 2 },
    { "lcase", fnLCase, 1, 1 },
    { "left", fnLeft, 2, 2 },
    { "leftb", fnLeftB, 2, 2 },
    { "len", fnLen, 1, 1 },
    { "lenb", fnLenB, 1, 1 },
    { "log", fnLog, 1, 1 },
    { "ltrim", fnLTrim, 1, 1 },
    { "mid", fnMid, 2, 3 },
    { "midb", fnMidB, 2, 3 },
    { "minute", fnMinute, 1, 1 },
    { "month", fnMonth, 1, 1 },
    { "monthname", fnMonthName, 1, 2 },
    { "msgbox", fnMsgBox, 1, 5 },
    { "now", fnNow, 0, 0 },
    { "oct", fnOct, 1, 1 },
    { "randomize", fnRandomize, 0, 1 },
    { "replace", fnReplace, 3, 6 },
    { "rgb", fnRGB, 3, 3 },
    { "right", fnRight, 2, 2 },
    { "rightb", fnRightB, 2, 2 },
    { "rnd", fnRnd, 0, 1 },
    { "round", fnRound, 1, 2 },
    { "rtrim", fnRTrim, 1, 1 },
    { "scriptengine", fnScriptEngine, 0, 0 },
    { "scriptenginebuildversion", fnBuild, 0, 0 },
    { "scriptenginemajorversion", fnMajor, 0, 0 },
    { "scriptengineminorversion", fnMinor, 0, 0 },
    { "second", fnSecond, 1, 1 },
    { "setlocale", fnSetLocale, 0, 1 },
    { "sgn", fnSgn, 1, 1 },
    { "sin", fnSin, 1, 1 },
    { "space", fnSpace, 1, 1 },
    { "split", fnSplit, 1, 4 },
    { "sqr", fnSqr, 1, 1 },
    { "strcomp", fnStrComp, 2, 3 },
    { "string", fnString, 2, 2 },
    { "strreverse", fnStrReverse, 1, 1 },
    { "tan", fnTan, 1, 1 },
    { "time", fnTime, 0, 0 },
    { "timer", fnTimer, 0, 0 },
    { "timeserial", fnTimeSerial, 3, 3 },
    { "timevalue", fnTimeValue, 1, 1 },
    { "trim", fnTrim, 1, 1 },
    { "typename", fnTypeName, 1, 1 },
    { "ucase", fnUCase, 1, 1 },
    { "unescape", fnUnescape, 1, 1 },
    { "ubound", fnUBound, 1, 2 },
    { "vartype", fnVarType, 1, 1 },
    { "weekday", fnWeekday, 1, 2 },
    { "weekdayname", fnWeekdayName, 1, 3 },
    { "year", fnYear, 1, 1 },
};

struct ConstDef {
    const char* name;
    int32_t value;
    bool isLong = false; // else an Integer
};
const ConstDef kConsts[] = {
    { "vbbinarycompare", 0 },
    { "vbtextcompare", 1 },
    { "vbdatabasecompare", 2 },
    { "vbsunday", 1 },
    { "vbmonday", 2 },
    { "vbtuesday", 3 },
    { "vbwednesday", 4 },
    { "vbthursday", 5 },
    { "vbfriday", 6 },
    { "vbsaturday", 7 },
    { "vbusesystemdayofweek", 0 },
    { "vbusesystem", 0 },
    { "vbfirstjan1", 1 },
    { "vbfirstfourdays", 2 },
    { "vbfirstfullweek", 3 },
    { "vbgeneraldate", 0 },
    { "vblongdate", 1 },
    { "vbshortdate", 2 },
    { "vblongtime", 3 },
    { "vbshorttime", 4 },
    { "vbokonly", 0 },
    { "vbokcancel", 1 },
    { "vbabortretryignore", 2 },
    { "vbyesnocancel", 3 },
    { "vbyesno", 4 },
    { "vbretrycancel", 5 },
    { "vbcritical", 16 },
    { "vbquestion", 32 },
    { "vbexclamation", 48 },
    { "vbinformation", 64 },
    { "vbdefaultbutton1", 0 },
    { "vbdefaultbutton2", 256 },
    { "vbdefaultbutton3", 512 },
    { "vbdefaultbutton4", 768 },
    { "vbapplicationmodal", 0 },
    { "vbsystemmodal", 4096 },
    { "vbok", 1 },
    { "vbcancel", 2 },
    { "vbabort", 3 },
    { "vbretry", 4 },
    { "vbignore", 5 },
    { "vbyes", 6 },
    { "vbno", 7 },
    { "vbempty", 0 },
    { "vbnull", 1 },
    { "vbinteger", 2 },
    { "vblong", 3 },
    { "vbsingle", 4 },
    { "vbdouble", 5 },
    { "vbcurrency", 6 },
    { "vbdate", 7 },
    { "vbstring", 8 },
    { "vbobject", 9 },
    { "vberror", 10 },
    { "vbboolean", 11 },
    { "vbvariant", 12 },
    { "vbdataobject", 13 },
    { "vbdecimal", 14 },
    { "vbbyte", 17 },
    { "vbarray", 8192 },
    { "vbusedefault", -2 },
    { "vbtrue", -1 },
    { "vbfalse", 0 },
    // The error base, the colours and the larger message box flags are Longs.
    { "vbobjecterror", int32_t(0x80040000), true },
    { "vbblack", 0, true },
    { "vbred", 0xFF, true },
    { "vbgreen", 0xFF00, true },
    { "vbyellow", 0xFFFF, true },
    { "vbblue", 0xFF0000, true },
    { "vbmagenta", 0xFF00FF, true },
    { "vbcyan", 0xFFFF00, true },
    { "vbwhite", 0xFFFFFF, true },
    { "vbmsgboxhelpbutton", 0x4000, true },
    { "vbmsgboxsetforeground", 0x10000, true },
    { "vbmsgboxright", 0x80000, true },
    { "vbmsgboxrtlreading", 0x100000, true },
};

} // namespace

const BuiltinDef* findBuiltin(std::string_view lowerName)
{
    static const std::unordered_map<std::string_view, const BuiltinDef*> map = [] {
        std::unordered_map<std::string_view, const BuiltinDef*> m;
        for (const auto& b : kBuiltins)
            m.emplace(b.name, &b);
        return m;
    }();
    auto it = map.find(lowerName);
    return it == map.end() ? nullptr : it->second;
}

bool findConstant(std::string_view l, Variant& out)
{
    static const std::unordered_map<std::string_view, const ConstDef*> map = [] {
        std::unordered_map<std::string_view, const ConstDef*> m;
        for (const auto& c : kConsts)
            m.emplace(c.name, &c);
        return m;
    }();
    if (l == "vbcrlf" || l == "vbnewline")
        return out = Variant::str("\r\n"), true;
    if (l == "vbcr")
        return out = Variant::str("\r"), true;
    if (l == "vblf")
        return out = Variant::str("\n"), true;
    if (l == "vbtab")
        return out = Variant::str("\t"), true;
    if (l == "vbnullstring")
        return out = Variant::str(""), true;
    if (l == "vbnullchar")
        return out = Variant::str(std::string(1, '\0')), true;
    if (l == "vbformfeed")
        return out = Variant::str("\f"), true;
    if (l == "vbverticaltab")
        return out = Variant::str("\v"), true;
    auto it = map.find(l);
    if (it == map.end())
        return false;
    const ConstDef& c = *it->second;
    out = c.isLong ? Variant::longv(c.value) : Variant::integer(int16_t(c.value));
    return true;
}

} // namespace vbs
