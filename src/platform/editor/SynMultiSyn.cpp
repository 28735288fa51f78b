#include "platform/editor/SynMultiSyn.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstring>

namespace {

using SB = QsciScintillaBase;
constexpr int kBits = TSynAnySyn::kStateBits;
constexpr int kLexerMask = (1 << kBits) - 1;
constexpr int kInInner = 1 << (2 * kBits);
constexpr int kValid = 1 << 30; // a line state we wrote, not Scintilla's 0
// Above the lexer states, a line state keeps the fold level the line starts
// at and whether it starts inside an opening tag.
constexpr int kFoldShift = 2 * kBits + 1;
constexpr int kMaxFoldLevel = QsciScintillaBase::SC_FOLDLEVELNUMBERMASK - QsciScintillaBase::SC_FOLDLEVELBASE;
constexpr int kFoldLevelBits = 12;
constexpr int kFoldBits = (1 << kFoldLevelBits) - 1;
constexpr int kInOpenTag = 1 << (kFoldShift + kFoldLevelBits);

int packedFold(int level, bool inOpenTag)
{
    return (level << kFoldShift) | (inOpenTag ? kInOpenTag : 0);
}

} // namespace

TSynMultiSyn::TSynMultiSyn(const TSynAnySyn& outer, const TSynAnySyn& inner, QObject* parent)
    : QsciLexerCustom(parent)
    , outer_(outer)
    , inner_(inner)
{
}

void TSynMultiSyn::setScheme(const std::string& start, const std::string& end)
{
    start_ = Regex(start);
    end_ = Regex(end);
    schemeError_ = !start_.valid() ? start_.error() : end_.error();
    if (!hasScheme())
        clearScheme();
}

void TSynMultiSyn::clearScheme()
{
    start_ = Regex();
    end_ = Regex();
}

QString TSynMultiSyn::description(int style) const
{
    if (style == kMarkerStyle)
        return QStringLiteral("Marker");
    if (style >= 0 && style < kMarkerStyle)
        return QString::fromLatin1(TSynAnySyn::KindName(style % TSynAnySyn::KindCount))
            + (style >= kInnerBase ? QStringLiteral(" (inner)") : QString());
    return {};
}

void TSynMultiSyn::refreshStyles(const QFont& base)
{
    const QColor paper(Qt::white);
    setDefaultFont(base);
    setDefaultPaper(paper);
    setDefaultColor(Qt::black);
    auto apply = [&](const TSynAnySyn::Attribute& a, int style) {
        QFont f = base;
        f.setBold(a.style & TSynAnySyn::Bold);
        f.setItalic(a.style & TSynAnySyn::Italic);
        f.setUnderline(a.style & TSynAnySyn::Underline);
        setFont(f, style);
        setColor(a.foreground.isValid() ? a.foreground : QColor(Qt::black), style);
        setPaper(a.background.isValid() ? a.background : paper, style);
    };
    for (int k = 0; k < TSynAnySyn::KindCount; ++k) {
        apply(outer_.attributes[std::size_t(k)], k);
        apply(inner_.attributes[std::size_t(k)], kInnerBase + k);
    }
    QFont bold = base;
    bold.setBold(true);
    setFont(bold, kMarkerStyle);
    setColor(Qt::black, kMarkerStyle);
    setPaper(QColor(Qt::yellow), kMarkerStyle);
}

bool TSynMultiSyn::isCommentOrString(int style)
{
    if (style < 0 || style >= kMarkerStyle)
        return false;
    const int kind = style % TSynAnySyn::KindCount;
    return kind == TSynAnySyn::Comment || kind == TSynAnySyn::String;
}

const TSynAnySyn* TSynMultiSyn::highlighterOf(int style) const
{
    if (style < 0 || style >= kMarkerStyle)
        return nullptr;
    return style < kInnerBase ? &outer_ : &inner_;
}

bool TSynMultiSyn::isMarkup(int style) const
{
    const TSynAnySyn* syn = highlighterOf(style);
    return syn && syn->markup;
}

int TSynMultiSyn::lexSegment(const TSynAnySyn& syn, int base, const char* t, std::size_t n, int state,
    std::uint8_t* styles, FoldCount* fold) const
{
    const int out = syn.Lex(t, n, state, styles);
    if (fold)
        CountFolds(syn, t, n, styles, *fold);
    if (base)
        for (std::size_t i = 0; i < n; ++i)
            styles[i] = std::uint8_t(styles[i] + base);
    return out;
}

