' A reverse Polish calculator over a stack class; errors in an expression
' are caught and reported, the next expression goes on.
Class Stack
    Private items(), size
    Private Sub Class_Initialize() size = 0 : ReDim items(3) End Sub
    Public Sub Push(v)
        If size > UBound(items) Then ReDim Preserve items(size * 2 - 1)
        items(size) = v : size = size + 1
    End Sub
    Public Function Pop()
        If size = 0 Then Err.Raise 5000, "Stack", "stack underflow"
        size = size - 1 : Pop = items(size)
    End Function
    Public Property Get Count() Count = size End Property
End Class

Function Evaluate(expr)
    Dim s, tok, a, b
    Set s = New Stack
    For Each tok In Split(Trim(expr), " ")
        Select Case tok
            Case "+", "-", "*", "/", "^", "mod"
                b = s.Pop() : a = s.Pop()
                Select Case tok
                    Case "+" : s.Push a + b
                    Case "-" : s.Push a - b
                    Case "*" : s.Push a * b
                    Case "/" : s.Push a / b
                    Case "^" : s.Push a ^ b
                    Case "mod" : s.Push a Mod b
                End Select
            Case "neg"
                s.Push -s.Pop()
            Case "sqrt"
                s.Push Sqr(s.Pop())
            Case ""
            Case Else
                If Not IsNumeric(tok) Then Err.Raise 5001, "Evaluate", "bad token '" & tok & "'"
                s.Push CDbl(tok)
        End Select
    Next
    If s.Count <> 1 Then Err.Raise 5002, "Evaluate", s.Count & " values left"
    Evaluate = s.Pop()
End Function

Dim e, r
For Each e In Array("3 4 +", "5 1 2 + 4 * + 3 -", "2 10 ^", "2 neg 2 ^", "17 5 mod", "16 sqrt 0.5 *", _
                    "1 0 /", "1 +", "2 x *", "1 2 3", "7   2 /")
    On Error Resume Next
    r = Evaluate(e)
    If Err.Number <> 0 Then
        WScript.Echo Left(e & Space(20), 20) & "error " & Err.Number & ": " & Err.Description
    Else
        WScript.Echo Left(e & Space(20), 20) & "= " & r
    End If
    On Error GoTo 0
Next
