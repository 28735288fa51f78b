' A library kept in a file of its own and included the way utility scripts
' do it, under Option Explicit.
Option Explicit
Dim fso, lib
Set fso = CreateObject("Scripting.FileSystemObject")
Set lib = fso.CreateTextFile("strings_lib.vbs", True)
lib.WriteLine "Dim libVersion : libVersion = ""1.2"""
lib.WriteLine "Const LIB_SEP = "", """
lib.WriteLine "Function Pad(s, n)"
lib.WriteLine "    Pad = Right(String(n, ""0"") & s, n)"
lib.WriteLine "End Function"
lib.WriteLine "Class Joiner"
lib.WriteLine "    Private items"
lib.WriteLine "    Sub Add(s)"
lib.WriteLine "        If IsEmpty(items) Then items = s Else items = items & LIB_SEP & s"
lib.WriteLine "    End Sub"
lib.WriteLine "    Function Text() : Text = items : End Function"
lib.WriteLine "End Class"
lib.Close

Sub Include(path)
    ExecuteGlobal fso.OpenTextFile(path).ReadAll
End Sub

Function Report()
    Dim j : Set j = New Joiner
    j.Add Pad(7, 3)
    j.Add Pad(42, 3)
    Report = j.Text() & " (library " & libVersion & ")"
End Function

Include "strings_lib.vbs"
WScript.Echo Report()
WScript.Echo Pad(5, 4), LIB_SEP = ", "

' A second include declares the variable again but not the constant.
On Error Resume Next
Include "strings_lib.vbs"
WScript.Echo Err.Number, Err.Description
On Error GoTo 0

' An Execute inside a procedure declares there; the name is the procedure's.
Sub Declare()
    Execute "Dim local : local = 3"
    local = local * 2
    WScript.Echo "local", local
End Sub
Declare

' An error of the executed text stops the script at the Execute.
Execute "Dim n" & vbCrLf & "n = CLng(""many"")"
WScript.Echo "not reached"
