#pragma once
// What people take for granted in an editor, beside the program's own keys: a
// fold margin, matching brackets and tags, several carets, and brackets,
// quotes and tags closed as they are typed. Each can be switched off; then
// the editor behaves as it does without it.
#include <QObject>

#include <string>
#include <string_view>
#include <utility>

class QKeyEvent;
class QMouseEvent;
class QsciScintillaBase;
class SourceEditor;
class TSynMultiSyn;

struct ComfortSettings {
    bool folding = true;
    bool brackets = true;
    bool carets = true;
    bool autoClose = true;
};

class EditorComfort : public QObject {
    Q_OBJECT
public:
    explicit EditorComfort(SourceEditor& editor);

    void apply(const ComfortSettings& settings);
    const ComfortSettings& settings() const { return settings_; }

    // "Fold All" colours the whole text first, so that every block folds.
    void foldAll();
    void unfoldAll();
    // Unfolds what hides any line from position `from` to `to`.
    static void reveal(QsciScintillaBase& view, long from, long to);

    // The bracket marked beside the caret and its partner, -1 for a partner
    // that is missing; (-1, -1) when none is marked.
    std::pair<long, long> markedBrackets() const { return brackets_; }

    static constexpr int kFoldMargin = 2;
    // Indicators: a tag and its partner, a tag without one, and a closing
    // bracket or quote that typing it again steps over.
    static constexpr int kTagIndicator = 8;
    static constexpr int kUnmatchedTagIndicator = 9;
    static constexpr int kAutoClosedIndicator = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mouseEvent(QMouseEvent& e);
    long positionAt(const QPoint& point) const;
    void defineIndicators();
    void applyFolding();
    void applyCarets();
    void onUpdateUi(int updated);
    void onMarginClick(int position, int modifiers, int margin);
    void markBrackets();
    void markTags();
    void clearTagMarks();
    long matchBracket(long position) const;
    bool keyPressed(QKeyEvent& key);
    bool stepOverCompletion(const QString& text);
    bool breakBetweenPair();
    bool closeTag();
    bool completeClosingTag();
    bool reuseClosingTag(std::string_view name);
    bool pairBracket(char typed);
    bool stepOver(char typed);
    void insertClosing(const std::string& text, bool keepCaret);
    void typeCharacter(char c);

    // The editor's highlighter, or none.
    TSynMultiSyn* highlighter() const;
    int styleAt(long position) const;
    bool isCode(long position) const;
    // The same for many positions while the text does not change.
    struct CodeTest {
        const EditorComfort& comfort;
        const bool coloured;
        const long styledEnd;
        bool operator()(long position) const;
    };
    CodeTest codeTest() const;
    bool isMarkup(long position) const;
    void styleUpTo(long position) const;
    long caret() const;

    SourceEditor& e_;
    ComfortSettings settings_;
    std::pair<long, long> brackets_ { -1, -1 };
    // The end of a closing tag just completed, which typing it by hand steps
    // over: the text put in, how much of it was typed since, and where it ends.
    struct Completion {
        std::string text;
        std::size_t typed = 0;
        long end = -1;
    };
    Completion completion_;
    long blockAnchor_ = -1; // where an Alt+drag began
    bool swallowRelease_ = false;
};
