' Totals of a CSV export: quoted fields with commas, numbers with
' decimals, a summary by region sorted by amount.
Function ParseCsvLine(line)
    Dim fields(), n, i, c, inQuotes, cur
    n = 0 : cur = "" : inQuotes = False
    ReDim fields(0)
    For i = 1 To Len(line)
        c = Mid(line, i, 1)
        If inQuotes Then
            If c = """" Then
                If Mid(line, i + 1, 1) = """" Then cur = cur & """" : i = i + 1 Else inQuotes = False
            Else
                cur = cur & c
            End If
        ElseIf c = """" Then
            inQuotes = True
        ElseIf c = "," Then
            ReDim Preserve fields(n + 1) : fields(n) = cur : n = n + 1 : cur = ""
        Else
            cur = cur & c
        End If
    Next
    fields(n) = cur
    ParseCsvLine = fields
End Function

Dim data, lines, i, f, regions, amounts, idx, k, j, t, count
data = "region,customer,amount" & vbCrLf & _
       "North,""Smith, John"",120.50" & vbCrLf & _
       "South,Acme Corp,99.99" & vbCrLf & _
       "North,""The """"Best"""" Shop"",10" & vbCrLf & _
       "East,Zed,0.01" & vbCrLf & _
       "South,""Baker, Ann"",250" & vbCrLf
lines = Split(data, vbCrLf)
regions = Array() : amounts = Array()
count = 0
For i = 1 To UBound(lines)
    If Trim(lines(i)) <> "" Then
        f = ParseCsvLine(lines(i))
        WScript.Echo "[" & f(0) & "] [" & f(1) & "] " & CDbl(f(2))
        idx = -1
        For k = 0 To UBound(regions)
            If regions(k) = f(0) Then idx = k
        Next
        If idx < 0 Then
            ReDim Preserve regions(UBound(regions) + 1) : ReDim Preserve amounts(UBound(amounts) + 1)
            idx = UBound(regions) : regions(idx) = f(0) : amounts(idx) = 0
        End If
        amounts(idx) = amounts(idx) + CDbl(f(2))
        count = count + 1
    End If
Next
For i = 0 To UBound(amounts) - 1
    For j = i + 1 To UBound(amounts)
        If amounts(j) > amounts(i) Then
            t = amounts(i) : amounts(i) = amounts(j) : amounts(j) = t
            t = regions(i) : regions(i) = regions(j) : regions(j) = t
        End If
    Next
Next
For i = 0 To UBound(regions)
    WScript.Echo Left(regions(i) & Space(8), 8) & Right(Space(10) & FormatNumber(amounts(i), 2), 10)
Next
WScript.Echo count & " rows, average " & Round((amounts(0) + amounts(1) + amounts(2)) / count, 3)
