' Classes: fields, properties, default members, lifetimes, With and Me.
Class Account
  Private mBalance
  Public Owner
  Private Sub Class_Initialize
    mBalance = 0
    WScript.Echo "init"
  End Sub
  Private Sub Class_Terminate
    WScript.Echo "terminate " & Owner
  End Sub
  Public Property Get Balance
    Balance = mBalance
  End Property
  Public Property Let Balance(v)
    If v < 0 Then Err.Raise 5, "Account", "negative"
    mBalance = v
  End Property
  Public Sub Deposit(n) : Balance = Balance + n : End Sub
  Public Function Self() : Set Self = Me : End Function
  Private Function Secret() : Secret = 1 : End Function
End Class

Set a = New Account
a.Owner = "ann"
a.Deposit 10
a.Balance = a.Balance + 5
WScript.Echo a.Balance, TypeName(a), IsObject(a), a.Self() Is a
Set b = a
Set a = Nothing
WScript.Echo "still alive", b.Owner
Set b = Nothing
WScript.Echo "gone"

On Error Resume Next
Set c = New Account
c.Owner = "cy"
c.Balance = -1
WScript.Echo Err.Number, Err.Description, Err.Source
Err.Clear
x = c.Secret()
WScript.Echo Err.Number, Err.Description
Err.Clear
c.Nope = 1
WScript.Echo Err.Number
On Error GoTo 0
Set c = Nothing

Class Money
  Public Amount
  Public Default Property Get Value : Value = Amount * 2 : End Property
End Class
Set m = New Money
m.Amount = 21
WScript.Echo m, m + 0, "[" & m & "]"
n = m
WScript.Echo n, TypeName(n)

Class Node
  Public Nxt, Val
End Class
Set head = Nothing
For i = 1 To 3
  Set nd = New Node
  nd.Val = i
  Set nd.Nxt = head
  Set head = nd
Next
Set p = head
Do Until p Is Nothing
  s = s & p.Val
  Set p = p.Nxt
Loop
WScript.Echo s

With New Node
  .Val = "with"
  WScript.Echo .Val
End With
Set d = CreateObject("Scripting.Dictionary")
With d
  .Add "k", "v"
  WScript.Echo .Count, .Item("k")
End With

Class Vec
  Private items(3)
  Public Property Get Item(i) : Item = items(i) : End Property
  Public Property Let Item(i, v) : items(i) = v : End Property
  Public Function Total()
    Dim k : Total = 0
    For k = 0 To 3 : Total = Total + items(k) : Next
  End Function
End Class
Set v = New Vec
v.Item(0) = 5 : v.Item(3) = 7
WScript.Echo v.Item(0), v.Total()
Function Make(name)
  Dim t : Set t = New Account
  t.Owner = name
  Set Make = t
End Function
Make("temp").Deposit 1
WScript.Echo "end"
Class Limits
  Const Low = 1
  Private Const High = 10
  Public Const Name = "limits"
  Const Neg = -5
  Function Describe() : Describe = Name & " " & Low & ".." & High & " " & Neg : End Function
  Function Clamp(v)
    If v < Low Then v = Low
    If v > High Then v = High
    Clamp = v
  End Function
End Class
Set lim = New Limits
WScript.Echo lim.Describe(), lim.Clamp(42), lim.Clamp(-1)
On Error Resume Next
x = lim.High
WScript.Echo "class constant from outside:", Err.Number
On Error GoTo 0
