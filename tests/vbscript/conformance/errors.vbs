' On Error flow, the Err object and raised errors.
On Error Resume Next
x = 1 / 0
WScript.Echo "continued", Err.Number, Err.Source
Err.Clear
WScript.Echo Err.Number, "[" & Err.Description & "]"
Err.Raise 1000
WScript.Echo Err.Number, Err.Description
Err.Raise vbObjectError + 1, "MySource", "My text"
WScript.Echo Err.Number - vbObjectError, Err.Source, Err.Description
Sub Fails
  y = CInt("z")
  WScript.Echo "not reached"
End Sub
Err.Clear
Fails
WScript.Echo "after Fails", Err.Number
Sub Handles
  On Error Resume Next
  z = 1 / 0
  WScript.Echo "inside", Err.Number
End Sub
Err.Clear
Handles
WScript.Echo "outer", Err.Number
On Error GoTo 0
WScript.Echo Err.Number
Function Safe(v)
  On Error Resume Next
  Safe = 10 / v
  If Err.Number <> 0 Then Safe = "bad"
End Function
WScript.Echo Safe(2), Safe(0)
On Error Resume Next
For i = 1 To 3
  r = 6 / (i - 2)
  WScript.Echo i, Err.Number
  Err.Clear
Next
Err.Number = 5
WScript.Echo Err.Number, Err
Set o = Nothing
o.Foo
WScript.Echo Err.Number, Err.Description
Err.Clear
undefinedFunction 1
WScript.Echo Err.Number
Err.Clear
Dim arr(1)
arr(1, 1) = 2
WScript.Echo Err.Number
Err.Clear
Set q = 5
WScript.Echo Err.Number, Err.Description
Err.Clear
x = CreateObject("No.Such")
WScript.Echo Err.Number, Err.Description
Err.Clear
Set fso = GetObject("x")
WScript.Echo Hex(Err.Number), Err.Description
Err.Clear
Set fso = GetObject(, "Scripting.FileSystemObject")
WScript.Echo Err.Number, Err.Description
Err.Clear
Set dict = GetObject("", "Scripting.Dictionary")
WScript.Echo TypeName(dict), Err.Number
' An error in an If or ElseIf condition goes on into that branch.
If 1 / 0 = 1 Then
  WScript.Echo "then after", Err.Number
Else
  WScript.Echo "else"
End If
Err.Clear
If False Then
  WScript.Echo "no"
ElseIf CLng("many") > 0 Then
  WScript.Echo "elseif after", Err.Number
Else
  WScript.Echo "else"
End If
If UBound(5) Then WScript.Echo "single-line then", Err.Number Else WScript.Echo "else"
Err.Clear
Err.Raise 1001, "Mine", "With help", "help.htm", 42
WScript.Echo Err.Number, Err.HelpFile, Err.HelpContext
Err.HelpContext = 7
WScript.Echo Err.HelpContext
Err.Clear
WScript.Echo "[" & Err.HelpFile & "]", Err.HelpContext
On Error GoTo 0
Err.Raise 9
WScript.Echo "not reached"
