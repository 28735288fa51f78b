/*
 * Tests how file extensions select syntax highlighters and how the editor then styles, colours and
 * sizes the text. A free test pins down the comma-text splitting in which the extension list's
 * values are written. The fixture writes three highlighter definitions and an extension list; the
 * tests then apply highlighters by path, by a prompted extension, from scripts, and by opening,
 * switching and closing documents. Results are read back through whether the editor has a lexer,
 * through status panel 0, and through style numbers, colours, sizes and fonts queried from the
 * editor.
 */
#include "base/Documents.h"
#include "shell/Highlighting.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

TEST(CommaText, PlatformRules)
{
    using V = std::vector<std::string>;
    // Items are split at commas and at blanks, with surrounding blanks dropped, and two adjacent
    // commas give an empty item.
    EXPECT_EQ(SplitCommaText("html"), V { "html" });
    EXPECT_EQ(SplitCommaText("  html , vbscript,<%,%>"), (V { "html", "vbscript", "<%", "%>" }));
    EXPECT_EQ(SplitCommaText("a b"), (V { "a", "b" })) << "a blank ends an item too";
    EXPECT_EQ(SplitCommaText("a,,b"), (V { "a", "", "b" }));
    // A quoted item keeps its blanks and commas, and a doubled quote inside stands for one quote:
    // "say ""hi"", ok" becomes say "hi", ok.
    EXPECT_EQ(SplitCommaText("o,i,\"<script [^>]*>\",\"say \"\"hi\"\", ok\""),
        (V { "o", "i", "<script [^>]*>", "say \"hi\", ok" }));
    // A trailing comma adds no empty last item, and an all-blank string yields no items.
    EXPECT_EQ(SplitCommaText("a,"), V { "a" });
    EXPECT_TRUE(SplitCommaText("   ").empty());
}

class Highlighting : public testsupport::MainWindowFixture {
protected:
    Highlighting()
    {
        // html and vbscript only list keywords; css also sets its Key colour to red, which the
        // last colour check relies on.
        app.write("highlighters/html.ini", "[Keywords]\nP\n");
        app.write("highlighters/vbscript.ini", "[Keywords]\nDIM\n");
        app.write("highlighters/css.ini", "[Key]\nForeground=clRed\n\n[Keywords]\nCOLOR\n");
        // Each value lists an outer highlighter, then an inner one with its opening and closing
        // markers, then optionally a second inner one with its own markers. .two, .three and .six
        // lack a marker, .gone and .secondgone name a missing file, and .none is empty.
        app.write("user/extensions.txt",
            ".HTM=html\r\n.asp=html,vbscript,<%,%>\r\n.two=html,vbscript\r\n"
            ".three=html,vbscript,<%\r\n.gone=nosuchfile\r\n.gz=vbscript\r\n.none=\r\n"
            ".seven=html,vbscript,<%,%>,css,<s>,</s>\r\n.six=html,vbscript,<%,%>,css,<s>\r\n"
            ".secondgone=html,vbscript,<%,%>,nosuchfile,<s>,</s>\r\n");
    }
    THighlighting& hl() { return window->highlighting(); }
    // A highlighter counts as active while the editor has a lexer.
    bool active() const { return window->editor().lexer() != nullptr; }
    QString panel() const { return window->statusText(0); }
};

