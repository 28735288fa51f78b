' RegExp, Match, Matches and SubMatches.
Set re = New RegExp
re.Pattern = "(\d+)-(\d+)"
WScript.Echo re.Test("a 12-34 b"), re.Test("none"), re.Global, re.IgnoreCase
Set ms = re.Execute("a 12-34 b 5-6")
WScript.Echo ms.Count, ms(0).Value, ms(0).FirstIndex, ms(0).Length, ms(0).SubMatches(1), ms.Item(0).SubMatches.Count
re.Global = True
Set ms = re.Execute("a 12-34 b 5-6")
For Each m In ms
  WScript.Echo m, m.FirstIndex, m.SubMatches(0)
Next
WScript.Echo re.Replace("1-2 and 3-4", "$2-$1"), re.Replace("x1-2y", "[$&]"), re.Replace("1-2", "$$")
re.Global = False
WScript.Echo re.Replace("1-2 and 3-4", "#")
re.Pattern = "^b.*$"
re.Multiline = True
re.Global = True
WScript.Echo re.Execute("abc" & vbLf & "bcd" & vbLf & "b").Count
re.Pattern = "HELLO"
re.IgnoreCase = True
WScript.Echo re.Test("say hello"), re.Replace("Hello hello", "bye")
re.Pattern = "é+"
Set ms = re.Execute("aéébé")
WScript.Echo ms(0).FirstIndex, ms(0).Length, ms(1).FirstIndex
re.Pattern = "a*"
WScript.Echo re.Replace("baaac", "-")
re.Pattern = "(a)|(b)"
Set m = re.Execute("b")(0)
WScript.Echo IsEmpty(m.SubMatches(0)), m.SubMatches(1)
re.Pattern = "\u0041\x42\s\w"
WScript.Echo re.Test("AB c")
On Error Resume Next
re.Pattern = "(unclosed"
x = re.Test("x")
WScript.Echo Err.Number, Err.Description
