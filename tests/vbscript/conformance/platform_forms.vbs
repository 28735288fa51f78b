' Written the way scripts for the platform are: one-line procedures, block
' ends after statements, words that are keywords elsewhere used as names,
' bracketed names, member calls continued on the next line.
Class Setting
    Public Default, Property, Step
    Private mItems
    Private Sub Class_Initialize() Set mItems = CreateObject("Scripting.Dictionary") End Sub
    Public Function Add(key, value) mItems(key) = value : Set Add = Me End Function
    Public Property Get Item(key) Item = mItems(key) End Property
    Public Property Get Count() Count = mItems.Count End Property
End Class

Function Clamp(value, low, high)
    If value < low Then Clamp = low Else If value > high Then Clamp = high Else Clamp = value
End Function
Function Sign(x) Sign = 0 : If x < 0 Then Sign = -1 End Function
Sub Show(label, value) WScript.Echo label & ": " & value End Sub

Dim s, [total value], step, i, error
Set s = New Setting
s.Default = "on" : s.Property = "colour" : s.Step = 2
s.Add("a", 1) _
 .Add("b", 2) _
 .Add "c", 3
Show "items", s.Count
Show "b", s.Item("b")
Show "fields", s.Default & "/" & s.Property & "/" & s.Step

[total value] = 0
step = s.Step
For i = 1 To 9 Step step
    [total value] = [total value] + i
Next
Show "sum of odd numbers", [total value]

If [total value] > 20 Then
    error = "big"
Else error = "small" End If
Show "size", error

Show "clamped", Clamp(15, 0, 10) & " " & Clamp(-3, 0, 10) & " " & Clamp(4, 0, 10)
Show "signs", Sign(-5) & " " & Sign(5)
Show "flags", &HFF & " " & &h10& & " " & TypeName(&HFFFF&)
Show "not", (1 <> Not 0) & " " & (-2^2)
Show "hex and names", "x" &hi& "y"
Function hi() hi = "-" End Function
With s : .Add "d", 4 : Show "with", .Count End With
Select Case s.Count
    Case 4 : Show "select", "four" End Select