TEST_F(Highlighting, ExtensionsChooseTheHighlighter)
{
    start();
    // .htm matches the .HTM line, and a single highlighter sets up no multi-scheme.
    hl().ApplyHighlighterFor("/x/page.htm");
    EXPECT_TRUE(active()) << "the extension is matched without regard to case";
    EXPECT_EQ(panel(), "html");
    EXPECT_FALSE(hl().SynMultiSyn1.hasScheme());

    // No extension, an empty value and an unlisted extension all leave the html highlighter in
    // place.
    hl().ApplyHighlighterFor("/x/README");
    hl().ApplyHighlighterFor("/x/a.none");
    hl().ApplyHighlighterFor("/x/a.unknown");
    EXPECT_TRUE(active()) << "no line, or an empty value, keeps what there was";
    EXPECT_EQ(panel(), "html");

    // With an inner highlighter the panel still names the outer one, and the inner one's keywords
    // come from vbscript.ini.
    hl().ApplyHighlighterFor("/x/page.asp");
    EXPECT_TRUE(hl().SynMultiSyn1.hasScheme());
    EXPECT_EQ(panel(), "html");
    EXPECT_TRUE(hl().SynAnySyn2.keywords.count("DIM"));
    EXPECT_FALSE(hl().SynMultiSyn1.hasSecondScheme());

    hl().ApplyHighlighterFor("/x/page.seven");
    EXPECT_TRUE(hl().SynMultiSyn1.hasSecondScheme()) << "a second inner highlighter with its own patterns";
    EXPECT_TRUE(hl().SynAnySyn3.keywords.count("COLOR"));
    EXPECT_EQ(panel(), "html");
    // Going back to .asp drops the second inner highlighter that .seven set up.
    hl().ApplyHighlighterFor("/x/page.asp");
    EXPECT_FALSE(hl().SynMultiSyn1.hasSecondScheme());

    // Each incomplete or broken entry turns highlighting off and clears the panel; .htm is applied
    // again after each one, so every case starts from an active highlighter.
    for (const char* file : { "a.two", "a.three", "a.gone", "a.six", "a.secondgone" }) {
        hl().ApplyHighlighterFor(std::string("/x/") + file);
        EXPECT_FALSE(active()) << file;
        EXPECT_EQ(panel(), "") << file;
        hl().ApplyHighlighterFor("/x/page.htm");
    }
}

TEST_F(Highlighting, AskingForAnExtension)
{
    start();
    struct Case {
        std::optional<std::string> answer;
        bool active;
        const char* panel;
    };
    // Rows run in order on the state the row before left: the dot is optional, an empty answer or
    // a cancel keeps the current highlighter, "two" turns highlighting off, and for "tar.gz" the
    // .gz entry decides.
    const Case cases[] = {
        { "htm", true, "html" },
        { std::string(""), true, "html" },
        { ".asp", true, "html" },
        { "two", false, "" },
        { ".htm", true, "html" },
        { "tar.gz", true, "vbscript" },
        { std::nullopt, true, "vbscript" },
    };
    for (const Case& c : cases) {
        dialogs.expectInput("Quorvel Highlighting | Enter file extension:", c.answer);
        window->action("Highlighter1")->trigger();
        EXPECT_EQ(active(), c.active) << c.answer.value_or("(cancel)");
        EXPECT_EQ(panel(), c.panel) << c.answer.value_or("(cancel)");
    }
}

TEST_F(Highlighting, ScriptsGiveTheExtensionWithItsDot)
{
    start();
    // Unlike the prompt, a script's extension must carry its dot: "htm" finds nothing, and
    // highlighting stays off.
    hl().ScriptHighlighter("htm");
    EXPECT_FALSE(active());
    hl().ScriptHighlighter(".htm");
    EXPECT_TRUE(active());
}

TEST_F(Highlighting, DocumentsBringTheirHighlighterAndClosingTakesItAway)
{
    app.write("page.asp", "<p><% dim x %></p>\n");
    app.write("notes.txt", "plain\n");
    start();
    window->OpenDocument(app.file("page.asp"));
    EXPECT_TRUE(active());
    EXPECT_EQ(panel(), "html");
    window->OpenDocument(app.file("notes.txt"));
    EXPECT_TRUE(active()) << "an extension without a line keeps the highlighter";
    // Closing the active notes.txt without saving must leave the editor with no lexer and an empty
    // panel.
    dialogs.expectConfirm("Do you want to save the current file?", DialogAnswer::No);
    window->action("Close1")->trigger();
    EXPECT_FALSE(active());
    EXPECT_EQ(panel(), "");

    // The editor colours what it shows: the inner language between its markers.
    window->docs().WindowItemClick(0);
    // Styling the whole text, from 0 to the end given as -1, makes every position hold its final
    // style before it is read.
    window->editor().SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    auto styleAt
        = [&](long pos) { return int(window->editor().SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos)); };
    // In "<p><% dim x %></p>", position 1 is p, 3 starts <%, 6 starts dim and 10 is x; inner
    // styles are the inner highlighter's own numbers offset by kInnerBase.
    EXPECT_EQ(styleAt(1), TSynAnySyn::Key); // p
    EXPECT_EQ(styleAt(3), TSynMultiSyn::kMarkerStyle); // <%
    EXPECT_EQ(styleAt(6), TSynMultiSyn::kInnerBase + TSynAnySyn::Key); // dim
    EXPECT_EQ(styleAt(10), TSynMultiSyn::kInnerBase + TSynAnySyn::Identifier); // x
}

