' Reads an INI text into a Dictionary of Dictionaries, with comments,
' defaults and typed values, then writes it back sorted.
Option Explicit
Dim ini, sections, cur, lines, ln, p, key, value, secName, keys, k, i, j, t

ini = "; settings of the tool" & vbCrLf & _
      "[General]" & vbCrLf & _
      "Name = Report Builder" & vbCrLf & _
      "Version=2.5" & vbCrLf & _
      "  Debug = true" & vbCrLf & _
      vbCrLf & _
      "[Paths]" & vbCrLf & _
      "Output=C:\out\reports" & vbCrLf & _
      "# another comment" & vbCrLf & _
      "Templates = templates ; trailing text is kept" & vbCrLf & _
      "[general]" & vbCrLf & _
      "Retries=3"

Set sections = CreateObject("Scripting.Dictionary")
sections.CompareMode = vbTextCompare
Set cur = Nothing
For Each ln In Split(ini, vbCrLf)
    ln = Trim(ln)
    If ln = "" Or Left(ln, 1) = ";" Or Left(ln, 1) = "#" Then
        ' skip
    ElseIf Left(ln, 1) = "[" And Right(ln, 1) = "]" Then
        secName = Mid(ln, 2, Len(ln) - 2)
        If Not sections.Exists(secName) Then
            Set cur = CreateObject("Scripting.Dictionary")
            cur.CompareMode = vbTextCompare
            sections.Add secName, cur
        Else
            Set cur = sections(secName)
        End If
    Else
        p = InStr(ln, "=")
        If p > 0 And Not cur Is Nothing Then cur(Trim(Left(ln, p - 1))) = Trim(Mid(ln, p + 1))
    End If
Next

Function GetValue(section, name, default)
    GetValue = default
    If sections.Exists(section) Then
        If sections(section).Exists(name) Then GetValue = sections(section)(name)
    End If
End Function

WScript.Echo "sections: " & sections.Count
WScript.Echo "name: " & GetValue("general", "NAME", "?")
WScript.Echo "version + 1: " & (CDbl(GetValue("General", "Version", 0)) + 1)
WScript.Echo "debug: " & CBool(GetValue("General", "Debug", False))
WScript.Echo "retries x2: " & GetValue("General", "Retries", 1) * 2
WScript.Echo "timeout: " & GetValue("General", "Timeout", 30)
WScript.Echo "templates: " & GetValue("Paths", "Templates", "")
WScript.Echo "missing section: " & GetValue("Nope", "x", "default")

For Each secName In sections.Keys
    WScript.Echo "[" & secName & "]"
    keys = sections(secName).Keys
    For i = 0 To UBound(keys) - 1
        For j = i + 1 To UBound(keys)
            If StrComp(keys(j), keys(i), vbTextCompare) < 0 Then t = keys(i) : keys(i) = keys(j) : keys(j) = t
        Next
    Next
    For Each k In keys
        WScript.Echo k & "=" & sections(secName)(k)
    Next
Next
