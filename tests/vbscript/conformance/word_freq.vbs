' Word frequencies of a text: RegExp finds the words, a Dictionary
' counts them case-insensitively, the top five are printed.
Const TOP = 5
Dim text, re, m, counts, words, i, j, t, shown
text = "The quick brown fox jumps over the lazy dog. The dog sleeps; the FOX runs!" & vbCrLf & _
       "A fox, a dog, and the end."
Set re = New RegExp
re.Pattern = "[A-Za-z']+"
re.Global = True
Set counts = CreateObject("Scripting.Dictionary")
counts.CompareMode = vbTextCompare
For Each m In re.Execute(text)
    If counts.Exists(m.Value) Then
        counts(m.Value) = counts(m.Value) + 1
    Else
        counts.Add m.Value, 1
    End If
Next
WScript.Echo "distinct words: " & counts.Count
words = counts.Keys
For i = 0 To UBound(words) - 1
    For j = i + 1 To UBound(words)
        If counts(words(j)) > counts(words(i)) Or _
           (counts(words(j)) = counts(words(i)) And LCase(words(j)) < LCase(words(i))) Then
            t = words(i) : words(i) = words(j) : words(j) = t
        End If
    Next
Next
shown = 0
For Each t In words
    If shown = TOP Then Exit For
    WScript.Echo LCase(t) & String(8 - Len(t), ".") & " " & counts(t)
    shown = shown + 1
Next
WScript.Echo "longest: " & words(0)
Dim longest : longest = ""
For Each t In counts.Keys
    If Len(t) > Len(longest) Then longest = t
Next
WScript.Echo "longest word: " & longest & " (" & Len(longest) & ")"
re.Pattern = "\b(\w)(\w*)\b"
WScript.Echo re.Replace("title case me please", "$2$1")
WScript.Echo StrReverse("stressed"), UCase(Left("desserts", 1)) & Mid("desserts", 2)
