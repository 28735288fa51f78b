' Three million short strings held in an array, a thousand different texts.
n = 3000000
t0 = Timer
ReDim a(n - 1)
For i = 0 To n - 1
  a(i) = "s" & (i Mod 1000)
Next
WScript.Echo "time " & (Timer - t0) & " check " & a(n - 1) & Len(a(12345))
