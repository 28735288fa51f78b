reps = 1
If WScript.Arguments.Count > 0 Then reps = CLng(WScript.Arguments(0))
t0 = Timer
For rep = 1 To reps
  s = ""
  For i = 1 To 20000
    s = s & "ab"
  Next
Next
WScript.Echo "time " & ((Timer - t0) / reps) & " check " & Len(s)
