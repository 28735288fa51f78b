/*
 * Adds editing aids to a SourceEditor through Scintilla messages: folding, several carets by
 * Ctrl-click and Alt-drag, marks on the bracket or tag that partners the one at the caret, and
 * typing help that puts in closing brackets, quotes and tags and lets typing step over them.
 * Control arrives by three routes wired in the constructor: SCN_UPDATEUI redraws the marks, the
 * key handler runs the typing help, and a viewport event filter takes the mouse. The hidden
 * auto-closed indicator marks text this class put in, and it is how stepOver, breakBetweenPair and
 * reuseClosingTag find that text again. Whether a position is code comes from the TSynMultiSyn
 * highlighter's colours, which are forced only so far ahead.
 */
#include "platform/editor/EditorComfort.h"

#include "platform/editor/SourceEditor.h"
#include "platform/editor/SynFolding.h"
#include "platform/editor/SynMultiSyn.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

using SB = QsciScintillaBase;

// How far the marks look for a partner from the caret: far enough for any
// page a person writes, near enough that a huge file stays quick.
constexpr long kBracketScanLimit = 200000;
constexpr long kTagScanLimit = 200000;
// Colouring is forced only this far ahead of the caret; further on, text not
// coloured yet counts as code.
constexpr long kStyleAhead = 8192;

// Brackets pair by index: the opening bracket at index i closes with the closing one at i, which
// partnerOf relies on.
constexpr std::string_view kOpeningBrackets = "([{";
constexpr std::string_view kClosingBrackets = ")]}";
constexpr std::string_view kQuotes = "\"'";

// Background of a matched and of an unmatched partner; the tag marks use darker shades of both.
const QColor kMatchBack(0xC6, 0xE2, 0xFF);
const QColor kUnmatchedBack(0xFF, 0xB0, 0xB0);
// Opacity of the indicator boxes; the bracket styles use their background unblended.
constexpr int kMarkAlpha = 110;

bool isBracket(char c)
{
    return kOpeningBrackets.find(c) != std::string_view::npos || kClosingBrackets.find(c) != std::string_view::npos;
}

// The partner of a bracket or quote.
char partnerOf(char c)
{
    // A quote, or any other character, is its own partner: '"' gives '"'.
    if (const auto i = kOpeningBrackets.find(c); i != std::string_view::npos)
        return kClosingBrackets[i];
    if (const auto i = kClosingBrackets.find(c); i != std::string_view::npos)
        return kOpeningBrackets[i];
    return c;
}

// ASCII case-blind comparison by the 0x20 bit that sets lower case apart from upper: 'D' (0x44)
// and 'd' (0x64) match. The lengths must agree first, so "li" and "lil" never match.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20) || x == y; });
}

// Lets stepOverCompletion take a typed 'L' for a completed 'l'.
bool sameLetter(char a, char b)
{
    return sameName(std::string_view(&a, 1), std::string_view(&b, 1));
}

