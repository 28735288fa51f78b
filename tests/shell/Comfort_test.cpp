/*
 * Tests for the editor conveniences on the main window: fold levels taken from the highlighter
 * definitions, folding commands, bracket and tag partner marking, several carets at once,
 * auto-closing of brackets, quotes and tags, how undo and redo treat those insertions, the tag
 * case commands, the switches in the [Comfort] settings section, and saving and restoring the open
 * documents across a restart. The Comfort fixture copies the shipped highlighter and extension
 * files into the test folder before the window starts. Its helpers open a file, place the caret
 * where a "|" marker stood, type keys, and read the text back with "|" at the caret. Session_ only
 * turns the fixture's session flag on, and the session tests restart the window between writing
 * and reading.
 */
#include "base/Documents.h"
#include "base/Session.h"
#include "platform/editor/EditorComfort.h"
#include "support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using SB = QsciScintillaBase;

// Reads the whole file in binary mode, so the highlighter files are copied byte for byte with
// their line breaks unchanged.
std::string readSource(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One typing case: the file name picks the highlighter by its extension, and before and after both
// mark the caret with "|".
struct TypingCase {
    const char* file;
    const char* before; // "|" is the caret
    const char* typed; // "\n" is Enter
    const char* after;
};

class Comfort : public testsupport::MainWindowFixture {
protected:
    // Copies the shipped definitions for five highlighters and the extension list into the test
    // folder, so that highlighting, folding and auto-closing work as they do with the real data.
    Comfort()
    {
        for (const char* h : { "html", "vbscript", "javascript", "xml", "css" }) {
            const std::string name = std::string("highlighters/") + h + ".ini";
            app.write(name, readSource(std::string(QUORVEL_DATA_DIR) + "/" + name));
        }
        app.write("user/extensions.txt", readSource(std::string(QUORVEL_DATA_DIR) + "/user/extensions.txt"));
    }

    SourceEditor& editor() { return window->editor(); }

    // Opens a new file holding `text` (LF breaks), the caret at its start.
    void open(const std::string& name, const std::string& text)
    {
        app.write(name, text);
        window->OpenDocument(app.file(name));
        // Styles the whole document at once. Scintilla styles lazily as it paints, and the fold
        // levels and the styles that tell strings and comments apart must exist before a test
        // reads them.
        editor().SendScintilla(SB::SCI_COLOURISE, 0L, -1L);
    }

    // Each line's fold level, with "h" for a line that heads a block.
    std::vector<std::string> levels()
    {
        std::vector<std::string> out;
        // Each line's fold level is turned into a string: a level of base plus two reads "2", and
        // with the header flag set it reads "2h".
        const long lines = editor().SendScintilla(SB::SCI_GETLINECOUNT);
        for (long line = 0; line < lines; ++line) {
            const long level = editor().SendScintilla(SB::SCI_GETFOLDLEVEL, line);
            // A text ending in a break has an empty last line. It is left out so the expected
            // lists hold one entry per line of text.
            if (line == lines - 1 && editor().lineLength(int(line)) == 0)
                break; // the empty line after the last break
            out.push_back(std::to_string((level & SB::SC_FOLDLEVELNUMBERMASK) - SB::SC_FOLDLEVELBASE)
                + ((level & SB::SC_FOLDLEVELHEADERFLAG) ? "h" : ""));
        }
        return out;
    }

    bool lineShown(int line) { return editor().SendScintilla(SB::SCI_GETLINEVISIBLE, long(line)) != 0; }

    // The caret after `marker`'s first character, which is taken out of the text.
    void openWithCaret(const std::string& name, std::string text)
    {
        // Each text must hold a "|". The offset found in the text without the marker is used
        // directly as the document position.
        const std::size_t at = text.find('|');
        text.erase(at, 1);
        open(name, text);
        editor().SendScintilla(SB::SCI_GOTOPOS, long(at));
        QApplication::processEvents();
    }

    // Sends the string as key clicks. Unlike typeKeys, a "\n" in it is not turned into the Enter
    // key.
    void type(const QString& keys)
    {
        editor().setFocus();
        QTest::keyClicks(editor().viewport(), keys);
        QApplication::processEvents();
    }

    // As typed: "\n" is the Enter key.
    void typeKeys(const std::string& keys)
    {
        editor().setFocus();
        // Enter is sent as Key_Return so the editor's own Enter handling runs, which indents and
        // splits pairs. The other characters go in one by one, as typing would.
        for (char c : keys)
            if (c == '\n')
                QTest::keyClick(editor().viewport(), Qt::Key_Return);
            else
                QTest::keyClicks(editor().viewport(), QString(QLatin1Char(c)));
        QApplication::processEvents();
    }

    // The text with "|" where the caret is.
    std::string textWithCaret()
    {
        std::string got = text();
        // The caret position is a byte offset into the text, so the marker lands between the same
        // characters as in the expected strings.
        got.insert(std::size_t(caret()), "|");
        return got;
    }

    // Types the case's keys into its text, then does `then`; the text that
    // results, with "|" at the caret. The document is closed again.
    std::string typed(const TypingCase& c, const std::function<void()>& then = {})
    {
        openWithCaret(c.file, c.before);
        typeKeys(c.typed);
        if (then)
            then();
        const std::string result = textWithCaret();
        window->docs().CloseCurrentDocument();
        return result;
    }

    std::string text() { return std::string(editor().documentView()); }
    long caret() { return editor().SendScintilla(SB::SCI_GETCURRENTPOS); }

    // The ranges an indicator covers, as the text they cover.
    std::vector<std::string> marked(int indicator)
    {
        // Steps from one indicator run to the next with SCI_INDICATOREND and keeps the text of
        // each run whose value is non-zero. The break on end <= p stops the loop when no further
        // run follows.
        std::vector<std::string> out;
        const long length = editor().SendScintilla(SB::SCI_GETLENGTH);
        for (long p = 0; p < length;) {
            const long end = editor().SendScintilla(SB::SCI_INDICATOREND, long(indicator), p);
            if (editor().SendScintilla(SB::SCI_INDICATORVALUEAT, long(indicator), p))
                out.push_back(text().substr(std::size_t(p), std::size_t(end - p)));
            if (end <= p)
                break;
            p = end;
        }
        return out;
    }

    void run(const char* command) { window->action(QString::fromLatin1(command))->trigger(); }
};

const char* const kAspPage = "<html>\n"
                             "<body>\n"
                             "<% Sub Hello()\n"
                             "  If x Then\n"
                             "    y = 1\n"
                             "  End If\n"
                             "End Sub %>\n"
                             "<p>one\n"
                             "</p>\n"
                             "<br>\n"
                             "</body>\n"
                             "</html>\n";

TEST_F(Comfort, FoldLevelsComeFromTheHighlighters)
{
    struct Case {
        const char* file;
        const char* text;
        std::vector<std::string> levels;
    };
    // ASP trace: "<% Sub Hello()" opens two levels at once, the script block and the Sub, so the
    // If line starts at 4. A closing line keeps the inner level, and <br> opens nothing. In the
    // VBScript, JS and XML texts, keywords and braces inside comments or strings, a one-line If,
    // and a self-closing tag that spans two lines leave the levels unchanged.
    const Case cases[] = {
        { "page.asp", kAspPage, { "0h", "1h", "2h", "4h", "5", "5", "4", "2h", "3", "2", "2", "1" } },
        { "script.vbs",
            "Class Greeter\n"
            "  Public Function Hi(n)\n"
            "    For i = 1 To n\n"
            "      If i > 2 Then Exit For\n"
            "      ' End If in a comment\n"
            "      s = \"End Sub\"\n"
            "    Next\n"
            "    Do While n > 0\n"
            "      n = n - 1\n"
            "    Loop\n"
            "    Select Case n\n"
            "    End Select\n"
            "    Hi = s\n"
            "  End Function\n"
            "End Class\n",
            { "0h", "1h", "2h", "3", "3", "3", "3", "2h", "3", "3", "2h", "3", "2", "2", "1" } },
        { "code.js", "function f() {\n  if (x) {\n  }\n  // }\n  s = \"{\";\n}\n", { "0h", "1h", "2", "1", "1", "1" } },
        { "data.xml", "<a>\n<b\n x='1'/>\n<c/>\n<!-- <d> -->\n</a>\n", { "0h", "1h", "2", "1", "1", "1" } },
    };
    start();
    for (const Case& c : cases) {
        open(c.file, c.text);
        EXPECT_EQ(levels(), c.levels) << c.file;
    }
}

TEST_F(Comfort, FoldAllAndWhatUnfolds)
{
    start();
    open("page.asp", kAspPage);
    // The first line heads the outermost block and stays visible after folding everything.
    run("FoldAll1");
    EXPECT_TRUE(lineShown(0));
    EXPECT_FALSE(lineShown(4)) << "y = 1 is inside the folded blocks";
    run("UnfoldAll1");
    EXPECT_TRUE(lineShown(4));

    // A search, a bookmark jump and a selection set as a script sets it each
    // unfold the block they land in.
    editor().setBookmark(2, 1, 9);
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        { "search",
            [&] {
                window->searchTexts().searchText = "y = 1";
                run("FindNext1");
            } },
        { "bookmark", [&] { editor().gotoBookmark(2); } },
        { "script selection", [&] { editor().setSelStartNumber(int(std::string(kAspPage).find("y = 1"))); } },
    };
    for (const auto& [way, land] : ways) {
        // The caret goes back to the start before each fold, so every way of landing has to move
        // the caret into the folded text itself.
        editor().SendScintilla(SB::SCI_GOTOPOS, 0L);
        run("FoldAll1");
        ASSERT_FALSE(lineShown(4)) << way;
        land();
        QApplication::processEvents();
        // caretLine counts from 1, while lineShown takes Scintilla's 0-based line, so one is taken
        // off.
        const int line = editor().caretLine() - 1;
        EXPECT_GT(line, 0) << way;
        EXPECT_TRUE(lineShown(line)) << way;
    }
}

