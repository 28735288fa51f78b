' Reads a web server log, counts requests by status and by client with
' RegExp capture groups and Dictionaries, and reports the busiest clients.
Dim logText, re, matches, m, byStatus, byClient, bytes, key, keys, i, j, tmp
logText = "10.0.0.5 - - [12/Mar/2024:10:01:02] ""GET /index.html HTTP/1.1"" 200 5120" & vbLf & _
          "10.0.0.7 - - [12/Mar/2024:10:01:09] ""GET /missing.png HTTP/1.1"" 404 310" & vbLf & _
          "this line is noise" & vbLf & _
          "10.0.0.5 - - [12/Mar/2024:10:02:44] ""POST /form HTTP/1.1"" 302 0" & vbLf & _
          "192.168.1.20 - - [12/Mar/2024:10:03:00] ""GET /index.html HTTP/1.1"" 200 5120" & vbLf & _
          "10.0.0.5 - - [12/Mar/2024:10:04:10] ""GET /style.css HTTP/1.1"" 200 880"

Set re = New RegExp
re.Pattern = "^(\d+\.\d+\.\d+\.\d+) \S+ \S+ \[([^\]]+)\] ""(\w+) ([^ ]+) [^""]*"" (\d{3}) (\d+)$"
re.Global = True
re.MultiLine = True

Set byStatus = CreateObject("Scripting.Dictionary")
Set byClient = CreateObject("Scripting.Dictionary")
bytes = 0
Set matches = re.Execute(logText)
WScript.Echo "requests:", matches.Count
For Each m In matches
    key = m.SubMatches(4)
    byStatus(key) = byStatus(key) + 1
    If byClient.Exists(m.SubMatches(0)) Then
        byClient(m.SubMatches(0)) = byClient(m.SubMatches(0)) + 1
    Else
        byClient.Add m.SubMatches(0), 1
    End If
    bytes = bytes + CLng(m.SubMatches(5))
Next

keys = byStatus.Keys
For i = 0 To UBound(keys) - 1
    For j = i + 1 To UBound(keys)
        If keys(j) < keys(i) Then tmp = keys(i) : keys(i) = keys(j) : keys(j) = tmp
    Next
Next
For Each key In keys
    WScript.Echo "status " & key & ": " & byStatus(key)
Next

keys = byClient.Keys
For i = 0 To UBound(keys) - 1
    For j = i + 1 To UBound(keys)
        If byClient(keys(j)) > byClient(keys(i)) Then tmp = keys(i) : keys(i) = keys(j) : keys(j) = tmp
    Next
Next
WScript.Echo "busiest: " & keys(0) & " (" & byClient(keys(0)) & " requests)"
WScript.Echo "bytes sent: " & FormatNumber(bytes, 0)
re.Pattern = "\.(\w+) HTTP"
Set matches = re.Execute(logText)
Dim kinds : kinds = ""
For Each m In matches
    If InStr(kinds, m.SubMatches(0)) = 0 Then kinds = kinds & m.SubMatches(0) & " "
Next
WScript.Echo "file kinds: " & RTrim(kinds)
WScript.Echo "first request at " & re.Replace("10.0.0.5 x.html HTTP", ".$1!")
