' Conversion functions: rounding, ranges and number/text forms.
WScript.Echo CInt(2.5), CInt(3.5), CInt(-2.5), CLng(1.5), CLng("  42 "), CInt("&H10"), CByte(255.4)
WScript.Echo Round(2.5), Round(3.5), Round(1.2345, 2), Round(-1.5), Fix(-2.7), Int(-2.7), Fix(2.7), Int(2.7)
WScript.Echo CDbl("1.5e3"), CDbl("1,000.5"), CSng("0.1"), CStr(1.5), CStr(True), CStr(#1/2/2003 3:04:05 PM#)
WScript.Echo CBool(1), CBool(0), CBool("True"), CBool("false"), CBool("-1"), TypeName(CBool(5))
WScript.Echo CCur(1.23456), CCur(10) / 4, CDate("2003-01-02"), CDate("March 4, 2005"), CDate(38000)
WScript.Echo Abs(-5), Abs(-2.5), Sgn(-3), Sgn(0), Sgn(7), TypeName(Abs(-5)), Sqr(16), Int(Exp(0)), Log(1)
WScript.Echo IsNumeric("12"), IsNumeric("1e5"), IsNumeric("abc"), IsNumeric(""), IsNumeric(Empty), IsNumeric(Null), IsNumeric("&HFF"), IsNumeric(" 3 ")
WScript.Echo IsDate("1/2/2003"), IsDate("hello"), IsDate(#1/1/2000#), IsDate(3), IsEmpty(Empty), IsNull(Empty), IsObject(Nothing)
WScript.Echo FormatNumber(1234.5678), FormatNumber(1234.5678, 1), FormatNumber(0.5, 2, 0), FormatNumber(-1234, 0, , -1), FormatNumber(1234567, 0, , , 0)
WScript.Echo FormatCurrency(1234.5), FormatCurrency(-3), FormatPercent(0.256), FormatPercent(0.5, 0)
WScript.Echo RGB(255, 0, 0), RGB(0, 0, 255), RGB(300, 1, 1)
WScript.Echo ScriptEngine, ScriptEngineMajorVersion, ScriptEngineMinorVersion
On Error Resume Next
x = CInt(40000)
WScript.Echo Err.Number, Err.Description
Err.Clear
x = CInt("abc")
WScript.Echo Err.Number, Err.Description
Err.Clear
x = CByte(-1)
WScript.Echo Err.Number
Err.Clear
x = CStr(Null)
WScript.Echo Err.Number, Err.Description
Err.Clear
x = Sqr(-1)
WScript.Echo Err.Number
Err.Clear
x = 1 / 0
WScript.Echo Err.Number
Err.Clear
x = 0 / 0
WScript.Echo Err.Number
Err.Clear
x = 5 Mod 0
WScript.Echo Err.Number
