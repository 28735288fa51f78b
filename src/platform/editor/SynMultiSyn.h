#pragma once
// The editor's highlighter: one keyword highlighter for the whole text, or an
// outer one with an inner one between a start and an end pattern (matched line
// by line), the matched markers drawn bold on yellow. Lines are coloured as the
// editor needs them, each starting from the state the line above ended in.
#include "platform/editor/SynAnySyn.h"
#include "platform/editor/SynFolding.h"
#include "platform/regex/Regex.h"

#include <Qsci/qscilexercustom.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TSynMultiSyn : public QsciLexerCustom {
    Q_OBJECT
public:
    // Styles: the outer highlighter's kinds, then the inner one's, then the marker.
    static constexpr int kInnerBase = TSynAnySyn::KindCount;
    static constexpr int kMarkerStyle = 2 * TSynAnySyn::KindCount;

    TSynMultiSyn(const TSynAnySyn& outer, const TSynAnySyn& inner, QObject* parent = nullptr);

    // Without patterns the outer highlighter colours everything. A pattern that
    // does not compile leaves the scheme out.
    void setScheme(const std::string& start, const std::string& end);
    void clearScheme();
    bool hasScheme() const { return start_.valid() && end_.valid(); }
    const std::string& schemeError() const { return schemeError_; }

    // Takes the colours and font styles of the two highlighters (after loading).
    void refreshStyles(const QFont& base);

    const char* language() const override { return "Quorvel"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // Colours [startLine, endLine) of `text` lines into per-byte styles; public so
    // that tests and benchmarks drive it without an editor. With `fold`, adds
    // the blocks the line opens and closes (an inner part counts as one).
    int lexLine(const char* text, std::size_t length, int state, std::uint8_t* styles, FoldCount* fold = nullptr) const;

    // Whether a style is a comment's or a string's, or markup's (of either
    // highlighter); and the highlighter that gave a style, if any.
    static bool isCommentOrString(int style);
    bool isMarkup(int style) const;
    const TSynAnySyn* highlighterOf(int style) const;

private:
    int lexSegment(const TSynAnySyn& syn, int base, const char* t, std::size_t n, int state, std::uint8_t* styles,
        FoldCount* fold) const;
    void setFoldLevel(long line, int level, int next) const;

    const TSynAnySyn& outer_;
    const TSynAnySyn& inner_;
    Regex start_, end_;
    std::string schemeError_;
    mutable std::vector<std::uint8_t> buffer_;
    std::vector<std::pair<int, int>> levels_; // each line's level and the next one's
    bool styling_ = false;
};
