// The engine as a host uses it: named objects, reset, time-out, errors
// returned with their position, and the limits that keep the host alive.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/automation/Creation.h"
#include "platform/vbscript/Engine.h"

using namespace automation;

namespace {

// A host object in the manner of the editor's scripting object: a text
// property, a method that appends, one that hands its result back through a
// by-reference argument, and one that fails with an automation error.
class FakeEditor : public Dispatch {
public:
    // The text behind the Text property: a put replaces it, Append adds to it and LengthInto
    // reports its length; tests read it directly to see what a script did.
    std::string text;
    // Counted at the top of invoke, before the id is looked at, so calls that end in an error are
    // counted too.
    int calls = 0;

    // invoke dispatches on the id returned here, so each case there has to agree with the id the
    // table gives the matching name.
    DispId getIdOfName(std::string_view name) override { return names().find(name); }
    // Only the Text case looks at kind: a property put stores the first argument, anything else
    // returns the text. Arguments arrive as pointers, which lets LengthInto write into the
    // caller's variable.
    void invoke(DispId id, InvokeKind kind, Args args, Variant* result) override
    {
        ++calls;
        bool put = kind == InvokeKind::PropertyPut;
        switch (id) {
        case 1:
            if (put)
                text = args[0]->toString();
            else
                setResult(result, Variant::str(text));
            return;
        // Append converts its argument to text, so a number appended shows as its digits, as in
        // "xy2xy" below.
        case 2:
            text += args[0]->toString();
            return;
        // The length is assigned through the argument pointer, not through result, so
        // "editor.LengthInto n" leaves it in n: 6 for "abcdef".
        case 3:
            *args[0] = Variant::longv(int32_t(text.size()));
            return;
        // The engine hands this Error's number, description and source to the caller of the
        // script, as the errors test checks.
        case 4:
            throw Error(int32_t(0x80004005), "The editor refused", "Editor");
        default:
            throwNoMember();
        }
    }

private:
    // A function-local static, built on the first call and shared by every FakeEditor.
    static const NameTable& names()
    {
        static const NameTable t { "Text", "Append", "LengthInto", "Fail" };
        return t;
    }
};

// Each test gets its own engine and editor; the editor is held by Ref so the test can keep reading
// it after the engine has been given it.
struct EngineFixture : testing::Test {
    vbs::Engine engine;
    Ref<FakeEditor> editor { new FakeEditor };

