#include "platform/editor/EditorAccessibility.h"
#include "platform/editor/EditorPositions.h"
#include "platform/editor/SourceEditor.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using SB = QsciScintillaBase;

class SourceEditorTest : public ::testing::Test {
protected:
    SourceEditorTest()
    {
        editor.resize(600, 400);
        editor.show();
        editor.setFocus();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(editor.viewport(), Qt::Key(k), m); }
    std::string text() const { return editor.textBytes(); }
    // The editor reports caret moves when it paints.
    void settle()
    {
        editor.repaint();
        QCoreApplication::processEvents();
    }
    SourceEditor editor;
};

TEST_F(SourceEditorTest, EveryByteSurvivesAndLinesComeOutWithCrLf)
{
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        { "", "" },
        { "abc", "abc\r\n" },
        { "a\r\n", "a\r\n" },
        { "a\nb", "a\r\nb\r\n" },
        { "a\rb\r", "a\r\nb\r\n" },
        { "a\n\nb\n", "a\r\n\r\nb\r\n" },
        { std::string("n\0l\xFF\xFE \xE9t\xE9 \xC0\xC1\r\n", 14),
            std::string("n\0l\xFF\xFE \xE9t\xE9 \xC0\xC1\r\n", 14) },
    };
    for (const Case& c : cases) {
        editor.setTextBytes(c.in);
        EXPECT_EQ(text(), c.out);
        EXPECT_EQ(editor.textSize(), c.out.size());
        SourceEditor::Document doc = editor.createDocument(c.in, codepage::Encoding::Utf8);
        editor.showDocument(doc);
        EXPECT_EQ(text(), c.out);
        EXPECT_EQ(editor.encodedFileBytes(), c.in);
        editor.releaseDocument(doc);
    }
    editor.setTextBytes("ab\ncd");
    editor.SendScintilla(SB::SCI_SETSEL, 1, 3); // "b" and the break
    editor.replaceSelectionBytes(std::string("X\0Y", 3));
    EXPECT_EQ(text(), std::string("aX\0Ycd\r\n", 8));
    editor.undo();
    EXPECT_EQ(text(), "ab\r\ncd\r\n");
}

TEST_F(SourceEditorTest, ALargeTextReplacesTheSelectionAsOneStep)
{
    std::string large, expected;
    for (int i = 0; large.size() < 200000; ++i) {
        large += "line " + std::to_string(i) + "\n";
        expected += "line " + std::to_string(i) + "\r\n";
    }
    editor.setTextBytes("head\ntail\n");
    editor.SendScintilla(SB::SCI_SETSEL, 0, 4);
    editor.replaceSelectionBytes(large);
    EXPECT_EQ(text(), expected + "\r\ntail\r\n");
    EXPECT_EQ(editor.selStartNumber(), int(expected.size()) + 1) << "the caret after the text";
    editor.undo();
    EXPECT_EQ(text(), "head\r\ntail\r\n");

    // Those who watch the text hear of the insert, and of later edits as before.
    editor.SendScintilla(SB::SCI_SETSEL, 0UL, 0L);
    QSignalSpy changed(&editor, &QsciScintilla::textChanged);
    QSignalSpy lines(&editor, &QsciScintilla::linesChanged);
    editor.replaceSelectionBytes(large);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(lines.count(), 1);
    editor.replaceSelectionBytes("x");
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(SourceEditorTest, CharacterNumbersCountBreaksAsTwo)
{
    // The same lines with CR LF breaks and with LF breaks (both arithmetic on
    // positions), and with a lone LF among CR LF (the walk over the lines).
    for (const char* kind : { "CR LF", "LF", "mixed" }) {
        const std::string k = kind;
        SourceEditor::Document doc = editor.createDocument(k == "LF" ? "ab\ncde\nf" : "ab\r\ncde\r\nf");
        editor.showDocument(doc);
        if (k == "mixed") {
            editor.SendScintilla(SB::SCI_SETTARGETSTART, 2);
            editor.SendScintilla(SB::SCI_SETTARGETEND, 4);
            editor.SendScintilla(SB::SCI_REPLACETARGET, 1UL, "\n");
        }
        SCOPED_TRACE(kind);
        editor.setCaret(1, 1);
        EXPECT_EQ(editor.selStartNumber(), 1);
        editor.setCaret(2, 3);
        EXPECT_EQ(editor.selStartNumber(), 7);
        struct Case {
            int offset, line, column;
        };
        const Case cases[] = {
            { 0, 1, 1 }, { 1, 1, 2 }, { 2, 1, 3 }, { 3, 1, 3 }, // inside the break: end of the line
            { 4, 2, 1 }, { 6, 2, 3 }, { 9, 3, 1 }, { 10, 3, 2 },
            { 100, 3, 1 }, // beyond the text: first column of the last line
        };
        for (const Case& c : cases) {
            editor.setSelStartNumber(c.offset);
            EXPECT_EQ(editor.caretLine(), c.line) << c.offset;
            EXPECT_EQ(editor.caretColumn(), c.column) << c.offset;
        }
        editor.setSelStartNumber(1);
        editor.setSelEndNumber(6);
        EXPECT_EQ(editor.selectedBytes(), "b\r\ncd") << "scripts see CR LF";
        EXPECT_EQ(editor.selStartNumber(), 2);
        EXPECT_EQ(editor.selEndNumber(), 7);
        EXPECT_EQ(editor.textSize(), 12u);
        editor.releaseDocument(doc);
    }
}

// The line and column of every character number, found by walking the bytes:
// each break, whatever its kind, counts two.
std::vector<std::pair<int, int>> walkedLineColumns(const std::string& bytes)
{
    std::vector<std::pair<int, int>> out;
    int line = 1, column = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool crLf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            out.emplace_back(line, column++);
            continue;
        }
        out.emplace_back(line, column);
        out.emplace_back(line, column); // inside the break: end of the line
        i += crLf ? 1 : 0;
        ++line;
        column = 1;
    }
    return out;
}

