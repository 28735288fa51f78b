reps = 1
If WScript.Arguments.Count > 0 Then reps = CLng(WScript.Arguments(0))
t0 = Timer
For rep = 1 To reps
  s = 0
  For i = 1 To 1000000
    s = s + i
  Next
Next
WScript.Echo "time " & ((Timer - t0) / reps) & " check " & s