TEST_F(Highlighting, TheSecondInnerHighlighterColoursItsPart)
{
    app.write("page.seven", "<p><s>color</s><%dim%></p>\n");
    start();
    window->OpenDocument(app.file("page.seven"));
    SourceEditor& e = window->editor();
    e.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
    auto styleAt = [&](long pos) { return int(e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos)); };
    // Styles of the second inner highlighter are offset by kSecondInnerBase; in
    // "<p><s>color</s><%dim%></p>", position 6 starts color and 17 starts dim.
    const int secondKey = TSynMultiSyn::kSecondInnerBase + TSynAnySyn::Key;
    EXPECT_EQ(styleAt(6), secondKey); // color
    EXPECT_EQ(styleAt(17), TSynMultiSyn::kInnerBase + TSynAnySyn::Key); // dim
    // The editor draws the second inner highlighter's styles, past its own predefined ones.
    const long red = 0x0000FF; // the editor's colours are blue, green, red from the top byte down
    // The clRed that css.ini gives Key must reach the editor's style table at the offset style
    // number.
    EXPECT_EQ(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, secondKey), red);
}

} // namespace

namespace {

// The size in points the editor draws a style in.
int styleSize(SourceEditor& e, int style)
{
    return int(e.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, style));
}

// The family the editor draws a style in.
std::string styleFamily(SourceEditor& e, int style)
{
    // The zeroed buffer keeps the result terminated even if the editor writes nothing into it.
    char name[256] = {};
    e.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, style, name);
    return name;
}

} // namespace

TEST_F(Highlighting, TheChosenFontSizeHoldsForEveryDocumentAndHighlighter)
{
    app.write("a.htm", "<p>one</p>\n");
    app.write("b.txt", "two\n");
    TQuorvelF& w = start();
    SourceEditor& e = w.editor();
    // The family is taken before any highlighter applies, so later checks show that highlighters
    // keep the editor's own font.
    const std::string family = styleFamily(e, QsciScintillaBase::STYLE_DEFAULT);
    // Chosen while a highlighter colours the text.
    app.write("first.htm", "<p>zero</p>\n");
    w.OpenDocument(app.file("first.htm"));
    // Small is chosen while a highlighted document is open, and every later step checks that size
    // 8 still holds.
    w.action("Small1")->trigger();
    auto expectSmall = [&](const char* when) {
        EXPECT_EQ(w.editorFontSize(), 8) << when;
        EXPECT_EQ(styleSize(e, 0), 8) << when << ": the text";
        EXPECT_EQ(styleSize(e, QsciScintillaBase::STYLE_DEFAULT), 8) << when;
        // Besides the text styles, the default style and the line-number gutter must follow the
        // chosen size.
        EXPECT_EQ(styleSize(e, QsciScintillaBase::STYLE_LINENUMBER), 8) << when << ": the gutter";
        EXPECT_EQ(styleFamily(e, 0), family) << when << ": the editor's own font";
    };
    w.OpenDocument(app.file("a.htm"));
    expectSmall("a highlighted document");
    w.OpenDocument(app.file("b.txt"));
    expectSmall("a plain document");
    // The first Window menu entry switches back to an earlier document.
    w.menu("Window1")->actions().at(0)->trigger();
    expectSmall("switched back");
    dialogs.expectInput("Quorvel Highlighting", "asp");
    w.action("Highlighter1")->trigger();
    expectSmall("another highlighter");
    dialogs.expectConfirm("Do you want to save the current file?", DialogAnswer::No);
    w.action("Close1")->trigger();
    expectSmall("after Close");
    stop();
    // The chosen size is written to the ini file on stop.
    EXPECT_NE(app.read("quorvel6.ini").find("fontsize=8\r\n"), std::string::npos);
}