// Edits that keep or end the rule that every break is the document's own,
// each seen at its edges (half of a CR LF left behind or joined), and undone.
TEST_F(SourceEditorTest, CharacterNumbersFollowEditsThatSplitOrJoinBreaks)
{
    struct Case {
        long position, removed;
        const char* inserted;
    };
    const Case cases[] = {
        { 3, 0, "x" }, // between CR and LF
        { 2, 1, "" }, // the CR of a CR LF
        { 3, 1, "" }, // its LF
        { 1, 0, "\r\n" }, // a break of the document's own kind
        { 4, 0, "y\r" }, // a lone CR
        { 4, 0, "\n" }, // a lone LF
        { 1, 2, "" }, // "b" and the CR after it
        { 2, 3, "" }, // a whole break and the letter after it
        { 1, 5, "q" }, // joining across a break
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + "/" + std::to_string(c.removed) + "/" + c.inserted);
        SourceEditor::Document doc = editor.createDocument("ab\r\ncde\r\nf");
        editor.showDocument(doc);
        auto check = [&] {
            const std::string bytes = text();
            const auto expected = walkedLineColumns(bytes);
            for (std::size_t n = 0; n < expected.size(); ++n) {
                editor.setSelStartNumber(int(n));
                ASSERT_EQ(std::make_pair(editor.caretLine(), editor.caretColumn()), expected[n])
                    << "character " << n << " of " << testing::PrintToString(bytes);
            }
        };
        editor.SendScintilla(SB::SCI_SETTARGETRANGE, c.position, c.position + c.removed);
        editor.SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(std::strlen(c.inserted)), c.inserted);
        check();
        editor.undo();
        check();
        editor.releaseDocument(doc);
    }
}

// Those who watch the editor hear of every change, typed or undone, and of
// every change of the number of lines.
TEST_F(SourceEditorTest, WatchersHearOfEveryEditAndEveryChangeOfLines)
{
    editor.setTextBytes("one\ntwo\n");
    editor.setCaret(1, 4);
    QCoreApplication::processEvents();
    QSignalSpy changed(&editor, &QsciScintilla::textChanged);
    QSignalSpy lines(&editor, &QsciScintilla::linesChanged);
    struct Step {
        std::function<void()> act;
        bool linesChange;
    };
    const Step steps[] = {
        { [&] { key(Qt::Key_A); }, false },
        { [&] { key(Qt::Key_Return); }, true },
        { [&] { key(Qt::Key_Backspace); }, true },
        { [&] { key(Qt::Key_Backspace); }, false },
        { [&] { key(Qt::Key_B); }, false },
        { [&] { editor.undo(); }, false },
        { [&] { editor.replaceSelectionBytes("x\r\ny"); }, true },
        { [&] { editor.undo(); }, true },
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const int changedBefore = int(changed.count()), linesBefore = int(lines.count());
        steps[i].act();
        QCoreApplication::processEvents(); // lines are counted once the events of the moment are done
        EXPECT_GT(changed.count(), changedBefore);
        EXPECT_EQ(lines.count() > linesBefore, steps[i].linesChange);
    }
}

