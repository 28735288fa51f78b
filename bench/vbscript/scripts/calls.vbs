Function Add(a, b)
  Add = a + b
End Function
Class Acc
  Public Total
  Public Sub Put(v) : Total = Total + v : End Sub
End Class
Set o = New Acc
o.Total = 0
t0 = Timer
s = 0
For i = 1 To 300000
  s = Add(s, i)
  o.Put i
Next
WScript.Echo "time " & (Timer - t0) & " check " & (s + o.Total)