int TSynMultiSyn::lexLine(const char* t, std::size_t n, int state, std::uint8_t* styles, FoldCount* fold) const
{
    int outerState = state & kLexerMask;
    int innerState = (state >> kBits) & kLexerMask;
    bool inInner = (state & kInInner) != 0;
    if (!hasScheme())
        return lexSegment(outer_, 0, t, n, outerState, styles, fold);

    const std::string_view line(t, n);
    std::size_t pos = 0;
    std::size_t lastEmptySwitch = std::string::npos;
    while (pos <= n) {
        const Regex& pattern = inInner ? end_ : start_;
        auto m = pattern.find(line, pos);
        if (m && m->start == m->end && m->start == lastEmptySwitch)
            m.reset(); // an empty marker twice at one place would never move on
        const std::size_t until = m ? m->start : n;
        if (until > pos) {
            if (inInner)
                innerState = lexSegment(inner_, kInnerBase, t + pos, until - pos, innerState, styles + pos, fold);
            else
                outerState = lexSegment(outer_, 0, t + pos, until - pos, outerState, styles + pos, fold);
        }
        if (!m)
            break;
        std::memset(styles + m->start, kMarkerStyle, m->end - m->start);
        if (m->start == m->end)
            lastEmptySwitch = m->start;
        if (fold)
            fold->delta += inInner ? -1 : 1;
        inInner = !inInner;
        pos = m->end;
        if (pos >= n)
            break;
    }
    return outerState | (innerState << kBits) | (inInner ? kInInner : 0);
}

void TSynMultiSyn::styleText(int start, int end)
{
    QsciScintilla* e = editor();
    if (!e || end <= start)
        return;
    const long firstLine = e->SendScintilla(SB::SCI_LINEFROMPOSITION, start);
    const long lastLine = e->SendScintilla(SB::SCI_LINEFROMPOSITION, end - 1);
    const long from = e->SendScintilla(SB::SCI_POSITIONFROMLINE, firstLine);
    const long to = e->SendScintilla(SB::SCI_POSITIONFROMLINE, lastLine + 1) < 0
        ? e->SendScintilla(SB::SCI_GETLENGTH)
        : std::max<long>(e->SendScintilla(SB::SCI_POSITIONFROMLINE, lastLine + 1),
            e->SendScintilla(SB::SCI_GETLINEENDPOSITION, lastLine));
    const char* text = reinterpret_cast<const char*>(
        e->SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    if (!text || styling_)
        return;
    // Setting a fold level may open a folded block, which asks for colours
    // again: the levels go in once the colours are set, and a request that
    // comes meanwhile finds the text coloured already.
    styling_ = true;
    levels_.clear();
    buffer_.assign(std::size_t(to - from), std::uint8_t(TSynAnySyn::Space));
    long stateLine = firstLine > 0 ? e->SendScintilla(SB::SCI_GETLINESTATE, firstLine) : 0;
    if (!(stateLine & kValid))
        stateLine = 0;
    int state = int(stateLine & ((1 << kFoldShift) - 1));
    int level = std::min(int((stateLine >> kFoldShift) & kFoldBits), kMaxFoldLevel);
    FoldCount fold;
    fold.inOpenTag = (stateLine & kInOpenTag) != 0;
    for (long line = firstLine; line <= lastLine; ++line) {
        const long ls = e->SendScintilla(SB::SCI_POSITIONFROMLINE, line);
        const long le = e->SendScintilla(SB::SCI_GETLINEENDPOSITION, line);
        fold.delta = 0;
        state = lexLine(text + (ls - from), std::size_t(le - ls), state, buffer_.data() + (ls - from), &fold);
        const int next = std::clamp(level + fold.delta, 0, kMaxFoldLevel);
        levels_.push_back({ level, next });
        level = next;
        // Each line starts from the state the line above ended in.
        e->SendScintilla(SB::SCI_SETLINESTATE, line + 1, long(state | packedFold(level, fold.inOpenTag) | kValid));
    }
    startStyling(int(from));
    e->SendScintilla(
        SB::SCI_SETSTYLINGEX, static_cast<unsigned long>(to - from), reinterpret_cast<const char*>(buffer_.data()));
    for (std::size_t i = 0; i < levels_.size(); ++i)
        setFoldLevel(firstLine + long(i), levels_[i].first, levels_[i].second);
    styling_ = false;
}

// A line that opens a block is its header; levels are set only when they
// change, so colouring a shown part again costs no fold notifications.
void TSynMultiSyn::setFoldLevel(long line, int level, int next) const
{
    QsciScintilla* e = editor();
    const long wanted = (SB::SC_FOLDLEVELBASE + level) | (next > level ? SB::SC_FOLDLEVELHEADERFLAG : 0);
    if (e->SendScintilla(SB::SCI_GETFOLDLEVEL, line) != wanted)
        e->SendScintilla(SB::SCI_SETFOLDLEVEL, line, wanted);
}
