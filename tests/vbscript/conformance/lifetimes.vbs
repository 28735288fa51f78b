' Object lifetimes, Property Set, Exit Property and calls through Me.
Class Res
  Public Name
  Private Sub Class_Terminate : WScript.Echo "release " & Name : End Sub
End Class
Sub UseLocal
  Dim r : Set r = New Res
  r.Name = "local"
  WScript.Echo "in sub"
End Sub
UseLocal
WScript.Echo "after sub"
Set a = New Res : a.Name = "a"
Set a = New Res
WScript.Echo "replaced"
a.Name = "second"
Set a = Nothing

Class Holder
  Private mItem
  Public Property Set Item(o) : Set mItem = o : End Property
  Public Property Get Item : Set Item = mItem : End Property
  Public Property Get Safe
    Safe = "default"
    If IsEmpty(mItem) Then Exit Property
    Safe = "set"
  End Property
  Public Function Describe(other) : Describe = TypeName(other) & "/" & TypeName(Me) : End Function
  Public Function Chain() : Chain = Describe(Me) : End Function
End Class
Set h = New Holder
WScript.Echo h.Safe
Set h.Item = New Res
h.Item.Name = "held"
WScript.Echo h.Safe, h.Item.Name, h.Chain()
Set h = Nothing
WScript.Echo "holder gone"

Class Counter
  Private n
  Public Default Function Bump(by) : n = n + by : Bump = n : End Function
End Class
Set c = New Counter
c 2
WScript.Echo c(3), c.Bump(1)
Rem A comment with Rem
Dim [odd name] : [odd name] = "brackets"
WScript.Echo [odd name]
Let plain = 5 : WScript.Echo plain
x = Rnd(-1) : first = Rnd : x = Rnd(-1) : WScript.Echo first = Rnd, Rnd(0) = Rnd(0)
Randomize 42
r = Rnd : WScript.Echo r >= 0 And r < 1, TypeName(r)
s = Empty
On Error Resume Next : x = s Is Nothing : WScript.Echo Err.Number
On Error GoTo 0
' Arguments that are not variables live until the call returns, and go in
' the reverse order of their making; variables among them are passed as
' themselves.
Function Named(n) : Set Named = New Res : Named.Name = n : End Function
Sub Take(a, b, c, d) : WScript.Echo "take " & a.Name & b & c.Name & d : b = "changed" : End Sub
v = "v"
Take Named("first"), v, Named("second"), 1 + 2
WScript.Echo "after take", v
Sub Many(a, b, c, d, e, f, g, h) : WScript.Echo a & b & c & d & e & f & g & h : End Sub
Sub Gaps(a, b, c, d, e, f, g, h) : WScript.Echo a & TypeName(b) & TypeName(c) & d & TypeName(e) & f & TypeName(g) & h : End Sub
Many 1, v, 3, v & "!", 5, 6, 7, 8 : Gaps v, , , 4, , 6, , 8
