#include "platform/editor/SynMultiSyn.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using SB = QsciScintillaBase;
constexpr int kBits = TSynAnySyn::kStateBits;
constexpr int kLexerMask = (1 << kBits) - 1;
// A line's lexer state: the outer highlighter's, then each inner one's, then
// the scheme the line ends inside (its number + 1, or 0 for none).
constexpr int kActiveShift = kBits * (1 + TSynMultiSyn::kMaxSchemes);
constexpr int kActiveBits = 2;
static_assert(TSynMultiSyn::kMaxSchemes < (1 << kActiveBits));
constexpr int kValid = 1 << 30; // a line state we wrote, not Scintilla's 0
// Above the lexer states, a line state keeps the fold level the line starts
// at and whether it starts inside an opening tag.
constexpr int kFoldShift = kActiveShift + kActiveBits;
constexpr int kMaxFoldLevel = QsciScintillaBase::SC_FOLDLEVELNUMBERMASK - QsciScintillaBase::SC_FOLDLEVELBASE;
constexpr int kFoldLevelBits = 12;
constexpr int kFoldBits = (1 << kFoldLevelBits) - 1;
constexpr int kInOpenTag = 1 << (kFoldShift + kFoldLevelBits);
static_assert(kInOpenTag < kValid);

int packedFold(int level, bool inOpenTag)
{
    return (level << kFoldShift) | (inOpenTag ? kInOpenTag : 0);
}

struct LexerStates {
    int outer = 0;
    std::array<int, TSynMultiSyn::kMaxSchemes> inner {};
    int active = 0;

    static LexerStates unpack(int state)
    {
        LexerStates s;
        s.outer = state & kLexerMask;
        for (std::size_t k = 0; k < s.inner.size(); ++k)
            s.inner[k] = (state >> (kBits * int(k + 1))) & kLexerMask;
        s.active = (state >> kActiveShift) & ((1 << kActiveBits) - 1);
        return s;
    }
    int pack() const
    {
        int state = outer | (active << kActiveShift);
        for (std::size_t k = 0; k < inner.size(); ++k)
            state |= inner[k] << (kBits * int(k + 1));
        return state;
    }
};

// The kind of token a style shows, whichever highlighter gave it.
std::optional<int> kindOfStyle(int style)
{
    if (style >= 0 && style < TSynMultiSyn::kMarkerStyle)
        return style % TSynAnySyn::KindCount;
    if (style >= TSynMultiSyn::kSecondInnerBase && style < TSynMultiSyn::kSecondInnerBase + TSynAnySyn::KindCount)
        return style - TSynMultiSyn::kSecondInnerBase;
    return std::nullopt;
}

} // namespace

// Where the next marker of a line is: inside a scheme its end, outside the
// first start of any scheme.
struct TSynMultiSyn::Switch {
    std::optional<Regex::Match> match;
    int scheme = 0;
};

TSynMultiSyn::TSynMultiSyn(const TSynAnySyn& outer, const TSynAnySyn& inner, QObject* parent)
    : QsciLexerCustom(parent)
    , outer_(outer)
{
    schemes_[0].syn = &inner;
    schemes_[0].base = kInnerBase;
    schemes_[1].base = kSecondInnerBase;
}

TSynMultiSyn::TSynMultiSyn(
    const TSynAnySyn& outer, const TSynAnySyn& inner, const TSynAnySyn& secondInner, QObject* parent)
    : TSynMultiSyn(outer, inner, parent)
{
    schemes_[1].syn = &secondInner;
}

bool TSynMultiSyn::setPatterns(Scheme& scheme, const std::string& start, const std::string& end)
{
    scheme.start = Regex(start);
    scheme.end = Regex(end);
    schemeError_ = !scheme.start.valid() ? scheme.start.error() : scheme.end.error();
    if (scheme.start.valid() && scheme.end.valid())
        return true;
    scheme.start = Regex();
    scheme.end = Regex();
    return false;
}

void TSynMultiSyn::setScheme(const std::string& start, const std::string& end)
{
    clearScheme();
    setPatterns(schemes_[0], start, end);
}

void TSynMultiSyn::setSecondScheme(const std::string& start, const std::string& end)
{
    if (hasScheme() && schemes_[1].syn)
        setPatterns(schemes_[1], start, end);
}