TEST_F(Comfort, BracketAndTagPartners)
{
    start();
    struct BracketCase {
        const char* file;
        const char* text; // "|" is the caret
        int bracket, partner; // offsets; -1: none
    };
    // Offsets count from 0 and the bracket just before the caret counts. In "f(|a[1], {b: 2})" the
    // "(" at 1 pairs with the ")" at 14. In "f(a[1]|, ...)" the "]" at 5 pairs with the "[" at 3.
    // The ")" inside the comment is skipped, so the partner is the one at 9 on the next line. An
    // unclosed "(" gives -1 for its partner.
    const BracketCase brackets[] = {
        { "a.js", "f(|a[1], {b: 2})", 1, 14 },
        { "a.js", "f(a[1]|, {b: 2})", 5, 3 },
        { "a.js", "f(a, \")\"|, b)", -1, -1 }, // a bracket in a string is not marked
        { "a.js", "f(|a, \")\", b)", 1, 11 }, // nor taken for a partner
        { "a.js", "f(|a // )\n)", 1, 9 },
        { "a.js", "x = (|a + b", 4, -1 },
        { "a.js", "x = a + b|", -1, -1 },
    };
    for (const BracketCase& c : brackets) {
        openWithCaret(c.file, c.text);
        EXPECT_EQ(window->comfort->markedBrackets(), std::make_pair(long(c.bracket), long(c.partner))) << c.text;
        window->docs().CloseCurrentDocument();
    }

    using Names = std::vector<std::string>;
    struct TagCase {
        const char* text;
        Names matched, unmatched;
    };
    // The caret anywhere in a tag name marks the tag and its partner, and the expected lists hold
    // the text each indicator covers. A tag with no partner gets the other indicator, while a void
    // tag or plain text gets neither.
    const TagCase tags[] = {
        { "<div><p>a</p><d|iv>b</div></div>", { "div", "div" }, {} },
        { "<div><p>a</p><div>b</div></d|iv>", { "div", "div" }, {} },
        { "<ul>\n<li>x</li>\n<!-- </ul> -->\n</ul|>", { "ul", "ul" }, {} },
        { "<p title=\"</p>\">|x</p>", { "p", "p" }, {} },
        { "<section>|text", {}, { "section" } },
        { "<br|>x", {}, {} },
        { "plain |text", {}, {} },
    };
    for (const TagCase& c : tags) {
        openWithCaret("a.htm", c.text);
        EXPECT_EQ(marked(EditorComfort::kTagIndicator), c.matched) << c.text;
        EXPECT_EQ(marked(EditorComfort::kUnmatchedTagIndicator), c.unmatched) << c.text;
        window->docs().CloseCurrentDocument();
    }
}

