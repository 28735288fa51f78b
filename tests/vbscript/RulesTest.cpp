// The language rules scripts written for the platform's engine rely on, one
// table a group. A case runs its statements in a fresh engine, then evaluates
// its expression; the outcome is the value as text, "error N" for an error
// (compile or run time) with N its number, or "ok" when there is no
// expression.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vbscript/Engine.h"

namespace {

// One row of a table: statements to run first, an expression to evaluate after them, and the
// outcome text expected.
struct Case {
    // Empty to run no statements.
    const char* script;
    // Empty to evaluate nothing; the outcome is then "ok" or an error.
    const char* expr;
    const char* expect;
};

// Builds a new engine for every case, so no variable, class or locale from one case reaches the
// next.
std::string outcome(const Case& c)
{
    vbs::Engine engine;
    engine.setLanguage("VBScript");
    // reset after setLanguage, in the same order as the engine tests.
    engine.reset();
    try {
        // An empty script is not run at all.
        if (*c.script)
            engine.executeStatement(c.script);
        // "ok" comes back only when the script ran without error and there is nothing to evaluate.
        if (!*c.expr)
            return "ok";
        // Evaluated in the same engine, so it sees what the statements defined.
        automation::Variant v = engine.eval(c.expr);
        // A Null result is written as the word Null rather than going through toString.
        return v.isNull() ? "Null" : v.toString();
    } catch (const vbs::ScriptError& e) {
        // Compile and runtime errors alike become "error N"; the description is not part of the
        // outcome, so cases that check it copy Err.Description into a variable.
        return "error " + std::to_string(e.number);
    }
}

// Every case runs even after one fails; a failure shows the case's script and expression.
void check(std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(c.expect, outcome(c)) << "script: " << c.script << "\nexpression: " << c.expr;
}

// The parser accepts a statement right after a procedure's header, and a block's End right after a
// statement, with no colon between, as in "Sub A() x = 1 End Sub". Property, Default, Step, Error
// and Explicit are keywords only in some places and otherwise serve as names of variables,
// parameters, constants, classes and members; a name in brackets may hold spaces or a keyword.
TEST(Rules, GrammarThePlatformAccepts)
{
    // Not takes the rest of a comparison, so "1 <> Not 0 = 0" is 1 <> Not True, that is 1 <> 0,
    // True. "&hi" is & and the name hi. "NpS.5,.25" calls NpS with 0.5 and 0.25. Unary minus binds
    // before ^, so -3^2 is 9. Step 4 from 1 to 10 leaves i at 13 after 1, 5 and 9. A Case with To
    // or Is is a compile error.
    check({
        // Statements on a procedure's header line, block ends after a statement.
        { "Dim x\nSub A() x = 1 End Sub\nA", "x", "1" },
        { "Function F() F = 2 End Function", "F()", "2" },
        { "Dim x\nSub B()x = 3 : x = x + 1 : End Sub\nB", "x", "4" },
        { "Dim r\nSub P(v) r = v End Sub\nSub Q() Call P(7)End Sub\nQ", "r", "7" },
        { "Class C\nPublic x End Class\nSet o = New C : o.x = 5", "o.x", "5" },
        { "Class C\nDim x End Class\nSet o = New C : o.x = 6", "o.x", "6" },
        { "Class C\nPublic v\nFunction G()\nv = 7 End Function End Class\nSet o = New C : o.G", "o.v", "7" },
        { "Class C\nPrivate v\nProperty Get P() P = v End Property\nProperty Let P(a) v = a End Property\nEnd "
          "Class\nSet o = New C : o.P = 4",
            "o.P", "4" },
        { "If False Then\nx = 1\nElse x = 3 End If", "x", "3" },
        { "If False Then\nx = 1\nElse:x = 3 End If", "x", "3" },
        { "If True Then\nx = 3 End If", "x", "3" },
        { "Set d = CreateObject(\"Scripting.Dictionary\")\nWith d\n.Add \"a\", 1 End With", "d.Count", "1" },
        { "Select Case 1\nCase 1\nx = 5 End Select", "x", "5" },
        { "Function Sg(x) Sg = 0 : If x < 0 Then Sg = -1 End Function", "Sg(-2) & Sg(2)", "-10" },
        // Words that are keywords only in some places.
        { "Dim Property : Property = 3", "Property", "3" },
        { "Dim x\nSub Default() x = 2 End Sub\nDefault", "x", "2" },
        { "Class C\nPublic Property Get Property() Property = 8 End Property\nEnd Class\nSet o = New C", "o.Property",
            "8" },
        { "For property = 1 To 2 : Next", "property", "3" },
        { "Dim Step, Error, Explicit : Step = 1 : Error = 2 : Explicit = 3", "Step + Error + Explicit", "6" },
        { "Const Default = 4", "Default", "4" },
        { "Function F(property, step) F = property + step End Function", "F(1, 2)", "3" },
        { "Class Property : Public x : End Class\nSet o = New Property : o.x = 1", "o.x", "1" },
        { "Class C\nPublic Default\nEnd Class\nSet o = New C : o.Default = 9", "o.Default", "9" },
        { "For i = 1 To 10 Step 4 : Next", "i", "13" },
        { "Dim [dim] : [dim] = 99", "[dim]", "99" },
        { "[end if] = 1 : [a b] = 2", "[end if] + [a b]", "3" },
        // Not as the right operand of a comparison takes the rest of the comparison.
        { "a = 1 : b = 0", "a <> Not b", "True" },
        { "", "1 <> Not 0 = 0", "True" },
        { "", "1 > Not 5 > 3", "True" },
        { "", "Not 1 = 2", "True" },
        { "", "3 >< 4", "True" },
        { "", "(3 =< 4) & (5 => 4)", "TrueTrue" },
        // &H and &O without a digit are the & operator and a name.
        { "hi = \"there\" : oops = 1", "\"x\" &hi & \"y\" &oops", "xtherey1" },
        { "", "&hFF + &o17", "270" },
        { "", "Eval(\"1 +\")", "error 1002" },
        { "Execute \"x = 12abc\"", "", "error 1002" },
        // A number right after a name or member: a call with a Double argument.
        { "Dim got\nSub NpS(a, b) got = TypeName(a) & a & b End Sub\nNpS.5,.25", "got", "Double0.50.25" },
        { "Dim got\nSub NpS(a) got = a * 2 End Sub\nNpS.5", "got", "1" },
        { "Class K\nPublic v\nSub Check(a) v = a End Sub\nEnd Class\nSet o = New K\nSet w = New K : Set w.v = o\n"
          "w.v.Check.5",
            "o.v", "0.5" },
        { "Class K\nPublic v\nSub Check(a) v = a End Sub\nEnd Class\nSet o = New K\nWith o : .Check.5 : End With",
            "o.v", "0.5" },
        { "Sub NpS(a) End Sub\nNpS.5.5", "", "error 1025" },
        { "x = (1).5", "", "error 1025" },
        { "x = .", "", "error 1010" },
        // A member call on a continued line; .name outside With fails when run.
        { "Class K\nFunction Ret() Set Ret = Me End Function\nPublic n\nEnd Class\nSet o = New K : o.n = 3\nSet r = o "
          "_\n"
          "  .Ret()",
            "r.n", "3" },
        { "Sub S() x = .prop End Sub", "1", "1" },
        { "x = .prop", "", "error 505" },
        // A Case takes a list of values; ranges and Is belong to another
        // language.
        { "Select Case 5\nCase 1 To 9 : x = 1\nEnd Select", "", "error 1025" },
        { "Select Case 5\nCase Is < 60 : x = 1\nEnd Select", "", "error 1023" },
        { "Select Case 5\nCase 3, Is > 4\nx = 1\nEnd Select", "", "error 1023" },
        { "Select Case 5\nCase 3, 4 + 1, 9 : x = 1\nCase Else : x = 2\nEnd Select", "x", "1" },
        { "Select Case True\nCase 5 < 1 : x = 1\nCase 5 >= 4 : x = 2\nEnd Select", "x", "2" },
        // Unary minus binds tighter than ^.
        { "", "-3^2", "9" },
        { "", "2^-1", "0.5" },
        { "x = 3", "-x^2", "9" },
    });
}

// &h7FFF and &hFFFF are Integers, 32767 and -1, as is &o177777; &H8000 is a Long of value -32768;
// the & suffix makes &hFFFF& the Long 65535 but leaves &h10& an Integer 16. vbOK, vbTrue and
// vbString are Integers, vbObjectError and the colours Longs.
TEST(Rules, ValuesAndOperators)
{
    // A text meets a number written in the script, or a Boolean, by conversion: "5" = 5 is True,
    // "abc" = 5 error 13. When neither side is written in the script, as with a = "5" and b = 5, a
    // number or Boolean is below any text, so a > b. Empty with a logical operator gives a Long; a
    // Byte Imp Null gives the Byte's complement: 255 for 0, 85 for 170. For Each over a(1, 2) runs
    // the first subscript fastest.
    check({
        // Literal types.
        { "", "TypeName(&h7FFF) & &h7FFF", "Integer32767" },
        { "", "TypeName(&hFFFF) & &hFFFF", "Integer-1" },
        { "", "TypeName(&hFFFF&) & &hFFFF&", "Long65535" },
        { "", "TypeName(&h10&) & &h10&", "Integer16" },
        { "", "TypeName(&H8000) & &H8000", "Long-32768" },
        { "", "TypeName(&H10000) & &H10000", "Long65536" },
        { "", "TypeName(&o177777) & &o177777", "Integer-1" },
        // Built-in constants.
        { "", "TypeName(vbOK) & TypeName(vbTrue) & TypeName(vbString) & TypeName(vbCrLf)",
            "IntegerIntegerIntegerString" },
        { "", "TypeName(vbObjectError) & TypeName(vbWhite) & TypeName(vbBlack)", "LongLongLong" },
        { "", "TypeName(vbMsgBoxHelpButton) & vbMsgBoxHelpButton", "Long16384" },
        { "", "vbMsgBoxSetForeground & \" \" & vbMsgBoxRight & \" \" & vbMsgBoxRtlReading", "65536 524288 1048576" },
        // Strings against Booleans and numbers.
        { "", "(\"True\" = True) & (\"true\" = True) & (\"False\" = False) & (\"x\" < True)", "TrueFalseTrueFalse" },
        { "", "\"abc\" = 5", "error 13" },
        { "", "\"\" = 5", "error 13" },
        { "", "\" \" = 0", "error 13" },
        { "", "(\"5\" = 5) & (\"5.0\" = 5.0) & (\"16\" = &h10) & (\"1\" < 2)", "TrueTrueTrueTrue" },
        { "", "\"5\" = CInt(5)", "True" },
        { "", "\"10\" > CDbl(5)", "False" },
        { "", "Len(\"ab\") > \"\"", "True" },
        { "x = 5", "(\"5\" = x) & (\"10\" > x) & (\"6\" = x + 1)", "TrueFalseTrue" },
        // Two values neither written in the script: a number (or Boolean) is
        // below any text.
        { "a = \"5\" : b = 5", "(a = b) & (a > b) & (b < a) & (a <> b)", "FalseTrueTrueTrue" },
        { "a = \"\" : b = 0 : c = \"abc\" : t = True", "(a = b) & (b < a) & (t < c) & (c = t)", "FalseTrueTrueFalse" },
        { "", "(Len(\"ab\") < Chr(10)) & (CInt(\"3\") < Trim(\" 1 \"))", "TrueTrue" },
        { "a = \"5\"", "(a = 5) & (5 = a) & (a < 10) & (42 = \"42\")", "TrueTrueTrueTrue" },
        { "s = \"5\" : n = 5\nSelect Case s\nCase n : r = \"same\"\nCase Else : r = \"differ\"\nEnd Select", "r",
            "differ" },
        { "s = \"5\"\nSelect Case s\nCase 5 : r = \"five\"\nEnd Select", "r", "five" },
        { "Dim a(1)", "a = 1", "error 13" },
        { "Dim a(1)", "\"x\" <> a", "error 13" },
        // Logical operators and Empty, Byte and Null.
        { "", "TypeName(Empty And 1) & TypeName(Empty Or Empty) & TypeName(Not Empty)", "LongLongLong" },
        { "", "TypeName(Empty Xor True) & TypeName(Empty Eqv CByte(1)) & TypeName(Empty Imp 0)", "LongLongLong" },
        { "", "TypeName(CByte(0) Imp Null) & (CByte(0) Imp Null) & \" \" & (CByte(170) Imp Null)", "Byte255 85" },
        { "", "TypeName(Empty Imp Null) & (Empty Imp Null)", "Long-1" },
        // Boolean texts and conversions.
        { "x = 0 : If \"#TRUE#\" Then x = 1", "x", "1" },
        { "", "CBool(\"#TRUE#\") & CBool(\"#FALSE#\")", "TrueFalse" },
        { "", "(Not \"#FALSE#\") & (Not \"#true#\") & TypeName(Not \"#TRUE#\") & (Not \"False\")",
            "TrueFalseBooleanTrue" },
        { "", "Not \"#maybe#\"", "error 13" },
        { "", "TypeName(CByte(True)) & CByte(True)", "Byte255" },
        { "", "TypeName(Round(True)) & Round(True)", "Integer-1" },
        { "", "CStr(CSng(0.001 * 0.001))", "1E-06" },
        { "", "CStr(CSng(1 / 3))", "0.3333333" },
        // For Each walks storage order, the first subscript fastest.
        { "Dim a(1, 2)\nFor i = 0 To 1 : For j = 0 To 2 : a(i, j) = i & j : Next : Next\n"
          "s = \"\" : For Each e In a : s = s & e & \" \" : Next",
            "s", "00 10 01 11 02 12 " },
    });
}

// A For whose header fails under Resume Next is left out: i keeps 7, the body never runs and
// Err.Number is 92, "For loop not initialized", so r is "7092". After a failing Select Case, For
// Each, With, Do While or Do Until header the run goes on into what follows it, and Err keeps the
// header's own error. Executed text stops at its first error, whatever the caller's handling: with
// a = 1, b = 1 / 0, c = 3, a is 1, c stays Empty and Err is 11.
TEST(Rules, StatementsAndNamesAtRunTime)
{
    // Execute in a procedure declares names for that procedure only: loc is 4 inside S and Empty
    // outside. ExecuteGlobal may declare again a variable already Dim'd, which keeps its value 2,
    // but a name declared again as Const, or a Const declared again, fails with 1041, "Name
    // redefined". Under Option Explicit what executed text declares is known to code that runs
    // after it, even a function compiled earlier, while x declared in S is unknown in T.
    check({
        // Headers that fail under On Error Resume Next.
        { "On Error Resume Next\ni = 7 : n = 0\nFor i = 1 To 1 / 0 : n = n + 1 : Next\nr = i & n & Err.Number", "r",
            "7092" },
        { "On Error Resume Next\nDim e\nFor i = 0 To UBound(e) : n = n + 1 : Next\nr = IsEmpty(i) & Err.Number", "r",
            "True92" },
        { "On Error Resume Next\nFor i = 1 To 3 Step 1 / 0 : Next", "Err.Description", "For loop not initialized" },
        { "On Error Resume Next\nSelect Case 1 / 0\nCase 5 : r = \"five\"\nEnd Select\nr = r & \"|\" & Err.Number", "r",
            "five|11" },
        { "On Error Resume Next\nFor Each v In 1 / 0 : r = r & \"body\" : Next\nr = r & Err.Number", "r", "body11" },
        { "On Error Resume Next\nWith Nothing.x : r = \"body\" : End With\nr = r & Err.Number", "r", "body424" },
        { "On Error Resume Next\nDo While 1 / 0 : r = r & \"body\" : Exit Do : Loop\nr = r & Err.Number", "r",
            "body11" },
        { "On Error Resume Next\nDo Until 1 / 0 : r = r & \"body\" : Exit Do : Loop\nr = r & Err.Number", "r",
            "body11" },
        // Names that Execute and ExecuteGlobal define.
        { "ExecuteGlobal \"Dim g : g = 5 : Function F2() F2 = g * 2 End Function\"", "F2() + g", "15" },
        { "Sub S() ExecuteGlobal \"Dim h : h = 3\" End Sub\nS", "h", "3" },
        { "Sub S() Execute \"Dim loc : loc = 4\" : r = Eval(\"loc\") End Sub\nDim r : S", "r & IsEmpty(loc)", "4True" },
        { "Sub S() Execute \"Dim a\" : Execute \"a = 2 : Dim b : b = a * 3\" : r = Eval(\"a + b\") End Sub\nDim r : S",
            "r", "8" },
        { "Sub S() Execute \"Dim a\" : Execute \"Dim a\" End Sub\nS", "", "error 1041" },
        { "Execute \"Class K : Public v : End Class\"\nSet o = New K : o.v = 1", "o.v", "1" },
        { "Execute \"Const kc = 9\"", "kc", "9" },
        { "Execute \"ReDim ra(2)\"", "UBound(ra)", "2" },
        { "Dim d1\nExecute \"Dim d1\"", "", "error 1041" },
        { "Dim d2\nExecuteGlobal \"Const d2 = 1\"", "", "error 1041" },
        { "Const c3 = 1\nExecuteGlobal \"Dim c3\"", "", "error 1041" },
        { "Dim g1 : g1 = 2\nExecuteGlobal \"Dim g1\"", "g1", "2" },
        { "Const c4 = 1\nOn Error Resume Next\nExecuteGlobal \"Dim c4\"\nr = Err.Number & \" \" & Err.Description", "r",
            "1041 Name redefined" },
        // Under Option Explicit, what the executed text declares is seen by
        // the code that runs after it, and nothing else is.
        { "Option Explicit\nExecuteGlobal \"Function addOne(v) addOne = v + 1 End Function\"\nDim r : r = addOne(2)",
            "r", "3" },
        { "Option Explicit\nExecuteGlobal \"Dim gv : gv = 5\"\nDim r : gv = gv + 1 : r = gv", "r", "6" },
        { "Option Explicit\nExecuteGlobal \"Const kk = 6\"\nDim r : r = kk", "r", "6" },
        { "Option Explicit\nExecuteGlobal \"Class K2 : Public v : End Class\"\nDim o, r : Set o = New K2 : o.v = 4 : "
          "r = o.v",
            "r", "4" },
        { "Option Explicit\nDim r\nFunction F() F = later(2) End Function\nExecuteGlobal \"Function later(v) later = v "
          "* "
          "10 End Function\"\nr = F()",
            "r", "20" },
        { "Option Explicit\nExecute \"Dim y\"\ny = 7\nDim r : r = y", "r", "7" },
        { "Option Explicit\nDim r\nSub S() Execute \"Dim x : x = 4\" : x = x + 1 : r = x End Sub\nS", "r", "5" },
        { "Option Explicit\nDim r\nSub S() Execute \"Dim x\" End Sub\nSub T() r = x End Sub\nS : T", "", "error 500" },
        { "Option Explicit\nDim r : r = never", "", "error 500" },
        // An error of the executed text is the Execute's, with its own number
        // and description.
        { "On Error Resume Next\nExecute \"Err.Raise 1234, \"\"lib\"\", \"\"mine\"\"\"\nr = Err.Number & "
          "Err.Description",
            "r", "1234mine" },
        { "On Error Resume Next\nExecute \"a = 1\" & vbLf & \"b = 1 / 0\" & vbLf & \"c = 3\"\nr = Err.Number & \"|\" & "
          "a "
          "& \"|\" & c",
            "r", "11|1|" },
        { "On Error Resume Next\nExecuteGlobal \"x = CLng(\"\"many\"\")\"\nr = Err.Number & Err.Description", "r",
            "13Type mismatch" },
        { "Dim d4, d4", "", "error 1041" },
        { "Dim d5\nConst d5 = 2", "", "error 1041" },
        { "Execute 5", "", "error 13" },
        { "Execute Null", "", "error 94" },
        { "Execute Empty : r = 1", "r", "1" },
        { "On Error Resume Next\nExecute \"x = \"\nr = Err.Number & \" \" & Err.Description & \" \" & Err.Source", "r",
            "1002 Syntax error VBScript compilation error" },
        // Names used alone, undeclared names, empty parentheses.
        { "x = 5\nx", "", "error 13" },
        { "x = \"text\"\nx", "", "error 13" },
        { "Dim x\nx", "", "error 13" },
        { "Option Explicit\nErase nowhere", "", "error 500" },
        { "Option Explicit\nDim o\nSet o = New Nowhere", "", "error 500" },
        { "Dim NotAClass\nSet o = New NotAClass", "", "error 506" },
        { "Dim a(2)\nx = a()", "", "error 9" },
        // Public variables of a class indexed, nested arrays.
        { "Class C : Public prop : End Class\nSet o = New C : o.prop = 1\nx = o.prop(0)", "", "error 438" },
        { "Class C : Public prop : End Class\nSet o = New C\no.prop(0) = 5", "", "error 438" },
        { "Class C : Public prop : End Class\nSet o = New C\nx = o.prop(0, 1)", "", "error 438" },
        { "Class C : Public prop : End Class\nSet o = New C\nx = o.prop()", "", "error 5" },
        { "Class C : Public prop : End Class\nSet o = New C : o.prop = Array(1, 2)\no.prop(1) = 7", "o.prop(1)", "7" },
        { "x = Array(Array(1, 2), 3)\nx(0)(1) = 5", "x(0)(1)", "5" },
        { "Set d = CreateObject(\"Scripting.Dictionary\")\nx = Array(Array(1, 2))\nSet x(0)(1) = d",
            "TypeName(x(0)(1))", "Dictionary" },
        { "x = Array(1, 2)\nx(0)(0) = 5", "", "error 13" },
        { "Dim r\nSub F(v) r = v End Sub\n(F)(3)", "r", "3" },
        { "Dim r\nSub F(v) r = v End Sub\nCall (((F))) (4)", "r", "4" },
        // Property Let with an object, Set without Property Set, GetRef.
        { "Class P\nPublic got\nProperty Let V(x) got = TypeName(x) End Property\nEnd Class\n"
          "Set d = CreateObject(\"Scripting.Dictionary\")\nSet o = New P : o.V = d",
            "o.got", "Dictionary" },
        { "Class P\nProperty Let V(x) End Property\nEnd Class\nSet o = New P : Set o.V = o", "", "error 438" },
        { "Set r = GetRef(5)", "", "error 13" },
        { "Set r = GetRef(Null)", "", "error 13" },
        { "Set r = GetRef(Empty)", "", "error 13" },
    });
}

// &h8000 and &hFFFF reach Err.Raise as Integers, -32768 and -1; &h10000& fails with 5 and
// 2147483648 with 6. A Raise that leaves out source, description, help file or context keeps those
// of the previous Raise; after Err.Clear they fall back to "VBScript runtime error" and "Unknown
// runtime error".
TEST(Rules, ErrorsAndTheErrObject)
{
    // Raising some large numbers sets Err.Number to the small number listed with them, with its
    // description, as &h8007000E gives 7 and "Out of memory"; a number not listed keeps its value,
    // which Hex shows unchanged, with "Unknown runtime error".
    check({
        { "On Error Resume Next\nx = 1 / 0\nr = Err.Description", "r", "Division by zero" },
        { "On Error Resume Next\nSet o = Nothing\no.x = 1\nr = Err.Description", "r", "Object required" },
        { "On Error Resume Next\nx = CStr(Null)\nr = Err.Description", "r", "Invalid use of Null" },
        { "On Error Resume Next\nSet d = CreateObject(\"Scripting.Dictionary\")\nd.Nope\nr = Err.Description", "r",
            "Object doesn't support this property or method" },
        { "On Error Resume Next\nErr.Raise &h8000\nr = Err.Number", "r", "-32768" },
        { "On Error Resume Next\nErr.Raise &hFFFF\nr = Err.Number", "r", "-1" },
        { "Err.Raise &h10000&", "", "error 5" },
        { "Err.Raise 2147483648", "", "error 6" },
        { "On Error Resume Next\nErr.Raise 30000, \"Src\", \"Text\", \"help.htm\", 7\nErr.Raise 30001\n"
          "r = Err.Number & Err.Source & Err.Description & Err.HelpFile & Err.HelpContext",
            "r", "30001SrcTexthelp.htm7" },
        { "On Error Resume Next\nErr.Raise 30000, \"Src\", \"Text\"\nErr.Clear\nErr.Raise 30001\n"
          "r = Err.Source & \"|\" & Err.Description",
            "r", "VBScript runtime error|Unknown runtime error" },
        { "On Error Resume Next\nErr.Raise &h8007000E\nr = Err.Number & \" \" & Err.Description", "r",
            "7 Out of memory" },
        { "On Error Resume Next\nErr.Raise &h80004001\nr = Err.Number", "r", "445" },
        { "On Error Resume Next\nErr.Raise &h80004002\nr = Err.Number", "r", "430" },
        { "On Error Resume Next\nErr.Raise &h80070057\nr = Err.Number", "r", "5" },
        { "On Error Resume Next\nErr.Raise &h80070005\nr = Err.Number", "r", "70" },
        { "On Error Resume Next\nErr.Raise &h80020003\nr = Err.Number & \" \" & Err.Description", "r",
            "438 Object doesn't support this property or method" },
        { "On Error Resume Next\nErr.Raise &h80020006\nr = Err.Number", "r", "438" },
        { "On Error Resume Next\nErr.Raise &h8002000E\nr = Err.Number", "r", "450" },
        { "On Error Resume Next\nErr.Raise &h80020005\nr = Err.Number", "r", "13" },
        { "On Error Resume Next\nErr.Raise &h8002000A\nr = Err.Number", "r", "6" },
        { "On Error Resume Next\nErr.Raise &h8002000B\nr = Err.Number", "r", "9" },
        { "On Error Resume Next\nErr.Raise &h800401F3\nr = Err.Number", "r", "429" },
        { "On Error Resume Next\nErr.Raise &h80040154\nr = Err.Number", "r", "429" },
        { "On Error Resume Next\nErr.Raise &h80041234\nr = Hex(Err.Number) & \" \" & Err.Description", "r",
            "80041234 Unknown runtime error" },
    });
}

// LBound and UBound on an object go through its default member: A's default property returns
// Array(1, 2, 3), bounds 0 and 2; B has no default member and gives 438; C's default is a function
// that needs an argument and gives 450.
TEST(Rules, Library)
{
    // Three classes put in front of each script that needs them.
    const char* withDefault = "Class A : Public Default Property Get Items() : Items = Array(1, 2, 3) : End Property : "
                              "End Class\nClass B : End Class\n"
                              "Class C : Public Default Function F(i) : F = i : End Function : End Class\n";
    // Case holds only pointers, so each joined text is kept in a static vector that outlives the
    // call.
    auto withClasses = [&](const char* rest) {
        static std::vector<std::string> keep;
        keep.push_back(std::string(withDefault) + rest);
        return keep.back().c_str();
    };
    // Byte functions count two bytes a character: LenB of "Ab" and ChrW(233) is 6, MidB("ABC", 3,
    // 2) takes bytes 3 and 4, the character "B", and AscB(ChrW(321)) is the low byte, 321 - 256 =
    // 65. Mid of Null returns Null, while a Null start is error 94. Rnd gives the same values in
    // every new engine, and Rnd(-1) with Randomize 5 repeats a sequence. SetLocale returns the
    // locale in force before it.
    check({
        // Bounds of an object's default array.
        { withClasses("Set o = New A"), "LBound(o) & UBound(o)", "02" },
        { "Set o = Nothing", "UBound(o)", "error 91" },
        { withClasses("Set o = New B"), "UBound(o)", "error 438" },
        { withClasses("Set o = New C"), "LBound(o)", "error 450" },
        // Join and Mid.
        { "", "Join(Null)", "error 94" },
        { "Set d = CreateObject(\"Scripting.Dictionary\")", "Join(d)", "error 438" },
        { "", "Join(Array(1, Null))", "error 13" },
        { "Dim a(1, 1)", "Join(a)", "error 13" },
        { "", "Join(Array(1, \"b\", True), \"-\")", "1-b-True" },
        { "", "Mid(Null, 0)", "error 94" },
        { "", "Mid(\"abc\", Null)", "error 94" },
        { "", "IsNull(Mid(Null, 1))", "True" },
        { "", "Mid(\"abc\", 0)", "error 5" },
        // Character codes.
        { "", "ChrW(65536)", "error 5" },
        { "", "AscW(ChrW(65535))", "-1" },
        { "", "ChrB(256)", "error 6" },
        { "", "ChrB(-1)", "error 6" },
        // Byte functions: two bytes a character.
        { "", "LenB(\"A\") & \" \" & LenB(\"Ab\" & ChrW(233))", "2 6" },
        { "", "LeftB(\"ABC\", 2) & \"|\" & MidB(\"ABC\", 3, 2) & \"|\" & RightB(\"ABC\", 2)", "A|B|C" },
        { "", "InStrB(\"ABC\", \"B\") & \" \" & InStrB(\"ABC\", \"x\") & \" \" & AscB(\"A\")", "3 0 65" },
        { "", "AscB(ChrW(321))", "65" },
        { "", "LenB(LeftB(ChrW(233) & \"x\", 2)) & AscW(LeftB(ChrW(233) & \"x\", 2))", "2233" },
        // Argument rules of the date functions.
        { "", "DateDiff(\"d\", #1/1/2020#, #1/9/2020#, 8)", "error 5" },
        { "", "DateDiff(\"ww\", #1/1/2020#, #1/9/2020#, 1, 4)", "error 5" },
        { "", "DateDiff(\"d\", #1/1/2020#, #1/9/2020#, Null)", "error 94" },
        { "", "DateDiff(\"ww\", #1/1/2020#, #1/29/2020#, 7, 3)", "4" },
        { "", "DatePart(\"w\", #1/1/2020#, 8)", "error 5" },
        { "", "DatePart(\"ww\", #1/1/2020#, 1, Null)", "error 94" },
        { "", "DatePart(\"ww\", #1/1/2020#, -1)", "error 5" },
        { "", "DateValue(Null)", "error 94" },
        { "", "TimeValue(Null)", "error 94" },
        { "", "DateValue(5)", "error 13" },
        { "", "Year(DateValue(\"2020-03-04 10:00\")) & Hour(TimeValue(\"2020-03-04 10:00\"))", "202010" },
        { "", "Escape(Null)", "error 94" },
        { "", "Unescape(Null)", "error 94" },
        { "", "Filter(Null, \"a\")", "error 94" },
        // The platform's random numbers.
        { "", "TypeName(Rnd) & \" \" & CStr(Rnd)", "Single 0.533424" },
        { "x = Rnd(-1)", "TypeName(x) & \" \" & x", "Single 0.224007" },
        { "x = Rnd(-1) : Randomize 5\nr = Rnd & \" \" & Rnd & \" \" & Rnd", "r", "0.8944274 0.6981077 0.7664978" },
        { "x = Rnd(-1) : Randomize 5 : a = Rnd\nx = Rnd(-1) : Randomize 5 : b = Rnd", "a = b", "True" },
        { "x = Rnd", "Rnd(0) = x", "True" },
        // Locales.
        { "", "GetLocale()", "1033" },
        { "a = SetLocale(\"de-de\") : b = GetLocale()", "a & \" \" & b", "1033 1031" },
        { "a = SetLocale(1036) : b = SetLocale(\"1040\") : c = SetLocale(\"en-GB\")", "a & b & c & GetLocale()",
            "1033103610402057" },
        { "", "SetLocale(\"xx-yy\")", "error 447" },
        { "", "SetLocale(12345)", "error 447" },
        { "", "SetLocale(Null)", "error 94" },
    });
}

// Strings short enough to live inside a variable and longer ones behave
// alike, across the length where one becomes the other.
TEST(Rules, ShortAndLongStrings)
{
    // Twenty "ab" make 40 characters, and Mid(s, 13, 3) is "aba". Appending to b leaves a, which
    // it was copied from, at 13 characters. Nine characters from ChrW(233) to ChrW(241) give AscW
    // 239 at position 7 and LenB 18. Changing an element of the copied array b leaves a's elements
    // as they were, for the short text and for the long one.
    check({
        { "s = \"\" : For i = 1 To 20 : s = s & \"ab\" : Next", "Len(s) & Mid(s, 13, 3)", "40aba" },
        { "a = \"1234567890123\" : b = a : b = b & \"4\"", "a & \"|\" & b & \"|\" & Len(a) & Len(b)",
            "1234567890123|12345678901234|1314" },
        { "a = \"abc\" : b = a : a = a & \"d\" : a = a & a", "a & \"|\" & b", "abcdabcd|abc" },
        { "s = ChrW(233) : For i = 1 To 8 : s = s & ChrW(233 + i) : Next", "Len(s) & AscW(Mid(s, 7, 1)) & LenB(s)",
            "923918" },
        { "s = \"x\" : s = s & s & s & s : s = s & s & s & s", "s = String(16, \"x\")", "True" },
        { "a = Array(\"short\", \"a longer text than that\") : b = a : b(0) = b(0) & \"!\" : b(1) = b(1) & \"!\"",
            "a(0) & \"|\" & a(1) & \"|\" & b(0) & \"|\" & b(1)",
            "short|a longer text than that|short!|a longer text than that!" },
        { "Set d = CreateObject(\"Scripting.Dictionary\") : d(\"k1\") = 1 : d(\"a much longer key\") = 2",
            "Join(d.Keys, \",\") & d(\"k\" & 1) & d(\"a much \" & \"longer key\")", "k1,a much longer key12" },
        { "", "UCase(\"abcdefghijklm\") & LCase(\"ABCDEFGHIJKLMN\") & StrReverse(\"1234567890abcd\")",
            "ABCDEFGHIJKLMabcdefghijklmndcba0987654321" },
    });
}

// The engine's objects: a member's argument counts, read-only and write-only
// members, the default member.
TEST(Rules, ObjectMembers)
{
    // d("k") goes to Item, the default member. Count takes no argument, so d.Count(1) is 450, and
    // assigning it is 438; Add with one argument is 450.
    const char* dict = "Set d = CreateObject(\"Scripting.Dictionary\")\nd(\"k\") = 5";
    // GetBaseName needs an argument; BuildPath joins with "/", and GetExtensionName gives the part
    // after the last dot, "gz".
    const char* fso = "Set fso = CreateObject(\"Scripting.FileSystemObject\")";
    // A RegExp used as a value gives its Pattern, "b+"; Err used as a value gives its Number; the
    // Count of a match collection takes no argument.
    check({
        { dict, "d(\"k\") & d.Item(\"k\") & d.Count", "551" },
        { dict, "d.Count(1)", "error 450" },
        { dict, "d.Key(\"k\")", "error 438" },
        { "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Count = 2", "", "error 438" },
        { "Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add 1", "", "error 450" },
        { "Err.Clear 1", "", "error 450" },
        { "On Error Resume Next : Err.Raise 6, \"src\"", "Err & \"|\" & Err.Source & \"|\" & Err.Description",
            "6|src|Overflow" },
        { fso, "fso.GetBaseName()", "error 450" },
        { fso, "fso.BuildPath(\"a\", \"b\") & \"|\" & fso.GetExtensionName(\"x.tar.gz\")", "a/b|gz" },
        { "Set re = New RegExp : re.Pattern = \"b+\"", "re & \"|\" & re.Replace(\"abbc\", \"-\") & re.Test(\"x\")",
            "b+|a-cFalse" },
        { "Set re = New RegExp", "re.Execute(\"\").Count(1)", "error 450" },
    });
}

// Each script sets d through a month-first literal, 9 December 2024 at 14:05:09, then sets the
// locale, so the expression reads d under that locale.
TEST(Rules, TextFollowsTheLocaleSet)
{
    const char* when = "d = #12/9/2024 14:05:09# : ";
    // Joins when with SetLocale; the static vector keeps the texts alive, as in the library test.
    auto in = [&](const char* locale) {
        static std::vector<std::string> keep;
        keep.push_back(std::string(when) + "SetLocale \"" + locale + "\"");
        return keep.back().c_str();
    };
    // In de-de "." groups digits, so CDbl("1.5") is 15 and "1.234,5" doubles to 2469. #3/4/2024#
    // stays month first, Month 3, while CDate("3.4.2024") in de-de is day first, Month 4.
    // FormatNumber rounds a 5 after the last digit shown away from zero, 2.5 to 3 and -0.5 to -1,
    // and shows -0.004 as 0.00 without a sign; Round goes half to even, Round(2.5) 2 and
    // Round(0.125, 2) 0.12.
    check({
        // Numbers both ways; the group separator may stand among whole digits.
        { in("en-us"), "CStr(1234.5) & \"|\" & CDbl(\"1,234.5\") * 2", "1234.5|2469" },
        { in("de-de"), "CStr(1234.5) & \"|\" & CDbl(\"1.234,5\") * 2 & \"|\" & CStr(CCur(2.25))", "1234,5|2469|2,25" },
        { in("de-de"), "CDbl(\"1.5\")", "15" },
        { in("fr-fr"), "\"x\" & 0.5 & \"|\" & IsNumeric(\"0,5\") & IsNumeric(\"0.5.\")", "x0,5|TrueFalse" },
        // Dates and times both ways; date literals stay month first.
        { in("en-us"), "CStr(d) & \"|\" & CStr(TimeValue(\"0:00\"))", "12/9/2024 2:05:09 PM|12:00:00 AM" },
        { in("en-gb"), "CStr(d) & \"|\" & Month(DateValue(\"3/4/2024\")) & IsDate(\"13/12/2024\")",
            "09/12/2024 14:05:09|4True" },
        { in("de-de"), "CStr(d) & \"|\" & Month(CDate(\"3.4.2024\")) & \"|\" & Month(#3/4/2024#)",
            "09.12.2024 14:05:09|4|3" },
        { in("es-es"), "CStr(DateValue(d)) & \"|\" & CStr(TimeValue(\"0:00\"))", "09/12/2024|0:00:00" },
        { in("nl-nl"), "CStr(d)", "9-12-2024 14:05:09" },
        { in("ja-jp"), "CStr(d) & \"|\" & Day(CDate(\"2024/3/4\")) & Day(CDate(\"3/4/2024\"))",
            "2024/12/09 14:05:09|44" },
        // The Format functions.
        { in("en-us"), "FormatNumber(-1234567.891) & \"|\" & FormatCurrency(-1) & FormatCurrency(-1, , , False)",
            "-1,234,567.89|($1.00)-$1.00" },
        { in("en-gb"), "FormatCurrency(-1234.5) & \"|\" & FormatCurrency(-1, , , True)", "-£1,234.50|(£1.00)" },
        { in("de-de"), "FormatNumber(-1234567.891) & \"|\" & FormatCurrency(1234.5) & \"|\" & FormatPercent(0.125)",
            "-1.234.567,89|1.234,50 €|12,50%" },
        { in("fr-fr"), "FormatNumber(1234567.891, 1)",
            "1\xC2\xA0"
            "234\xC2\xA0"
            "567,9" },
        // A 5 after the last digit shown rounds away from zero; Round stays
        // half to even.
        { in("en-us"), "FormatNumber(2.5, 0) & \"|\" & FormatNumber(0.125, 2) & \"|\" & FormatNumber(-0.5, 0)",
            "3|0.13|-1" },
        { in("en-us"), "FormatNumber(1.005, 2) & \"|\" & FormatNumber(999.995, 2) & \"|\" & FormatNumber(0.0049, 2)",
            "1.01|1,000.00|0.00" },
        { in("en-us"), "FormatNumber(-0.004, 2) & \"|\" & FormatNumber(1E20, 0) & \"|\" & FormatNumber(1E-20, 3)",
            "0.00|100,000,000,000,000,000,000|0.000" },
        { in("en-us"), "FormatCurrency(2.345) & \"|\" & FormatCurrency(-0.125) & \"|\" & FormatPercent(0.125, 0)",
            "$2.35|($0.13)|13%" },
        { in("de-de"), "FormatNumber(1234.5, 0) & \"|\" & FormatPercent(0.00125, 1)", "1.235|0,1%" },
        { in("en-us"), "Round(2.5) & \"|\" & Round(0.125, 2) & \"|\" & Round(-0.5)", "2|0.12|0" },
        { in("nl-nl"), "FormatCurrency(-1234.5)", "€ -1.234,50" },
        { in("ja-jp"), "FormatCurrency(1234)", "¥1,234" },
        // Named date formats and the names of months and days.
        { in("en-us"), "FormatDateTime(d, 1) & \"|\" & FormatDateTime(d, 3) & \"|\" & FormatDateTime(d, 4)",
            "Monday, December 9, 2024|2:05:09 PM|14:05" },
        { in("de-de"), "FormatDateTime(d, 1) & \"|\" & MonthName(3) & \"|\" & WeekdayName(2, True)",
            "Montag, 9. Dezember 2024|März|Mo" },
        { in("es-es"), "FormatDateTime(d, vbLongDate) & \"|\" & FormatDateTime(d, vbShortDate)",
            "lunes, 9 de diciembre de 2024|09/12/2024" },
        { in("fr-fr"), "FormatDateTime(d, 1) & \"|\" & MonthName(2, True)", "lundi 9 décembre 2024|févr." },
        { in("ja-jp"), "FormatDateTime(d, 1) & \"|\" & FormatDateTime(d, 3)", "2024年12月9日|14:05:09" },
    });
}

// The engine's locale holds across its runs; the host's conventions come
// back between them.
TEST(Rules, LocaleStaysWithTheEngine)
{
    // One engine kept across several runs, unlike the tables above, which build a new one for each
    // case.
    vbs::Engine engine;
    engine.setLanguage("VBScript");
    engine.reset();
    // The locale set here belongs to this engine.
    engine.executeStatement("SetLocale \"de-de\"");
    // After the run the host's own conversion still writes "1.5", so the script's locale is not
    // left in force outside the engine.
    EXPECT_EQ("1.5", automation::Variant::dbl(1.5).toString());
    // A later run of the same engine still uses de-de and writes "1,5".
    EXPECT_EQ("1,5", engine.eval("CStr(1.5)").toString());
    // reset brings the engine back to its default locale, so the next run writes "1.5".
    engine.reset();
    EXPECT_EQ("1.5", engine.eval("CStr(1.5)").toString());
}

} // namespace
