' Arrays: fixed, dynamic, multi-dimensional; bounds and copying.
Dim a(2), m(1, 2), d()
a(0) = "x" : a(2) = 3
WScript.Echo UBound(a), LBound(a), IsArray(a), IsEmpty(a(1)), a(2)
m(1, 2) = "corner"
WScript.Echo UBound(m, 1), UBound(m, 2), m(1, 2)
ReDim d(1)
d(0) = "keep" : d(1) = "me"
ReDim Preserve d(3)
WScript.Echo UBound(d), d(0), d(1), IsEmpty(d(3))
ReDim d(0)
WScript.Echo IsEmpty(d(0))
b = a
b(0) = "changed"
WScript.Echo a(0), b(0)
c = Array(1, "two", Array(3, 4))
WScript.Echo c(2)(1), UBound(c)
e = Array()
WScript.Echo UBound(e)
Erase a
WScript.Echo UBound(a), IsEmpty(a(0))
ReDim g(2, 1)
g(2, 1) = 9
ReDim Preserve g(2, 3)
WScript.Echo g(2, 1), UBound(g, 2)
s = Split("a,b,,c", ",")
WScript.Echo UBound(s), Join(s, "|"), Join(Split("x y z"))
WScript.Echo Join(Split("a-b-c-d", "-", 2), "+"), UBound(Split("")), Join(Split("aXbxc", "x", -1, 1), ",")
WScript.Echo Join(Filter(Array("apple", "banana", "cherry"), "an"), ","), Join(Filter(Array("apple", "banana"), "an", False), ",")
For Each x In m
  If Not IsEmpty(x) Then WScript.Echo "each", x
Next
On Error Resume Next
WScript.Echo a(5)
WScript.Echo Err.Number, Err.Description
Err.Clear
ReDim Preserve m(3, 3)
WScript.Echo Err.Number
Err.Clear
x = UBound(5)
WScript.Echo Err.Number
Err.Clear
ReDim Preserve d(2, 2)
WScript.Echo Err.Number
' ReDim in a procedure resizes a script-level array; a name known nowhere
' becomes the procedure's own.
Dim grown()
Sub Grow(n) : ReDim Preserve grown(n) : grown(n) = n : End Sub
Grow 2 : Grow 4
WScript.Echo UBound(grown), grown(2), grown(4)
Sub Own() : ReDim scratchList(5) : scratchList(5) = "local" : WScript.Echo UBound(scratchList), scratchList(5) : End Sub
Own
WScript.Echo IsEmpty(scratchList)