TEST_F(Comfort, TypingAtThreeCarets)
{
    start();
    open("list.txt", "one\ntwo\nthree\n");
    window->activateWindow();
    editor().setFocus();
    // A click at the end of each line, the second and third with Ctrl.
    auto clickLineEnd = [&](long line, Qt::KeyboardModifiers mods) {
        const long pos = editor().SendScintilla(SB::SCI_GETLINEENDPOSITION, line);
        // One pixel right of the line end and two down, so the click lands inside that line's row
        // at its end.
        const QPoint at(int(editor().SendScintilla(SB::SCI_POINTXFROMPOSITION, 0L, pos)) + 1,
            int(editor().SendScintilla(SB::SCI_POINTYFROMPOSITION, 0L, pos)) + 2);
        QTest::mouseClick(editor().viewport(), Qt::LeftButton, mods, at);
    };
    // A plain click, then two Ctrl clicks, give three carets, one at the end of each line.
    clickLineEnd(0, Qt::NoModifier);
    clickLineEnd(1, Qt::ControlModifier);
    clickLineEnd(2, Qt::ControlModifier);
    ASSERT_EQ(editor().SendScintilla(SB::SCI_GETSELECTIONS), 3);

    type("s");
    QApplication::clipboard()->setText(QStringLiteral("!"));
    QTest::keyClick(editor().viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text(), "ones!\ntwos!\nthrees!\n") << "typed and pasted at each caret";
    QTest::keyClick(editor().viewport(), Qt::Key_Backspace);
    EXPECT_EQ(text(), "ones\ntwos\nthrees\n");
    // Escape leaves only the caret last added, on the third line, so the "?" goes there alone.
    QTest::keyClick(editor().viewport(), Qt::Key_Escape);
    EXPECT_EQ(editor().SendScintilla(SB::SCI_GETSELECTIONS), 1);
    type("?");
    EXPECT_EQ(text(), "ones\ntwos\nthrees?\n") << "one caret again, at the last place clicked";

    // Alt and a drag from the first line's start to the third line's second
    // column: a block with a caret on every line.
    editor().SendScintilla(SB::SCI_SETEMPTYSELECTION, 0L);
    auto pointOf = [&](long line, long column) {
        const long pos = editor().SendScintilla(SB::SCI_POSITIONFROMLINE, line) + column;
        return QPoint(int(editor().SendScintilla(SB::SCI_POINTXFROMPOSITION, 0L, pos)) + 1,
            int(editor().SendScintilla(SB::SCI_POINTYFROMPOSITION, 0L, pos)) + 2);
    };
    QTest::mousePress(editor().viewport(), Qt::LeftButton, Qt::AltModifier, pointOf(0, 0));
    // The move carries the held left button and Alt, so the editor sees a rectangular drag between
    // the press and the release.
    QMouseEvent move(QEvent::MouseMove, pointOf(2, 2), editor().viewport()->mapToGlobal(pointOf(2, 2)), Qt::NoButton,
        Qt::LeftButton, Qt::AltModifier);
    QApplication::sendEvent(editor().viewport(), &move);
    QTest::mouseRelease(editor().viewport(), Qt::LeftButton, Qt::AltModifier, pointOf(2, 2));
    EXPECT_EQ(editor().SendScintilla(SB::SCI_GETSELECTIONS), 3);
    // The block covers two columns on each of the three lines, joined with CRLF. Typing X replaces
    // each piece, so "ones" becomes "Xes".
    EXPECT_EQ(editor().selectedBytes(), "on\r\ntw\r\nth");
    type("X");
    EXPECT_EQ(text(), "Xes\nXos\nXrees?\n");
}

