#include "platform/editor/SourceEditor.h"

#include "platform/editor/EditorAccessibility.h"
#include "platform/editor/EditorPositions.h"
#include "platform/editor/SynMultiSyn.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using SB = QsciScintillaBase;
constexpr int kBookmarkMargin = 1;
constexpr int kBookmarks = 10;
constexpr unsigned long kBookmarkMask = 0x3FF;
// The bookmark margin is as wide as two digits of its font, so a digit is
// never cut off at any font size.
const QString kBookmarkDigits = QStringLiteral("00");
// Scrolling the caret into view measures its whole line with the toolkit's
// text shaping, about a second for every few megabytes: a line longer than
// this is scrolled to its start without measuring it.
constexpr long kLongLineBytes = 1L << 16;
// Measured pieces of text kept for laying lines out again: the widget keeps
// 1024, too few for a minified script of one long line, whose layout then
// measures nearly every piece with the toolkit's shaping (about 5 s at 10 MB,
// 1 s with this many; the entries are small).
constexpr long kPositionCacheEntries = 1L << 16;
// Room left over when a document is filled, so that reading it whole or the
// edits of a session do not copy it to a larger buffer: that copy touches
// fresh memory for the text and its colours, a pause of 20 ms at 2 MB and of
// half a second at 50 MB in the middle of typing.
std::size_t spareBytesFor(std::size_t size)
{
    constexpr std::size_t kLeast = std::size_t(1) << 12, kMost = std::size_t(1) << 22, kShare = 64;
    return std::clamp(size / kShare, kLeast, kMost);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr std::string_view kCrLf = "\r\n";

// The line break at `i` (CR LF, LF or CR), or nothing.
std::string_view breakAt(std::string_view text, std::size_t i)
{
    if (text[i] == '\n')
        return "\n";
    if (text[i] != '\r')
        return {};
    return i + 1 < text.size() && text[i + 1] == '\n' ? kCrLf : std::string_view("\r");
}

constexpr std::size_t npos = std::string_view::npos;

// Finds CR and LF bytes with one memchr for each kind, many times faster than
// testing every byte for either: texts here run to hundreds of megabytes.
class BreakFinder {
public:
    explicit BreakFinder(std::string_view text)
        : text_(text)
        , cr_(find('\r', 0))
        , lf_(find('\n', 0))
    {
    }

    // The first CR or LF at or after `from`; npos when there is none.
    std::size_t next(std::size_t from)
    {
        if (cr_ < from)
            cr_ = find('\r', from);
        if (lf_ < from)
            lf_ = find('\n', from);
        return std::min(cr_, lf_);
    }

private:
    std::size_t find(char c, std::size_t from) const
    {
        if (from >= text_.size())
            return npos;
        const void* at = std::memchr(text_.data() + from, c, text_.size() - from);
        return at ? std::size_t(static_cast<const char*>(at) - text_.data()) : npos;
    }

    std::string_view text_;
    std::size_t cr_, lf_;
};

// Whether every line break of the text is `wanted`.
bool allBreaksAre(std::string_view text, std::string_view wanted)
{
    BreakFinder breaks(text);
    for (std::size_t i = breaks.next(0); i != npos; i = breaks.next(i)) {
        const std::string_view b = breakAt(text, i);
        if (b != wanted)
            return false;
        i += b.size();
    }
    return true;
}

// Texts are compared a block at a time with memcmp before the differing byte
// is looked for: a change of a whole document compares hundreds of megabytes.
constexpr std::size_t kCompareBlock = 4096;

// How many bytes `a` and `b` have in common at their starts.
std::size_t commonPrefix(std::string_view a, std::string_view b)
{
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t n = 0;
    while (n + kCompareBlock <= shorter && std::memcmp(a.data() + n, b.data() + n, kCompareBlock) == 0)
        n += kCompareBlock;
    while (n < shorter && a[n] == b[n])
        ++n;
    return n;
}

// How many bytes `a` and `b` have in common at their ends, at most `limit`.
std::size_t commonSuffix(std::string_view a, std::string_view b, std::size_t limit)
{
    std::size_t n = 0;
    while (n + kCompareBlock <= limit
        && std::memcmp(a.data() + a.size() - n - kCompareBlock, b.data() + b.size() - n - kCompareBlock, kCompareBlock)
            == 0)
        n += kCompareBlock;
    while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

// Whether a CR and an LF meeting at a seam would not make one CR LF break:
// a lone CR before the seam or a lone LF after it.
bool halfBreakAt(char before, char after)
{
    return (before == '\r') != (after == '\n');
}

int eolModeOf(std::string_view lineBreak)
{
    if (lineBreak == kCrLf)
        return SB::SC_EOL_CRLF;
    return lineBreak == "\r" ? SB::SC_EOL_CR : SB::SC_EOL_LF;
}

} // namespace

SourceEditor::SourceEditor(QWidget* parent)
    : QsciScintilla(parent)
{
    editoraccessibility::useWidgetTextInterfaceOnlyWhenListened("SourceEditor");
    setUtf8(true);
    SendScintilla(SB::SCI_SETPASTECONVERTENDINGS, 1);
    setEolVisibility(false);

    // The designed settings: line numbers in five digits, tab width 2, tabs
    // typed as spaces, auto-indent, the caret free beyond the end of a line.
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, true);
    setGutterDigits(5);
    setMarginType(kBookmarkMargin, QsciScintilla::SymbolMargin);
    setMarginWidth(kBookmarkMargin, kBookmarkDigits);
    setMarginMarkerMask(kBookmarkMargin, int(kBookmarkMask));
    setMarginSensitivity(kBookmarkMargin, false);
    for (int i = 0; i < 10; ++i) {
        SendScintilla(SB::SCI_MARKERDEFINE, i, SB::SC_MARK_CHARACTER + '0' + i);
        SendScintilla(SB::SCI_MARKERSETFORE, i, QColor(Qt::white));
        SendScintilla(SB::SCI_MARKERSETBACK, i, QColor(0x1F, 0x4E, 0x9A));
    }
    applyDocumentSettings();
    showEscapedBytes();
    setAutoIndent(true);
    SendScintilla(SB::SCI_SETVIRTUALSPACEOPTIONS, SB::SCVS_USERACCESSIBLE | SB::SCVS_RECTANGULARSELECTION);
    SendScintilla(SB::SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(SB::SCI_SETPOSITIONCACHE, kPositionCacheEntries);
    setScrollWidthChars(scrollWidthChars_);
    setCaretLineVisible(false);
    setFolding(QsciScintilla::NoFoldStyle);
    setBraceMatching(QsciScintilla::SloppyBraceMatch);
    // Shown annotations make every document switch visit each of its lines;
    // the editor shows none.
    SendScintilla(SB::SCI_ANNOTATIONSETVISIBLE, long(SB::ANNOTATION_HIDDEN));

    installKeyTable();
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, &SourceEditor::onUpdateUi);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &SourceEditor::onModified);
    editoraccessibility::whenListeningChanges(this, [this] { applyChangeNotices(); });
    applyChangeNotices();
}

SourceEditor::~SourceEditor() = default;

// ---------------------------------------------------------------- text

SourceEditor::DocInfo& SourceEditor::info() const
{
    return docs_[currentDocument()];
}

std::string SourceEditor::convertedBreaks(std::string_view bytes, std::string_view lineBreak, bool& changed)
{
    changed = !allBreaksAre(bytes, lineBreak);
    if (!changed)
        return {};
    // Runs between breaks are copied whole: large inserts (link lists of a
    // whole site) pass through here.
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    std::size_t from = 0;
    BreakFinder breaks(bytes);
    for (std::size_t at = breaks.next(0); at != npos; at = breaks.next(from)) {
        out.append(bytes.substr(from, at - from));
        out.append(lineBreak);
        from = at + breakAt(bytes, at).size();
    }
    out.append(bytes.substr(from));
    return out;
}

std::string SourceEditor::normalisedBreaks(std::string_view bytes, bool& changed)
{
    return convertedBreaks(bytes, kCrLf, changed);
}

std::string_view SourceEditor::lineBreak() const
{
    switch (info().eolMode) {
    case SB::SC_EOL_CRLF:
        return kCrLf;
    case SB::SC_EOL_CR:
        return "\r";
    default:
        return "\n";
    }
}

