reps = 1
If WScript.Arguments.Count > 0 Then reps = CLng(WScript.Arguments(0))
t0 = Timer
For rep = 1 To reps
  Set d = CreateObject("Scripting.Dictionary")
  For i = 1 To 50000
    d.Add "k" & i, i
  Next
  s = 0
  For i = 1 To 50000
    If d.Exists("k" & i) Then s = s + d("k" & i)
  Next
Next
WScript.Echo "time " & ((Timer - t0) / reps) & " check " & s