    // Language before reset, then the time-out, then the object, added with false so scripts reach
    // it only as "editor". Calling it again resets the engine, which is how a test starts over
    // with no code, variables or objects from before.
    void prepare()
    {
        engine.setLanguage("VBScript");
        engine.reset();
        engine.setTimeout(10000);
        engine.addObject("editor", editor, false);
    }
    // Runs a text that must fail and returns the ScriptError it raised. When the text runs without
    // error the test is marked failed but goes on, with an error made from Error(0) returned so
    // the caller's checks still run.
    vbs::ScriptError errorOf(const std::string& script)
    {
        try {
            engine.executeStatement(script);
        } catch (const vbs::ScriptError& e) {
            return e;
        }
        ADD_FAILURE() << "no error from: " << script;
        return vbs::ScriptError(Error(0));
    }
};

// Not merged: Text becomes "abc", Append makes "abcdef", LengthInto puts 6 in n, and the last
// statement writes "abcdef" & 6 back.
TEST_F(EngineFixture, ScriptsReachTheNamedObjectButNotItsMembersAsGlobals)
{
    prepare();
    engine.executeStatement(
        "editor.Text = \"abc\"\neditor.Append \"def\"\nDim n : editor.LengthInto n\neditor.Text = editor.Text & n");
    EXPECT_EQ("abcdef6", editor->text);
    // A bare Text is an ordinary undeclared variable here, still Empty, not the editor's property.
    EXPECT_TRUE(engine.eval("IsEmpty(Text)").asBool());
}

// Only reset is called, with no setLanguage or time-out, and the object goes in merged so its
// members are global names: Text = "x", Append "y" gives "xy", LengthInto puts 2 in n, and Append
// n & ed.Text adds "2xy".
TEST_F(EngineFixture, AMergedObjectsMembersAreGlobalNames)
{
    engine.reset();
    engine.addObject("ed", editor, true);
    engine.executeStatement("Text = \"x\"\nAppend \"y\"\nDim n : LengthInto n\nAppend n & ed.Text");
    EXPECT_EQ("xy2xy", editor->text);
    engine.executeStatement("Dim Text : Text = \"own\""); // the script's own global comes first
    EXPECT_EQ("xy2xy", editor->text);
}

// Code, variables and classes defined before a reset are gone after it.
TEST_F(EngineFixture, ResetDiscardsCodeVariablesAndObjects)
{
    prepare();
    engine.executeStatement("x = 5\nFunction F() : F = 1 : End Function\nClass C : End Class");
    EXPECT_EQ(5, engine.eval("x").toLong());
    prepare();
    EXPECT_TRUE(engine.eval("IsEmpty(x)").asBool());
    // F no longer exists, so calling it fails with 13, and New C fails with 506 since class C is
    // gone as well.
    EXPECT_EQ(13, errorOf("y = F()").number);
    EXPECT_EQ(506, errorOf("Set o = New C").number);
    // A bare reset without prepare also drops the host object: editor is no longer an object and
    // using a member fails with 424.
    engine.reset();
    EXPECT_FALSE(engine.eval("IsObject(editor)").asBool());
    EXPECT_EQ(424, errorOf("editor.Text = 1").number);
}

TEST_F(EngineFixture, ErrorsComeBackWithNumberTextAndPosition)
{
    prepare();
    // The division fails on the second line; the column is 3 because the statement starts after
    // two spaces, counting from 1.
    vbs::ScriptError e = errorOf("a = 1\n  b = a / 0");
    EXPECT_EQ(11, e.number);
    EXPECT_EQ("Division by zero", e.description);
    EXPECT_EQ(2, e.line);
    EXPECT_EQ(3, e.column);
    EXPECT_FALSE(e.compile);

    // Cleared so the next check can tell whether any statement ran.
    editor->text.clear();
    // The first statement is valid, but the unclosed If makes the whole text a compile error, so
    // none of it runs.
    e = errorOf("editor.Text = \"ran\"\nIf x Then\n");
    EXPECT_TRUE(e.compile);
    EXPECT_EQ("Expected 'End'", e.description);
    EXPECT_EQ("", editor->text) << "nothing runs when the text does not compile";

    e = errorOf("editor.Fail");
    EXPECT_EQ(int32_t(0x80004005), e.number);
    EXPECT_EQ("The editor refused", e.description);
    EXPECT_EQ("Editor", e.source);

    // Under Option Explicit the assignment to the undeclared b fails, and the message names the
    // variable.
    e = errorOf("Option Explicit\nDim a\nb = 1");
    EXPECT_EQ("Variable is undefined: 'b'", e.description);
    // The engine stays usable after every error.
    EXPECT_EQ(3, engine.eval("1 + 2").toLong());
}

// Each text closes, with one Next, loops that are not open where it stands: two names for one For,
// a For inside Do, and a For opened outside an If closed inside it; all are compile errors. Naming
// both loops of a proper nest closes them, 3 times 4 giving 12.
TEST_F(EngineFixture, NextWithSeveralNamesNeedsThatManyLoops)
{
    prepare();
    for (const char* text : {
             "For i = 1 To 2\nNext i, j",
             "Do\nFor j = 1 To 2\nNext j, i\nLoop",
             "For i = 1 To 2\nIf i Then\nFor j = 1 To 2\nNext j, i\nEnd If",
         }) {
        vbs::ScriptError e = errorOf(text);
        EXPECT_TRUE(e.compile) << text;
    }
    engine.executeStatement("n = 0\nFor i = 1 To 3 : For j = 1 To 4 : n = n + 1 : Next j, i");
    EXPECT_EQ(12, engine.eval("n").toLong());
}

// Each of 100000 statements fails with division by zero; Resume Next passes over every one, the
// run completes, and Err.Number holds 11 from the last.
TEST_F(EngineFixture, ResumeNextPassesOverAnyNumberOfFailingStatements)
{
    prepare();
    std::string text = "On Error Resume Next\n";
    for (int i = 0; i < 100000; ++i)
        text += "x = 1 / 0\n";
    text += "n = Err.Number";
    engine.executeStatement(text);
    EXPECT_EQ(11, engine.eval("n").toLong());
}

// A loop without end under Resume Next is still stopped after 200 ms with kTimeoutError, so Resume
// Next does not pass over the time-out.
TEST_F(EngineFixture, TimeoutEndsARunawayScriptEvenUnderResumeNext)
{
    prepare();
    engine.setTimeout(200);
    vbs::ScriptError e = errorOf("On Error Resume Next\nDo\n  x = x + 1\nLoop");
    EXPECT_EQ(vbs::kTimeoutError, e.number);
    EXPECT_EQ(vbs::timeoutMessage(200), e.description);
    // R calls itself without end inside a loop under Resume Next, so only the time-out can end
    // this run.
    e = errorOf("Sub R : R : End Sub\nDo : On Error Resume Next : R : Loop");
    EXPECT_EQ(vbs::kTimeoutError, e.number);
    // The engine runs scripts normally after a time-out.
    engine.executeStatement("editor.Text = \"after\"");
    EXPECT_EQ("after", editor->text);
}

// Class_Terminate runs while a reference is let go, where no error can be
// thrown; the time-out that strikes in it still ends the run, whatever the
// script's error handling says.
TEST_F(EngineFixture, TimeoutInsideClassTerminateEndsTheRun)
{
    // Each text releases a Slow another way: Set to Nothing, the same under Resume Next, a local
    // going out of scope when F returns, Nothing followed by a statement on the same line, and one
    // instance replaced by another.
    const char* scripts[] = {
        "Set o = New Slow\nSet o = Nothing\ndone = 1",
        "On Error Resume Next\nSet o = New Slow\nSet o = Nothing\ndone = 1",
        "Sub F : Dim o : Set o = New Slow : End Sub\nF\ndone = 1",
        "On Error Resume Next\nSet o = New Slow\nSet o = Nothing : done = 1",
        "Set o = New Slow\nSet o = New Slow\ndone = 1",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        // A fresh engine for each text, so no earlier run's time or done value carries over.
        prepare();
        engine.setTimeout(200);
        // Class_Terminate never returns, so every release of a Slow runs until the time-out.
        engine.executeStatement("Class Slow : Private Sub Class_Terminate : Do : Loop : End Sub : End Class");
        vbs::ScriptError e = errorOf(script);
        EXPECT_EQ(vbs::kTimeoutError, e.number);
        EXPECT_EQ(vbs::timeoutMessage(200), e.description);
        // Nothing after the release ran, not even the statement after the colon.
        EXPECT_TRUE(engine.eval("IsEmpty(done)").asBool());
    }
    // The next run has its own time.
    engine.executeStatement("done = 2");
    // The same engine, still at 200 ms, completes a run after five that timed out.
    EXPECT_EQ(2, engine.eval("done").toLong());
}

// Each script is one statement on texts made beforehand: the interpreter
// itself checks the time only between statements, so only the built-in's own
// checks can end these runs.
TEST_F(EngineFixture, TimeoutEndsARunInsideALongBuiltin)
{
    // Made under the 10 s limit: big holds 50,000,000 characters, commas 2,000,000, and one is a
    // one-element array holding big.
    prepare();
    engine.executeStatement("big = String(50000000, \"a\") : commas = String(2000000, \",\") : one = Array(big)");
    // 1 ms is short enough that each call below can only be ended from inside the built-in.
    const int kShortTimeoutMs = 1;
    engine.setTimeout(kShortTimeoutMs);
    for (const char* longCall : {
             "x = Replace(big, \"aa\", \"b\")",
             "x = UBound(Split(commas, \",\"))",
             "x = Len(Join(one, \"b\"))",
             "x = UBound(Filter(one, \"z\"))",
             "x = InStr(1, big, \"B\", 1)",
             "x = InStr(big, String(3000, \"a\") & \"b\")",
             "x = InStrRev(big, \"b\" & String(3000, \"a\"))",
             "x = Len(String(50000000, ChrW(960)))",
             "x = Len(Space(50000000))",
             "With New RegExp : .Pattern = \"a\" : .Global = True : x = .Replace(Left(big, 3000000), \"b\") : End With",
             "With New RegExp : .Pattern = \"a\" : .Global = True : x = .Execute(Left(big, 1000000)).Count : End With",
         }) {
        vbs::ScriptError e = errorOf(longCall);
        EXPECT_EQ(vbs::kTimeoutError, e.number) << longCall;
    }
    // Back to the long time-out, to show the engine still runs scripts.
    engine.setTimeout(10000);
    engine.executeStatement("editor.Text = \"after\"");
    EXPECT_EQ("after", editor->text);
}

// The searches go through the text a window at a time: a match that straddles
// the edge of a window, or lies in the last bytes, is still found.
TEST_F(EngineFixture, SearchesFindMatchesAcrossTheirWindowEdges)
{
    prepare();
    // The number of bytes a search covers between time checks; the cases put matches around
    // multiples of it.
    constexpr long kWindow = long(vbs::TimeoutPacer::kBytesBetweenChecks);
    struct Case {
        std::string expression;
        long expected;
    };
    const std::string edge = std::to_string(kWindow - 2); // "xyz" then covers bytes kWindow-2 .. kWindow
    // Two runs of kWindow-2 "a", each followed by "xyz", 2*kWindow+2 characters in all: the first
    // "xyz" starts at position kWindow-1 and crosses the first window edge, the second starts at
    // 2*kWindow and ends the text.
    const std::string whole = "String(" + edge + ", \"a\") & \"xyz\" & String(" + edge + ", \"a\") & \"xyz\"";
    // Positions count from 1. Split gives three pieces, so UBound is 2; Replace leaves the two
    // runs, 2*(kWindow-2); 3000 "a" and "b" in 3,000,000 "a" and "b" is found at 3,000,000-3000+1;
    // InStrRev from 2*kWindow can't take the last "xyz", which would end past that start, so finds
    // the first; InStrB counts two bytes a character, so kWindow/2-1 characters are kWindow-2
    // bytes and "xyz" starts at byte kWindow-1.
    const Case cases[] = {
        { "InStr(" + whole + ", \"xyz\")", kWindow - 1 },
        { "InStr(1, " + whole + ", \"XYZ\", 1)", kWindow - 1 },
        { "InStr(" + std::to_string(kWindow) + ", " + whole + ", \"xyz\")", 2 * kWindow },
        { "UBound(Split(" + whole + ", \"xyz\"))", 2 },
        { "Len(Replace(" + whole + ", \"xyz\", \"\"))", 2 * (kWindow - 2) },
        { "InStr(String(3000000, \"a\"), String(3000, \"a\") & \"b\")", 0 },
        { "InStr(String(3000000, \"a\") & \"b\", String(3000, \"a\") & \"b\")", 3000000 - 3000 + 1 },
        { "InStrRev(" + whole + ", \"xyz\")", 2 * kWindow },
        { "InStrRev(" + whole + ", \"XYZ\", -1, 1)", 2 * kWindow },
        { "InStrRev(" + whole + ", \"xyz\", " + std::to_string(2 * kWindow) + ")", kWindow - 1 },
        { "InStrRev(String(3000000, \"a\"), \"b\" & String(3000, \"a\"))", 0 },
        { "InStrRev(\"b\" & String(3000000, \"a\"), \"b\" & String(3000, \"a\"))", 1 },
        { "InStrB(String(" + std::to_string(kWindow / 2 - 1) + ", \"a\") & \"xyz\", \"xyz\")", kWindow - 1 },
    };
    // The expressions run to millions of characters, so a failure shows only the first 80.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, engine.eval(c.expression).toLong()) << c.expression.substr(0, 80);
}

TEST_F(EngineFixture, DeepRecursionIsOutOfStackSpace)
{
    prepare();
    // Down recurses without end; the run ends with error 28 and the test goes on with the same
    // engine.
    vbs::ScriptError e = errorOf("Function Down(n) : Down = Down(n + 1) : End Function\nx = Down(0)");
    EXPECT_EQ(28, e.number);
    EXPECT_EQ("Out of stack space", e.description);
    // Deeply nested source is refused by the parser the same way.
    e = errorOf("x = " + std::string(5000, '(') + "1" + std::string(5000, ')'));
    EXPECT_EQ(28, e.number);
    // 10000 additions in a row count as deep nesting too and are refused with 28.
    std::string chain = "x = 1";
    for (int i = 0; i < 10000; ++i)
        chain += "+1";
    EXPECT_EQ(28, errorOf(chain).number);
    // A text that runs itself nests without any procedure call.
    for (const char* selfRunning : { "s = \"Execute s\" : Execute s", "s = \"ExecuteGlobal s\" : ExecuteGlobal s",
             "s = \"Eval(s)\" : x = Eval(s)" })
        EXPECT_EQ(28, errorOf(selfRunning).number) << selfRunning;
    // The nesting error can be passed over like any other: under Resume Next, Err.Number
    // afterwards is 28.
    engine.executeStatement("On Error Resume Next : s = \"Execute s\" : Execute s : n = Err.Number");
    EXPECT_EQ(28, engine.eval("n").toLong());
}

// A host object's name can't be assigned, by a plain assignment or by Set; both fail with 501, and
// the object stays usable.
TEST_F(EngineFixture, TheHostsObjectsCannotBeAssigned)
{
    prepare();
    vbs::ScriptError e = errorOf("editor = 5");
    EXPECT_EQ(501, e.number);
    EXPECT_EQ("Illegal assignment: 'editor'", e.description);
    engine.executeStatement("On Error Resume Next : Set editor = Nothing : n = Err.Number");
    EXPECT_EQ(501, engine.eval("n").toLong());
    engine.executeStatement("editor.Text = \"still there\"");
    EXPECT_EQ("still there", editor->text);
}

// Nests 300,000 arrays, each holding the one before, and drops them with one assignment; then
// 100,000 dictionaries, each holding an array that holds the one before. Releasing either chain
// must not go one call deeper per level.
TEST_F(EngineFixture, DeepChainsOfArraysAndDictionariesAreReleasedWithoutRecursion)
{
    prepare();
    engine.executeStatement("a = Empty : For i = 1 To 300000 : a = Array(a) : Next : a = Empty");
    engine.executeStatement("Set a = Nothing\n"
                            "For i = 1 To 100000\n"
                            "  Set d = CreateObject(\"Scripting.Dictionary\") : d.Add \"k\", Array(a) : Set a = d\n"
                            "Next\n"
                            "Set d = Nothing : Set a = Nothing");
    // Reached only once both chains were released; a is Nothing after the last Set.
    EXPECT_TRUE(engine.eval("a Is Nothing").toBool());
}

// x and head point to the same last node, so Set x = Nothing frees nothing; n is zeroed after it,
// and releasing head has to run all 300,000 Class_Terminate handlers.
TEST_F(EngineFixture, ALongChainOfObjectsIsReleasedWithoutRecursion)
{
    prepare();
    engine.executeStatement("Dim n\n"
                            "Class Node : Public Nxt : Private Sub Class_Terminate : n = n + 1 : End Sub : End Class\n"
                            "Set head = Nothing\n"
                            "For i = 1 To 300000 : Set x = New Node : Set x.Nxt = head : Set head = x : Next\n"
                            "Set x = Nothing : n = 0 : Set head = Nothing");
    EXPECT_EQ(300000, engine.eval("n").toLong());
}

// setMemoryLimit is called on the class, not on this engine; 64 MiB is 67,108,864 bytes.
TEST_F(EngineFixture, EndlessAllocationIsOutOfMemory)
{
    prepare();
    vbs::Engine::setMemoryLimit(size_t(64) << 20);
    // s doubles each pass until an allocation crosses the limit and fails with 7.
    vbs::ScriptError e = errorOf("s = \"x\"\nDo : s = s & s : Loop");
    EXPECT_EQ(7, e.number);
    // 100,000,001 elements.
    e = errorOf("ReDim a(100000000)");
    EXPECT_EQ(7, e.number);
    // 1001 strings of 1,000,000 characters each.
    e = errorOf("Dim all()\nReDim all(1000)\nFor i = 0 To 1000 : all(i) = Space(1000000) : Next");
    EXPECT_EQ(7, e.number);
    // Put back to 768 MiB before the test ends, since the limit is set through the class.
    vbs::Engine::setMemoryLimit(size_t(768) << 20);
    engine.executeStatement("s = Space(1000)");
}

// A script may handle "Out of memory" as any other error; what the failed
// statement had taken is given back, so that most of the limit can be used
// right after it.
TEST_F(EngineFixture, OutOfMemoryCanBeHandledAndGivesTheMemoryBack)
{
    constexpr size_t kLimit = size_t(64) << 20;
    // Each statement needs more than the 64 MiB limit: four dimensions of 101 make 104,060,401
    // elements; the first Replace turns 30,000,000 spaces into 90,000,000 characters, the second
    // 15,000,000 pairs into 60,000,000; Fill's local reaches 60,000,000 characters; one passes
    // 100,000,000 spaces to the host's property.
    const char* statements[] = {
        "s = Space(2000000000)",
        "ReDim a(2000000000)",
        "ReDim a(100, 100, 100, 100)",
        "s = Replace(Space(30000000), \" \", \"abc\")",
        "s = Replace(Space(30000000), \"  \", \"abcd\")",
        "s = String(100000000, \"a\")",
        "s = Space(20000000) : s = s & s & s & s",
        "editor.Text = Space(100000000)",
        "Fill",
    };
    // Fill is defined before the limit is set.
    prepare();
    engine.executeStatement(
        "Sub Fill : Dim local : local = Space(20000000) & Space(20000000) & Space(20000000) : End Sub");
    vbs::Engine::setMemoryLimit(kLimit);
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        // Each run clears s and a, runs the failing statement, records Err, then allocates
        // 50,000,000 spaces; after stays 0 only when that allocation succeeds, which needs the
        // memory of the failed statement back.
        engine.executeStatement(std::string("On Error Resume Next\ns = Empty : a = Empty\n") + statement
            + "\nr = Err.Number & \" \" & Err.Description\nErr.Clear\ns = Empty : a = Empty\n"
              "big = Space(50000000) : after = Err.Number : big = Empty");
        EXPECT_EQ("7 Out of memory", engine.eval("r").asString());
        EXPECT_EQ(0, engine.eval("after").toLong());
    }
    vbs::Engine::setMemoryLimit(size_t(768) << 20);
}

