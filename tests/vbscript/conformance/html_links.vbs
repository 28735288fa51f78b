' Lists the links of an HTML page: RegExp with capture groups and
' IgnoreCase, relative addresses made absolute, duplicates dropped, and
' the page's headings as an outline.
Dim html, re, m, seen, base, href, n, outline
html = "<html><head><title>Docs</title></head><body>" & vbCrLf & _
       "<h1>Guide</h1><a href=""intro.html"">Intro</a>" & vbCrLf & _
       "<A HREF='/abs/page.htm' class=x>Absolute</A> <a href=""http://example.com/"">Site</a>" & vbCrLf & _
       "<h2>Details</h2><a href=""intro.html#top"">Again</a> <a name=""anchor"">no link</a>" & vbCrLf & _
       "<a href=""mailto:me@example.com"">Mail</a><h2>More <b>bold</b></h2>" & vbCrLf & _
       "<a href=""INTRO.HTML"">Same page, other case</a></body></html>"
base = "http://docs.local/guide/"

Function Absolute(link)
    If InStr(link, ":") > 0 Then
        Absolute = link
    ElseIf Left(link, 1) = "/" Then
        Absolute = Left(base, InStr(8, base, "/") - 1) & link
    Else
        Absolute = base & link
    End If
End Function

Set re = New RegExp
re.Pattern = "<a\s+[^>]*href\s*=\s*[""']([^""'#]*)(#[^""']*)?[""'][^>]*>(.*?)</a>"
re.IgnoreCase = True
re.Global = True
Set seen = CreateObject("Scripting.Dictionary")
seen.CompareMode = vbTextCompare
n = 0
For Each m In re.Execute(html)
    href = Absolute(m.SubMatches(0))
    n = n + 1
    If seen.Exists(href) Then
        WScript.Echo n & ". (again) " & m.SubMatches(2) & IIf(m.SubMatches(1), " " & m.SubMatches(1))
    Else
        seen.Add href, m.SubMatches(2)
        WScript.Echo n & ". " & href & " - " & m.SubMatches(2)
    End If
Next
WScript.Echo seen.Count & " distinct links"

Function IIf(part, text)
    IIf = ""
    If Len(part) > 0 Then IIf = text
End Function

re.Pattern = "<h([1-6])>(.*?)</h\1>"
outline = ""
For Each m In re.Execute(html)
    Dim plain : Set plain = New RegExp
    plain.Pattern = "<[^>]+>" : plain.Global = True
    outline = outline & String((CInt(m.SubMatches(0)) - 1) * 2, " ") & "- " & plain.Replace(m.SubMatches(1), "") & vbLf
Next
WScript.Echo outline & "end of outline"
WScript.Echo "title: " & Mid(html, InStr(1, html, "<title>", vbTextCompare) + 7, InStr(html, "</title>") - InStr(html, "<title>") - 7)
