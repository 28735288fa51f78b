' A run-time error ends the script with its position.
Sub Inner
  Dim v
  v = "text" * 2
End Sub
WScript.Echo "before"
Inner
WScript.Echo "after"
