' Statements that steer the flow.
For i = 1 To 3 : s = s & i : Next : WScript.Echo s
s = "" : For i = 10 To 1 Step -3 : s = s & i & " " : Next : WScript.Echo s, i
s = "" : For i = 1 To 2 Step 0.5 : s = s & i & " " : Next : WScript.Echo s
s = "" : For i = 1 To 0 : s = s & "x" : Next : WScript.Echo "[" & s & "]", i
s = ""
For i = 1 To 10
  If i Mod 2 = 0 Then
    s = s & "e"
  ElseIf i = 5 Then
    Exit For
  Else
    s = s & "o"
  End If
Next
WScript.Echo s, i
n = 0
Do
  n = n + 1
  If n = 4 Then Exit Do
Loop
WScript.Echo n
n = 0 : Do While n < 3 : n = n + 1 : Loop : WScript.Echo n
n = 0 : Do Until n >= 5 : n = n + 2 : Loop : WScript.Echo n
n = 10 : Do : n = n + 1 : Loop While n < 5 : WScript.Echo n
n = 10 : Do : n = n - 1 : Loop Until n < 8 : WScript.Echo n
n = 0 : While n < 6 : n = n + 3 : Wend : WScript.Echo n
If n = 6 Then WScript.Echo "single" Else WScript.Echo "other"
If n = 7 Then WScript.Echo "no" Else WScript.Echo "else": WScript.Echo "same line"
If n = 6 Then a = 1 : b = 2
WScript.Echo a, b
For Each v In Array("x", "y", 3)
  Select Case v
    Case "x", "z" : WScript.Echo "xz"
    Case 1, 2, 3, 4, 5 : WScript.Echo "num"
    Case Else : WScript.Echo "else", v
  End Select
Next
n = 42
Select Case True
  Case n < 10 : WScript.Echo "small"
  Case n >= 40 : WScript.Echo "big"
End Select
For i = 1 To 2
  For j = 1 To 3
    If j = 2 Then Exit For
    WScript.Echo i, j
  Next
Next
x = 0
For i = 1 To 5 : x = x + i : i = i + 1 : Next
WScript.Echo x, i
Dim cnt : cnt = 0
Do While True
  Do
    cnt = cnt + 1
    If cnt > 2 Then Exit Do
  Loop
  Exit Do
Loop
WScript.Echo cnt
If Null Then WScript.Echo "null is true" Else WScript.Echo "null is false"
' One Next ends several loops, innermost first.
For i = 1 To 2
  For j = 1 To 2
    For Each k In Array("a", "b")
      WScript.Echo i & j & k
Next k, j, i
For i = 1 To 3
  For j = 1 To 3
    If j = 2 Then Exit For
    WScript.Echo "exit " & i & j
Next j, i
