' Value kinds, VarType/TypeName and the widening of integer arithmetic.
Dim e
WScript.Echo TypeName(e), VarType(e), TypeName(Null), VarType(Null)
WScript.Echo TypeName(1), TypeName(32767 + 1), TypeName(2147483647 + 1), TypeName(1.5)
WScript.Echo TypeName(CByte(1) + CByte(2)), TypeName(CByte(200) + CByte(100)), TypeName(True + True)
WScript.Echo TypeName("a"), TypeName(#1/1/2000#), TypeName(CCur(1)), TypeName(CSng(1)), TypeName(Nothing)
WScript.Echo TypeName(Array(1)), VarType(Array(1)), TypeName(CreateObject("Scripting.Dictionary"))
WScript.Echo VarType(1), VarType(100000), VarType("x"), VarType(True), VarType(CByte(1)), VarType(1.5), VarType(CCur(2))
WScript.Echo TypeName(Empty + Empty), TypeName(Empty & Empty), TypeName(-(-32768)), TypeName(1 / 1), TypeName(5 \ 2)
WScript.Echo 10 / 4, 10 \ 4, -7 \ 2, -7 Mod 3, 7.5 Mod 2, 2 ^ 0.5
WScript.Echo "3" + 4, "3" & 4, "3" + "4", 3 + Empty, TypeName("3" + 4)
WScript.Echo IsNull(Null + 1), IsNull(Null & Null), "a" & Null & "b"
WScript.Echo Not 0, Not True, 12 And 10, 12 Or 3, 12 Xor 10, True Eqv False, False Imp True
WScript.Echo TypeName(Not CByte(1)), Not CByte(1), TypeName(CByte(3) And CByte(5))
WScript.Echo IsNull(Null And True), Null And False, Null Or True, IsNull(Null Or False)
WScript.Echo 1 = 1.0, "abc" < "abd", "B" < "a", 10 < 9, Empty = 0, Empty = ""
x = "10"
WScript.Echo x = 10, x > 9
y = 10
WScript.Echo x = y, x > y
WScript.Echo &HFF, &H7FFF, &HFFFF, &H10000, &O17, TypeName(&HFFFF)
WScript.Echo 1.5E+3, 1E-7, 123456789012345678, 0.1 + 0.2, 1 / 3 * 3, CSng(1) / 3
WScript.Echo CCur(1) / 3, CCur("1.23456"), -5.5, 3.0
