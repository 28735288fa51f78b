' Dates in the English (United States) form, from fixed values.
d = #3/15/2004 1:02:03 PM#
WScript.Echo d, Year(d), Month(d), Day(d), Hour(d), Minute(d), Second(d), Weekday(d), WeekdayName(Weekday(d))
WScript.Echo MonthName(3), MonthName(3, True), WeekdayName(1, True), WeekdayName(1, False, vbMonday)
WScript.Echo DateSerial(2004, 2, 30), DateSerial(99, 1, 1), DateSerial(2004, 0, 1), TimeSerial(25, 0, 0), TimeSerial(1, -1, 0)
WScript.Echo DateAdd("d", 20, d), DateAdd("m", 1, #1/31/2004#), DateAdd("yyyy", -1, #2/29/2004#), DateAdd("h", 12, d), DateAdd("ww", 1, #1/1/2004#)
WScript.Echo DateDiff("d", #1/1/2004#, #3/1/2004#), DateDiff("m", #1/31/2004#, #2/1/2004#), DateDiff("yyyy", #12/31/2003#, #1/1/2004#), DateDiff("h", #1/1/2004 11:59 PM#, #1/2/2004#), DateDiff("s", #1/1/2004#, #1/1/2004 0:01#), DateDiff("w", #1/1/2004#, #1/20/2004#)
WScript.Echo DatePart("q", d), DatePart("y", d), DatePart("ww", #1/10/2004#), DatePart("w", d), DatePart("yyyy", d)
WScript.Echo DateValue("March 15, 2004"), TimeValue("1:02:03 PM"), CDate("15:30"), #12:00:00 AM#, #1/1/2000 12:00:00 PM#
WScript.Echo FormatDateTime(d, vbLongDate), FormatDateTime(d, vbShortDate), FormatDateTime(d, vbLongTime), FormatDateTime(d, vbShortTime), FormatDateTime(d)
WScript.Echo d + 1, d - #3/14/2004 1:02:03 PM#, TypeName(d + 1), CDbl(#1/1/1900#), #1/1/1899#
WScript.Echo IsDate(Now), Date = Int(Now), Timer >= 0, TypeName(Time), Hour(Now) >= 0
WScript.Echo #2004-03-15#, CDate("2004/3/15"), #3/15/04#, DateSerial(2004, 3, 15) = #3/15/2004#
