' Lists the links, pictures and scripts of the page in the editor into the
' debug window, one address per line, each once.
Option Explicit
Dim re, matches, m, seen, count
Set re = New RegExp
re.Pattern = "\b(?:href|src)\s*=\s*(?:""([^""]*)""|'([^']*)'|([^\s>]+))"
re.IgnoreCase = True
re.Global = True
Set seen = CreateObject("Scripting.Dictionary")
editor.debugclear
Set matches = re.Execute(editor.Text)
For Each m In matches
    Dim address
    address = m.SubMatches(0) & m.SubMatches(1) & m.SubMatches(2)
    If address <> "" And Not seen.Exists(address) Then
        seen.Add address, True
        editor.debug address
    End If
Next
count = seen.Count
editor.debug count & " address(es) in " & matches.Count & " link(s)"
