' Eval, Execute and ExecuteGlobal.
x = 2
WScript.Echo Eval("x * 21"), Eval("Len(""abc"") = 3"), TypeName(Eval("1.5"))
Execute "y = x + 1"
WScript.Echo y
ExecuteGlobal "Function Sq(n) : Sq = n * n : End Function"
WScript.Echo Sq(9)
Sub Local
  Dim z : z = 5
  Execute "z = z * 2"
  WScript.Echo z, Eval("z + 1")
End Sub
Local
Execute "Class Dyn : Public V : End Class"
Set o = New Dyn
o.V = "dynamic class"
WScript.Echo o.V
On Error Resume Next
Eval "1 +"
WScript.Echo Err.Number, Err.Description
