Function Add(a, b)
  Add = a + b
End Function
Class Acc
  Public Total
  Public Sub Put(v) : Total = Total + v : End Sub
End Class
reps = 1
If WScript.Arguments.Count > 0 Then reps = CLng(WScript.Arguments(0))
t0 = Timer
For rep = 1 To reps
  Set o = New Acc
  o.Total = 0
  s = 0
  For i = 1 To 300000
    s = Add(s, i)
    o.Put i
  Next
Next
WScript.Echo "time " & ((Timer - t0) / reps) & " check " & (s + o.Total)
