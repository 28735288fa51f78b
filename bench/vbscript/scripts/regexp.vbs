text = ""
For i = 1 To 200
  text = text & "item" & i & " costs " & (i * 3) & " euros; "
Next
Set re = New RegExp
re.Pattern = "(\d+) euros"
re.Global = True
reps = 1
If WScript.Arguments.Count > 0 Then reps = CLng(WScript.Arguments(0))
t0 = Timer
For rep = 1 To reps
  n = 0
  For i = 1 To 250
    n = n + Len(re.Replace(text, "$1 EUR"))
  Next
Next
WScript.Echo "time " & ((Timer - t0) / reps) & " check " & n
