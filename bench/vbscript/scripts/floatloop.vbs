t0 = Timer
x = 0.0
For i = 1 To 1000000
  x = x + i * 0.5 / 3.0
Next
WScript.Echo "time " & (Timer - t0) & " check " & Int(x)
