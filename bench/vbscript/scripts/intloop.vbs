t0 = Timer
s = 0
For i = 1 To 1000000
  s = s + i
Next
WScript.Echo "time " & (Timer - t0) & " check " & s