TEST_F(Comfort, AutoClose)
{
    start();
    struct Case {
        const char* file;
        const char* before; // "|" is the caret
        const char* typed;
        const char* after;
    };
    // A ">" closes only tags that can hold content. Void elements in any case, a tag ending in
    // "/", a ">" inside an attribute value and a ">" outside any tag get no closing tag. Typing
    // "</" completes the innermost element still open: li first, then ul once li is closed, and
    // nothing after a lone <br>. In scripts a partner comes only before a blank or the line's end,
    // not after a letter, and not inside a comment or after a VBScript comment mark.
    const Case cases[] = {
        { "a.htm", "<div class=\"x\"|", ">", "<div class=\"x\">|</div>" },
        { "a.htm", "<p>|", "<b>bold", "<p><b>bold|</b>" },
        { "a.htm", "<br|", ">", "<br>|" },
        { "a.htm", "<IMG src=\"a.png\"|", ">", "<IMG src=\"a.png\">|" },
        { "a.htm", "<input|", ">", "<input>|" },
        { "a.htm", "<meta|", ">", "<meta>|" },
        { "a.htm", "<link|", ">", "<link>|" },
        { "a.htm", "<hr /|", ">", "<hr />|" },
        { "a.htm", "<a title=\"|", ">", "<a title=\">|" },
        { "a.htm", "a |", ">", "a >|" },
        { "a.htm", "<ul>\n<li>one\n|", "</", "<ul>\n<li>one\n</li>|" },
        { "a.htm", "<ul>\n<li>one</li>\n|", "</", "<ul>\n<li>one</li>\n</ul>|" },
        { "a.htm", "<br>\n|", "</", "<br>\n</|" },
        { "a.js", "f|", "(", "f(|)" },
        { "a.js", "f|", "(x)", "f(x)|" },
        { "a.js", "f(|)", ")", "f()|)" }, // typed by hand: not stepped over
        { "a.js", "|x", "(", "(|x" },
        { "a.js", "a = |", "[{\"", "a = [{\"|]" }, // a partner only before a blank or the line's end
        { "a.js", "s = |", "\"x\"", "s = \"x\"|" },
        { "a.js", "it|", "'", "it'|" },
        { "a.js", "// note|", "(", "// note(|" },
        { "a.vbs", "x = |", "\"", "x = \"|\"" },
        { "a.vbs", "x = 1 |", "'", "x = 1 '|" },
        { "a.css", "p |", "{", "p {|}" },
    };
    for (const Case& c : cases) {
        openWithCaret(c.file, c.before);
        type(QString::fromUtf8(c.typed));
        std::string got = text();
        got.insert(std::size_t(caret()), "|");
        EXPECT_EQ(got, c.after) << c.file << ": " << c.before << " + " << c.typed;
        window->docs().CloseCurrentDocument();
    }
}

