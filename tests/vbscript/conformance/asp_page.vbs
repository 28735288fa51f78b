' An ASP-style page generator: a Response object buffers the page, the
' records become an HTML table, special characters are encoded.
Option Explicit

Class ResponseBuffer
    Private parts, count
    Private Sub Class_Initialize()
        ReDim parts(15)
        count = 0
    End Sub
    Public Sub Write(text)
        If count > UBound(parts) Then ReDim Preserve parts(count * 2)
        parts(count) = CStr(text)
        count = count + 1
    End Sub
    Public Sub WriteLine(text) Write text & vbCrLf End Sub
    Public Property Get Output()
        ReDim Preserve parts(count - 1)
        Output = Join(parts, "")
    End Property
End Class

Function HTMLEncode(s)
    Dim r
    r = Replace(s, "&", "&amp;")
    r = Replace(r, "<", "&lt;")
    r = Replace(r, ">", "&gt;")
    HTMLEncode = Replace(r, """", "&quot;")
End Function

Function RowClass(i)
    Select Case i Mod 2
        Case 0 : RowClass = "even"
        Case Else : RowClass = "odd"
    End Select
End Function

Dim Response, products, i, item, total
Set Response = New ResponseBuffer
products = Array( _
    Array("Widget", 4, 2.5), _
    Array("Gadget <XL>", 1, 19.99), _
    Array("Tom & Jerry ""DVD""", 2, 7.25))

With Response
    .WriteLine "<html><head><title>" & HTMLEncode("Orders & Totals") & "</title></head>"
    .WriteLine "<body><table>"
    .WriteLine "<tr><th>Item</th><th>Qty</th><th>Price</th><th>Sum</th></tr>"
    total = 0
    For i = 0 To UBound(products)
        item = products(i)
        .Write "<tr class=""" & RowClass(i) & """>"
        .Write "<td>" & HTMLEncode(item(0)) & "</td>"
        .Write "<td>" & item(1) & "</td>"
        .Write "<td>" & FormatNumber(item(2), 2) & "</td>"
        .WriteLine "<td>" & FormatNumber(item(1) * item(2), 2) & "</td></tr>"
        total = total + item(1) * item(2)
    Next
    .WriteLine "<tr><td colspan=""3"">Total</td><td>" & FormatCurrency(total) & "</td></tr>"
    .WriteLine "</table></body></html>"
End With
WScript.Echo Response.Output