std::string SourceEditor::inDocumentBreaks(std::string_view bytes, bool& changed) const
{
    return convertedBreaks(bytes, lineBreak(), changed);
}

std::string SourceEditor::textBytes() const
{
    return bytesOfView(*this);
}

std::string SourceEditor::bytesOfView(const QsciScintillaBase& view)
{
    const auto length = std::size_t(view.SendScintilla(SB::SCI_GETLENGTH));
    if (length == 0)
        return {};
    const char* raw = reinterpret_cast<const char*>(view.SendScintillaPtrResult(SB::SCI_GETCHARACTERPOINTER));
    std::string_view text(raw, length);
    bool changed = false;
    std::string out = normalisedBreaks(text, changed);
    if (!changed)
        out.assign(text);
    if (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0)
        out += "\r\n";
    return out;
}

std::string SourceEditor::fileBytes() const
{
    return std::string(documentView());
}

std::size_t SourceEditor::textSize() const
{
    const auto length = std::size_t(SendScintilla(SB::SCI_GETLENGTH));
    if (length == 0)
        return 0;
    const DocInfo& d = settledInfo();
    if (d.uniform) {
        // Every break counts two; a last line without one gets one.
        const auto breaks = std::size_t(SendScintilla(SB::SCI_GETLINECOUNT) - 1);
        const std::size_t widened = length + breaks * (2 - d.breakBytes());
        const char last = char(SendScintilla(SB::SCI_GETCHARAT, length - 1));
        return last == '\n' || last == '\r' ? widened : widened + 2;
    }
    return textBytes().size();
}

void SourceEditor::setTextBytes(std::string_view bytes)
{
    bool changed = false;
    std::string normal = inDocumentBreaks(bytes, changed);
    std::string_view text = changed ? std::string_view(normal) : bytes;
    SendScintilla(SB::SCI_BEGINUNDOACTION);
    SendScintilla(SB::SCI_CLEARALL);
    SendScintilla(SB::SCI_ALLOCATE, static_cast<unsigned long>(text.size() + spareBytesFor(text.size())));
    SendScintilla(SB::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.data());
    SendScintilla(SB::SCI_ENDUNDOACTION);
    gotoPosition(0, 0);
}

void SourceEditor::replaceSelectionBytes(std::string_view bytes)
{
    bool changed = false;
    std::string normal = inDocumentBreaks(bytes, changed);
    std::string_view text = changed ? std::string_view(normal) : bytes;
    SendScintilla(SB::SCI_BEGINUNDOACTION);
    const std::string fill = SendScintilla(SB::SCI_GETSELECTIONEMPTY) ? takeVirtualSpace() : std::string();
    // SCI_REPLACESEL stops at a NUL: empty the selection, then add the bytes.
    SendScintilla(SB::SCI_REPLACESEL, static_cast<unsigned long>(0), "");
    if (!fill.empty())
        SendScintilla(SB::SCI_ADDTEXT, static_cast<unsigned long>(fill.size()), fill.c_str());
    addLargeText(text);
    SendScintilla(SB::SCI_ENDUNDOACTION);
}

void SourceEditor::replaceFileBytes(std::string_view bytes)
{
    const std::string old = fileBytes();
    const std::size_t front = commonPrefix(old, bytes);
    if (front == old.size() && front == bytes.size())
        return;
    const std::size_t back = commonSuffix(old, bytes, std::min(old.size(), bytes.size()) - front);
    const std::string_view put = bytes.substr(front, bytes.size() - front - back);
    SendScintilla(SB::SCI_BEGINUNDOACTION);
    SendScintilla(SB::SCI_SETTARGETRANGE, long(front), long(old.size() - back));
    SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(put.size()), put.data());
    SendScintilla(SB::SCI_ENDUNDOACTION);
}

// A change told of is read once more when it is settled, to see its breaks;
// while no screen reader listens, a large change whose breaks are known goes
// untold, and noteQuietChange does the rest of what the notices would.
bool SourceEditor::quietChange(std::size_t bytes) const
{
    return bytes > (std::size_t(1) << 16) && !widgetHearsChanges_;
}

// Stops every change notice until the mask returned is put back; the change
// told of last is settled first, as the next one goes untold.
long SourceEditor::muteChangeNotices()
{
    settleChange();
    const long mask = SendScintilla(SB::SCI_GETMODEVENTMASK);
    SendScintilla(SB::SCI_SETMODEVENTMASK, 0L);
    return mask;
}

void SourceEditor::noteQuietChange(long position, long linesBefore)
{
    if (SendScintilla(SB::SCI_GETUNDOCOLLECTION))
        editedLine_ = int(SendScintilla(SB::SCI_LINEFROMPOSITION, position));
    emit textChanged();
    if (SendScintilla(SB::SCI_GETLINECOUNT) != linesBefore)
        emit linesChanged();
}

void SourceEditor::addLargeText(std::string_view text)
{
    // The text here has the document's own breaks only, so nothing this
    // editor tracks of breaks is missed without the notice.
    if (!quietChange(text.size())) {
        SendScintilla(SB::SCI_ADDTEXT, static_cast<unsigned long>(text.size()), text.data());
        return;
    }
    const long position = SendScintilla(SB::SCI_GETCURRENTPOS);
    const long linesBefore = SendScintilla(SB::SCI_GETLINECOUNT);
    const long mask = muteChangeNotices();
    SendScintilla(SB::SCI_ADDTEXT, static_cast<unsigned long>(text.size()), text.data());
    SendScintilla(SB::SCI_SETMODEVENTMASK, mask);
    noteQuietChange(position, linesBefore);
}

void SourceEditor::replaceRangeBytes(long from, long to, std::string_view bytes)
{
    // Lines removed by a change give their markers to the line above; a
    // change that keeps the number of lines keeps every bookmark on its line.
    std::array<std::pair<int, int>, kBookmarks> marks;
    for (int i = 0; i < kBookmarks; ++i)
        marks[std::size_t(i)] = bookmark(i);
    const long linesBefore = SendScintilla(SB::SCI_GETLINECOUNT);
    replaceRangeAtOnce(from, to, bytes);
    if (SendScintilla(SB::SCI_GETLINECOUNT) == linesBefore)
        for (int i = 0; i < kBookmarks; ++i)
            if (marks[std::size_t(i)].second > 0)
                setBookmark(i, marks[std::size_t(i)].first, marks[std::size_t(i)].second);
}

void SourceEditor::replaceRangeAtOnce(long from, long to, std::string_view bytes)
{
    SendScintilla(SB::SCI_BEGINUNDOACTION);
    SendScintilla(SB::SCI_SETTARGETRANGE, from, to);
    if (!quietChange(std::size_t(to - from) + bytes.size())) {
        SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.data());
    } else {
        const long linesBefore = SendScintilla(SB::SCI_GETLINECOUNT);
        const long mask = muteChangeNotices();
        SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.data());
        SendScintilla(SB::SCI_SETMODEVENTMASK, mask);
        // What the notices would have told of the breaks at the change's edges.
        DocInfo& d = info();
        if (d.uniform && d.eolMode == SB::SC_EOL_CRLF
            && (splitsCrLf(from) || splitsCrLf(from + static_cast<long>(bytes.size()))))
            d.uniform = false;
        noteQuietChange(from, linesBefore);
    }
    SendScintilla(SB::SCI_ENDUNDOACTION);
}

void SourceEditor::changeTextBytes(std::string_view bytes)
{
    bool converted = false;
    const std::string normal = inDocumentBreaks(bytes, converted);
    const std::string_view text = converted ? std::string_view(normal) : bytes;
    const std::string_view old = documentView();
    const std::size_t prefix = commonPrefix(old, text);
    if (prefix == old.size() && prefix == text.size())
        return;
    const std::size_t suffix = commonSuffix(old, text, std::min(old.size(), text.size()) - prefix);
    replaceRangeBytes(long(prefix), long(old.size() - suffix), text.substr(prefix, text.size() - prefix - suffix));
}

