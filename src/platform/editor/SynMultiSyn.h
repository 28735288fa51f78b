#pragma once
// The editor's highlighter: one keyword highlighter for the whole text, or an
// outer one with up to two inner ones, each between its own start and end
// pattern (matched line by line), the matched markers drawn bold on yellow.
// Lines are coloured as the editor needs them, each starting from the state
// the line above ended in.
#include "platform/editor/SynAnySyn.h"
#include "platform/editor/SynFolding.h"
#include "platform/regex/Regex.h"

#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintillabase.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TSynMultiSyn : public QsciLexerCustom {
    Q_OBJECT
public:
    static constexpr int kMaxSchemes = 2;
    // Styles: the outer highlighter's kinds, then the first inner one's, then the
    // marker; the second inner one's follow the editor's own predefined styles.
    static constexpr int kInnerBase = TSynAnySyn::KindCount;
    static constexpr int kMarkerStyle = 2 * TSynAnySyn::KindCount;
    static constexpr int kSecondInnerBase = QsciScintillaBase::STYLE_LASTPREDEFINED + 1;

    TSynMultiSyn(const TSynAnySyn& outer, const TSynAnySyn& inner, QObject* parent = nullptr);
    TSynMultiSyn(
        const TSynAnySyn& outer, const TSynAnySyn& inner, const TSynAnySyn& secondInner, QObject* parent = nullptr);

    // Without patterns the outer highlighter colours everything. A pattern that
    // does not compile leaves its scheme out. setScheme sets the first inner
    // highlighter's patterns and drops the second's; setSecondScheme adds them.
    void setScheme(const std::string& start, const std::string& end);
    void setSecondScheme(const std::string& start, const std::string& end);
    void clearScheme();
    bool hasScheme() const { return schemes_[0].valid(); }
    bool hasSecondScheme() const { return schemes_[1].valid(); }
    const std::string& schemeError() const { return schemeError_; }

    // Takes the colours and font styles of the highlighters (after loading).
    void refreshStyles(const QFont& base);

    const char* language() const override { return "Quorvel"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // Colours [startLine, endLine) of `text` lines into per-byte styles; public so
    // that tests and benchmarks drive it without an editor. With `fold`, adds
    // the blocks the line opens and closes (an inner part counts as one).
    int lexLine(const char* text, std::size_t length, int state, std::uint8_t* styles, FoldCount* fold = nullptr) const;

    // Whether a style is a comment's or a string's, or markup's (of any
    // highlighter); and the highlighter that gave a style, if any.
    static bool isCommentOrString(int style);
    bool isMarkup(int style) const;
    const TSynAnySyn* highlighterOf(int style) const;

private:
    static_assert(kSecondInnerBase + TSynAnySyn::KindCount <= QsciScintillaBase::STYLE_MAX + 1);

    struct Scheme {
        const TSynAnySyn* syn = nullptr;
        int base = 0;
        Regex start, end;
        bool valid() const { return syn && start.valid() && end.valid(); }
    };
    struct Switch;

    int lexSegment(const TSynAnySyn& syn, int base, const char* t, std::size_t n, int state, std::uint8_t* styles,
        FoldCount* fold) const;
    void setFoldLevel(long line, int level, int next) const;
    bool setPatterns(Scheme& scheme, const std::string& start, const std::string& end);

    const TSynAnySyn& outer_;
    std::array<Scheme, kMaxSchemes> schemes_;
    std::string schemeError_;
    mutable std::vector<std::uint8_t> buffer_;
    std::vector<std::pair<int, int>> levels_; // each line's level and the next one's
    bool styling_ = false;
};
