' The console host's WScript object.
WScript.Echo WScript.ScriptName, WScript.Arguments.Count, WScript.Arguments(0), WScript.Arguments.Item(1)
For Each a In WScript.Arguments : WScript.Echo "arg", a : Next
WScript.Echo "several", "words", 3, True
WScript.Echo
WScript.StdOut.Write "no newline"
WScript.StdOut.WriteLine " then newline"
Do Until WScript.StdIn.AtEndOfStream
  WScript.Echo "in:", WScript.StdIn.ReadLine
Loop
WScript.Sleep 1
Set d = WScript.CreateObject("Scripting.Dictionary")
WScript.Echo TypeName(d), Right(WScript.ScriptFullName, 8), MsgBox("a message")
WScript.Quit 3
WScript.Echo "not reached"
