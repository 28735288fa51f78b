Dim a(9999)
reps = 1
If WScript.Arguments.Count > 0 Then reps = CLng(WScript.Arguments(0))
t0 = Timer
For rep = 1 To reps
  For r = 1 To 25
    For i = 0 To 9999
      a(i) = i * r
    Next
    s = 0
    For i = 0 To 9999
      s = s + a(i)
    Next
  Next
Next
WScript.Echo "time " & ((Timer - t0) / reps) & " check " & s