std::string SourceEditor::documentForm(std::string_view bytes) const
{
    bool changed = false;
    std::string normal = inDocumentBreaks(bytes, changed);
    return changed ? normal : std::string(bytes);
}

std::string_view SourceEditor::documentView() const
{
    const auto length = std::size_t(SendScintilla(SB::SCI_GETLENGTH));
    if (length == 0)
        return {};
    return { reinterpret_cast<const char*>(SendScintillaPtrResult(SB::SCI_GETCHARACTERPOINTER)), length };
}

std::string SourceEditor::selectedBytes() const
{
    if (SendScintilla(SB::SCI_SELECTIONISRECTANGLE)) {
        // The pieces come in the order they were made; a copy lists them top down.
        std::vector<std::pair<long, long>> pieces;
        const long n = SendScintilla(SB::SCI_GETSELECTIONS);
        for (long i = 0; i < n; ++i)
            pieces.emplace_back(
                SendScintilla(SB::SCI_GETSELECTIONNSTART, i), SendScintilla(SB::SCI_GETSELECTIONNEND, i));
        std::sort(pieces.begin(), pieces.end());
        std::string out;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0)
                out += "\r\n";
            const auto [from, to] = pieces[i];
            if (to > from)
                out.append(reinterpret_cast<const char*>(
                               SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from)),
                    std::size_t(to - from));
        }
        return out;
    }
    const long start = SendScintilla(SB::SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SB::SCI_GETSELECTIONEND);
    if (end <= start)
        return {};
    const char* base = reinterpret_cast<const char*>(
        SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    const std::string_view selected(base, std::size_t(end - start));
    bool changed = false;
    std::string normal = normalisedBreaks(selected, changed);
    return changed ? normal : std::string(selected);
}

void SourceEditor::appendLine(std::string_view line)
{
    appendLines({ &line, 1 });
}

void SourceEditor::appendLines(std::span<const std::string_view> lines)
{
    const long length = SendScintilla(SB::SCI_GETLENGTH);
    bool nonEmpty = length > 0;
    bool endsWithBreak = false;
    if (nonEmpty) {
        const int last = char(SendScintilla(SB::SCI_GETCHARAT, length - 1));
        endsWithBreak = last == '\n' || last == '\r';
    }
    const std::string_view separator = lineBreak();
    std::string add;
    for (std::string_view line : lines) {
        if (nonEmpty && !endsWithBreak) {
            add += separator;
            endsWithBreak = true;
        }
        bool changed = false;
        const std::string normal = inDocumentBreaks(line, changed);
        const std::string_view text = changed ? std::string_view(normal) : line;
        if (!text.empty()) {
            add += text;
            nonEmpty = true;
            endsWithBreak = text.back() == '\n' || text.back() == '\r';
        }
    }
    if (add.empty())
        return;
    SendScintilla(SB::SCI_APPENDTEXT, static_cast<unsigned long>(add.size()), add.data());
}

void SourceEditor::replaceLine(int line, std::string_view text)
{
    if (line < 0 || line >= lineCountOfText())
        return;
    bool changed = false;
    const std::string normal = inDocumentBreaks(text, changed);
    const std::string_view bytes = changed ? std::string_view(normal) : text;
    const long start = SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    SendScintilla(SB::SCI_SETTARGETRANGE, start, start + lineLengthAt(line));
    SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.data());
}

int SourceEditor::lineCountOfText() const
{
    const long length = SendScintilla(SB::SCI_GETLENGTH);
    if (length == 0)
        return 0;
    int lines = int(SendScintilla(SB::SCI_GETLINECOUNT));
    // A final break ends the last line; it does not start another.
    if (SendScintilla(SB::SCI_POSITIONFROMLINE, lines - 1) == length)
        --lines;
    return lines;
}

long SourceEditor::lineLengthAt(int line) const
{
    return SendScintilla(SB::SCI_GETLINEENDPOSITION, line) - SendScintilla(SB::SCI_POSITIONFROMLINE, line);
}

std::string SourceEditor::lineBytes(int line) const
{
    if (line < 0)
        return {};
    // Scripts read texts line by line: as few questions to the widget as may be.
    const long start = SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    if (start < 0)
        return {};
    const long length = SendScintilla(SB::SCI_GETLINEENDPOSITION, line) - start;
    if (length <= 0)
        return {};
    const char* base = reinterpret_cast<const char*>(
        SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), length));
    return std::string(base, std::size_t(length));
}

// ---------------------------------------------------------------- encodings

codepage::Encoding SourceEditor::documentEncoding(Document doc) const
{
    const auto known = docs_.find(doc);
    return known == docs_.end() ? codepage::Encoding::Utf8 : known->second.encoding;
}

bool SourceEditor::documentHasByteOrderMark() const
{
    // A UTF-16 mark is decoded to the UTF-8 one. Read in place: the status
    // bar asks after every change.
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (SendScintilla(SB::SCI_GETLENGTH) < long(kMark.size()))
        return false;
    const auto* start = reinterpret_cast<const char*>(SendScintilla(SB::SCI_GETRANGEPOINTER, 0UL, long(kMark.size())));
    return std::string_view(start, kMark.size()) == kMark;
}

void SourceEditor::setDocumentEncoding(codepage::Encoding encoding)
{
    DocInfo& d = info();
    const bool wasLegacy = codepage::IsLegacy(d.encoding);
    d.encoding = encoding;
    if (!wasLegacy || codepage::IsLegacy(encoding))
        return;
    // The bytes the old page left undefined are kept as bytes, not as the
    // private characters that stood for them.
    changeTextBytes(codepage::WithEscapedBytes(documentView()));
}

std::optional<std::string> SourceEditor::encodedFileBytes(Unencodable* failure) const
{
    codepage::Unencodable bad;
    auto bytes = codepage::Encode(documentView(), info().encoding, &bad);
    if (!bytes && failure)
        *failure = { bad.character, int(SendScintilla(SB::SCI_LINEFROMPOSITION, long(bad.offset))) + 1 };
    return bytes;
}

std::string_view SourceEditor::lineBreakName() const
{
    const DocInfo& d = settledInfo();
    if (!d.uniform)
        return "mixed";
    return d.eolMode == SB::SC_EOL_CRLF ? "CR LF" : d.eolMode == SB::SC_EOL_CR ? "CR" : "LF";
}

void SourceEditor::convertLineBreaks(std::string_view lineBreak)
{
    const std::string text(documentView());
    settleChange();
    info().eolMode = eolModeOf(lineBreak);
    applyDocumentSettings();
    // The text in the document's own breaks, which are the new ones now.
    changeTextBytes(text);
    settleChange();
    info().uniform = true;
}

void SourceEditor::showEscapedBytes()
{
    // As the editor shows a byte that is no UTF-8: a box with its value.
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const QByteArray character
            = QString(QChar(char16_t(codepage::EscapeOf(static_cast<unsigned char>(byte))))).toUtf8();
        char shown[4];
        std::snprintf(shown, sizeof shown, "x%02X", byte);
        SendScintilla(SB::SCI_SETREPRESENTATION, character.constData(), shown);
    }
}

// ---------------------------------------------------------------- documents

SourceEditor::DocInfo SourceEditor::breakInfoOf(std::string_view text)
{
    // The text stays as it is; typed and inserted lines get its first break.
    DocInfo info;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view b = breakAt(text, i);
        if (!b.empty()) {
            info.eolMode = eolModeOf(b);
            info.uniform = allBreaksAre(text.substr(i), b);
            break;
        }
    }
    return info;
}

SourceEditor::Document SourceEditor::createDocument(std::string_view text, std::optional<codepage::Encoding> encoding)
{
    return createDocument(
        text.size(), [text](const Put& put) { put(text); }, encoding);
}

