' Operators and assignments on variables, array elements and constants:
' result types, widening, shared arrays and the errors on the way.
a = Array(1, 2, 3)
b = a
For i = 0 To 2 : a(i) = a(i) + 10 : Next
WScript.Echo Join(a, ","), Join(b, ",")
s = "abc"
On Error Resume Next
x = s(1) + 1
WScript.Echo Err.Number, Err.Description : Err.Clear
x = a(7) * 2
WScript.Echo Err.Number, Err.Description : Err.Clear
a(9) = 1 + 2
WScript.Echo Err.Number, Err.Description : Err.Clear
x = 1 / 0
WScript.Echo Err.Number, Err.Description : Err.Clear
On Error GoTo 0
x = "5" : x = x + 1 : WScript.Echo x, TypeName(x)
For i = 1 To 5 : WScript.Echo i, TypeName(i) : i = i + 0.5 : Next
k = CInt(32767) : k = k + CInt(1) : WScript.Echo k, TypeName(k)
m = CInt(3) * CInt(4) : WScript.Echo m, TypeName(m)
n = CInt(3) + 4 : WScript.Echo n, TypeName(n)
Class Forty
  Public Default Property Get Value() : Value = 40 : End Property
End Class
Set o = New Forty
y = o + 2 : WScript.Echo y
z = 2 : z = z + o : WScript.Echo z
Dim grid(2, 2) : grid(1, 1) = 5 : grid(1, 1) = grid(1, 1) * 3 : WScript.Echo grid(1, 1)
d = 1.5 : d = d / 0.5 : WScript.Echo d, TypeName(d)
e = 7 : e = e / 2 : WScript.Echo e, TypeName(e)
q = 2147483647 : q = q + 1 : WScript.Echo q, TypeName(q)
t = True : t = t + 1 : WScript.Echo t, TypeName(t)
u = Empty : u = u + 1 : WScript.Echo u, TypeName(u)
c = 2 < 3 : WScript.Echo c, TypeName(c), (1 < 2) + 1
w = 0.1 * 3 - 0.3 : WScript.Echo w = 0, Abs(w) < 1E-15
v = Null : v = v + 1 : WScript.Echo IsNull(v)
For j = 10 To 1 Step -4 : WScript.Echo "down", j : Next
For j = 1 To 2 Step 0.5 : WScript.Echo "half", j : Next
For j = CInt(32766) To 32767 : WScript.Echo j, TypeName(j) : Next
' A class's variables and a function's own name in arithmetic keep the
' types of the operators, and a loop of one failing statement goes on.
Class Meter
  Public Count
  Public Sub Add(n) : Count = Count + n : End Sub
  Public Function Twice() : Twice = Count : Twice = Twice * 2 : End Function
End Class
Set mt = New Meter
mt.Count = CInt(32767) : mt.Add CInt(1) : WScript.Echo mt.Count, TypeName(mt.Count)
mt.Count = "20" : mt.Add 1 : WScript.Echo mt.Count, TypeName(mt.Count)
WScript.Echo mt.Twice(), TypeName(mt.Twice())
Function Grow(n)
  Grow = n
  Grow = Grow + Grow
End Function
WScript.Echo Grow(CInt(2)), TypeName(Grow(CInt(2))), Grow(CInt(16384)), TypeName(Grow(CInt(16384)))
On Error Resume Next
For i = 1 To 3 : mt.Count = mt.Count / 0 : Next
WScript.Echo Err.Number, i, mt.Count
On Error GoTo 0
' A Double constant on the right: a Double from any number, the general
' rules for anything else, and the errors where they were.
k = CInt(3) : WScript.Echo k * 2.0, TypeName(k * 2.0), TypeName(k - 0.5), CLng(7) / 2.0
t = "4" : b = True : e = Empty : z = Null
WScript.Echo t / 2.0, TypeName(t / 2.0), b * 2.5, e + 1.5, TypeName(z - 0.5), CCur(2) * 1.5
x = 1 : For i = 1 To 4 : x = x + i * 0.5 / 4.0 - b * 0.25 : Next : WScript.Echo x, TypeName(x)
On Error Resume Next
x = 1E+308 : x = x * 10.0
WScript.Echo Err.Number, Err.Description, x : Err.Clear
x = 5 : x = x / 0.0
WScript.Echo Err.Number, Err.Description, x : Err.Clear
On Error GoTo 0