// Leaving a line takes away the trailing blanks of the line typed on, and of
// no other.
TEST_F(SourceEditorTest, OnlyTheLineTypedOnLosesItsTrailingBlanks)
{
    struct Case {
        const char* text;
        int line, column;
        std::vector<std::string> linesAfter;
    };
    const Case cases[] = {
        { "if  x then\n", 1, 11, { "if  x then" } },
        { "first  \nsecond\nthird\n", 2, 7, { "first  ", "second" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editor.setTextBytes(c.text);
        editor.setCaret(c.line, c.column);
        key(Qt::Key_Space);
        key(Qt::Key_Space);
        settle();
        key(Qt::Key_Down);
        settle();
        for (std::size_t i = 0; i < c.linesAfter.size(); ++i)
            EXPECT_EQ(editor.lineBytes(int(i)), c.linesAfter[i]);
    }
}

TEST(EditorPositions, ArithmeticBothWays)
{
    const std::vector<std::int64_t> lengths { 2, 3, 0, 1 };
    auto len = [&](std::int64_t i) { return lengths[std::size_t(i)]; };
    EXPECT_EQ(CharNumberOf(0, 1, len), 1);
    EXPECT_EQ(CharNumberOf(2, 1, len), 1 + 4 + 5);
    EXPECT_EQ(CharNumberOf(3, 2, len), 2 + 4 + 5 + 2);
    for (std::int64_t line = 0; line < 4; ++line)
        for (std::int64_t col = 1; col <= lengths[std::size_t(line)] + 1; ++col) {
            LineColumn lc = PositionOfCharNumber(CharNumberOf(line, col, len) - 1, 4, len);
            EXPECT_EQ(lc.line, line);
            EXPECT_EQ(lc.column, col);
        }
    LineColumn beyond = PositionOfCharNumber(1000, 4, len);
    EXPECT_EQ(beyond.line, 4);
    EXPECT_EQ(beyond.column, 1);
}

TEST_F(SourceEditorTest, BookmarksByKeyFollowTheirLines)
{
    editor.setTextBytes("one\ntwo\nthree\n");
    editor.setCaret(2, 3);
    key(Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier); // Shift+Ctrl+1 on a US keyboard
    EXPECT_EQ(editor.bookmark(1), std::make_pair(3, 2));
    editor.setCaret(3, 1);
    key(Qt::Key_0, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.bookmark(0), std::make_pair(1, 3));
    EXPECT_EQ(editor.bookmark(5), std::make_pair(-1, 0));
    // A line inserted above moves the bookmark down with its line.
    editor.setCaret(1, 1);
    editor.replaceSelectionBytes("new\n");
    EXPECT_EQ(editor.bookmark(1), std::make_pair(3, 3));
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(editor.caretLine(), 3);
    EXPECT_EQ(editor.caretColumn(), 3);
    // The same key on the bookmark's own line removes it.
    key(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.bookmark(1), std::make_pair(-1, 0));
    editor.clearBookmarks();
    EXPECT_EQ(editor.bookmark(0), std::make_pair(-1, 0));
}

TEST_F(SourceEditorTest, CommandKeys)
{
    editor.setTextBytes("alpha\nbeta gamma\ndelta\n");
    editor.setCaret(2, 5);
    key(Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text(), "alpha\r\nbeta\r\ndelta\r\n") << "Shift+Ctrl+Y deletes to the end of the line";
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(text(), "alpha\r\ndelta\r\n") << "Ctrl+Y deletes the line";
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(text(), "alpha\r\nbeta\r\ndelta\r\n");
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text(), "alpha\r\ndelta\r\n");
    key(Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(text(), "alpha\r\nbeta\r\ndelta\r\n") << "Alt+Backspace undoes";

    editor.setCaret(1, 3);
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(text(), "al\r\npha\r\nbeta\r\ndelta\r\n") << "Ctrl+N breaks the line, the caret stays";
    EXPECT_EQ(editor.caretLine(), 1);
    EXPECT_EQ(editor.caretColumn(), 3);

    editor.setTextBytes("a\nb\n");
    editor.SendScintilla(SB::SCI_SETSEL, 0, 4);
    key(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text(), "  a\r\n  b\r\n");
    key(Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text(), "a\r\nb\r\n");

    editor.setTextBytes("f(x[1])");
    editor.setCaret(1, 2);
    key(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.caretColumn(), 7);

    key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.selectionMode(), SourceEditor::SelectionMode::Line);
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.selectionMode(), SourceEditor::SelectionMode::Column);
    key(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.selectionMode(), SourceEditor::SelectionMode::Normal);
}

