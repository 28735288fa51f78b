' String functions, character-wise on UTF-8 text.
s = "Hello, World"
WScript.Echo Len(s), Left(s, 5), Right(s, 5), Mid(s, 8), Mid(s, 8, 3), Mid(s, 50) = ""
WScript.Echo UCase(s), LCase(s), "[" & Trim("  a b  ") & "]", "[" & LTrim("  a ") & "]", "[" & RTrim(" a  ") & "]"
WScript.Echo InStr(s, "o"), InStr(6, s, "o"), InStr(s, "z"), InStr(1, s, "WORLD", 1), InStr(s, ""), InStrRev(s, "o"), InStrRev(s, "o", 6)
WScript.Echo Replace(s, "l", "L"), Replace(s, "l", "L", 4), Replace(s, "l", "L", 1, 2), Replace("aAaA", "a", "x", 1, -1, vbTextCompare)
WScript.Echo StrComp("a", "B"), StrComp("a", "B", 1), StrComp("b", "a"), StrComp("x", "x")
WScript.Echo Space(3) & "|", String(4, "ab"), String(3, 65), StrReverse("abc"), Len(Space(0))
WScript.Echo Asc("A"), Chr(66), AscW("€"), ChrW(8364), Asc("é"), Chr(233), ChrW(233) = Chr(233)
u = "Grüße, мир"
WScript.Echo Len(u), Left(u, 4), Mid(u, 8, 3), UCase(u), InStr(u, "мир"), StrReverse("äb")
WScript.Echo LenB("ab"), LenB("é"), AscB("A"), LeftB("abc", 2), MidB("abcd", 3, 4), RightB("abc", 2), InStrB("abc", "c")
WScript.Echo Escape("a b/ü€"), Unescape("%41%u20AC%20x"), Unescape(Escape("ö ü"))
WScript.Echo "a" & vbTab & "b", Len(vbCrLf), Len(vbNullString), Asc(vbNullChar)
WScript.Echo Hex(255), Hex(-1), Hex(-2147483648), Oct(8), Hex(65536)
WScript.Echo IsNull(Left(Null, 1)), IsNull(Mid(Null, 1)), IsNull(Len(Null)), IsNull(UCase(Null))
WScript.Echo "quote ""inside""", "multi" & _
  "line"
On Error Resume Next
x = Mid("abc", 0)
WScript.Echo Err.Number, Err.Description
Err.Clear
x = Left("abc", -1)
WScript.Echo Err.Number
Err.Clear
x = Asc("")
WScript.Echo Err.Number
Err.Clear
x = String(-1, "a")
WScript.Echo Err.Number
WScript.Echo Replace("aXbxxc", "x", "", 1, -1, 1) & "|" & Replace("abcabc", "c", "<>") & "|" & Replace("cc", "c", "12345678") & "|" & Len(Replace(String(1000, "z"), "z", "xyz")) & "|" & Replace("xx", "x", "")  & "|"
