' The console's InputBox reads a line of standard input; MsgBox prints.
name = InputBox("Your name?", "Title")
r = MsgBox("Hello " & name, vbOKCancel, "Greeting")
WScript.Echo "answer", r = vbOK
last = InputBox("Again?")
WScript.Echo "[" & last & "]", Len(last)
WScript.StdErr.WriteLine "to standard error"
WScript.Quit 2