TEST_F(Comfort, ClosingTagsTypedByHandComeOutOnce)
{
    start();
    // Typing over an inserted closing tag steps over its characters. In "</lx>", "</" inserts
    // "</li>", the "l" steps over, and the "x" ends the stepping, so "x>" is typed after it.
    // Content typed after Enter between a pair put in is indented by two spaces.
    const TypingCase cases[] = {
        { "a.html", "<html>\n<head>\n<title>T</title>\n|", "</head>", "<html>\n<head>\n<title>T</title>\n</head>|" },
        { "a.html", "<HEAD>\n|", "</HEAD>", "<HEAD>\n</HEAD>|" },
        // The first character that differs ends the stepping.
        { "a.html", "<ul>\n<li>one\n|", "</lx>", "<ul>\n<li>one\n</li>x>|" },
        { "a.html", "|", "<p>text</p>", "<p>text</p>|" },
        { "a.html", "|", "<p><b>bold</b> text</p>!", "<p><b>bold</b> text</p>!|" },
        { "a.html", "|", "<body>\n<p>hi</p>\n</body>", "<body>\n  <p>hi</p>\n</body>|" },
        { "a.html", "|", "<div>\nx</div>", "<div>\n  x</div>|" },
        // A closing tag typed in the middle of the contents closes the inner element.
        { "a.html", "|", "<ul><li>a</li></ul>", "<ul><li>a</li></ul>|" },
    };
    for (const TypingCase& c : cases)
        EXPECT_EQ(typed(c), c.after) << c.before << " + " << c.typed;
}

TEST_F(Comfort, EnterBetweenAPairPutInGivesTheCaretALineOfItsOwn)
{
    start();
    // The pair put in by typing is split over three lines. The caret line gets two more spaces
    // than the line that opened it, and the closing part goes back to that line's indentation, as
    // with "  <ul", where li sits at four spaces and </ul> at two.
    const TypingCase cases[] = {
        { "a.html", "<body|", ">\n", "<body>\n  |\n</body>" },
        { "a.html", "  <ul|", ">\n<li>", "  <ul>\n    <li>|</li>\n  </ul>" },
        { "a.js", "function f() |", "{\nreturn 1;", "function f() {\n  return 1;|\n}" },
        { "a.js", "  if (x) |", "{\n", "  if (x) {\n    |\n  }" },
        { "a.js", "f|", "(\n", "f(\n  |\n)" },
        { "a.css", "p |", "{\ncolor: red;", "p {\n  color: red;|\n}" },
        // Partners the user typed, and quotes, break as any text does.
        { "a.js", "if (x) {|}", "\n", "if (x) {\n|}" },
        { "a.js", "s = |", "\"\n", "s = \"\n|\"" },
    };
    for (const TypingCase& c : cases)
        EXPECT_EQ(typed(c), c.after) << c.file << ": " << c.before << " + " << c.typed;
}