TEST_F(SourceEditorTest, TabsBecomeSpacesToTheNextWordAbove)
{
    editor.setTextBytes("if  x then\n");
    editor.setCaret(2, 1);
    key(Qt::Key_Tab);
    EXPECT_EQ(editor.caretColumn(), 5) << "smart tab: under the word x";
    key(Qt::Key_Tab);
    EXPECT_EQ(editor.caretColumn(), 7) << "then under the next word";
    key(Qt::Key_Tab);
    EXPECT_EQ(editor.caretColumn(), 9) << "no word further: the next tab stop";
    EXPECT_EQ(text().find('\t'), std::string::npos);
}

TEST_F(SourceEditorTest, SettingsStayInTheirRanges)
{
    editor.setTabWidthSetting(300);
    EXPECT_EQ(editor.tabWidthSetting(), 256);
    editor.setGutterDigits(1);
    EXPECT_EQ(editor.gutterDigits(), 2);
    editor.setGutterDigits(20);
    EXPECT_EQ(editor.gutterDigits(), 12);
    editor.setFontPoints(10);
    EXPECT_EQ(editor.fontPoints(), 10);
}

TEST_F(SourceEditorTest, DocumentsKeepTheirOwnUndo)
{
    SourceEditor::Document a = editor.createDocument("aaa");
    SourceEditor::Document b = editor.createDocument("bbb");
    editor.showDocument(a);
    editor.setCaret(1, 4);
    editor.replaceSelectionBytes("1");
    editor.showDocument(b);
    EXPECT_FALSE(editor.isUndoAvailable()) << "a new document starts without history";
    editor.showDocument(a);
    editor.undo();
    EXPECT_EQ(text(), "aaa\r\n");
    editor.releaseDocument(a);
    editor.releaseDocument(b);
    EXPECT_EQ(text(), "");
}

} // namespace

