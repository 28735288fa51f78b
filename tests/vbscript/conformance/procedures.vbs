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
' By-reference arguments: an array element is the element itself, an
' object's property and a parenthesised argument are copies.
Sub Bump(v) : v = v + 1 : End Sub
Sub Swap(x, y) : Dim t : t = x : x = y : y = t : End Sub
Dim nums(3), grid(1, 1)
nums(2) = 10 : grid(1, 0) = 5
Bump nums(2)
Bump grid(1, 0)
Bump (nums(2))
Call Bump(nums(2))
WScript.Echo nums(2), grid(1, 0)
pair = Array("left", "right")
Swap pair(0), pair(1)
WScript.Echo pair(0), pair(1)
Dim copyOf
copyOf = pair
Sub SetBoth(x) : copyOf(0) = "copy" : x = "element" : End Sub
SetBoth pair(0)
WScript.Echo pair(0), copyOf(0)
Class Box : Public Value : End Class
Set bx = New Box : bx.Value = 1
Bump bx.Value
WScript.Echo bx.Value
Function Twice(v) : v = v * 2 : Twice = v : End Function
WScript.Echo Twice(nums(1) + 3), Twice(nums(2)), nums(2)
Dim held()
ReDim held(2)
Sub EraseWhileHeld(v) : v = "set" : Erase held : End Sub
On Error Resume Next
EraseWhileHeld held(1)
WScript.Echo Err.Number, Err.Description, held(1), UBound(held)
On Error GoTo 0
' A name the script level assigns without Dim is shared with procedures, also
' with those defined before the assignment.
Function Doubled() : Doubled = shared * 2 : End Function
counted = 0
Sub Count() : counted = counted + 1 : End Sub
Count : Count : shared = 21
WScript.Echo counted, Doubled()