TEST_F(Comfort, ClosingTagCommandStepsOverATagAlreadyThere)
{
    start();
    // Ctrl+/ steps over a closing tag of the innermost open element when one follows the caret,
    // even in another case such as </TD>. Otherwise it inserts one and leaves the caret in front
    // of it, as with "<p>|</b>", where </b> does not close p.
    const TypingCase cases[] = {
        { "a.html", "<p|", ">", "<p></p>|" },
        { "a.html", "<td class=\"x\">|</TD>", "", "<td class=\"x\"></TD>|" },
        { "a.html", "<td class=\"x\">|", "", "<td class=\"x\">|</td>" },
        { "a.html", "<p>|</b>", "", "<p>|</p></b>" },
    };
    auto closingTagKey = [this] { QTest::keyClick(editor().viewport(), Qt::Key_Slash, Qt::ControlModifier); };
    for (const TypingCase& c : cases)
        EXPECT_EQ(typed(c, closingTagKey), c.after) << c.before << " + " << c.typed;
}

TEST_F(Comfort, OneUndoTakesAnAutomaticInsertionAway)
{
    start();
    struct Case {
        const char* file;
        const char* before;
        const char* typed;
        const char* typedText;
        const char* undone;
    };
    // Each typedText is the text after typing and each undone the text after a single undo. After
    // Enter between a pair, one undo removes the break, the indentation and the closing part's
    // line together.
    const Case cases[] = {
        { "a.html", "<div|", ">", "<div></div>", "<div>" },
        { "a.html", "<ul>\n<li>one\n|", "</", "<ul>\n<li>one\n</li>", "<ul>\n<li>one\n</" },
        { "a.html", "<b|", ">x</", "<b>x</b>", "<b>x<</b>" },
        { "a.js", "f|", "(", "f()", "f(" },
        { "a.js", "s = |", "\"", "s = \"\"", "s = \"" },
        { "a.js", "f() |", "{\n", "f() {\n  \n}", "f() {}" },
        { "a.html", "<p|", ">\n", "<p>\n  \n</p>", "<p></p>" },
    };
    for (const Case& c : cases) {
        openWithCaret(c.file, c.before);
        typeKeys(c.typed);
        EXPECT_EQ(text(), c.typedText) << c.before << " + " << c.typed;
        QTest::keyClick(editor().viewport(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(), c.undone) << c.before << " + " << c.typed;
        // The key the Redo menu item shows puts it back.
        const QKeySequence redo = window->action("Redo1")->shortcut();
        ASSERT_FALSE(redo.isEmpty());
        QTest::keySequence(editor().viewport(), redo);
        EXPECT_EQ(text(), c.typedText) << "redone with " << redo.toString().toStdString();
        window->docs().CloseCurrentDocument();
    }
}

TEST_F(Comfort, TagCaseLeavesScriptsStylesAndCommentsAlone)
{
    start();
    // The page holds "<" inside a script string and a comparison, and a tag inside a comment.
    // After upper-casing, lower-casing must give back the page byte for byte.
    const std::string page = "<p>a<br>\n<script>if (a<b) s = \"<i>\";</script>\n<!-- <b> -->\n</p>\n";
    open("a.html", page);
    run("UppercaseHTMLtags1");
    EXPECT_EQ(text(), "<P>a<BR>\n<SCRIPT>if (a<b) s = \"<i>\";</SCRIPT>\n<!-- <b> -->\n</P>\n");
    run("LowercaseHTMltags1");
    EXPECT_EQ(text(), page);
}

TEST_F(Comfort, UndoTakesTheClosingPartAway)
{
    start();
    openWithCaret("a.htm", "<div|");
    // The ">" and the inserted closing tag are separate undo steps: the first undo takes away only
    // </div>, the second the ">".
    type(">");
    ASSERT_EQ(text(), "<div></div>");
    editor().undo();
    EXPECT_EQ(text(), "<div>");
    editor().undo();
    EXPECT_EQ(text(), "<div");
}

TEST_F(Comfort, EachSettingTurnsItsBehaviourOff)
{
    struct Case {
        const char* key;
        std::function<void()> check;
    };
    // Each check runs in a window started with only its own key set to 0 and is stopped after.
    // Folding off means no fold margin and nothing hidden, Brackets off means no bracket or tag
    // marks, Carets off means no extra selections, and AutoClose off means no closing tag.
    const Case cases[] = {
        { "Folding",
            [this] {
                EXPECT_EQ(editor().marginWidth(EditorComfort::kFoldMargin), 0);
                open("page.asp", kAspPage);
                run("FoldAll1");
                EXPECT_TRUE(lineShown(4));
            } },
        { "Brackets",
            [this] {
                openWithCaret("a.htm", "<div>|x</div>");
                EXPECT_EQ(window->comfort->markedBrackets(), std::make_pair(-1L, -1L));
                EXPECT_TRUE(marked(EditorComfort::kTagIndicator).empty());
            } },
        { "Carets",
            [this] {
                EXPECT_EQ(editor().SendScintilla(SB::SCI_GETMULTIPLESELECTION), 0);
                EXPECT_EQ(editor().SendScintilla(SB::SCI_GETADDITIONALSELECTIONTYPING), 0);
            } },
        { "AutoClose",
            [this] {
                openWithCaret("a.htm", "<div|");
                type(">");
                EXPECT_EQ(text(), "<div>");
            } },
    };
    for (const Case& c : cases) {
        app.write("quorvel6.ini", std::string("[Comfort]\r\n") + c.key + "=0\r\n");
        start();
        SCOPED_TRACE(c.key);
        c.check();
        stop();
    }
    // Any other value, or none, leaves the behaviour on.
    app.write("quorvel6.ini", "[Comfort]\r\nFolding=no\r\n");
    start();
    EXPECT_GT(editor().marginWidth(EditorComfort::kFoldMargin), 0);
}

// ---------------------------------------------------------------- session

TEST(SessionFile, FormatsAndParsesAnyPath)
{
    Session s;
    s.current = 1;
    SessionDocument plain;
    plain.path = "/home/u/site/index.asp";
    plain.selStart = 12;
    plain.selEnd = 20;
    plain.topLine = 3;
    plain.bookmarks.fill({ -1, 0 });
    plain.bookmarks[0] = { 4, 7 };
    plain.bookmarks[9] = { 1, 100 };
    SessionDocument odd = plain;
    // The path holds a tab, a carriage return and bytes outside printable ASCII, so the format
    // must carry them through unchanged. The explicit length is the whole 25-byte literal.
    odd.path = std::string("/tmp/tab\there\r/caf\xE9 \x01.txt", 25);
    odd.highlighter = ".asp";
    s.documents = { plain, odd };

    // Formatting and parsing must give back every field of both documents, the bookmarks at slots
    // 0 and 9 and the unused ones at {-1, 0} alike.
    const auto back = ParseSession(FormatSession(s));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->documents.size(), 2u);
    EXPECT_EQ(back->current, 1);
    for (std::size_t i = 0; i < 2; ++i) {
        const SessionDocument& a = s.documents[i];
        const SessionDocument& b = back->documents[i];
        EXPECT_EQ(b.path, a.path);
        EXPECT_EQ(std::tie(b.selStart, b.selEnd, b.topLine), std::tie(a.selStart, a.selEnd, a.topLine));
        EXPECT_EQ(b.bookmarks, a.bookmarks);
        EXPECT_EQ(b.highlighter, a.highlighter);
    }

    const std::string good = FormatSession(s);
    // Each damaged text must be refused as a whole: an empty text, a line that is not the header,
    // the good text without its last character or cut before its first tab, a header and index
    // with no documents, and document lines with a non-number or an out-of-range value in a field.
    for (const std::string& damaged :
        { std::string(), std::string("junk\n"), good.substr(0, good.size() - 1), good.substr(0, good.find('\t')),
            std::string("Quorvel session 1\n5\n"), std::string("Quorvel session 1\n0\n1\t2\tx\t\t\t/a\n"),
            std::string("Quorvel session 1\n0\n1\t2\t3\t9\t\t/a\n") })
        EXPECT_FALSE(ParseSession(damaged)) << damaged;
}

