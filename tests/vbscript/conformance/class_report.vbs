' A report over classes: employees in departments, a default property,
' Property Get/Let with validation, objects held in Dictionaries.
Option Explicit

Class Employee
    Private mName, mSalary
    Public Title
    Public Default Property Get Name() Name = mName End Property
    Public Property Let Name(v) mName = Trim(v) End Property
    Public Property Get Salary() Salary = mSalary End Property
    Public Property Let Salary(v)
        If Not IsNumeric(v) Then Err.Raise vbObjectError + 1, "Employee", "Salary must be a number"
        If v < 0 Then Err.Raise vbObjectError + 2, "Employee", "Salary must not be negative"
        mSalary = CDbl(v)
    End Property
    Public Function Describe() Describe = mName & " (" & Title & ")" End Function
End Class

Class Department
    Public Name
    Private staff
    Private Sub Class_Initialize() Set staff = CreateObject("Scripting.Dictionary") End Sub
    Private Sub Class_Terminate() WScript.Echo "closing " & Name End Sub
    Public Function Hire(personName, title, salary)
        Dim e : Set e = New Employee
        e.Name = personName : e.Title = title : e.Salary = salary
        staff.Add LCase(e.Name), e
        Set Hire = e
    End Function
    Public Property Get Count() Count = staff.Count End Property
    Public Property Get Payroll()
        Dim e, sum : sum = 0
        For Each e In staff.Items : sum = sum + e.Salary : Next
        Payroll = sum
    End Property
    Public Function Highest()
        Dim e, best
        Set best = Nothing
        For Each e In staff.Items
            If best Is Nothing Then
                Set best = e
            ElseIf e.Salary > best.Salary Then
                Set best = e
            End If
        Next
        Set Highest = best
    End Function
    Public Function Find(who)
        If staff.Exists(LCase(who)) Then Set Find = staff(LCase(who)) Else Set Find = Nothing
    End Function
End Class

Dim depts, d, e, grand
Set depts = CreateObject("Scripting.Dictionary")
Set d = New Department : d.Name = "Engineering" : depts.Add d.Name, d
d.Hire "  Ada Lovelace ", "Lead", 5200
d.Hire "Alan Turing", "Engineer", 4800
d.Hire "Grace Hopper", "Engineer", 5100.5
Set d = New Department : d.Name = "Sales" : depts.Add d.Name, d
d.Hire "Dale Carnegie", "Manager", 3900

On Error Resume Next
d.Hire "Nobody", "Intern", -5
WScript.Echo "hire failed: " & Err.Description & " [" & Err.Source & "] " & (Err.Number - vbObjectError)
Err.Clear
d.Hire "Someone", "Intern", "a lot"
WScript.Echo "hire failed: " & Err.Description
On Error GoTo 0

grand = 0
For Each d In depts.Items
    WScript.Echo d.Name & ": " & d.Count & " staff, payroll " & FormatNumber(d.Payroll, 2) & _
        ", top earner " & d.Highest.Describe()
    grand = grand + d.Payroll
Next
WScript.Echo "total payroll: " & FormatNumber(grand, 2)
Set e = depts("Engineering").Find("ALAN TURING")
WScript.Echo "found: " & e & ", " & TypeName(e) & ", " & e.Salary
WScript.Echo "missing is nothing: " & (depts("Sales").Find("Ada") Is Nothing)
Set e = Nothing
depts.RemoveAll
Set d = Nothing
WScript.Echo "done"
