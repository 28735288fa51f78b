' Lists the type library of the file selected in the file panel (the library
' dropped on the browser) as a page in the "typeinfo" folder, and shows it.
Option Explicit
Dim library, lister, page, folder, target, fso, failure

library = editor.selectedfile
If library = "" Then
    MsgBox "Select a library file (.tlb, .olb, .dll, .ocx or .exe) in the file panel first."
Else
    Set lister = CreateObject("mirtle.zembrix")
    page = "<html><head><title>" & Html(editor.ExtractFileName(library)) & "</title>" & vbCrLf & _
           "<style>body{font-family:sans-serif;font-size:10pt} h2{font-size:12pt;margin-top:1.5em} " & _
           "td{font-family:monospace;vertical-align:top;padding:1px 8px 1px 0} .doc{color:#555;font-family:sans-serif} " & _
           ".hidden{color:#999}</style></head><body>" & vbCrLf & _
           "<h1>" & Html(editor.ExtractFileName(library)) & "</h1><p>" & Html(library) & "</p>" & vbCrLf
    Dim sections
    sections = Names("Classes", Listed("Classes")) & _
               Section("Functions", Listed("Functions")) & Section("Subs", Listed("Subs")) & _
               Section("Properties", Listed("Properties")) & Section("Events", Listed("Events")) & _
               Section("Constants", Listed("Constants")) & Section("Records", Listed("Records")) & _
               Section("Declarations", Listed("Declarations")) & Section("Aliases", Listed("Aliases"))
    If failure <> "" Then
        page = page & "<p>No type information could be read from this file: " & Html(failure) & "</p>" & vbCrLf
    Else
        page = page & sections
    End If
    page = page & "</body></html>" & vbCrLf

    folder = editor.Path & "typeinfo"
    If Not editor.DirectoryExists(folder) Then
        Set fso = CreateObject("Scripting.FileSystemObject")
        fso.CreateFolder folder
    End If
    target = folder & "/" & editor.ExtractFileName(library) & ".html"
    editor.SaveString target, page
    editor.Navigate target
    editor.ShowBrowser
End If

Function Html(text)
    Html = Replace(Replace(Replace(text, "&", "&amp;"), "<", "&lt;"), ">", "&gt;")
End Function

'' One listing of the library; Nothing when it cannot be read, with the first
' reason kept in failure.
Function Listed(kind)
    On Error Resume Next
    Select Case kind
        Case "Classes": Set Listed = lister.GetCoClasses(library)
        Case "Functions": Set Listed = lister.GetFunctions(library)
        Case "Subs": Set Listed = lister.GetSubs(library)
        Case "Properties": Set Listed = lister.GetProperties(library)
        Case "Events": Set Listed = lister.GetEvents(library)
        Case "Constants": Set Listed = lister.GetConstants(library)
        Case "Records": Set Listed = lister.GetRecords(library)
        Case "Declarations": Set Listed = lister.GetDeclarations(library)
        Case "Aliases": Set Listed = lister.GetAlias(library)
    End Select
    If Err.Number <> 0 Then
        If failure = "" Then failure = Err.Description
        Set Listed = Nothing
    End If
End Function

Function Names(title, list)
    Dim item, body
    If list Is Nothing Then Exit Function
    For Each item In list
        body = body & "<li>" & Html(item) & "</li>"
    Next
    If body <> "" Then Names = "<h2>" & title & "</h2><ul>" & body & "</ul>" & vbCrLf
End Function

' Each member line is the declaration, its help text and "(undocumented)"
' for hidden members, separated by tabs.
Function Section(title, list)
    Dim item, fields, body
    If list Is Nothing Then Exit Function
    For Each item In list
        fields = Split(item & vbTab & vbTab, vbTab)
        body = body & "<tr><td"
        If fields(2) <> "" Then body = body & " class=""hidden"""
        body = body & ">" & Html(fields(0)) & "</td><td class=""doc"">" & Html(fields(1) & " " & fields(2)) & "</td></tr>" & vbCrLf
    Next
    If body <> "" Then Section = "<h2>" & title & "</h2><table>" & vbCrLf & body & "</table>" & vbCrLf
End Function
