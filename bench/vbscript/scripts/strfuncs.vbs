base = String(2000, "a") & "needle" & String(2000, "b")
reps = 1
If WScript.Arguments.Count > 0 Then reps = CLng(WScript.Arguments(0))
t0 = Timer
For rep = 1 To reps
  n = 0
  For i = 1 To 20000
    If Mid(base, 2001, 6) = "needle" Then n = n + 1
    n = n + InStr(1, base, "needle")
    If i Mod 20 = 0 Then n = n + Len(Replace(base, "a", "xy"))
  Next
Next
WScript.Echo "time " & ((Timer - t0) / reps) & " check " & n
