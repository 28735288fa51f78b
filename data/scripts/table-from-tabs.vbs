' Turns tab-separated lines (the selection, or the whole text) into an HTML
' table; the first line becomes the header row.
Option Explicit
Dim source, lines, i, cells, j, html, cellTag, wholeText
source = editor.SelText
wholeText = (source = "")
If wholeText Then source = editor.Text
lines = Split(Replace(source, vbCrLf, vbLf), vbLf)
html = "<table>" & vbCrLf
For i = 0 To UBound(lines)
    If Trim(lines(i)) <> "" Then
        If i = 0 Then cellTag = "th" Else cellTag = "td"
        cells = Split(lines(i), vbTab)
        html = html & "  <tr>"
        For j = 0 To UBound(cells)
            html = html & "<" & cellTag & ">" & Escape(Trim(cells(j))) & "</" & cellTag & ">"
        Next
        html = html & "</tr>" & vbCrLf
    End If
Next
html = html & "</table>" & vbCrLf
If wholeText Then editor.Text = html Else editor.SelText = html

Function Escape(text)
    Escape = Replace(Replace(Replace(text, "&", "&amp;"), "<", "&lt;"), ">", "&gt;")
End Function
