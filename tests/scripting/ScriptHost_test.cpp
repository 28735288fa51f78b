// The script host on the main window: the run commands, the debug output
// window and the object pages share with scripts.
#include "platform/browser/WebBrowser.h"
#include "scripting/RebolF.h"
#include "scripting/ScriptHost.h"
#include "scripting/zaRada.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <Qsci/qsciscintilla.h>

namespace {

class ScriptHost : public testsupport::MainWindowFixture {
protected:
    void run(const char* command) { window->action(QString::fromLatin1(command))->trigger(); }
    void setEditor(const std::string& text)
    {
        window->editor().SendScintilla(QsciScintillaBase::SCI_SETTEXT, text.c_str());
    }
    std::string debugText() const { return window->scripting->RebolF->SynMemo1->textBytes(); }
    void runText(const std::string& text) { window->scripting->RunScriptText(text, false); }
};

TEST_F(ScriptHost, EveryRunStartsEmptyWithTheEditorObject)
{
    TQuorvelF& w = start();
    runText("x = 5\neditor.debug \"first \" & x");
    runText("editor.debug \"second [\" & x & \"] \" & IsEmpty(x)");
    EXPECT_EQ(debugText(), "first 5\r\nsecond [] True\r\n");
    EXPECT_TRUE(w.scripting->RebolF->isVisible()) << "debug lines show the window";
    runText("editor.debugclear");
    EXPECT_EQ(debugText(), "");
    EXPECT_TRUE(dialogs.done());
}

TEST_F(ScriptHost, NoSecondRunWhileAScriptWaitsInADialog)
{
    TQuorvelF& w = start();
    dialogs.expectMessage("waiting", [&] {
        dialogs.expectError("A script is already running");
        setEditor("editor.debug \"second\"");
        w.action(QStringLiteral("RunfromEditor1"))->trigger();
    });
    runText("MsgBox \"waiting\"\neditor.debug \"first done\"");
    EXPECT_EQ(debugText(), "first done\r\n");
    EXPECT_TRUE(dialogs.done());
}

TEST_F(ScriptHost, AfterRunFromEditorTheKeysGoToTheEditorAgain)
{
    TQuorvelF& w = start();
    w.activateWindow();
    setEditor("editor.debug \"out\"\r\n");
    w.editor().setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.editor().viewport(), Qt::Key_F9, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(debugText(), "out\r\n");
    EXPECT_TRUE(w.scripting->RebolF->isVisible()) << "the output stays in view";

    // The next key goes wherever the keyboard focus is, as a user's would.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    w.editor().SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QTest::keyClicks(focus, QStringLiteral("x"));
    EXPECT_EQ(w.EditorText(), "editor.debug \"out\"\r\nx\r\n");
}

TEST_F(ScriptHost, RunFromEditorTakesTheSelectionOrTheWholeText)
{
    TQuorvelF& w = start();
    setEditor("editor.debug \"all\"\r\neditor.debug \"part\"\r\n");
    run("RunfromEditor1");
    EXPECT_EQ(debugText(), "all\r\npart\r\n");
    w.editor().setSelStartNumber(20);
    w.editor().setSelEndNumber(39);
    run("RunfromEditor1");
    EXPECT_EQ(debugText(), "all\r\npart\r\npart\r\n");
    setEditor("");
    run("RunfromEditor1");
    EXPECT_TRUE(dialogs.done()) << "an empty text runs and does nothing";
}

TEST_F(ScriptHost, ScriptErrorsAreReportedAndTheNextRunWorks)
{
    TQuorvelF& w = start();
    setEditor("editor.debug \"one\"\r\ny = CLng(\"nope\")\r\neditor.debug \"two\"\r\n");
    dialogs.expectError("Type mismatch");
    run("RunfromEditor1");
    EXPECT_TRUE(dialogs.done());
    EXPECT_NE(dialogs.asked().back().find("Line 2"), std::string::npos) << dialogs.asked().back();
    EXPECT_EQ(debugText(), "one\r\n");
    setEditor("editor.debug \"again\"");
    run("RunfromEditor1");
    EXPECT_EQ(debugText(), "one\r\nagain\r\n");
    (void)w;
}

TEST_F(ScriptHost, ScriptFilesQuickScriptsAndTheScriptList)
{
    app.write("scripts/hello.vbs", "editor.debug \"hello\"");
    app.write("scripts/quick.vbs", "editor.debug \"quick v1\"");
    TQuorvelF& w = start();

    run("ASPReportLine1");
    EXPECT_EQ(debugText(), "") << "no quick script selected yet";

    dialogs.expectOpenFile(app.file("scripts/hello.vbs"));
    run("RunScript1");
    dialogs.expectOpenFile(std::nullopt);
    run("RunScript1");
    dialogs.expectOpenFile(app.file("scripts/missing.vbs"));
    run("RunScript1");
    EXPECT_EQ(debugText(), "hello\r\n");

    dialogs.expectOpenFile(app.file("scripts/quick.vbs"));
    run("SelectQuickScript1");
    EXPECT_EQ(debugText(), "hello\r\n") << "selecting runs nothing";
    app.write("scripts/quick.vbs", "editor.debug \"quick v2\"");
    run("ASPReportLine1");
    EXPECT_EQ(debugText(), "hello\r\nquick v1\r\n") << "the text selected runs, not the file as it is now";

    ASSERT_GE(w.scripting->scriptbox->count(), 2);
    for (int i = 0; i < w.scripting->scriptbox->count(); ++i)
        if (w.scripting->scriptbox->item(i)->text().startsWith(QStringLiteral("hello")))
            w.scripting->scriptbox->setCurrentRow(i);
    emit w.scripting->scriptbox->itemDoubleClicked(w.scripting->scriptbox->currentItem());
    EXPECT_EQ(debugText(), "hello\r\nquick v1\r\nhello\r\n");

    w.scripting->RunNamedScript("hello.vbs");
    w.scripting->RunNamedScript("absent.vbs");
    EXPECT_EQ(debugText(), "hello\r\nquick v1\r\nhello\r\nhello\r\n");
    EXPECT_TRUE(dialogs.done());
}

TEST_F(ScriptHost, HighlighterFollowsTheExtensionList)
{
    app.write("highlighters/xml.ini", "[Keywords]\nXSL\n");
    app.write("highlighters/html.ini", "[Keywords]\nP\n");
    app.write("user/extensions.txt", ".xml=xml\r\n.htm=html\r\n");
    TQuorvelF& w = start();
    runText("editor.Highlighter = \".xml\"");
    EXPECT_EQ(w.statusText(0), QStringLiteral("xml"));
    runText("editor.Highlighter = \"htm\"");
    EXPECT_EQ(w.statusText(0), QStringLiteral("xml")) << "no full stop names no extension";
    runText("editor.Highlighter = \".htm\"");
    EXPECT_EQ(w.statusText(0), QStringLiteral("html"));
}

TEST_F(ScriptHost, DialogMembersUseTheProgramsDialogs)
{
    TQuorvelF& w = start();
    dialogs.expectOpenFile(app.file("a.txt"));
    dialogs.expectSaveFile(app.file("b.txt"));
    dialogs.expectFolder(app.path());
    dialogs.expectColor(QColor(255, 0, 0));
    dialogs.expectColor(std::nullopt);
    runText("editor.debug editor.OpenDialog\neditor.debug editor.SaveDialog\neditor.debug editor.SelectDirectory\n"
            "editor.debug editor.selectColor\neditor.debug \"[\" & editor.selectColor & \"]\"");
    EXPECT_EQ(
        debugText(), app.file("a.txt") + "\r\n" + app.file("b.txt") + "\r\n" + app.path() + "\r\n#FF0000\r\n[]\r\n");
    EXPECT_EQ(dialogs.lastColorStart(), QColor(255, 0, 0)) << "the colour dialog starts at the colour chosen last";
    EXPECT_TRUE(dialogs.done());
}

TEST_F(ScriptHost, TypeInfoShowsAFileOfTheTypeinfoFolder)
{
    app.write("typeinfo/lib.html", "<html><body><p id=\"t\">members</p></body></html>");
    TQuorvelF& w = start();
    dialogs.expectOpenFile(app.file("typeinfo/lib.html"));
    run("ypeInfo1");
    EXPECT_EQ(dialogs.lastFileRequest().folder, app.file("typeinfo"));
    EXPECT_EQ(w.Rbook->currentWidget(), w.browserTab->browsertab);
    ASSERT_TRUE(w.browserTab->browser->waitForDocument());
    EXPECT_EQ(w.browserTab->browser->url().toLocalFile().toStdString(), app.file("typeinfo/lib.html"));
}

// A page and a script reach the same object: what one writes the other reads.
TEST_F(ScriptHost, PagesAndScriptsShareTheObject)
{
    TQuorvelF& w = start();
    setEditor("abc");
    w.browserTab->browser->loadText(QStringLiteral(R"(<html><body><script>
var e = window.external;
var before = e.Text;
e.SelStart = 3; e.SelText = "-page";
document.title = [JSON.stringify(before), e.LineCount + 1, e.FileExists(e.Path + "nothing"),
                  e.ExtractFileExt("a.tar.gz"), e.Lines(0)].join("|");
</script></body></html>)"),
        {}, true);
    ASSERT_TRUE(w.browserTab->browser->waitForDocument());
    EXPECT_EQ(w.browserTab->browser->title().toStdString(), "\"abc\\r\\n\"|2|false|.gz|abc-page");
    runText("editor.SelText = \"-script\"\neditor.debug editor.Text");
    EXPECT_EQ(debugText(), "abc-page-script\r\n");

    // The sidebar's pages reach the same object.
    w.browserTab->sidebar->loadText(
        QStringLiteral("<html><body><script>document.title = window.external.Text.length;"
                       "window.external.Append('from the sidebar');</script></body></html>"),
        {}, true);
    ASSERT_TRUE(w.browserTab->sidebar->waitForDocument());
    EXPECT_EQ(w.browserTab->sidebar->title(), QStringLiteral("17"));
    EXPECT_EQ(w.EditorText(), "abc-page-script\r\nfrom the sidebar\r\n");
}

// A text over the object's limit, given or asked for, is refused before the
// editor or the file is touched, with an error a script can handle.
TEST_F(ScriptHost, ATextOverTheLimitIsOutOfMemoryAndChangesNothing)
{
    TQuorvelF& w = start();
    constexpr std::size_t kLimit = 1000;
    w.scripting->editorObject->setTextLimit(kLimit);
    app.write("big.txt", std::string(kLimit + 1, 'f'));
    app.write("small.txt", std::string(kLimit, 'f'));
    setEditor("kept");
    const std::string over = "String(" + std::to_string(kLimit + 1) + ", \"a\")";
    const std::string calls[] = {
        "editor.Text = " + over + " : editor.debug Err.Number & \" \" & Err.Description",
        "editor.SelText = " + over + " : editor.debug Err.Number",
        "editor.Lines(0) = " + over + " : editor.debug Err.Number",
        "editor.SaveString \"" + app.file("small.txt") + "\", " + over + " : editor.debug Err.Number",
        "x = editor.LoadString(\"" + app.file("big.txt") + "\") : editor.debug Err.Number & \" \" & IsEmpty(x)",
        "x = editor.LoadString(\"" + app.file("small.txt") + "\") : editor.debug Err.Number & \" \" & Len(x)",
    };
    std::string script = "On Error Resume Next\n";
    for (const std::string& call : calls)
        script += call + " : Err.Clear\n";
    runText(script);
    EXPECT_EQ(debugText(), "7 Out of memory\r\n7\r\n7\r\n7\r\n7 True\r\n0 1000\r\n");
    EXPECT_EQ(w.EditorText(), "kept\r\n");
    EXPECT_EQ(app.read("small.txt"), std::string(kLimit, 'f'));

    // A document grown past the limit cannot be read whole, but the limit
    // itself is allowed.
    setEditor(std::string(kLimit + 1, 'e'));
    runText("On Error Resume Next : x = editor.Text : editor.debug Err.Number & \" \" & IsEmpty(x)");
    EXPECT_EQ(debugText().substr(debugText().size() - 8), "7 True\r\n");
    runText("editor.Text = String(" + std::to_string(kLimit) + ", \"b\")");
    EXPECT_EQ(w.EditorText(), std::string(kLimit, 'b') + "\r\n");
    EXPECT_TRUE(dialogs.done());
}

TEST_F(ScriptHost, WithoutAnEngineScriptCommandsReportAndTheRestWorks)
{
    const auto saved = TScriptHost::engineFactory;
    TScriptHost::engineFactory = []() -> std::unique_ptr<vbs::Engine> { throw automation::Error(429); };
    dialogs.expectError("Unable to initialize the script engine, scripting can not be used");
    TQuorvelF& w = start();
    TScriptHost::engineFactory = saved;
    EXPECT_TRUE(dialogs.done());

    app.write("scripts/s.vbs", "editor.Text = \"changed\"");
    setEditor("kept");
    dialogs.expectOpenFile(app.file("scripts/s.vbs"));
    dialogs.expectError("script engine");
    run("RunScript1");
    dialogs.expectError("script engine");
    run("RunfromEditor1");
    dialogs.expectOpenFile(app.file("scripts/s.vbs"));
    run("SelectQuickScript1");
    dialogs.expectError("script engine");
    run("ASPReportLine1");
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(w.EditorText(), "kept\r\n");
}

} // namespace

TEST_F(ScriptHost, ScriptsSeeALegacyPageAsItsCharactersAndReadLegacyScriptFiles)
{
    // A Windows-1252 page and a Windows-1252 script: the euro sign is byte
    // 0x80 in both, and the script's "€" is the page's.
    app.write("page.asp", "\x80 \x93q\x94\r\n");
    app.write("scripts/euro.vbs",
        "editor.debug Len(editor.Text) & \" \" & InStr(editor.Text, \"\x80\")\r\n"
        "editor.SelText = \"\x80\"\r\n");
    TQuorvelF& w = start();
    w.OpenDocument(app.file("page.asp"));
    w.editor().setCaret(1, 1);
    w.scripting->RunNamedScript("euro.vbs");
    EXPECT_EQ(debugText(), "7 1\r\n") << "five characters and the line break";
    w.action(QStringLiteral("Save1"))->trigger();
    EXPECT_EQ(app.read("page.asp"), "\x80\x80 \x93q\x94\r\n");
}
