' Backs up the text files of a folder: FileSystemObject folders, text
' streams, copies with a dated suffix and a listing sorted by name.
Option Explicit
Const ForReading = 1, ForWriting = 2, ForAppending = 8
Dim fso, base, src, dst, f, ts, name, names(), n, i, j, t, line, total
Set fso = CreateObject("Scripting.FileSystemObject")
base = fso.GetAbsolutePathName(".")
src = fso.BuildPath(base, "work")
dst = fso.BuildPath(base, "backup")
If Not fso.FolderExists(src) Then fso.CreateFolder src
If fso.FolderExists(dst) Then fso.DeleteFolder dst
fso.CreateFolder dst

Sub WriteFile(path, lines)
    Dim s, k
    Set s = fso.CreateTextFile(path, True)
    For k = 0 To UBound(lines) : s.WriteLine lines(k) : Next
    s.Close
End Sub
WriteFile fso.BuildPath(src, "notes.txt"), Array("first", "second")
WriteFile fso.BuildPath(src, "todo.txt"), Array("buy milk", "call Bob", "fix bike")
WriteFile fso.BuildPath(src, "image.png"), Array("not really a picture")
Set ts = fso.OpenTextFile(fso.BuildPath(src, "notes.txt"), ForAppending)
ts.WriteLine "third"
ts.Close

n = 0
For Each f In fso.GetFolder(src).Files
    If LCase(fso.GetExtensionName(f.Name)) = "txt" Then
        ReDim Preserve names(n)
        names(n) = f.Name
        n = n + 1
    End If
Next
For i = 0 To n - 2
    For j = i + 1 To n - 1
        If StrComp(names(j), names(i), vbTextCompare) < 0 Then t = names(i) : names(i) = names(j) : names(j) = t
    Next
Next
total = 0
For i = 0 To n - 1
    name = fso.GetBaseName(names(i)) & "-2024-03-12." & fso.GetExtensionName(names(i))
    fso.CopyFile fso.BuildPath(src, names(i)), fso.BuildPath(dst, name)
    Set ts = fso.OpenTextFile(fso.BuildPath(dst, name), ForReading)
    j = 0
    Do Until ts.AtEndOfStream
        line = ts.ReadLine
        j = j + 1
    Loop
    ts.Close
    total = total + j
    WScript.Echo name & ": " & j & " lines, " & fso.GetFile(fso.BuildPath(dst, name)).Size & " bytes, last """ & line & """"
Next
WScript.Echo "backed up " & n & " files, " & total & " lines; png left: " & fso.FileExists(fso.BuildPath(src, "image.png"))
WScript.Echo "backup holds " & fso.GetFolder(dst).Files.Count & " files"
fso.DeleteFolder src
fso.DeleteFolder dst
WScript.Echo "cleaned: " & (Not (fso.FolderExists(src) Or fso.FolderExists(dst)))
