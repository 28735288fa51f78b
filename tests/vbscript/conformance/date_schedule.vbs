' A payment schedule: the last working day of each month, days between
' payments, quarters and week numbers, dates written in several forms.
Function LastWorkingDay(y, m)
    Dim d
    d = DateSerial(y, m + 1, 0)
    Do While Weekday(d) = vbSaturday Or Weekday(d) = vbSunday
        d = DateAdd("d", -1, d)
    Loop
    LastWorkingDay = d
End Function

Dim m, d, prev, line
prev = Empty
For m = 1 To 6
    d = LastWorkingDay(2024, m)
    line = Left(MonthName(m, True) & " ", 4) & Right("0" & Day(d), 2) & " " & WeekdayName(Weekday(d), True) & _
           "  Q" & DatePart("q", d) & "  week " & DatePart("ww", d, vbMonday, vbFirstFourDays)
    If Not IsEmpty(prev) Then line = line & "  +" & DateDiff("d", prev, d) & " days"
    WScript.Echo line
    prev = d
Next
d = #2/29/2024 13:45:10#
WScript.Echo FormatDateTime(d, vbShortDate) & " | " & FormatDateTime(d, vbLongTime) & " | " & FormatDateTime(d, vbShortTime)
WScript.Echo "next year: " & DateAdd("yyyy", 1, d)
WScript.Echo "in 40 days: " & DateAdd("d", 40, DateValue(d)) & ", minus 1 month: " & DateAdd("m", -1, DateValue(d))
WScript.Echo "hours to 2024-03-01: " & DateDiff("h", d, #3/1/2024#)
WScript.Echo "day of year: " & DatePart("y", d) & ", leap: " & (Day(DateSerial(Year(d), 3, 0)) = 29)
WScript.Echo "is date: " & IsDate("2024-02-30") & " " & IsDate("March 5, 2024") & " " & CDate("March 5, 2024")
WScript.Echo "time: " & TimeSerial(25, 61, 0) & " " & Hour(TimeValue("7:05:09 PM")) & ":" & Minute(TimeValue("7:05:09 PM"))
