t0 = Timer
s = ""
For i = 1 To 20000
  s = s & "ab"
Next
WScript.Echo "time " & (Timer - t0) & " check " & Len(s)
