' Subs, functions, arguments by reference and by value.
Sub Inc(ByRef a, ByVal b)
  a = a + 1
  b = b + 1
End Sub
x = 1 : y = 1
Inc x, y
WScript.Echo x, y
Inc (x), y
WScript.Echo x
Call Inc(x, y)
WScript.Echo x
Function Twice(v) : Twice = v * 2 : End Function
WScript.Echo Twice(4), Twice(Twice(3))
Function NoResult() : End Function
WScript.Echo TypeName(NoResult())
Function Early(n)
  Early = "start"
  If n > 0 Then Exit Function
  Early = "end"
End Function
WScript.Echo Early(1), Early(0)
Function Fib(n)
  If n < 2 Then Fib = n Else Fib = Fib(n - 1) + Fib(n - 2)
End Function
WScript.Echo Fib(20)
Sub Swap(a, b) : Dim t : t = a : a = b : b = t : End Sub
p = "p" : q = "q" : Swap p, q : WScript.Echo p, q
Function Counter()
  Static_ = 0
  Counter = Static_
End Function
Dim g : g = 5
Sub UseGlobal : g = g + 1 : local1 = 7 : End Sub
UseGlobal
WScript.Echo g, IsEmpty(local1)
Set f = GetRef("Twice")
WScript.Echo f(21)
Function Sum3(a, b, c) : Sum3 = a + b + c : End Function
WScript.Echo Sum3(1, 2, _
   3)
Sub Later : WScript.Echo "defined later" : End Sub
Later
Dim arr(2)
Sub Fill(a) : a(0) = "filled" : End Sub
Fill arr
WScript.Echo arr(0)
Function MakeArr() : MakeArr = Array(1, 2, 3) : End Function
WScript.Echo MakeArr()(1), UBound(MakeArr())
