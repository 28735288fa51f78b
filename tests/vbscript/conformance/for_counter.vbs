' A For loop's counter is a plain variable: the body may change it, the end
' and the step are read once, and stepping widens Integer to Long to Double.
Function Bound(n) : calls = calls + 1 : Bound = n : End Function

' The body makes the counter a string, then a Double, then Empty.
r = "" : For i = 1 To 5 : r = r & i & TypeName(i) & " " : If i = 2 Then i = "3"
Next : WScript.Echo r, i, TypeName(i)
r = "" : For i = 1 To 4 : r = r & i & " " : i = i + 0.25 : Next : WScript.Echo r, i, TypeName(i)
n = 0 : For i = 1 To 3 : n = n + 1 : i = Empty : If n = 6 Then Exit For
Next : WScript.Echo n, TypeName(i)

' End and step are evaluated once, before the first run.
calls = 0 : n = 0 : e = 3
For i = 1 To e Step Bound(1) : e = 10 : n = n + 1 : Next : WScript.Echo n, i, calls

' A step of 0 runs until the body leaves.
n = 0 : For i = 1 To 3 Step 0 : n = n + 1 : If n = 5 Then Exit For
Next : WScript.Echo i, n

' Integer stays Integer while it fits, then Long, then Double; downwards too.
For i = 32766 To 32767 : Next : WScript.Echo i, TypeName(i)
For i = -32767 To -32768 Step -1 : Next : WScript.Echo i, TypeName(i)
For i = 1 To 40000 Step 20000 : r = TypeName(i) : Next : WScript.Echo i, TypeName(i), r
For i = 2147483646 To 2147483647 : Next : WScript.Echo i, TypeName(i)
For i = 1 To 3 Step CLng(1) : r = TypeName(i) : Next : WScript.Echo i, TypeName(i), r
For i = -2147483647 To -2147483648 Step -1 : Next : WScript.Echo i, TypeName(i)

' Running sums that overflow Long become Double; the loops stay exact.
s = 0 : For i = 1 To 70000 : s = s + i : Next : WScript.Echo s, TypeName(s)
x = 0 : For i = 1 To 10 : x = x + i * 0.5 / 4 : Next : WScript.Echo x, TypeName(x)
k = CInt(0) : For i = 1 To 300 : k = k + CInt(200) : Next : WScript.Echo k, TypeName(k)

' Array elements named by a subscript that is not a plain whole number.
Dim a(3)
d = 1.6 : a(d) = 5 : t = "3" : a(t) = 7
WScript.Echo a(2), a(3), 1 + a(d), a(t) * 2, a(d) + a(t)
On Error Resume Next
x = s + a(4)
WScript.Echo Err.Number, Err.Description : Err.Clear
a(-1) = s * 2
WScript.Echo Err.Number, Err.Description : Err.Clear
On Error GoTo 0

' Counters that are a procedure's locals and parameters.
Sub Locals(ByRef c)
    Dim j, t
    For j = 1 To 3 : t = t + j * 2 : Next
    For c = j To 5 : If c = 4 Then c = "4.5"
    Next
    WScript.Echo j, t, TypeName(j), c, TypeName(c)
End Sub
q = 0 : Locals q : WScript.Echo q
