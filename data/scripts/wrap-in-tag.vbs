' Wraps the selection (or inserts an empty element at the caret) in a tag
' you type, with or without attributes: b, a href="x.htm", div class="note".
Option Explicit
Dim tag, name, blank
tag = Trim(InputBox("Tag to wrap the selection in, with its attributes if any:", "Wrap in Tag", "b"))
If tag <> "" Then
    If Left(tag, 1) = "<" Then tag = Mid(tag, 2)
    If Right(tag, 1) = ">" Then tag = Left(tag, Len(tag) - 1)
    name = tag
    blank = InStr(name, " ")
    If blank > 0 Then name = Left(name, blank - 1)
    editor.SelText = "<" & tag & ">" & editor.SelText & "</" & name & ">"
End If
