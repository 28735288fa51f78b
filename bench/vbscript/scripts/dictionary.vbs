Set d = CreateObject("Scripting.Dictionary")
t0 = Timer
For i = 1 To 50000
  d.Add "k" & i, i
Next
s = 0
For i = 1 To 50000
  If d.Exists("k" & i) Then s = s + d("k" & i)
Next
WScript.Echo "time " & (Timer - t0) & " check " & s
