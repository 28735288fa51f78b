' Writes nested Dictionaries and arrays as JSON text: strings escaped,
' numbers, Booleans, Null and Empty, nested indentation.
Function JsonString(s)
    Dim r, i, c, code
    r = ""
    For i = 1 To Len(s)
        c = Mid(s, i, 1) : code = AscW(c)
        Select Case c
            Case """" : r = r & "\"""
            Case "\" : r = r & "\\"
            Case vbCr : r = r & "\r"
            Case vbLf : r = r & "\n"
            Case vbTab : r = r & "\t"
            Case Else
                If code < 32 Then r = r & "\u" & Right("000" & Hex(code), 4) Else r = r & c
        End Select
    Next
    JsonString = """" & r & """"
End Function

Function ToJson(v, indent)
    Dim pad, parts, k, i, n
    pad = String(indent + 2, " ")
    If IsObject(v) Then
        If TypeName(v) = "Dictionary" Then
            If v.Count = 0 Then ToJson = "{}" : Exit Function
            ReDim parts(v.Count - 1) : n = 0
            For Each k In v.Keys
                parts(n) = pad & JsonString(CStr(k)) & ": " & ToJson(v(k), indent + 2)
                n = n + 1
            Next
            ToJson = "{" & vbLf & Join(parts, "," & vbLf) & vbLf & String(indent, " ") & "}"
        Else
            ToJson = "null"
        End If
    ElseIf IsArray(v) Then
        If UBound(v) < 0 Then ToJson = "[]" : Exit Function
        ReDim parts(UBound(v))
        For i = 0 To UBound(v) : parts(i) = ToJson(v(i), indent + 2) : Next
        ToJson = "[" & Join(parts, ", ") & "]"
    Else
        Select Case VarType(v)
            Case vbNull, vbEmpty : ToJson = "null"
            Case vbBoolean : ToJson = LCase(CStr(v))
            Case vbInteger, vbLong, vbByte : ToJson = CStr(v)
            Case vbSingle, vbDouble, vbCurrency : ToJson = Replace(CStr(v), ",", ".")
            Case vbDate : ToJson = JsonString(Year(v) & "-" & Right("0" & Month(v), 2) & "-" & Right("0" & Day(v), 2))
            Case Else : ToJson = JsonString(CStr(v))
        End Select
    End If
End Function

Dim doc, user, tags
Set doc = CreateObject("Scripting.Dictionary")
doc.Add "title", "Quote ""this"" \ that"
doc.Add "count", 42
doc.Add "ratio", 0.125
doc.Add "active", True
doc.Add "nothing", Null
doc.Add "when", DateSerial(2024, 3, 9)
Set user = CreateObject("Scripting.Dictionary")
user("name") = "Ann" & vbTab & "Lee"
user("lines") = "one" & vbCrLf & "two" & Chr(1)
doc.Add "user", user
tags = Array("a", 1, False, Array(), Array(2.5, Empty))
doc.Add "tags", tags
doc.Add "empty", CreateObject("Scripting.Dictionary")
WScript.Echo ToJson(doc, 0)