class Session_ : public Comfort {
protected:
    // Turns the fixture's session flag on, so these windows write the session file at stop and
    // read it at start.
    Session_() { session = true; }
};

TEST_F(Session_, DocumentsComeBackAfterARestart)
{
    std::string lines;
    for (int i = 1; i <= 200; ++i)
        lines += "line " + std::to_string(i) + "\n";
    app.write("a.htm", lines);
    app.write("b.vbs", "Sub A\nEnd Sub\n");
    app.write("c.txt", "gone soon\n");
    start();
    window->OpenDocument(app.file("a.htm"));
    editor().setBookmark(4, 2, 150);
    editor().setSelStartNumber(int(lines.find("line 120")) + 120 - 1); // every break counts two
    editor().setTopLine(100);
    const int selStart = editor().selStartNumber();
    window->OpenDocument(app.file("c.txt"));
    window->OpenDocument(app.file("b.vbs"));
    // The input dialog answers "asp", and the highlighter chosen that way for b.vbs must be
    // restored with the document.
    dialogs.expectInput("Enter file extension:", "asp"); // a highlighter chosen by hand
    window->action("Highlighter1")->trigger();
    stop();

    ASSERT_TRUE(app.exists("user/session.txt"));
    // c.txt is gone before the restart, so only a.htm and b.vbs come back, in their order, with
    // b.vbs current as it was at stop.
    std::filesystem::remove(app.file("c.txt"));
    start();
    const auto& docs = window->docs().documents();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(docs[0].path, app.file("a.htm"));
    EXPECT_EQ(docs[1].path, app.file("b.vbs"));
    EXPECT_EQ(window->docs().currentFileName(), app.file("b.vbs"));
    EXPECT_TRUE(window->highlighting().SynMultiSyn1.hasScheme()) << "the highlighter chosen by hand";
    // Switches to a.htm, so its bookmark, selection and top line can be read.
    window->docs().WindowItemClick(0);
    EXPECT_EQ(editor().bookmark(4), std::make_pair(2, 150));
    EXPECT_EQ(editor().selStartNumber(), selStart);
    EXPECT_EQ(editor().topLine(), 100);

    // A file named on the command line is opened alone.
    stop();
    // Given a file to open at start, the window opens just that one and leaves the session's
    // documents out.
    start({ app.file("b.vbs") });
    EXPECT_EQ(window->docs().documents().size(), 1u);
}