// Any other language name is refused with a ScriptError; the name is matched without regard to
// case, so "vbscript" is accepted.
TEST_F(EngineFixture, OnlyVBScriptIsALanguage)
{
    EXPECT_THROW(engine.setLanguage("JScript"), vbs::ScriptError);
    engine.setLanguage("vbscript");
}

// A colon-separated list of folders, set before prepare; the first does not exist. setenv leaves
// it set for the rest of the process.
TEST_F(EngineFixture, ComponentsAreCreatedByProgIdFromTheirLibraries)
{
    ::setenv("QUORVEL_COMPONENT_PATH", "/nonexistent:" COMPONENT_DIR, 1);
    prepare();
    // The collection counts from 1: with Count 3, "abc" from For Each, c(1) "a" and c.Item(3) "c",
    // the text is "3abcac".
    engine.executeStatement("Set o = CreateObject(\"qvtest.Lister\")\n"
                            "Set c = o.List(\"a,b,c\")\n"
                            "For Each x In c : s = s & x : Next\n"
                            "editor.Text = c.Count & s & c(1) & c.Item(3)");
    EXPECT_EQ("3abcac", editor->text);
    // Each of these names fails with 429: another name with the same prefix, a prefix with no
    // library, and a name with a path step before it.
    EXPECT_EQ(429, errorOf("Set o = CreateObject(\"qvtest.Other\")").number);
    EXPECT_EQ(429, errorOf("Set o = CreateObject(\"nolib.Lister\")").number);
    EXPECT_EQ(429, errorOf("Set o = CreateObject(\"../qvtest.Lister\")").number);
}

} // namespace