TEST_F(SourceEditorTest, ColumnModeMakesABlockFromTheKeyboard)
{
    editor.setTextBytes("abc\ndef\nghi\n");
    editor.setSelectionMode(SourceEditor::SelectionMode::Column);
    editor.setCaret(1, 2);
    QTest::keyClick(&editor, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(editor.SendScintilla(SB::SCI_SELECTIONISRECTANGLE));
    EXPECT_EQ(editor.selectedBytes(), "b\r\ne\r\nh");
    QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(editor.selectedBytes(), "a\r\nd") << "the block turns round its anchor";
}

TEST_F(SourceEditorTest, BookmarkDigitsFitTheirMarginAtEverySize)
{
    for (int points : { 8, 13, 24 }) {
        editor.setFontPoints(points);
        const long digits = editor.SendScintilla(SB::SCI_TEXTWIDTH, SB::STYLE_LINENUMBER, "00");
        EXPECT_GE(editor.SendScintilla(SB::SCI_GETMARGINWIDTHN, 1), digits) << points;
    }
}

TEST_F(SourceEditorTest, ReplacingFileBytesKeepsBreaksAndWhatLiesOutsideTheChange)
{
    SourceEditor::Document doc = editor.createDocument("<td>\r\nx\n<b>end");
    editor.showDocument(doc);
    editor.setCaret(3, 4);
    editor.replaceFileBytes("<TD>\r\nx\n<B>end");
    EXPECT_EQ(editor.fileBytes(), "<TD>\r\nx\n<B>end") << "no break converted, none added at the end";
    EXPECT_EQ(editor.caretLine(), 3);
    EXPECT_EQ(editor.caretColumn(), 4);
    editor.replaceFileBytes(editor.fileBytes());
    editor.undo();
    EXPECT_EQ(editor.fileBytes(), "<td>\r\nx\n<b>end") << "one step, and an equal text is no step";
    editor.releaseDocument(doc);
}

// Long texts are compared a block at a time: a change on either side of a
// block's edge, at the ends, or one that makes the text longer or shorter
// must come out exactly, and go back in one undo step.
TEST_F(SourceEditorTest, ChangingTheWholeTextReplacesExactlyWhatDiffers)
{
    std::string base;
    for (int i = 0; base.size() < 10000; ++i)
        base += "line " + std::to_string(i) + "\n";
    struct Case {
        std::size_t at, remove;
        std::string put;
    };
    const Case cases[] = { { 0, 1, "L" }, { 4095, 1, "#" }, { 4096, 0, "++" }, { 8190, 3, "" },
        { base.size() - 1, 1, "!" }, { base.size(), 0, "tail" }, { 100, 9000, "x" } };
    for (const Case& c : cases) {
        SourceEditor::Document doc = editor.createDocument(base);
        editor.showDocument(doc);
        std::string changed = base;
        changed.replace(c.at, c.remove, c.put);
        editor.changeTextBytes(changed);
        EXPECT_EQ(editor.fileBytes(), changed) << "at " << c.at;
        editor.undo();
        EXPECT_EQ(editor.fileBytes(), base) << "at " << c.at;
        editor.releaseDocument(doc);
    }
}

// The widget's own screen-reader interface counts every character before the
// caret at each caret move, which made a jump to the end of a large document
// cost a tenth of a second; it is there only while a screen reader listens.
// A screen reader gets the widget's text interface and the widget's notices of
// finished inserts, which count characters from the start of the text;
// without one, neither is made, and watchers hear of each edit all the same.
TEST_F(SourceEditorTest, TheTextInterfaceForScreenReadersOnlyWhileOneListens)
{
    ASSERT_FALSE(QAccessible::isActive());
    EXPECT_FALSE(editoraccessibility::hasTextInterface(&editor));
    editor.setTextBytes("hello\n");
    editor.setCaret(1, 6);
    QSignalSpy notices(&editor, &QsciScintillaBase::SCN_MODIFIED);
    QSignalSpy changed(&editor, &QsciScintilla::textChanged);
    auto finishedInserts = [&] {
        return std::count_if(notices.begin(), notices.end(),
            [](const QList<QVariant>& n) { return (n.at(1).toInt() & SB::SC_MOD_INSERTTEXT) != 0; });
    };
    struct Phase {
        bool listening;
        Qt::Key key;
        long finished;
    };
    for (const Phase p : { Phase { true, Qt::Key_A, 1 }, Phase { false, Qt::Key_B, 0 } }) {
        SCOPED_TRACE(p.listening);
        QAccessible::setActive(p.listening);
        if (p.listening)
            EXPECT_TRUE(editoraccessibility::hasTextInterface(&editor));
        notices.clear();
        changed.clear();
        key(p.key);
        EXPECT_EQ(finishedInserts(), p.finished);
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_EQ(editor.lineBytes(0), "helloab");
}

// A minified script is one line of megabytes: the caret goes to its start and
// the view back to the left edge, while every byte stays as it was.
TEST_F(SourceEditorTest, ACaretAtTheStartOfALongLineShowsTheLeftEdge)
{
    const std::string longLine = std::string(300000, 'x') + "\xE9\t;";
    const std::string text = "short\n" + longLine + "\nend";
    editor.setTextBytes(text);
    editor.SendScintilla(SB::SCI_SETXOFFSET, 5000L);
    editor.setTextBytes(longLine);
    EXPECT_EQ(editor.fileBytes(), longLine);
    EXPECT_EQ(editor.caretLine(), 1);
    EXPECT_EQ(editor.caretColumn(), 1);
    EXPECT_EQ(editor.SendScintilla(SB::SCI_GETXOFFSET), 0);

    // Read as UTF-8, so that the byte that is none stays a byte.
    SourceEditor::Document doc = editor.createDocument(text, codepage::Encoding::Utf8);
    editor.showDocument(doc);
    for (int i = 0; i < 200; ++i)
        editor.replaceSelectionBytes("\n");
    editor.setTopLine(1);
    editor.SendScintilla(SB::SCI_SETXOFFSET, 5000L);
    editor.setCaret(202, 1);
    EXPECT_EQ(editor.caretLine(), 202);
    EXPECT_EQ(editor.caretColumn(), 1);
    EXPECT_EQ(editor.SendScintilla(SB::SCI_GETXOFFSET), 0);
    const int top = editor.topLine();
    EXPECT_TRUE(top <= 202 && 202 < top + editor.SendScintilla(SB::SCI_LINESONSCREEN))
        << "the line is scrolled into view";
    editor.replaceSelectionBytes("<");
    EXPECT_EQ(editor.lineBytes(201), "<" + longLine);
    editor.releaseDocument(doc);
}

// Files come into documents piece by piece; the pieces leave no trace, and a
// filling that fails leaves no document and the shown one as it was.
TEST_F(SourceEditorTest, ADocumentFilledInPiecesHoldsExactlyTheirBytes)
{
    const std::vector<std::string> pieces { "a\r", "\nb\r", "\n", std::string("\0c", 2) };
    SourceEditor::Document doc = editor.createDocument(2, [&](const SourceEditor::Put& put) {
        for (const std::string& piece : pieces)
            put(piece);
    });
    editor.showDocument(doc);
    EXPECT_EQ(editor.fileBytes(), std::string("a\r\nb\r\n\0c", 8));
    EXPECT_EQ(editor.lineCountOfText(), 3);
    editor.setCaret(3, 2);
    EXPECT_EQ(editor.selStartNumber(), 8) << "every break counts two";
    EXPECT_FALSE(editor.isUndoAvailable());
    EXPECT_FALSE(editor.isModified());

    EXPECT_THROW(editor.createDocument(100,
                     [](const SourceEditor::Put& put) {
                         put("partial");
                         throw std::runtime_error("read failed");
                     }),
        std::runtime_error);
    EXPECT_EQ(editor.currentDocument(), doc);
    EXPECT_EQ(editor.fileBytes(), std::string("a\r\nb\r\n\0c", 8));
    editor.releaseDocument(doc);
}

TEST_F(SourceEditorTest, ADocumentNotInUtf8IsDecodedAndEncodedBackExactly)
{
    const struct {
        codepage::Encoding legacy;
        std::string bytes;
        std::string shown; // the first line, as the editor and scripts see it
        codepage::Encoding found;
    } cases[] = {
        // "€", curly quotes and a byte Windows-1252 leaves undefined.
        { codepage::Encoding::Windows1252, "\x80 \x93q\x94\x81\r\nz",
            "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D\xEF\x9E\x81", codepage::Encoding::Windows1252 },
        { codepage::Encoding::Koi8R, "\xF0\xD2\xC9\n", "\xD0\x9F\xD1\x80\xD0\xB8", codepage::Encoding::Koi8R },
        // UTF-8 is never decoded, whatever the legacy page.
        { codepage::Encoding::Koi8R, "\xE2\x82\xAC\n", "\xE2\x82\xAC", codepage::Encoding::Utf8 },
    };
    for (const auto& c : cases) {
        editor.setLegacyCodePage(c.legacy);
        SourceEditor::Document doc = editor.createDocument(c.bytes);
        editor.showDocument(doc);
        EXPECT_EQ(editor.documentEncoding(), c.found);
        EXPECT_EQ(editor.lineBytes(0), c.shown);
        EXPECT_EQ(editor.encodedFileBytes(), c.bytes) << "an untouched document gives its bytes back";
        editor.releaseDocument(doc);
    }
    editor.setLegacyCodePage(codepage::Encoding::Windows1252);

    // Typed text goes into the file in the document's encoding; a character
    // it cannot hold is named with its line, and nothing is given.
    SourceEditor::Document doc = editor.createDocument("\x80\r\nb\r\n");
    editor.showDocument(doc);
    editor.setCaret(2, 1);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("é"));
    QCoreApplication::sendEvent(&editor, &typed);
    EXPECT_EQ(editor.encodedFileBytes(),
        "\x80\r\n\xE9"
        "b\r\n");
    editor.replaceSelectionBytes("\xCE\xA9"); // Ω
    SourceEditor::Unencodable bad;
    EXPECT_FALSE(editor.encodedFileBytes(&bad));
    EXPECT_EQ(bad.character, U'\u03A9');
    EXPECT_EQ(bad.line, 2);
    editor.setDocumentEncoding(codepage::Encoding::Utf8);
    EXPECT_EQ(editor.encodedFileBytes(),
        "\xE2\x82\xAC\r\n\xC3\xA9\xCE\xA9"
        "b\r\n");
    editor.releaseDocument(doc);
}