TEST_F(Session_, ADamagedSessionIsIgnoredAndNothingIsLost)
{
    app.write("a.htm", "<p>a</p>\n");
    // A valid header followed by a line that is no document line, so the whole session is refused.
    const std::string damaged = "Quorvel session 1\n0\nnot a document line\n";
    app.write("user/session.txt", damaged);
    {
        std::ofstream ini(settingsFile(), std::ios::binary);
        ini << "[Settings]\r\nlastfile=" << app.file("a.htm") << "\r\n";
    }
    start();
    EXPECT_TRUE(dialogs.done());
    // A refused session falls back to the last file named in the settings, and no error dialog is
    // shown.
    ASSERT_EQ(window->docs().documents().size(), 1u) << "the last file of the settings still opens";
    // At start the damaged file is only read, not written over.
    EXPECT_EQ(app.read("user/session.txt"), damaged) << "nothing written before the exit";
}

TEST_F(Comfort, WithoutTheSessionNothingIsWrittenOrRestored)
{
    app.write("a.htm", "<p>a</p>\n");
    app.write("b.htm", "<p>b</p>\n");
    // The Comfort fixture leaves the session flag off, so stopping writes no session file.
    start();
    window->OpenDocument(app.file("a.htm"));
    stop();
    EXPECT_FALSE(app.exists("user/session.txt"));

    // With the flag on but Session=0 in the settings, a valid session naming b.htm is not
    // restored.
    session = true;
    app.write("quorvel6.ini", "[Comfort]\r\nSession=0\r\n");
    app.write("user/session.txt", FormatSession(Session { { SessionDocument { app.file("b.htm") } }, 0 }));
    start();
    EXPECT_TRUE(window->docs().documents().empty());
}

} // namespace
