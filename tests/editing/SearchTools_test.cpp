#include "support/MainWindowFixture.h"

#include <QAction>

namespace {

using testsupport::MainWindowFixture;

class SearchTools : public MainWindowFixture {
protected:
    SourceEditor& editorWith(const std::string& text)
    {
        TQuorvelF& w = start();
        w.editor().setTextBytes(text);
        return w.editor();
    }
    void run(const char* command) { window->action(QString::fromLatin1(command))->trigger(); }
};

TEST_F(SearchTools, CharacterPositionCountsBreaksAsTwoAndIgnoresWhatIsNoPosition)
{
    struct Case {
        const char* typed;
        int line, column; // of the caret afterwards; the caret starts at 1, 2
    };
    const Case cases[] = {
        { "1", 1, 2 },
        { "4", 2, 1 }, // past "ab" and its break
        { " 5 ", 2, 2 },
        { "999", 2, 3 }, // past the end: at the end
        { "0", 1, 2 },
        { "-3", 1, 2 },
        { "x1", 1, 2 },
        { "", 1, 2 },
    };
    SourceEditor& editor = editorWith("ab\ncd");
    for (const Case& c : cases) {
        editor.setCaret(1, 2);
        dialogs.expectInput("Enter character position", std::string(c.typed));
        run("CharavterPosition1");
        EXPECT_EQ(editor.caretLine(), c.line) << c.typed;
        EXPECT_EQ(editor.caretColumn(), c.column) << c.typed;
        EXPECT_FALSE(editor.hasSelectedText());
    }
    dialogs.expectInput("Enter character position", std::nullopt);
    run("CharavterPosition1");
    EXPECT_EQ(dialogs.lastInputValue(), "1");
}

} // namespace