SourceEditor::Document SourceEditor::createDocument(
    std::size_t size, const std::function<void(const Put& put)>& fill, std::optional<codepage::Encoding> encoding)
{
    settleChange();
    const int options = size > (std::size_t(1) << 30) ? SB::SC_DOCUMENTOPTION_TEXT_LARGE : 0;
    Document previous = currentDocument();
    SendScintilla(SB::SCI_ADDREFDOCUMENT, 0, previous);
    Document doc = reinterpret_cast<Document>(SendScintilla(SB::SCI_CREATEDOCUMENT, 0, long(options)));
    SendScintilla(SB::SCI_SETDOCPOINTER, 0, doc);
    // Back to what was shown; the new document is ours alone then.
    auto restore = [&] {
        SendScintilla(SB::SCI_SETDOCPOINTER, 0, previous);
        SendScintilla(SB::SCI_RELEASEDOCUMENT, 0, previous);
    };
    try {
        fillDocument(size, fill);
        // A UTF-8 file, the usual case, is only read through once more here.
        const codepage::Encoding found = encoding ? *encoding : codepage::Detect(documentView(), legacyCodePage_);
        if (found != codepage::Encoding::Utf8)
            decodeShownDocument(found);
        DocInfo d = breakInfoOf(documentView());
        d.encoding = found;
        docs_[doc] = d;
    } catch (...) {
        docs_.erase(doc);
        restore();
        SendScintilla(SB::SCI_RELEASEDOCUMENT, 0, doc);
        throw;
    }
    owned_.insert(doc);
    restore();
    return doc;
}

void SourceEditor::decodeShownDocument(codepage::Encoding encoding)
{
    const std::string text = codepage::Decode(documentView(), encoding);
    const long mask = muteChangeNotices();
    SendScintilla(SB::SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(SB::SCI_CLEARALL);
    SendScintilla(SB::SCI_SETMODEVENTMASK, mask);
    fillDocument(text.size(), [&text](const Put& put) { put(text); });
}

void SourceEditor::fillDocument(std::size_t size, const std::function<void(const Put& put)>& fill)
{
    // Room for the whole text and for its colours at once: growing them piece
    // by piece would copy what came before each time. The editor grows a
    // buffer that has no more than one byte to spare even to read it whole
    // (documentView), so a little more is left.
    SendScintilla(SB::SCI_ALLOCATE, static_cast<unsigned long>(size + spareBytesFor(size)));
    SendScintilla(SB::SCI_SETUNDOCOLLECTION, 0);
    const bool quiet = quietChange(size);
    const long mask = quiet ? muteChangeNotices() : SendScintilla(SB::SCI_GETMODEVENTMASK);
    struct Restore {
        SourceEditor& e;
        long mask;
        ~Restore()
        {
            e.SendScintilla(SB::SCI_SETMODEVENTMASK, mask);
            e.SendScintilla(SB::SCI_SETUNDOCOLLECTION, 1);
        }
    } restoreAfterwards { *this, mask };
    fill([this](std::string_view piece) {
        SendScintilla(SB::SCI_APPENDTEXT, static_cast<unsigned long>(piece.size()), piece.data());
    });
    SendScintilla(SB::SCI_EMPTYUNDOBUFFER);
    SendScintilla(SB::SCI_SETSAVEPOINT);
    if (quiet)
        noteQuietChange(0, 1);
}

void SourceEditor::releaseDocument(Document doc)
{
    if (!doc)
        return;
    if (doc == currentDocument())
        showEmptyDocument();
    docs_.erase(doc);
    owned_.erase(doc);
    SendScintilla(SB::SCI_RELEASEDOCUMENT, 0, doc);
}

SourceEditor::Document SourceEditor::currentDocument() const
{
    return reinterpret_cast<Document>(SendScintillaPtrResult(SB::SCI_GETDOCPOINTER));
}

// Runs `read` on a view of the document: the editor itself when it shows it,
// otherwise the reader, which leaves the editor's caret and scroll alone.
template <typename Read> auto SourceEditor::onViewOf(Document doc, Read read) const
{
    if (doc == currentDocument())
        return read(static_cast<const QsciScintillaBase&>(*this));
    if (!reader_)
        reader_ = std::make_unique<QsciScintillaBase>();
    reader_->SendScintilla(SB::SCI_SETDOCPOINTER, 0, doc);
    auto result = read(static_cast<const QsciScintillaBase&>(*reader_));
    reader_->SendScintilla(SB::SCI_SETDOCPOINTER, 0, static_cast<void*>(nullptr));
    return result;
}

void SourceEditor::showAsOwnDocument(Document doc)
{
    showDocument(doc);
    if (owned_.erase(doc))
        SendScintilla(SB::SCI_RELEASEDOCUMENT, 0, doc); // the view holds it alone
}

SourceEditor::Document SourceEditor::keepShownDocument()
{
    Document doc = currentDocument();
    if (owned_.insert(doc).second)
        SendScintilla(SB::SCI_ADDREFDOCUMENT, 0, doc);
    return doc;
}

void SourceEditor::replaceDocumentRange(Document doc, long from, long to, std::string_view bytes)
{
    if (doc == currentDocument()) {
        replaceRangeBytes(from, to, bytes);
        return;
    }
    if (!reader_)
        reader_ = std::make_unique<QsciScintillaBase>();
    QsciScintillaBase& view = *reader_;
    view.SendScintilla(SB::SCI_SETDOCPOINTER, 0, doc);
    view.SendScintilla(SB::SCI_BEGINUNDOACTION);
    view.SendScintilla(SB::SCI_SETTARGETRANGE, from, to);
    view.SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.data());
    view.SendScintilla(SB::SCI_ENDUNDOACTION);
    view.SendScintilla(SB::SCI_SETDOCPOINTER, 0, static_cast<void*>(nullptr));
}

std::string SourceEditor::documentBytes(Document doc) const
{
    return onViewOf(doc, [](const QsciScintillaBase& v) { return bytesOfView(v); });
}

bool SourceEditor::documentModified(Document doc) const
{
    return onViewOf(doc, [](const QsciScintillaBase& v) { return v.SendScintilla(SB::SCI_GETMODIFY) != 0; });
}

std::pair<std::string_view, std::string_view> SourceEditor::documentPieces(Document doc) const
{
    return onViewOf(doc, [](const QsciScintillaBase& v) {
        const long length = v.SendScintilla(SB::SCI_GETLENGTH);
        const long gap = std::clamp(v.SendScintilla(SB::SCI_GETGAPPOSITION), 0L, length);
        // A range that does not cross the gap is read where it lies.
        auto piece = [&v](long from, long size) {
            if (size <= 0)
                return std::string_view();
            const auto* raw = reinterpret_cast<const char*>(
                v.SendScintilla(SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), size));
            return std::string_view(raw, std::size_t(size));
        };
        return std::make_pair(piece(0, gap), piece(gap, length - gap));
    });
}

std::pair<int, int> SourceEditor::documentBookmark(Document doc, int index) const
{
    if (doc == currentDocument())
        return bookmark(index);
    auto known = docs_.find(doc);
    if (index < 0 || index > 9 || known == docs_.end() || known->second.handles[std::size_t(index)] < 0)
        return { -1, 0 };
    const auto i = std::size_t(index);
    const int handle = known->second.handles[i];
    const int line = onViewOf(doc,
        [handle](const QsciScintillaBase& v) { return int(v.SendScintilla(SB::SCI_MARKERLINEFROMHANDLE, handle)); });
    return line < 0 ? std::make_pair(-1, 0) : std::make_pair(known->second.columns[i], line + 1);
}

void SourceEditor::showDocument(Document doc)
{
    if (doc == currentDocument())
        return;
    settleChange();
    Document old = currentDocument();
    SendScintilla(SB::SCI_SETDOCPOINTER, 0, doc);
    // A document only the view held is gone now.
    if (!owned_.count(old))
        docs_.erase(old);
    lastLine_ = lastColumn_ = -1;
    editedLine_ = -1;
    applyDocumentSettings();
    applySelectionMode();
    announceCaret();
}

void SourceEditor::showEmptyDocument()
{
    settleChange();
    Document old = currentDocument();
    if (!owned_.count(old))
        docs_.erase(old);
    Document doc = reinterpret_cast<Document>(SendScintilla(SB::SCI_CREATEDOCUMENT, 0, 0L));
    SendScintilla(SB::SCI_SETDOCPOINTER, 0, doc);
    SendScintilla(SB::SCI_RELEASEDOCUMENT, 0, doc); // the view holds it alone
    lastLine_ = lastColumn_ = -1;
    editedLine_ = -1;
    applyDocumentSettings();
    announceCaret();
}

