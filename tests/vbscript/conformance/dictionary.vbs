' Scripting.Dictionary.
Set d = CreateObject("Scripting.Dictionary")
d.Add "b", 2
d.Add "a", 1
d("c") = 3
d.Item("b") = 20
WScript.Echo d.Count, d("b"), d.Exists("a"), d.Exists("A"), Join(d.Keys, ","), Join(d.Items, ",")
For Each k In d
  s = s & k & "=" & d(k) & ";"
Next
WScript.Echo s
x = d("missing")
WScript.Echo d.Count, IsEmpty(x), d.Exists("missing")
d.Remove "missing"
d.Key("a") = "alpha"
WScript.Echo Join(d.Keys, ","), d("alpha")
d.Add 1, "one"
d.Add "1", "string one"
WScript.Echo d(1), d("1"), d.Count
d.RemoveAll
WScript.Echo d.Count
d.CompareMode = vbTextCompare
d.Add "Key", "v"
WScript.Echo d.Exists("KEY"), d.CompareMode
Set o = New RegExp
d.Add o, "object key"
WScript.Echo d(o)
Set d2 = CreateObject("Scripting.Dictionary")
Set d2("obj") = d
WScript.Echo d2("obj").Count, TypeName(d2("obj"))
On Error Resume Next
d.Add "key", "dup"
WScript.Echo Err.Number, Err.Description
Err.Clear
d.Remove "nope"
WScript.Echo Err.Number
Err.Clear
d.CompareMode = 0
WScript.Echo Err.Number
' Removing keeps the order of the others and frees the keys for new entries.
Set rd = CreateObject("Scripting.Dictionary")
For i = 1 To 10 : rd.Add i, "v" & i : Next
rd.Remove 3 : rd.Remove 7 : rd.Remove 1
WScript.Echo rd.Count, Join(rd.Keys, ","), Join(rd.Items, ",")
rd.Add 3, "again"
WScript.Echo rd.Exists(3), rd.Exists(7), rd(3), rd.Count
keyList = ""
For Each k In rd : keyList = keyList & k & " " : Next
WScript.Echo keyList
rd.Key(2) = "two"
WScript.Echo rd("two"), rd.Exists(2)
For i = 1 To 10
  If rd.Exists(i) Then rd.Remove i
Next
WScript.Echo rd.Count, Join(rd.Keys, ",")
rd.Remove "two"
rd.CompareMode = 1
rd.Add "A", 1
WScript.Echo rd.Count, rd.Exists("a")