bool isBlankOrBreak(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isWordChar(char c)
{
    // ASCII only: a quote after a non-ASCII letter is still paired.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void setIndicatorStyle(SB& view, int indicator, int style, const QColor& colour)
{
    view.SendScintilla(SB::SCI_INDICSETSTYLE, indicator, style);
    view.SendScintilla(SB::SCI_INDICSETFORE, indicator, colour);
    view.SendScintilla(SB::SCI_INDICSETALPHA, indicator, kMarkAlpha);
    // Drawn under the text, so the letters stay readable.
    view.SendScintilla(SB::SCI_INDICSETUNDER, indicator, 1L);
}

void fillIndicator(SB& view, int indicator, long from, long to)
{
    view.SendScintilla(SB::SCI_SETINDICATORCURRENT, indicator);
    // Scintilla takes a start and a length here and fills the indicator made current just before.
    view.SendScintilla(SB::SCI_INDICATORFILLRANGE, from, to - from);
}

void clearIndicator(SB& view, int indicator)
{
    view.SendScintilla(SB::SCI_SETINDICATORCURRENT, indicator);
    view.SendScintilla(SB::SCI_INDICATORCLEARRANGE, 0L, view.SendScintilla(SB::SCI_GETLENGTH));
}

// The text from `from` to `to`, read in place.
std::string_view rangeText(const SB& view, long from, long to)
{
    // The view points into the editor's own buffer and holds only until the document next changes;
    // a null pointer gives an empty view.
    const char* p = reinterpret_cast<const char*>(
        view.SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    return p ? std::string_view(p, std::size_t(to - from)) : std::string_view();
}

} // namespace

EditorComfort::EditorComfort(SourceEditor& editor)
    : QObject(&editor)
    , e_(editor)
{
    // Indicator styles are set before any mark is drawn; apply then sets every option from the
    // default settings.
    defineIndicators();
    connect(&e_, &QsciScintillaBase::SCN_UPDATEUI, this, &EditorComfort::onUpdateUi);
    connect(&e_, &QsciScintillaBase::SCN_MARGINCLICK, this, &EditorComfort::onMarginClick);
    e_.addKeyHandler([this](QKeyEvent& key) { return keyPressed(key); });
    e_.viewport()->installEventFilter(this);
    apply(settings_);
}

void EditorComfort::apply(const ComfortSettings& settings)
{
    // Applies folding, carets and bracket matching in turn and wipes the bracket and tag marks,
    // which come back at the next SCN_UPDATEUI under the new settings.
    settings_ = settings;
    applyFolding();
    applyCarets();
    // Off, the editor marks brackets its own way, strings and comments included.
    e_.setBraceMatching(settings_.brackets ? QsciScintilla::NoBraceMatch : QsciScintilla::SloppyBraceMatch);
    brackets_ = { -1, -1 };
    e_.SendScintilla(SB::SCI_BRACEHIGHLIGHT, -1L, -1L);
    clearTagMarks();
}

void EditorComfort::defineIndicators()
{
    setIndicatorStyle(e_, kTagIndicator, SB::INDIC_STRAIGHTBOX, kMatchBack.darker(130));
    setIndicatorStyle(e_, kUnmatchedTagIndicator, SB::INDIC_STRAIGHTBOX, kUnmatchedBack.darker(120));
    // The auto-closed indicator is never drawn; it only records which text this class put in.
    e_.SendScintilla(SB::SCI_INDICSETSTYLE, kAutoClosedIndicator, SB::INDIC_HIDDEN);
    e_.SendScintilla(SB::SCI_STYLESETBACK, SB::STYLE_BRACELIGHT, kMatchBack);
    e_.SendScintilla(SB::SCI_STYLESETBOLD, SB::STYLE_BRACELIGHT, 1L);
    e_.SendScintilla(SB::SCI_STYLESETBACK, SB::STYLE_BRACEBAD, kUnmatchedBack);
}

// ---------------------------------------------------------------- folding

void EditorComfort::applyFolding()
{
    if (!settings_.folding) {
        // Unfolded first, so no lines stay hidden once the fold margin that could open them is
        // gone.
        unfoldAll();
        e_.setFolding(QsciScintilla::NoFoldStyle, kFoldMargin);
        return;
    }
    e_.setFolding(QsciScintilla::BoxedTreeFoldStyle, kFoldMargin);
    // A block whose header goes away, or that an edit reaches into, opens.
    e_.SendScintilla(SB::SCI_SETAUTOMATICFOLD, SB::SC_AUTOMATICFOLD_SHOW | SB::SC_AUTOMATICFOLD_CHANGE);
}

void EditorComfort::foldAll()
{
    if (!settings_.folding)
        return;
    // Fold levels come with the colouring, so the whole text is coloured first, or its later
    // blocks would not fold.
    styleUpTo(e_.SendScintilla(SB::SCI_GETLENGTH));
    e_.SendScintilla(SB::SCI_FOLDALL, SB::SC_FOLDACTION_CONTRACT);
    // The caret goes to the header of the block that hides it, where typing
    // does not open the block again.
    long line = e_.SendScintilla(SB::SCI_LINEFROMPOSITION, caret());
    // Climbs fold parents to the first visible line; GETFOLDPARENT gives -1 when there is none,
    // and the test below then leaves the caret alone.
    while (line > 0 && !e_.SendScintilla(SB::SCI_GETLINEVISIBLE, line))
        line = e_.SendScintilla(SB::SCI_GETFOLDPARENT, line);
    if (line >= 0 && line != e_.SendScintilla(SB::SCI_LINEFROMPOSITION, caret()))
        e_.SendScintilla(SB::SCI_GOTOPOS, e_.SendScintilla(SB::SCI_GETLINEENDPOSITION, line));
}

void EditorComfort::unfoldAll()
{
    e_.SendScintilla(SB::SCI_FOLDALL, SB::SC_FOLDACTION_EXPAND);
}

void EditorComfort::reveal(QsciScintillaBase& view, long from, long to)
{
    // Only the lines at the two ends of the range are made visible, opening any fold that hides
    // them.
    const long first = view.SendScintilla(SB::SCI_LINEFROMPOSITION, std::min(from, to));
    const long last = view.SendScintilla(SB::SCI_LINEFROMPOSITION, std::max(from, to));
    for (long line : { first, last })
        if (!view.SendScintilla(SB::SCI_GETLINEVISIBLE, line))
            view.SendScintilla(SB::SCI_ENSUREVISIBLE, line);
}

void EditorComfort::onMarginClick(int position, int, int margin)
{
    if (margin != kFoldMargin || !settings_.folding)
        return;
    // A block folded over the caret takes the caret to its header.
    const long header = e_.SendScintilla(SB::SCI_LINEFROMPOSITION, long(position));
    const long line = e_.SendScintilla(SB::SCI_LINEFROMPOSITION, caret());
    if (line != header && !e_.SendScintilla(SB::SCI_GETLINEVISIBLE, line))
        e_.SendScintilla(SB::SCI_GOTOPOS, e_.SendScintilla(SB::SCI_GETLINEENDPOSITION, header));
}

// ---------------------------------------------------------------- several carets

void EditorComfort::applyCarets()
{
    // Also run at every SCN_UPDATEUI while carets are on, so a change of the editor's selection
    // mode takes effect at the next update.
    const bool on = settings_.carets;
    e_.SendScintilla(SB::SCI_SETMULTIPLESELECTION, long(on));
    e_.SendScintilla(SB::SCI_SETMULTIPASTE, on ? SB::SC_MULTIPASTE_EACH : SB::SC_MULTIPASTE_ONCE);
    if (on)
        e_.SendScintilla(SB::SCI_SETRECTANGULARSELECTIONMODIFIER, SB::SCMOD_ALT);
    // The "Column" mode types into its block as it always has: at the main
    // line only.
    const bool everyCaret = on && e_.selectionMode() != SourceEditor::SelectionMode::Column;
    e_.SendScintilla(SB::SCI_SETADDITIONALSELECTIONTYPING, long(everyCaret));
}

bool EditorComfort::eventFilter(QObject* watched, QEvent* event)
{
    // With carets off, the mouse is left wholly to the editor.
    if (watched == e_.viewport() && settings_.carets)
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return mouseEvent(static_cast<QMouseEvent&>(*event));
        default:
            break;
        }
    return QObject::eventFilter(watched, event);
}

long EditorComfort::positionAt(const QPoint& point) const
{
    return e_.SendScintilla(SB::SCI_POSITIONFROMPOINT, long(point.x()), long(point.y()));
}

// The toolkit's editor takes Ctrl for the block key of the mouse; here Ctrl
// adds a caret and Alt drags a block, as in most editors.
bool EditorComfort::mouseEvent(QMouseEvent& e)
{
    // Only Shift, Ctrl and Alt count, and they must be exactly Ctrl or exactly Alt: Ctrl+Shift and
    // the like go to the editor.
    const auto mods = e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QPoint at = e.position().toPoint();
    if (e.type() == QEvent::MouseButtonPress && e.button() == Qt::LeftButton) {
        if (mods == Qt::ControlModifier) {
            const long pos = positionAt(at);
            e_.setFocus();
            // An empty range adds a caret without a selection; the editor never saw the press, so
            // its release is swallowed too.
            e_.SendScintilla(SB::SCI_ADDSELECTION, pos, pos);
            swallowRelease_ = true;
            return true;
        }
        if (mods == Qt::AltModifier) {
            e_.setFocus();
            blockAnchor_ = positionAt(at);
            // The existing carets collapse to one at the anchor, where the block starts.
            e_.SendScintilla(SB::SCI_SETEMPTYSELECTION, blockAnchor_);
            return true;
        }
        return false;
    }
    if (e.type() == QEvent::MouseMove && blockAnchor_ >= 0 && (e.buttons() & Qt::LeftButton)) {
        // Redraws the block from the anchor to the point under the mouse at each move while the
        // left button stays down.
        e_.SendScintilla(SB::SCI_SETRECTANGULARSELECTIONANCHOR, blockAnchor_);
        e_.SendScintilla(SB::SCI_SETRECTANGULARSELECTIONCARET, positionAt(at));
        return true;
    }
    if (e.type() == QEvent::MouseButtonRelease && (blockAnchor_ >= 0 || swallowRelease_)) {
        // -1 means that no block drag is under way.
        blockAnchor_ = -1;
        swallowRelease_ = false;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- marks

void EditorComfort::onUpdateUi(int updated)
{
    // Updates that only scroll change nothing that is marked.
    if (!(updated & (SB::SC_UPDATE_SELECTION | SB::SC_UPDATE_CONTENT)))
        return;
    if (settings_.folding && (updated & SB::SC_UPDATE_SELECTION))
        reveal(e_, e_.SendScintilla(SB::SCI_GETANCHOR), caret());
    if (settings_.carets)
        applyCarets();
    if (settings_.brackets) {
        markBrackets();
        markTags();
    }
}

TSynMultiSyn* EditorComfort::highlighter() const
{
    // Null when the lexer is not a TSynMultiSyn; then everything counts as code, nothing counts as
    // markup, and keyPressed adds no typing help.
    return qobject_cast<TSynMultiSyn*>(e_.lexer());
}

long EditorComfort::caret() const
{
    return e_.SendScintilla(SB::SCI_GETCURRENTPOS);
}

int EditorComfort::styleAt(long position) const
{
    return int(e_.SendScintilla(SB::SCI_GETSTYLEAT, position));
}

void EditorComfort::styleUpTo(long position) const
{
    // Colours only the stretch from the end already coloured to `position`; nothing happens
    // without a highlighter or when that stretch is empty.
    const long styled = e_.SendScintilla(SB::SCI_GETENDSTYLED);
    if (position > styled && highlighter())
        e_.SendScintilla(SB::SCI_COLOURISE, styled, position);
}

EditorComfort::CodeTest EditorComfort::codeTest() const
{
    // Reads the coloured end once, so colour forced later is not seen by this test; callers force
    // colour before they make one.
    return CodeTest { *this, highlighter() != nullptr, e_.SendScintilla(SB::SCI_GETENDSTYLED) };
}

bool EditorComfort::CodeTest::operator()(long position) const
{
    // Text not coloured yet counts as code: a stale colour must not hide a partner.
    if (!coloured || position >= styledEnd)
        return true;
    return !TSynMultiSyn::isCommentOrString(comfort.styleAt(position));
}

bool EditorComfort::isCode(long position) const
{
    return codeTest()(position);
}

bool EditorComfort::isMarkup(long position) const
{
    const TSynMultiSyn* h = highlighter();
    return h && position >= 0 && h->isMarkup(styleAt(position));
}

long EditorComfort::matchBracket(long position) const
{
    // Expects a bracket at `position`. Only code counts: one deeper for each bracket like it and
    // one less for each partner. For "(a(b)c)" from 0 the depth goes 1, 2, 1 and reaches 0 at 6,
    // which is returned; -1 when the scan window ends first.
    const char c = char(e_.SendScintilla(SB::SCI_GETCHARAT, position));
    const char partner = partnerOf(c);
    const bool forward = kOpeningBrackets.find(c) != std::string_view::npos;
    const long length = e_.SendScintilla(SB::SCI_GETLENGTH);
    const long from = forward ? position : std::max(0L, position - kBracketScanLimit);
    // Backwards, the window ends just after `position`, so the bracket itself is the first
    // character read.
    const long to = forward ? std::min(length, position + kBracketScanLimit) : position + 1;
    const std::string_view text = rangeText(e_, from, to);
    int depth = 0;
    const long step = forward ? 1 : -1;
    const CodeTest code = codeTest();
    for (long p = position; p >= from && p < to; p += step) {
        const char x = text[std::size_t(p - from)];
        if ((x != c && x != partner) || !code(p))
            continue;
        depth += x == c ? 1 : -1;
        if (depth == 0)
            return p;
    }
    return -1;
}

void EditorComfort::markBrackets()
{
    const long pos = caret();
    const long length = e_.SendScintilla(SB::SCI_GETLENGTH);
    brackets_ = { -1, -1 };
    // The bracket just before the caret wins over the one after it: in "(|)" the '(' is marked.
    for (long p : { pos - 1, pos }) {
        if (p < 0 || p >= length || !isBracket(char(e_.SendScintilla(SB::SCI_GETCHARAT, p))) || !isCode(p))
            continue;
        const bool forward
            = kOpeningBrackets.find(char(e_.SendScintilla(SB::SCI_GETCHARAT, p))) != std::string_view::npos;
        // Forwards, the partner may lie ahead of the colouring, so up to kStyleAhead more is
        // coloured; backwards, everything up to the bracket is.
        styleUpTo(forward ? std::min(length, p + kStyleAhead) : p);
        brackets_ = { p, matchBracket(p) };
        break;
    }
    // No bracket clears the marks, a bracket without a partner gets the unmatched style, and a
    // pair gets both ends marked.
    if (brackets_.first < 0)
        e_.SendScintilla(SB::SCI_BRACEHIGHLIGHT, -1L, -1L);
    else if (brackets_.second < 0)
        e_.SendScintilla(SB::SCI_BRACEBADLIGHT, brackets_.first);
    else
        e_.SendScintilla(SB::SCI_BRACEHIGHLIGHT, brackets_.first, brackets_.second);
}

void EditorComfort::clearTagMarks()
{
    clearIndicator(e_, kTagIndicator);
    clearIndicator(e_, kUnmatchedTagIndicator);
}

void EditorComfort::markTags()
{
    // Old tag marks go first, so a caret that leaves markup leaves nothing marked.
    clearTagMarks();
    const long pos = caret();
    const long length = e_.SendScintilla(SB::SCI_GETLENGTH);
    // Only where the character before or at the caret is markup.
    if (!isMarkup(pos > 0 ? pos - 1 : pos) && !isMarkup(pos))
        return;
    styleUpTo(std::min(length, pos + kStyleAhead));
    const long from = std::max(0L, pos - kTagScanLimit);
    const long to = std::min(length, pos + kTagScanLimit);
    const std::string_view text = rangeText(e_, from, to);
    auto isCode = [code = codeTest(), from](std::size_t i) { return code(from + long(i)); };
    // The tags of the range in order, and the one the caret is in or touches.
    std::vector<MarkupTag> tags;
    std::size_t at = std::string_view::npos;
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        const auto tag = ReadTag(text, i, isCode);
        if (!tag || !tag->complete)
            continue;
        // Touching counts: a caret just after ">" is still in that tag.
        if (from + long(tag->start) <= pos && pos <= from + long(tag->end))
            at = tags.size();
        tags.push_back(*tag);
        // end is one past the '>', so the next search starts after the tag and a '<' inside it
        // never starts another one.
        i = tag->end - 1;
    }
    // Self-closing and void tags have no partner and get no mark.
    if (at == std::string_view::npos || tags[at].selfClosing || IsVoidElement(tags[at].name(text)))
        return;
    const MarkupTag& tag = tags[at];
    const std::string_view name = tag.name(text);
    // Same-named tags between the two nest; the first that closes the count is the partner.
    const long step = tag.closing ? -1 : 1;
    // Example, caret in the first tag of "<div><div></div></div>": the second <div> makes the
    // depth 1, the first </div> brings it back to 0, and the last </div> finds depth 0 and is the
    // partner.
    int depth = 0;
    const MarkupTag* partner = nullptr;
    for (long k = long(at) + step; k >= 0 && k < long(tags.size()) && !partner; k += step) {
        const MarkupTag& t = tags[std::size_t(k)];
        if (t.selfClosing || !sameName(t.name(text), name))
            continue;
        if (t.closing == tag.closing)
            ++depth;
        else if (depth-- == 0)
            partner = &t;
    }
    auto mark = [&](int indicator, const MarkupTag& t) {
        // Only the names are marked, not the angle brackets.
        fillIndicator(e_, indicator, from + long(t.nameStart), from + long(t.nameEnd));
    };
    if (!partner) {
        mark(kUnmatchedTagIndicator, tag);
        return;
    }
    mark(kTagIndicator, tag);
    mark(kTagIndicator, *partner);
}

// ---------------------------------------------------------------- typing

bool EditorComfort::keyPressed(QKeyEvent& key)
{
    const auto mods = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const long selections = e_.SendScintilla(SB::SCI_GETSELECTIONS);
    // Escape with several carets keeps the main one only.
    if (settings_.carets && key.key() == Qt::Key_Escape && mods == Qt::NoModifier && selections > 1) {
        e_.SendScintilla(SB::SCI_SETEMPTYSELECTION, caret());
        return true;
    }
    const QString text = key.text();
    // Typing help needs auto-close on, no Ctrl, Alt or Meta (Shift may be held), one ASCII
    // character, a single empty selection outside virtual space, and a highlighter.
    if (!settings_.autoClose || mods != Qt::NoModifier || text.size() != 1 || text[0].unicode() > 0x7F
        || selections != 1 || !e_.SendScintilla(SB::SCI_GETSELECTIONEMPTY)
        || e_.SendScintilla(SB::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0L) > 0 || !highlighter())
        return false; // a key such as Shift alone leaves a completion to step over
    if (stepOverCompletion(text))
        return true;
    // Any other key ends a pending completion.
    completion_ = {};
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return breakBetweenPair();
    const char typed = char(text[0].unicode());
    // Brings the colours up to the caret, so the tests on the text before it read current colours.
    styleUpTo(caret());
    if (typed == '>')
        return closeTag();
    if (typed == '/')
        return completeClosingTag();
    // stepOver comes first, so a quote typed at a quote put in for it moves past it instead of
    // opening another pair.
    return stepOver(typed) || pairBracket(typed);
}

void EditorComfort::typeCharacter(char c)
{
    const char text[2] = { c, '\0' };
    // Replacing the empty selection types the character at the caret and moves the caret after it.
    e_.SendScintilla(SB::SCI_REPLACESEL, static_cast<unsigned long>(0), text);
}

// The inserted part is an undo step of its own: one undo takes it away and
// leaves what was typed.
void EditorComfort::insertClosing(const std::string& text, bool keepCaret)
{
    const long at = caret();
    e_.SendScintilla(SB::SCI_BEGINUNDOACTION);
    // Inserting at the caret leaves the caret before the new text; keepCaret keeps it there,
    // otherwise it goes past the text.
    e_.SendScintilla(SB::SCI_INSERTTEXT, static_cast<unsigned long>(at), text.c_str());
    e_.SendScintilla(SB::SCI_ENDUNDOACTION);
    if (!keepCaret)
        e_.SendScintilla(SB::SCI_GOTOPOS, at + long(text.size()));
}

bool EditorComfort::closeTag()
{
    const long pos = caret();
    if (pos == 0 || !isMarkup(pos - 1))
        return false;
    const long lineStart = e_.SendScintilla(SB::SCI_POSITIONFROMLINE, e_.SendScintilla(SB::SCI_LINEFROMPOSITION, pos));
    // A copy, because the typed '>' is appended below.
    std::string line(rangeText(e_, lineStart, pos));
    const std::size_t open = line.rfind('<');
    // The last '<' before the caret on this line starts the tag, and it must be code.
    if (open == std::string::npos || !isCode(lineStart + long(open)))
        return false;
    line += '>';
    // Inside the tag only its quotes tell a value from the tag itself: the
    // colours do not know yet where the ">" being typed goes.
    std::vector<bool> code(line.size(), true);
    char quote = 0;
    // Quote marks and what lies between them are not code; a quote closes only on its own kind, so
    // in title="it's" the apostrophe stays inside the value.
    for (std::size_t i = open; i < line.size(); ++i) {
        const bool quoteMark = kQuotes.find(line[i]) != std::string_view::npos;
        if (quote || quoteMark)
            code[i] = false;
        if (quoteMark && (!quote || line[i] == quote))
            quote = quote ? 0 : line[i];
    }
    const auto tag = ReadTag(line, open, [&code](std::size_t i) { return bool(code[i]); });
    // The tag must be an opening one that ends exactly at the typed '>', so a '>' inside an
    // unclosed value adds nothing.
    if (!tag || !tag->complete || tag->closing || tag->selfClosing || tag->end != line.size()
        || IsVoidElement(tag->name(line)))
        return false;
    typeCharacter('>');
    // Example: typing '>' after "<div" gives "<div>|</div>", with the closing tag marked as
    // auto-closed and the caret before it.
    const std::string closing = "</" + std::string(tag->name(line)) + ">";
    insertClosing(closing, true);
    fillIndicator(e_, kAutoClosedIndicator, caret(), caret() + long(closing.size()));
    return true;
}

bool EditorComfort::completeClosingTag()
{
    const long pos = caret();
    // Only for '/' typed straight after a '<' that is markup and code.
    if (pos == 0 || char(e_.SendScintilla(SB::SCI_GETCHARAT, pos - 1)) != '<' || !isMarkup(pos - 1) || !isCode(pos - 1))
        return false;
    const long from = std::max(0L, pos - kTagScanLimit);
    // The '<' just typed is left out of the scan.
    const std::string_view text = rangeText(e_, from, pos - 1);
    auto isCode = [code = codeTest(), from](std::size_t i) { return code(from + long(i)); };
    // The tags still open before the caret, innermost last.
    std::vector<std::string_view> open;
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        const auto tag = ReadTag(text, i, isCode);
        if (!tag || !tag->complete)
            continue;
        const std::string_view name = tag->name(text);
        if (!tag->closing && !tag->selfClosing && !IsVoidElement(name)) {
            open.push_back(name);
        } else if (tag->closing) {
            auto it = std::find_if(open.rbegin(), open.rend(), [&](std::string_view o) { return sameName(o, name); });
            if (it != open.rend())
                open.erase(std::next(it).base(), open.end());
        }
        i = tag->end - 1;
    }
    if (open.empty())
        return false;
    if (reuseClosingTag(open.back()))
        return true;
    const std::string rest = std::string(open.back()) + ">";
    // The '/' is typed, then the rest of the name and the '>' are put in with the caret at their
    // end; completion_ lets the name typed by hand step over them.
    typeCharacter('/');
    insertClosing(rest, false);
    completion_ = { rest, 0, caret() };
    return true;
}

// "</" typed in front of the closing tag the editor put in for the same
// element, with nothing but blanks and line breaks between: that tag is the
// one meant. The "<" and the gap go, a line left blank by them too, and the
// caret goes past the tag, the rest of which typing then steps over.
bool EditorComfort::reuseClosingTag(std::string_view name)
{
    const long pos = caret();
    const long length = e_.SendScintilla(SB::SCI_GETLENGTH);
    const long scanEnd = std::min(length, pos + kTagScanLimit);
    // Skips blanks and line breaks after the caret, noting whether a break was crossed.
    long at = pos;
    bool lineBreak = false;
    for (char c; at < scanEnd && (c = char(e_.SendScintilla(SB::SCI_GETCHARAT, at)), isBlankOrBreak(c)); ++at)
        lineBreak = lineBreak || c == '\r' || c == '\n';
    // The skipped gap must end exactly where an auto-closed run begins.
    if (at == length || !e_.SendScintilla(SB::SCI_INDICATORVALUEAT, kAutoClosedIndicator, at)
        || e_.SendScintilla(SB::SCI_INDICATORSTART, kAutoClosedIndicator, at) != at)
        return false;
    // Tags put in one inside the other are marked as one run.
    const long end = at + long(name.size()) + 3;
    if (end > e_.SendScintilla(SB::SCI_INDICATOREND, kAutoClosedIndicator, at))
        return false;
    const std::string_view tag = rangeText(e_, at, end);
    if (!tag.starts_with("</") || tag.back() != '>' || !sameName(tag.substr(2, name.size()), name))
        return false;
    // Typed now: text typed after it is not taken for part of the next one.
    e_.SendScintilla(SB::SCI_SETINDICATORCURRENT, kAutoClosedIndicator);
    e_.SendScintilla(SB::SCI_INDICATORCLEARRANGE, at, end - at);
    std::string rest(tag.substr(2));
    // The '/' was never typed; the range that goes runs from the '<' just typed up to the tag.
    long from = pos - 1;
    long to = at;
    if (lineBreak) {
        const long caretLineStart
            = e_.SendScintilla(SB::SCI_POSITIONFROMLINE, e_.SendScintilla(SB::SCI_LINEFROMPOSITION, pos));
        const std::string_view before = rangeText(e_, caretLineStart, from);
        // When the caret's line holds only blanks before that '<', the range reaches from that
        // line's start to the start of the tag's line, so the whole line goes.
        if (std::all_of(before.begin(), before.end(), isBlankOrBreak)) {
            from = caretLineStart;
            to = e_.SendScintilla(SB::SCI_POSITIONFROMLINE, e_.SendScintilla(SB::SCI_LINEFROMPOSITION, at));
        }
    }
    e_.SendScintilla(SB::SCI_BEGINUNDOACTION);
    e_.SendScintilla(SB::SCI_DELETERANGE, from, to - from);
    e_.SendScintilla(SB::SCI_ENDUNDOACTION);
    // The tag has moved back by the length deleted.
    const long tagEnd = end - (to - from);
    e_.SendScintilla(SB::SCI_GOTOPOS, tagEnd);
    // The rest of the tag after "</" becomes a completion that the next keys may step over.
    completion_ = { std::move(rest), 0, tagEnd };
    return true;
}

// Typing a closing tag by habit after "</" completed it: each character the
// completion put in is taken as typed already, so the tag comes out once.
bool EditorComfort::stepOverCompletion(const QString& text)
{
    Completion& c = completion_;
    // Holds only while the caret stays at the completion's end and its text still lies just before
    // the caret.
    if (c.text.empty() || caret() != c.end || c.end < long(c.text.size())
        || rangeText(e_, c.end - long(c.text.size()), c.end) != c.text)
        return false;
    // Example: with "li>" put in, typing 'l', 'i' and '>' is taken as typed, and the completion
    // ends after the third key; any other key is typed as usual.
    if (!sameLetter(char(text[0].unicode()), c.text[c.typed]))
        return false;
    if (++c.typed == c.text.size())
        c = {};
    return true;
}

// Enter between a bracket or an opening tag and the partner put in for it:
// the caret gets an indented line of its own and the partner the line below,
// indented as the line it came from.
bool EditorComfort::breakBetweenPair()
{
    const long pos = caret();
    // The caret must be at the very start of a run this class put in, between the two halves of a
    // pair.
    if (pos == 0 || !e_.SendScintilla(SB::SCI_INDICATORVALUEAT, kAutoClosedIndicator, pos)
        || e_.SendScintilla(SB::SCI_INDICATORSTART, kAutoClosedIndicator, pos) != pos)
        return false;
    const char before = char(e_.SendScintilla(SB::SCI_GETCHARAT, pos - 1));
    const char after = char(e_.SendScintilla(SB::SCI_GETCHARAT, pos));
    const bool tagPair = before == '>' && after == '<';
    const bool bracketPair = kClosingBrackets.find(after) != std::string_view::npos && partnerOf(after) == before;
    if (!tagPair && !bracketPair)
        return false;
    const long line = e_.SendScintilla(SB::SCI_LINEFROMPOSITION, pos);
    const long indent = e_.SendScintilla(SB::SCI_GETLINEINDENTATION, line);
    long step = e_.SendScintilla(SB::SCI_GETINDENT);
    // An indent width of 0 means the tab width.
    if (step <= 0)
        step = e_.SendScintilla(SB::SCI_GETTABWIDTH);
    // Two breaks: one for the caret's new line and one that pushes the partner down.
    const std::string breaks = std::string(e_.lineBreak()) + std::string(e_.lineBreak());
    // One step to undo; the caret's line is changed last, so that its blanks
    // are not taken for trailing ones the caret left behind.
    e_.SendScintilla(SB::SCI_BEGINUNDOACTION);
    e_.SendScintilla(SB::SCI_INSERTTEXT, static_cast<unsigned long>(pos), breaks.c_str());
    e_.SendScintilla(SB::SCI_SETLINEINDENTATION, line + 2, indent);
    // Example: with indent 4 and step 2, a line "{|}" indented 4 becomes "{", then a line indented
    // 6 with the caret at its end, then "}" indented 4.
    e_.SendScintilla(SB::SCI_SETLINEINDENTATION, line + 1, indent + step);
    e_.SendScintilla(SB::SCI_ENDUNDOACTION);
    e_.SendScintilla(SB::SCI_GOTOPOS, e_.SendScintilla(SB::SCI_GETLINEENDPOSITION, line + 1));
    return true;
}

bool EditorComfort::pairBracket(char typed)
{
    const bool bracket = kOpeningBrackets.find(typed) != std::string_view::npos;
    const bool quote = kQuotes.find(typed) != std::string_view::npos;
    const long pos = caret();
    // Only an opening bracket or a quote, and never after markup, a comment or a string; the start
    // of the document counts as code.
    if (!(bracket || quote) || (pos > 0 && (isMarkup(pos - 1) || !isCode(pos - 1))))
        return false;
    const char next = char(e_.SendScintilla(SB::SCI_GETCHARAT, pos));
    // Paired only before a blank, a line break or the end of the text, so typing '(' in front of a
    // word adds one bracket.
    if (pos < e_.SendScintilla(SB::SCI_GETLENGTH) && next != ' ' && next != '\t' && next != '\r' && next != '\n')
        return false;
    if (quote) {
        // A quote after a letter is an apostrophe; in VBScript a ' starts a comment.
        const char before = pos > 0 ? char(e_.SendScintilla(SB::SCI_GETCHARAT, pos - 1)) : ' ';
        // The highlighter whose colour lies before the caret decides; highlighter() is not null
        // here, since keyPressed checked it.
        const TSynAnySyn* syn = pos > 0 ? highlighter()->highlighterOf(styleAt(pos - 1)) : nullptr;
        if (isWordChar(before) || (typed == '\'' && syn && syn->comments[TSynAnySyn::Vb]))
            return false;
    }
    typeCharacter(typed);
    const char closing[2] = { partnerOf(typed), '\0' };
    insertClosing(closing, true);
    // The partner is marked so that stepOver and breakBetweenPair recognise it.
    fillIndicator(e_, kAutoClosedIndicator, caret(), caret() + 1);
    return true;
}

bool EditorComfort::stepOver(char typed)
{
    const long pos = caret();
    if (kClosingBrackets.find(typed) == std::string_view::npos && kQuotes.find(typed) == std::string_view::npos)
        return false;
    // Only a partner this class put in is stepped over; the same character typed elsewhere is
    // inserted as usual.
    if (char(e_.SendScintilla(SB::SCI_GETCHARAT, pos)) != typed
        || !e_.SendScintilla(SB::SCI_INDICATORVALUEAT, kAutoClosedIndicator, pos))
        return false;
    e_.SendScintilla(SB::SCI_SETINDICATORCURRENT, kAutoClosedIndicator);
    // The mark is cleared, so a second identical key types a new character.
    e_.SendScintilla(SB::SCI_INDICATORCLEARRANGE, pos, 1L);
    e_.SendScintilla(SB::SCI_GOTOPOS, pos + 1);
    return true;
}
