#include "platform/editor/CompletionForm.h"
#include "platform/editor/SourceEditor.h"
#include "platform/editor/SynAutoComplete.h"

#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AutoCompleteTest : public ::testing::Test {
protected:
    AutoCompleteTest()
    {
        editor.resize(600, 400);
        editor.show();
        editor.setFocus();
        completor.AutoCompleteList = { "if", "=If x Then", "=  Response.Write |", "=End If", "", "table", "=<table>",
            "=  <tr><td>|</td></tr>", "=</table>", "br", "=<br>" };
    }
    // The text, then the caret put at the end of the given line (from 1).
    void typeAt(const std::string& text, int line)
    {
        editor.setTextBytes(text);
        editor.setCaret(line, int(editor.lineBytes(line - 1).size()) + 1);
    }
    void shiftSpace() { QTest::keyClick(editor.viewport(), Qt::Key_Space, Qt::ShiftModifier); }

    SourceEditor editor;
    TSynAutoComplete completor { editor };
};

TEST_F(AutoCompleteTest, ATemplateKeepsTheKeywordsIndentationAndPutsTheCaretAtTheMark)
{
    typeAt("<%\n    IF", 2);
    shiftSpace();
    EXPECT_EQ(editor.textBytes(), "<%\r\n    If x Then\r\n      Response.Write \r\n    End If\r\n");
    EXPECT_EQ(editor.caretLine(), 3);
    EXPECT_EQ(editor.caretColumn(), 22);
    editor.undo();
    EXPECT_EQ(editor.textBytes(), "<%\r\n    IF\r\n") << "one undo step takes the expansion back";
}

TEST_F(AutoCompleteTest, TheDocumentsOwnBreaksAndAMarkInsideALine)
{
    typeAt("x(table", 1);
    editor.SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, QsciScintillaBase::SC_EOL_CRLF);
    shiftSpace();
    EXPECT_EQ(editor.fileBytes(), "x(<table>\r\n  <tr><td></td></tr>\r\n</table>") << "the token starts after \"(\"";
    EXPECT_EQ(editor.caretLine(), 2);
    EXPECT_EQ(editor.caretColumn(), 11);
}

TEST_F(AutoCompleteTest, TheKeyIsConsumedWhenNothingMatches)
{
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        { "nothing", "no keyword" },
        { "=<br>", "a template line is no keyword" },
        { "xif", "the token is the whole word" },
        { "", "no token" },
    };
    for (const Case& c : cases) {
        typeAt(c.text, 1);
        shiftSpace();
        EXPECT_EQ(editor.fileBytes(), c.text) << c.why;
    }
    typeAt("br", 1);
    editor.moveCaret(1, 6);
    shiftSpace();
    EXPECT_EQ(editor.fileBytes(), "br") << "beyond the line's end there is no token";
    typeAt("br", 1);
    QTest::keyClick(editor.viewport(), Qt::Key_Space, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(editor.fileBytes(), "br ") << "only Shift with Space completes";
}

TEST(CompletionForm, EnterAndEscapeCloseOnRelease)
{
    TcompletionF form;
    form.setItems({ "Write", "End" });
    EXPECT_EQ(form.selectedItem(), "") << "nothing selected at first";
    for (const auto& [key, result] :
        { std::pair { Qt::Key_Return, QDialog::Accepted }, std::pair { Qt::Key_Escape, QDialog::Rejected } }) {
        form.setResult(-1);
        form.show();
        QTest::keyPress(form.list, key);
        EXPECT_TRUE(form.isVisible()) << "a press alone does not close it";
        QTest::keyRelease(form.list, key);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), result);
    }
    form.show();
    QTest::keyClick(form.list, Qt::Key_Down);
    QTest::keyClick(form.list, Qt::Key_Down);
    EXPECT_EQ(form.selectedItem(), "End");
}

} // namespace
