Dim a(9999)
t0 = Timer
For r = 1 To 25
  For i = 0 To 9999
    a(i) = i * r
  Next
  s = 0
  For i = 0 To 9999
    s = s + a(i)
  Next
Next
WScript.Echo "time " & (Timer - t0) & " check " & s
