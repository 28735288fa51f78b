reps = 1
If WScript.Arguments.Count > 0 Then reps = CLng(WScript.Arguments(0))
t0 = Timer
For rep = 1 To reps
  x = 0.0
  For i = 1 To 1000000
    x = x + i * 0.5 / 3.0
  Next
Next
WScript.Echo "time " & ((Timer - t0) / reps) & " check " & Int(x)
