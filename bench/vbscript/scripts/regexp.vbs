text = ""
For i = 1 To 200
  text = text & "item" & i & " costs " & (i * 3) & " euros; "
Next
Set re = New RegExp
re.Pattern = "(\d+) euros"
re.Global = True
t0 = Timer
n = 0
For i = 1 To 250
  n = n + Len(re.Replace(text, "$1 EUR"))
Next
WScript.Echo "time " & (Timer - t0) & " check " & n
