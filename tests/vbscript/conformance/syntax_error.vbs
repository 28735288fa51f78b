WScript.Echo "never printed"
If x Then
  y = 1
' missing End If
