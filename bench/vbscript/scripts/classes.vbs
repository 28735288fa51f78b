Class Point
  Public X
  Public Y
  Public Function Dist2() : Dist2 = X * X + Y * Y : End Function
End Class
reps = 1
If WScript.Arguments.Count > 0 Then reps = CLng(WScript.Arguments(0))
t0 = Timer
For rep = 1 To reps
  s = 0
  For i = 1 To 100000
    Set p = New Point
    p.X = i Mod 100
    p.Y = 3
    s = s + p.Dist2()
  Next
Next
WScript.Echo "time " & ((Timer - t0) / reps) & " check " & s