void SourceEditor::announceCaret()
{
    // Another document shows its own caret, whether or not it moves.
    lastLine_ = caretLine();
    lastColumn_ = caretColumn();
    emit caretMoved(lastLine_, lastColumn_);
}

void SourceEditor::applyDocumentSettings()
{
    // Scintilla keeps these with each document: a new one starts with its own
    // defaults (tabs of 8, the toolkit's line break), not the editor's.
    SendScintilla(SB::SCI_SETEOLMODE, info().eolMode);
    SendScintilla(SB::SCI_SETTABWIDTH, tabWidth_);
    SendScintilla(SB::SCI_SETUSETABS, 0L);
    SendScintilla(SB::SCI_SETTABINDENTS, 1L);
    SendScintilla(SB::SCI_SETBACKSPACEUNINDENTS, 0L);
}

// ---------------------------------------------------------------- positions

int SourceEditor::caretLine() const
{
    return int(SendScintilla(SB::SCI_LINEFROMPOSITION, SendScintilla(SB::SCI_GETCURRENTPOS))) + 1;
}

int SourceEditor::caretColumn() const
{
    const long pos = SendScintilla(SB::SCI_GETCURRENTPOS);
    const long line = SendScintilla(SB::SCI_LINEFROMPOSITION, pos);
    const long virt = SendScintilla(SB::SCI_GETSELECTIONNCARETVIRTUALSPACE, SendScintilla(SB::SCI_GETMAINSELECTION));
    return int(pos - SendScintilla(SB::SCI_POSITIONFROMLINE, line) + virt) + 1;
}

void SourceEditor::setCaret(int line, int column)
{
    const int lines = int(SendScintilla(SB::SCI_GETLINECOUNT));
    line = std::clamp(line, 1, std::max(1, lines)) - 1;
    const long start = SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    const long length = lineLengthAt(line);
    gotoPosition(start + std::clamp<long>(column - 1, 0, length), line);
}

void SourceEditor::gotoPosition(long position, int line)
{
    const bool atLongLineStart
        = position == SendScintilla(SB::SCI_POSITIONFROMLINE, line) && lineLengthAt(line) > kLongLineBytes;
    if (!atLongLineStart) {
        SendScintilla(SB::SCI_GOTOPOS, position);
        return;
    }
    // At a line's start the horizontal scroll is known without measuring the
    // line: only the vertical one is left to the editor's policy.
    SendScintilla(SB::SCI_SETEMPTYSELECTION, position);
    SendScintilla(SB::SCI_SETXOFFSET, 0L);
    SendScintilla(SB::SCI_ENSUREVISIBLEENFORCEPOLICY, line);
}

void SourceEditor::moveCaret(int line, int column)
{
    const int lines = int(SendScintilla(SB::SCI_GETLINECOUNT));
    line = std::clamp(line, 1, std::max(1, lines)) - 1;
    column = std::clamp(column, 1, std::max(1, scrollWidthChars_));
    const long start = SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    const long length = lineLengthAt(line);
    const long inLine = std::min<long>(column - 1, length);
    SendScintilla(SB::SCI_GOTOPOS, start + inLine);
    const long main = SendScintilla(SB::SCI_GETMAINSELECTION);
    SendScintilla(SB::SCI_SETSELECTIONNCARETVIRTUALSPACE, main, long(column - 1) - inLine);
    SendScintilla(SB::SCI_SETSELECTIONNANCHORVIRTUALSPACE, main, long(column - 1) - inLine);
}

int SourceEditor::topLine() const
{
    return int(SendScintilla(SB::SCI_GETFIRSTVISIBLELINE)) + 1;
}

void SourceEditor::setTopLine(int line)
{
    SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, std::max(0, line - 1));
}

int SourceEditor::horizontalOffset() const
{
    return int(SendScintilla(SB::SCI_GETXOFFSET));
}

void SourceEditor::setHorizontalOffset(int pixels)
{
    SendScintilla(SB::SCI_SETXOFFSET, std::max(0, pixels));
}

int SourceEditor::charNumberAt(long position) const
{
    const long line = SendScintilla(SB::SCI_LINEFROMPOSITION, position);
    const DocInfo& d = settledInfo();
    if (d.uniform)
        return int(position + line * (2 - d.breakBytes()) + 1);
    const long lineStart = SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    return int(CharNumberOf(line, position - lineStart + 1, [this](std::int64_t i) { return lineLengthAt(int(i)); }));
}

int SourceEditor::selStartNumber() const
{
    return charNumberAt(SendScintilla(SB::SCI_GETSELECTIONSTART));
}
int SourceEditor::selEndNumber() const
{
    return charNumberAt(SendScintilla(SB::SCI_GETSELECTIONEND));
}

long SourceEditor::positionOfCharNumber(int offset) const
{
    const int lines = lineCountOfText();
    if (offset < 0)
        offset = 0;
    LineColumn lc;
    const DocInfo& d = settledInfo();
    if (d.uniform) {
        if (std::size_t(offset) < textSize())
            lc = uniformLineColumn(offset, 2 - d.breakBytes(), lines);
        else
            lc = { lines, 1 };
    } else {
        lc = PositionOfCharNumber(offset, lines, [this](std::int64_t i) { return lineLengthAt(int(i)); });
    }
    // The editor keeps a position inside the text: past the last line is on the
    // last line, past a line's end is at its end.
    const long line = std::min<long>(long(lc.line), std::max(0, lines - 1));
    const long start = SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    return start + std::clamp<long>(long(lc.column) - 1, 0, lineLengthAt(int(line)));
}