void TSynMultiSyn::clearScheme()
{
    for (Scheme& scheme : schemes_) {
        scheme.start = Regex();
        scheme.end = Regex();
    }
}

QString TSynMultiSyn::description(int style) const
{
    if (style == kMarkerStyle)
        return QStringLiteral("Marker");
    const auto kind = kindOfStyle(style);
    if (!kind || !highlighterOf(style))
        return {};
    const QString name = QString::fromLatin1(TSynAnySyn::KindName(*kind));
    if (style >= kSecondInnerBase)
        return name + QStringLiteral(" (second inner)");
    return style >= kInnerBase ? name + QStringLiteral(" (inner)") : name;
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
        for (const Scheme& scheme : schemes_)
            if (scheme.syn)
                apply(scheme.syn->attributes[std::size_t(k)], scheme.base + k);
    }
    QFont bold = base;
    bold.setBold(true);
    setFont(bold, kMarkerStyle);
    setColor(Qt::black, kMarkerStyle);
    setPaper(QColor(Qt::yellow), kMarkerStyle);
}

bool TSynMultiSyn::isCommentOrString(int style)
{
    const auto kind = kindOfStyle(style);
    return kind && (*kind == TSynAnySyn::Comment || *kind == TSynAnySyn::String);
}

const TSynAnySyn* TSynMultiSyn::highlighterOf(int style) const
{
    if (!kindOfStyle(style))
        return nullptr;
    if (style < kInnerBase)
        return &outer_;
    return style < kSecondInnerBase ? schemes_[0].syn : schemes_[1].syn;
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
    LexerStates s = LexerStates::unpack(state);
    if (!hasScheme())
        return lexSegment(outer_, 0, t, n, s.outer, styles, fold);
    if (s.active > kMaxSchemes || (s.active && !schemes_[std::size_t(s.active - 1)].valid()))
        s.active = 0; // a state from before the schemes changed

    const std::string_view line(t, n);
    // The first match of each start pattern from where it was last looked
    // for: still the next one until the line is past it, so a long line with
    // many inner parts is searched once per pattern and part, not to its end.
    struct StartSearch {
        std::size_t from = std::string_view::npos;
        std::optional<Regex::Match> found;
        bool holdsAt(std::size_t pos) const
        {
            return from != std::string_view::npos && pos >= from && (!found || pos <= found->start);
        }
    };
    std::array<StartSearch, kMaxSchemes> starts;
    auto nextSwitch = [&](std::size_t pos) {
        Switch next;
        if (s.active) {
            next.scheme = s.active - 1;
            next.match = schemes_[std::size_t(next.scheme)].end.find(line, pos);
            return next;
        }
        for (std::size_t k = 0; k < schemes_.size(); ++k) {
            if (!schemes_[k].valid())
                continue;
            if (!starts[k].holdsAt(pos))
                starts[k] = { pos, schemes_[k].start.find(line, pos) };
            if (starts[k].found && (!next.match || starts[k].found->start < next.match->start))
                next = { starts[k].found, int(k) };
        }
        return next;
    };

    std::size_t pos = 0;
    std::size_t lastEmptySwitch = std::string::npos;
    while (pos <= n) {
        Switch next = nextSwitch(pos);
        auto& m = next.match;
        if (m && m->start == m->end && m->start == lastEmptySwitch)
            m.reset(); // an empty marker twice at one place would never move on
        const std::size_t until = m ? m->start : n;
        if (until > pos) {
            if (s.active) {
                const Scheme& scheme = schemes_[std::size_t(s.active - 1)];
                int& inner = s.inner[std::size_t(s.active - 1)];
                inner = lexSegment(*scheme.syn, scheme.base, t + pos, until - pos, inner, styles + pos, fold);
            } else {
                s.outer = lexSegment(outer_, 0, t + pos, until - pos, s.outer, styles + pos, fold);
            }
        }
        if (!m)
            break;
        std::memset(styles + m->start, kMarkerStyle, m->end - m->start);
        if (m->start == m->end)
            lastEmptySwitch = m->start;
        if (fold)
            fold->delta += s.active ? -1 : 1;
        s.active = s.active ? 0 : next.scheme + 1;
        pos = m->end;
        if (pos >= n)
            break;
    }
    return s.pack();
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