LineColumn SourceEditor::uniformLineColumn(int offset, int widening, int lines) const
{
    // The number of a line's start is its position plus `widening` for every
    // line above it: the last line whose start is not past the offset holds it.
    if (widening == 0) {
        const long length = SendScintilla(SB::SCI_GETLENGTH);
        const long line = SendScintilla(SB::SCI_LINEFROMPOSITION, std::min<long>(offset, length));
        return { line, offset - SendScintilla(SB::SCI_POSITIONFROMLINE, line) + 1 };
    }
    auto startNumber = [&](long line) { return SendScintilla(SB::SCI_POSITIONFROMLINE, line) + line * widening; };
    long low = 0, high = std::max(0, lines - 1);
    while (low < high) {
        const long mid = (low + high + 1) / 2;
        if (startNumber(mid) <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    return { low, offset - startNumber(low) + 1 };
}

void SourceEditor::setSelStartNumber(int offset)
{
    const long pos = positionOfCharNumber(offset);
    SendScintilla(SB::SCI_SETSEL, pos, pos);
}

void SourceEditor::setSelEndNumber(int offset)
{
    const long anchor = SendScintilla(SB::SCI_GETSELECTIONSTART);
    const long pos = std::max(anchor, positionOfCharNumber(offset));
    SendScintilla(SB::SCI_SETSEL, anchor, pos);
}

// ---------------------------------------------------------------- bookmarks

std::pair<int, int> SourceEditor::bookmark(int index) const
{
    if (index < 0 || index > 9)
        return { -1, 0 };
    DocInfo& d = info();
    const auto i = std::size_t(index);
    if (d.handles[i] < 0)
        return { -1, 0 };
    if (!(SendScintilla(SB::SCI_MARKERGET, d.lines[i]) & (1L << index))) {
        d.lines[i] = int(SendScintilla(SB::SCI_MARKERLINEFROMHANDLE, d.handles[i]));
        if (d.lines[i] < 0) {
            d.handles[i] = -1;
            return { -1, 0 };
        }
    }
    return { d.columns[i], d.lines[i] + 1 };
}

void SourceEditor::setBookmark(int index, int column, int line)
{
    if (index < 0 || index > 9)
        return;
    DocInfo& d = info();
    const auto i = std::size_t(index);
    if (d.handles[i] >= 0)
        SendScintilla(SB::SCI_MARKERDELETEHANDLE, d.handles[i]);
    d.handles[i] = -1;
    if (line < 1)
        return;
    d.handles[i] = int(SendScintilla(SB::SCI_MARKERADD, line - 1, index));
    d.lines[i] = line - 1;
    d.columns[i] = column;
}

void SourceEditor::clearBookmarks()
{
    for (int i = 0; i < 10; ++i)
        setBookmark(i, -1, 0);
}

void SourceEditor::gotoBookmark(int index)
{
    auto [column, line] = bookmark(index);
    if (line < 1)
        return;
    setCaret(line, column);
    SendScintilla(SB::SCI_SCROLLCARET);
}

void SourceEditor::toggleBookmarkAtCaret(int index)
{
    auto [column, line] = bookmark(index);
    (void)column;
    if (line == caretLine())
        setBookmark(index, -1, 0);
    else
        setBookmark(index, caretColumn(), caretLine());
}

// ---------------------------------------------------------------- options

void SourceEditor::setSelectionMode(SelectionMode mode)
{
    selectionMode_ = mode;
    applySelectionMode();
}

void SourceEditor::applySelectionMode()
{
    static const int modes[] = { SB::SC_SEL_STREAM, SB::SC_SEL_LINES, SB::SC_SEL_RECTANGLE };
    const int wanted = modes[int(selectionMode_)];
    if (SendScintilla(SB::SCI_GETSELECTIONMODE) == wanted)
        return;
    applyingMode_ = true;
    // Setting a mode twice keeps the mode and leaves the caret keys moving
    // normally (the first setting alone makes every move extend the selection).
    SendScintilla(SB::SCI_SETSELECTIONMODE, wanted);
    SendScintilla(SB::SCI_SETSELECTIONMODE, wanted);
    applyingMode_ = false;
}

void SourceEditor::setTabWidthSetting(int width)
{
    tabWidth_ = std::clamp(width, 1, kMaxTabWidth);
    setTabWidth(tabWidth_);
}

void SourceEditor::setScrollWidthChars(int chars)
{
    scrollWidthChars_ = chars;
    const long charWidth = SendScintilla(SB::SCI_TEXTWIDTH, SB::STYLE_DEFAULT, "0");
    SendScintilla(SB::SCI_SETSCROLLWIDTH, std::max<long>(1, chars * std::max<long>(1, charWidth)));
}

void SourceEditor::setGutterDigits(int digits)
{
    gutterDigits_ = std::clamp(digits, 2, 12);
    setMarginWidth(0, QString(gutterDigits_ + 1, QLatin1Char('0')));
}

QFont SourceEditor::courierNew()
{
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setFamilies({ QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace") });
    f.setPointSize(13);
    return f;
}

void SourceEditor::useCourierNew()
{
    const QFont f = courierNew();
    setFont(f);
    setFontPoints(f.pointSize());
}

int SourceEditor::fontPoints() const
{
    const QFont f = font();
    if (f.pointSize() > 0)
        return f.pointSize();
    return int(f.pixelSize() * 72.0 / 96.0 + 0.5);
}

void SourceEditor::useLexer(QsciLexer* lexer)
{
    if (lexer == this->lexer())
        return;
    setLexer(lexer);
    // Without a lexer the widget goes back to its own default font; the text
    // keeps the editor's font and size.
    if (!lexer)
        setFontPoints(fontPoints());
}

void SourceEditor::setFontPoints(int points)
{
    if (points <= 0)
        return;
    QFont f = font();
    f.setPointSize(points);
    // The widget's font is where the chosen size is kept; the widget's own
    // setFont leaves it alone while a highlighter colours the text, and the
    // next highlighter or document would take the old size from it.
    QWidget::setFont(f);
    setFont(f);
    setMarginsFont(f);
    setMarginWidth(kBookmarkMargin, kBookmarkDigits);
    if (auto* highlighter = qobject_cast<TSynMultiSyn*>(lexer()))
        highlighter->refreshStyles(f);
    setGutterDigits(gutterDigits_);
    setScrollWidthChars(scrollWidthChars_);
}

void SourceEditor::gotoMatchingBracket()
{
    long pos = SendScintilla(SB::SCI_GETCURRENTPOS);
    long match = SendScintilla(SB::SCI_BRACEMATCH, pos);
    if (match < 0 && pos > 0)
        match = SendScintilla(SB::SCI_BRACEMATCH, pos - 1);
    if (match >= 0)
        SendScintilla(SB::SCI_GOTOPOS, match);
}

void SourceEditor::indentBlock(bool in)
{
    const long start = SendScintilla(SB::SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SB::SCI_GETSELECTIONEND);
    long first = SendScintilla(SB::SCI_LINEFROMPOSITION, start);
    long last = SendScintilla(SB::SCI_LINEFROMPOSITION, end);
    if (last > first && SendScintilla(SB::SCI_POSITIONFROMLINE, last) == end)
        --last;
    SendScintilla(SB::SCI_BEGINUNDOACTION);
    for (long line = first; line <= last; ++line) {
        if (in)
            indent(int(line));
        else
            unindent(int(line));
    }
    SendScintilla(SB::SCI_ENDUNDOACTION);
}

void SourceEditor::ensureStyled(int generation)
{
    DocInfo& d = info();
    if (d.styleGeneration == generation)
        return;
    d.styleGeneration = generation;
    // Everything counts as unstyled again; the editor asks for what it shows.
    SendScintilla(SB::SCI_STARTSTYLING, 0L, 0L);
    viewport()->update();
}

// ---------------------------------------------------------------- keys

void SourceEditor::installKeyTable()
{
    QsciCommandSet* set = standardCommands();
    for (QsciCommand* c : set->commands()) {
        c->setKey(0);
        c->setAlternateKey(0);
    }
    const int C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;
    struct Binding {
        QsciCommand::Command command;
        int key, alternate;
    };
    const Binding table[] = {
        { QsciCommand::LineDown, Qt::Key_Down, 0 },
        { QsciCommand::LineDownExtend, S | Qt::Key_Down, 0 },
        { QsciCommand::LineUp, Qt::Key_Up, 0 },
        { QsciCommand::LineUpExtend, S | Qt::Key_Up, 0 },
        { QsciCommand::LineScrollDown, C | Qt::Key_Down, 0 },
        { QsciCommand::LineScrollUp, C | Qt::Key_Up, 0 },
        { QsciCommand::CharLeft, Qt::Key_Left, 0 },
        { QsciCommand::CharLeftExtend, S | Qt::Key_Left, 0 },
        { QsciCommand::CharRight, Qt::Key_Right, 0 },
        { QsciCommand::CharRightExtend, S | Qt::Key_Right, 0 },
        { QsciCommand::WordLeft, C | Qt::Key_Left, 0 },
        { QsciCommand::WordLeftExtend, C | S | Qt::Key_Left, 0 },
        { QsciCommand::WordRight, C | Qt::Key_Right, 0 },
        { QsciCommand::WordRightExtend, C | S | Qt::Key_Right, 0 },
        { QsciCommand::Home, Qt::Key_Home, 0 },
        { QsciCommand::HomeExtend, S | Qt::Key_Home, 0 },
        { QsciCommand::LineEnd, Qt::Key_End, 0 },
        { QsciCommand::LineEndExtend, S | Qt::Key_End, 0 },
        { QsciCommand::PageUp, Qt::Key_PageUp, 0 },
        { QsciCommand::PageUpExtend, S | Qt::Key_PageUp, 0 },
        { QsciCommand::PageDown, Qt::Key_PageDown, 0 },
        { QsciCommand::PageDownExtend, S | Qt::Key_PageDown, 0 },
        { QsciCommand::StutteredPageUp, C | Qt::Key_PageUp, 0 },
        { QsciCommand::StutteredPageUpExtend, C | S | Qt::Key_PageUp, 0 },
        { QsciCommand::StutteredPageDown, C | Qt::Key_PageDown, 0 },
        { QsciCommand::StutteredPageDownExtend, C | S | Qt::Key_PageDown, 0 },
        { QsciCommand::DocumentStart, C | Qt::Key_Home, 0 },
        { QsciCommand::DocumentStartExtend, C | S | Qt::Key_Home, 0 },
        { QsciCommand::DocumentEnd, C | Qt::Key_End, 0 },
        { QsciCommand::DocumentEndExtend, C | S | Qt::Key_End, 0 },
        { QsciCommand::LineDownRectExtend, A | S | Qt::Key_Down, 0 },
        { QsciCommand::LineUpRectExtend, A | S | Qt::Key_Up, 0 },
        { QsciCommand::CharLeftRectExtend, A | S | Qt::Key_Left, 0 },
        { QsciCommand::CharRightRectExtend, A | S | Qt::Key_Right, 0 },
        { QsciCommand::EditToggleOvertype, Qt::Key_Insert, 0 },
        { QsciCommand::SelectionCopy, C | Qt::Key_C, C | Qt::Key_Insert },
        { QsciCommand::Paste, C | Qt::Key_V, S | Qt::Key_Insert },
        { QsciCommand::SelectionCut, C | Qt::Key_X, S | Qt::Key_Delete },
        { QsciCommand::Delete, Qt::Key_Delete, 0 },
        { QsciCommand::DeleteBack, Qt::Key_Backspace, S | Qt::Key_Backspace },
        { QsciCommand::DeleteWordLeft, C | Qt::Key_Backspace, 0 },
        { QsciCommand::Undo, C | Qt::Key_Z, A | Qt::Key_Backspace },
        { QsciCommand::Redo, C | S | Qt::Key_Z, A | S | Qt::Key_Backspace },
        { QsciCommand::Newline, Qt::Key_Return, Qt::Key_Enter },
        { QsciCommand::SelectAll, C | Qt::Key_A, 0 },
        { QsciCommand::LineDelete, C | Qt::Key_Y, 0 },
        { QsciCommand::DeleteLineRight, C | S | Qt::Key_Y, 0 },
        { QsciCommand::Backtab, S | Qt::Key_Backtab, S | Qt::Key_Tab },
        { QsciCommand::Cancel, Qt::Key_Escape, 0 },
    };
    for (const Binding& b : table) {
        QsciCommand* c = set->find(b.command);
        if (!c)
            continue;
        c->setKey(b.key);
        c->setAlternateKey(b.alternate);
    }
}

bool SourceEditor::extendBlock(int key)
{
    // In column mode the keyboard makes a block, as dragging does.
    static const std::pair<int, int> blockKeys[] = {
        { Qt::Key_Up, SB::SCI_LINEUPRECTEXTEND },
        { Qt::Key_Down, SB::SCI_LINEDOWNRECTEXTEND },
        { Qt::Key_Left, SB::SCI_CHARLEFTRECTEXTEND },
        { Qt::Key_Right, SB::SCI_CHARRIGHTRECTEXTEND },
        { Qt::Key_Home, SB::SCI_VCHOMERECTEXTEND },
        { Qt::Key_End, SB::SCI_LINEENDRECTEXTEND },
        { Qt::Key_PageUp, SB::SCI_PAGEUPRECTEXTEND },
        { Qt::Key_PageDown, SB::SCI_PAGEDOWNRECTEXTEND },
    };
    for (const auto& [blockKey, command] : blockKeys)
        if (blockKey == key) {
            SendScintilla(command);
            return true;
        }
    return false;
}

bool SourceEditor::handleCustomKey(QKeyEvent* e)
{
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const int key = e->key();
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);

    // Digits with Shift arrive as the characters above them on a US keyboard.
    static const int shiftedDigits[10] = { Qt::Key_ParenRight, Qt::Key_Exclam, Qt::Key_At, Qt::Key_NumberSign,
        Qt::Key_Dollar, Qt::Key_Percent, Qt::Key_AsciiCircum, Qt::Key_Ampersand, Qt::Key_Asterisk, Qt::Key_ParenLeft };
    int digit = -1;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        digit = key - Qt::Key_0;
    for (int i = 0; i < 10 && digit < 0; ++i)
        if (key == shiftedDigits[i])
            digit = i;
    if (digit >= 0 && ctrl) {
        gotoBookmark(digit);
        return true;
    }
    if (digit >= 0 && ctrlShift) {
        toggleBookmarkAtCaret(digit);
        return true;
    }
    if (selectionMode_ == SelectionMode::Column && mods == Qt::ShiftModifier && extendBlock(key))
        return true;
    if (ctrl && key == Qt::Key_N) {
        insertLineBreakAfterCaret();
        return true;
    }
    if (ctrl && key == Qt::Key_M) {
        SendScintilla(SB::SCI_NEWLINE);
        return true;
    }
    if (ctrlShift) {
        switch (key) {
        case Qt::Key_I:
            indentBlock(true);
            return true;
        case Qt::Key_U:
            indentBlock(false);
            return true;
        case Qt::Key_N:
            setSelectionMode(SelectionMode::Normal);
            return true;
        case Qt::Key_C:
            setSelectionMode(SelectionMode::Column);
            return true;
        case Qt::Key_L:
            setSelectionMode(SelectionMode::Line);
            return true;
        case Qt::Key_B:
            gotoMatchingBracket();
            return true;
        default:
            break;
        }
    }
    if (mods == Qt::NoModifier && key == Qt::Key_Tab) {
        tabKey();
        return true;
    }
    return false;
}

void SourceEditor::tabKey()
{
    const long start = SendScintilla(SB::SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SB::SCI_GETSELECTIONEND);
    if (SendScintilla(SB::SCI_LINEFROMPOSITION, start) != SendScintilla(SB::SCI_LINEFROMPOSITION, end))
        indentBlock(true);
    else
        smartTab();
}

void SourceEditor::keyPressEvent(QKeyEvent* e)
{
    if (!isReadOnly()) {
        // A handler may add handlers; the ones present when the key came see it.
        const std::vector<KeyHandler> handlers = keyHandlers_;
        for (const KeyHandler& h : handlers)
            if (h(*e)) {
                e->accept();
                return;
            }
        if (handleCustomKey(e)) {
            e->accept();
            return;
        }
    }
    QsciScintilla::keyPressEvent(e);
}

QPoint SourceEditor::caretScreenPoint() const
{
    const long pos = SendScintilla(SB::SCI_GETCURRENTPOS);
    const long virt = SendScintilla(SB::SCI_GETSELECTIONNCARETVIRTUALSPACE, SendScintilla(SB::SCI_GETMAINSELECTION));
    // In virtual space the caret stands that many blank widths past the line's end.
    const long blank = SendScintilla(SB::SCI_TEXTWIDTH, SB::STYLE_DEFAULT, " ");
    const int x = int(SendScintilla(SB::SCI_POINTXFROMPOSITION, 0, pos) + virt * blank);
    const int y = int(SendScintilla(SB::SCI_POINTYFROMPOSITION, 0, pos));
    return viewport()->mapToGlobal(QPoint(x, y));
}

void SourceEditor::insertLineBreakAfterCaret()
{
    const long pos = SendScintilla(SB::SCI_GETCURRENTPOS);
    SendScintilla(SB::SCI_INSERTTEXT, static_cast<unsigned long>(pos), "\r\n");
    SendScintilla(SB::SCI_GOTOPOS, pos);
}

void SourceEditor::smartTab()
{
    // The next stop is where a word starts on the nearest non-blank line above,
    // beyond the caret; without one, the next multiple of the tab width.
    SendScintilla(SB::SCI_REPLACESEL, static_cast<unsigned long>(0), "");
    const long pos = SendScintilla(SB::SCI_GETCURRENTPOS);
    const long line = SendScintilla(SB::SCI_LINEFROMPOSITION, pos);
    const long virt = SendScintilla(SB::SCI_GETSELECTIONNCARETVIRTUALSPACE, SendScintilla(SB::SCI_GETMAINSELECTION));
    const long column = SendScintilla(SB::SCI_GETCOLUMN, pos) + virt;
    long target = -1;
    for (long above = line - 1; above >= 0 && target < 0; --above) {
        const std::string text = lineBytes(int(above));
        if (std::all_of(text.begin(), text.end(), isBlank))
            continue;
        const long from = SendScintilla(SB::SCI_FINDCOLUMN, above, column);
        const long lineStart = SendScintilla(SB::SCI_POSITIONFROMLINE, above);
        std::size_t i = std::size_t(from - lineStart);
        if (SendScintilla(SB::SCI_GETCOLUMN, from) < column)
            break; // the line above ends before the caret
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        while (i < text.size() && isBlank(text[i]))
            ++i;
        if (i < text.size())
            target = SendScintilla(SB::SCI_GETCOLUMN, lineStart + long(i));
        break;
    }
    if (target <= column) {
        const long width = std::max(1, tabWidth());
        target = (column / width + 1) * width;
    }
    const std::string spaces(std::size_t(target - column), ' ');
    const std::string fill = takeVirtualSpace() + spaces;
    SendScintilla(SB::SCI_ADDTEXT, static_cast<unsigned long>(fill.size()), fill.c_str());
}

std::string SourceEditor::takeVirtualSpace()
{
    // Text put in where the caret stands beyond the line's end goes there: the
    // blanks up to the caret become part of the line.
    const long main = SendScintilla(SB::SCI_GETMAINSELECTION);
    const long virt = SendScintilla(SB::SCI_GETSELECTIONNCARETVIRTUALSPACE, main);
    if (virt <= 0)
        return {};
    SendScintilla(SB::SCI_SETSELECTIONNCARETVIRTUALSPACE, main, 0L);
    SendScintilla(SB::SCI_SETSELECTIONNANCHORVIRTUALSPACE, main, 0L);
    return std::string(std::size_t(virt), ' ');
}

void SourceEditor::trimTrailingBlanks(int line)
{
    const long start = SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    const long end = SendScintilla(SB::SCI_GETLINEENDPOSITION, line);
    long cut = end;
    while (cut > start && isBlank(char(SendScintilla(SB::SCI_GETCHARAT, cut - 1))))
        --cut;
    if (cut < end) {
        SendScintilla(SB::SCI_SETTARGETSTART, cut);
        SendScintilla(SB::SCI_SETTARGETEND, end);
        SendScintilla(SB::SCI_REPLACETARGET, static_cast<unsigned long>(0), "");
    }
}

// The widget's own notice of a finished insert or delete counts the
// characters from the start of the text to the change, for screen readers:
// about 4 ns a byte, so a key typed in the middle of a 50 MB page took a fifth
// of a second. While no screen reader listens those notices stay off, and what
// this editor and its listeners need of a change is taken from the notice that
// comes before it (which the widget passes on without counting) and from the
// text once the change is made (settleChange).
void SourceEditor::applyChangeNotices()
{
    settleChange();
    widgetHearsChanges_ = editoraccessibility::screenReaderListening();
    // A notice goes out when any of its flags is in the mask, so the flags
    // that tell who made a change go too; the notices before a change keep
    // their own.
    constexpr long kFinishedChanges = SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT | SB::SC_PERFORMED_USER
        | SB::SC_PERFORMED_UNDO | SB::SC_PERFORMED_REDO | SB::SC_MULTISTEPUNDOREDO | SB::SC_LASTSTEPINUNDOREDO
        | SB::SC_MULTILINEUNDOREDO | SB::SC_STARTACTION;
    long mask = SB::SC_MODEVENTMASKALL;
    if (!widgetHearsChanges_)
        mask &= ~kFinishedChanges;
    SendScintilla(SB::SCI_SETMODEVENTMASK, mask);
}

void SourceEditor::onModified(int position, int type, const char*, int length, int, int, int, int, int, int)
{
    if (type & (SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT)) {
        settleChange(); // told only while a screen reader listens
        return;
    }
    if (!(type & (SB::SC_MOD_BEFOREINSERT | SB::SC_MOD_BEFOREDELETE)))
        return;
    settleChange(); // the change before this one is made by now
    if (length <= 0)
        return;
    if (type & SB::SC_PERFORMED_USER)
        editedLine_ = int(SendScintilla(SB::SCI_LINEFROMPOSITION, position));
    pending_ = PendingChange { currentDocument(), position, length, bool(type & SB::SC_MOD_BEFOREINSERT),
        SendScintilla(SB::SCI_GETLENGTH), SendScintilla(SB::SCI_GETLINECOUNT) };
    if (widgetHearsChanges_)
        return;
    emit textChanged();
    if (!settlePosted_) {
        settlePosted_ = true;
        QTimer::singleShot(0, this, [this] {
            settlePosted_ = false;
            settleChange();
        });
    }
}

// Brings what this editor tracks up to date with the change last told of
// before it was made, once it is made: at the next change, before any use of
// the tracked state, before another document is shown, or when the events of
// the moment are done.
void SourceEditor::settleChange()
{
    if (!pending_)
        return;
    const PendingChange c = *pending_;
    if (c.doc != currentDocument()) {
        pending_.reset();
        return;
    }
    if (SendScintilla(SB::SCI_GETLENGTH) == c.textLengthBefore)
        return; // asked while the change is being told of, before it is made
    pending_.reset();
    noteBreaksAtChange(c);
    if (!widgetHearsChanges_ && SendScintilla(SB::SCI_GETLINECOUNT) != c.linesBefore)
        emit linesChanged();
}

const SourceEditor::DocInfo& SourceEditor::settledInfo() const
{
    // The tracked state is brought up to date on its first use after a change.
    const_cast<SourceEditor*>(this)->settleChange();
    return info();
}

// A change that brings in another kind of break, or leaves half of a CR LF
// behind at its edges, ends the quick arithmetic of character numbers for
// this document.
void SourceEditor::noteBreaksAtChange(const PendingChange& c)
{
    DocInfo& d = info();
    if (!d.uniform)
        return;
    if (c.inserted) {
        const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SB::SCI_GETRANGEPOINTER, c.position, c.length));
        if (!bytes || !allBreaksAre(std::string_view(bytes, std::size_t(c.length)), lineBreak()))
            d.uniform = false;
        else if (d.eolMode == SB::SC_EOL_CRLF && (splitsCrLf(c.position) || splitsCrLf(c.position + c.length)))
            d.uniform = false;
    } else if (d.eolMode == SB::SC_EOL_CRLF && splitsCrLf(c.position)) {
        d.uniform = false;
    }
}

bool SourceEditor::splitsCrLf(long position) const
{
    const char before = position > 0 ? char(SendScintilla(SB::SCI_GETCHARAT, position - 1)) : '\0';
    return halfBreakAt(before, char(SendScintilla(SB::SCI_GETCHARAT, position)));
}

void SourceEditor::onUpdateUi(int updated)
{
    // Typing moves the caret without a selection update: the content one
    // comes instead.
    if (!(updated & (SB::SC_UPDATE_SELECTION | SB::SC_UPDATE_CONTENT)))
        return;
    const int line = caretLine(), column = caretColumn();
    if (editedLine_ >= 0 && line - 1 != editedLine_) {
        const int edited = editedLine_;
        editedLine_ = -1;
        if (edited < SendScintilla(SB::SCI_GETLINECOUNT))
            trimTrailingBlanks(edited);
    }
    if (!applyingMode_ && selectionMode_ != SelectionMode::Normal && SendScintilla(SB::SCI_GETSELECTIONEMPTY) == 0)
        applySelectionMode();
    if (line != lastLine_ || column != lastColumn_) {
        lastLine_ = line;
        lastColumn_ = column;
        emit caretMoved(line, column);
    }
}

// ---------------------------------------------------------------- drops

void SourceEditor::dragEnterEvent(QDragEnterEvent* e)
{
    if (dropHandler_ && dropHandler_(e->mimeData(), false)) {
        e->acceptProposedAction();
        return;
    }
    if (e->mimeData()->hasUrls() && !e->mimeData()->hasText()) {
        e->acceptProposedAction();
        return;
    }
    QsciScintilla::dragEnterEvent(e);
}

void SourceEditor::dragMoveEvent(QDragMoveEvent* e)
{
    if ((dropHandler_ && dropHandler_(e->mimeData(), false))
        || (e->mimeData()->hasUrls() && !e->mimeData()->hasText())) {
        e->acceptProposedAction();
        return;
    }
    QsciScintilla::dragMoveEvent(e);
}

void SourceEditor::dropEvent(QDropEvent* e)
{
    if (dropHandler_ && dropHandler_(e->mimeData(), true)) {
        e->acceptProposedAction();
        return;
    }
    if (e->mimeData()->hasUrls()) {
        QStringList paths;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile())
                paths << url.toLocalFile();
        if (!paths.isEmpty()) {
            e->acceptProposedAction();
            emit filesDropped(paths);
            return;
        }
    }
    QsciScintilla::dropEvent(e);
}
