#pragma once
// The source editor: QScintilla with what the program relies on of its editor
// component. A document keeps its bytes exactly (every byte, invalid UTF-8,
// NUL and its own line breaks); lines typed or inserted get the document's own
// break (its first one; LF in a new document). Scripts and commands see the
// text as lines each ended by CR LF, and count a break as two characters.
// The editor holds text as UTF-8: a document whose bytes are not UTF-8 is
// decoded when it is made and encoded again for its file (see CodePages.h),
// so every other member sees its characters.
// Each open document is an editor document of its own, so switching is a
// pointer swap and every document keeps its own undo history.
#include "platform/editor/EditorPositions.h"
#include "platform/text/CodePages.h"

#include <Qsci/qsciscintilla.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SourceEditor : public QsciScintilla {
    Q_OBJECT
public:
    enum class SelectionMode { Normal, Line, Column };
    // An editor document: a handle of its own type, so that no other pointer
    // passes for one.
    struct DocumentData;
    using Document = DocumentData*;

    explicit SourceEditor(QWidget* parent = nullptr);
    ~SourceEditor() override;

    // --- text ---
    // Every line followed by CR LF; an empty text gives "".
    std::string textBytes() const;
    // The document's text as the editor holds it (UTF-8), its breaks as they
    // stand; encodedFileBytes() is what its file gets.
    std::string fileBytes() const;
    std::size_t textSize() const; // the size textBytes() would have
    // Replaces the whole text (one undoable step); lines may end in CR LF, CR
    // or LF, and get the document's own break.
    void setTextBytes(std::string_view bytes);
    // Replaces the selection, or inserts at the caret, as one undoable step.
    void replaceSelectionBytes(std::string_view bytes);
    // Puts these bytes in place of fileBytes() as one undoable step, without
    // converting any break. Only the span where they differ is replaced, so the
    // caret and the bookmarks outside it stay where they were.
    void replaceFileBytes(std::string_view bytes);
    // Replaces the bytes from position `from` to `to` by `bytes`, which have the
    // document's own breaks, as one undoable step: one change however large.
    void replaceRangeBytes(long from, long to, std::string_view bytes);
    // Makes `bytes` (lines ended by any break) the whole text as one undoable
    // step that touches only the part that differs.
    void changeTextBytes(std::string_view bytes);
    // A text with any line breaks as the document writes them.
    std::string documentForm(std::string_view bytes) const;
    // The document's bytes as they stand, without a copy; valid until the next change.
    std::string_view documentView() const;
    // The selected text as a copy would take it: a column selection gives its
    // pieces with CR LF between them.
    std::string selectedBytes() const;
    // Adds `line` as a new last line of the text.
    void appendLine(std::string_view line);
    // The same for several lines, in one insert.
    void appendLines(std::span<const std::string_view> lines);
    // Replaces the text of line `line` (from 0) when it is a line of the text.
    void replaceLine(int line, std::string_view text);
    int lineCountOfText() const; // lines as the text has them ("a\r\n" is one line)
    // The break the document's lines end with, which a typed break follows.
    std::string_view lineBreak() const;
    std::string lineBytes(int line) const; // line from 0, without its break

    // --- encodings ---
    // The code page a new document is decoded with when its bytes are neither
    // UTF-8 nor UTF-16.
    codepage::Encoding legacyCodePage() const { return legacyCodePage_; }
    void setLegacyCodePage(codepage::Encoding page) { legacyCodePage_ = page; }
    codepage::Encoding documentEncoding() const { return info().encoding; }
    codepage::Encoding documentEncoding(Document doc) const;
    // Whether the shown document's bytes start with a byte-order mark.
    bool documentHasByteOrderMark() const;
    // Saving in another encoding from now on; the characters stay.
    void setDocumentEncoding(codepage::Encoding encoding);
    // A character the document's encoding cannot hold, and its line from 1.
    struct Unencodable {
        char32_t character = 0;
        int line = 0;
    };
    // The shown document's bytes in its encoding, for its file; nothing when a
    // character cannot be held, `failure` then telling which.
    std::optional<std::string> encodedFileBytes(Unencodable* failure = nullptr) const;
    // The shown document's line breaks: "CR LF", "LF", "CR" or "mixed".
    std::string_view lineBreakName() const;
    // Makes every line break `lineBreak` (CR LF, LF or CR) as one undoable
    // step; lines typed from then on get it too.
    void convertLineBreaks(std::string_view lineBreak);

    // --- documents ---
    // A new document holding the bytes unchanged; the caller owns it and frees
    // it with releaseDocument. Bytes that are not UTF-8 are decoded with
    // `encoding`, or, without one, as codepage::Detect finds them with the
    // legacy code page.
    Document createDocument(std::string_view bytes, std::optional<codepage::Encoding> encoding = std::nullopt);
    // The same for a text handed over in pieces: `fill` calls `put` with each
    // piece in turn. `size` is what is expected, room made at once; more or
    // less may come. When `fill` throws, no document is left behind.
    using Put = std::function<void(std::string_view piece)>;
    Document createDocument(std::size_t size, const std::function<void(const Put& put)>& fill,
        std::optional<codepage::Encoding> encoding = std::nullopt);
    void releaseDocument(Document doc);
    Document currentDocument() const;
    // A document's whole text as textBytes() gives it, whether shown or not.
    std::string documentBytes(Document doc) const;
    // Shows the document in the editor (the caller keeps its own reference).
    void showDocument(Document doc);
    // Shows a new empty document owned by the editor.
    void showEmptyDocument();
    // Shows a document made by createDocument and gives it to the editor, as
    // if showEmptyDocument had made it: the caller releases it no more.
    void showAsOwnDocument(Document doc);
    // The shown document, which the editor owns, becomes the caller's as if
    // createDocument had made it: it stays shown, and goes with releaseDocument.
    Document keepShownDocument();
    // Replaces the bytes from `from` to `to` of a document, shown or not, by
    // `bytes` (taken as they are) as one undoable step.
    void replaceDocumentRange(Document doc, long from, long to, std::string_view bytes);
    // Whether the document differs from its save point (an edit undone back
    // to it is no change), whether shown or not.
    bool documentModified(Document doc) const;
    // The document's bytes as they stand, in two pieces (either side of the
    // editor's gap) read in place: no copy, and valid only until the document
    // next changes.
    std::pair<std::string_view, std::string_view> documentPieces(Document doc) const;
    // A bookmark of the document, whether shown or not.
    std::pair<int, int> documentBookmark(Document doc, int index) const;

    // --- positions: lines and columns from 1 ---
    int caretLine() const;
    int caretColumn() const;
    void setCaret(int line, int column);
    // As the keyboard may: the caret may stand past the end of its line, up to
    // the scroll width; the line is clamped to the text.
    void moveCaret(int line, int column);
    int topLine() const;
    void setTopLine(int line);
    // Tells of the caret's place now (caretMoved) rather than at the next
    // repaint, so that a status text set afterwards is not overwritten.
    void announceCaret();
    // How far the view is scrolled sideways, in pixels.
    int horizontalOffset() const;
    void setHorizontalOffset(int pixels);
    // Character numbers, every line break counting two, the text's start being 1.
    int selStartNumber() const;
    int selEndNumber() const;
    int charNumberAt(long position) const;
    // Offsets from 0; a number past the end lands on the last line.
    void setSelStartNumber(int offset);
    void setSelEndNumber(int offset);
    long positionOfCharNumber(int offset) const;

    // --- bookmarks 0 to 9: (column, line), not set = (-1, 0) ---
    std::pair<int, int> bookmark(int index) const;
    void setBookmark(int index, int column, int line);
    void clearBookmarks();
    void gotoBookmark(int index);
    // The key command: sets the bookmark at the caret, or removes it when it is
    // already on the caret's line.
    void toggleBookmarkAtCaret(int index);

    // --- options ---
    SelectionMode selectionMode() const { return selectionMode_; }
    void setSelectionMode(SelectionMode mode);
    int tabWidthSetting() const { return tabWidth_; }
    void setTabWidthSetting(int width); // at most 256
    int scrollWidthChars() const { return scrollWidthChars_; }
    void setScrollWidthChars(int chars);
    int gutterDigits() const { return gutterDigits_; }
    void setGutterDigits(int digits);
    // Colours the text with the lexer, or with none; the font stays the editor's.
    void useLexer(QsciLexer* lexer);
    int fontPoints() const;
    void setFontPoints(int points);
    // "Courier New", 17 pixels high (13 points at 96 dots an inch), or the
    // nearest monospace font the system has.
    static QFont courierNew();
    // Shows the text, margins included, in courierNew().
    void useCourierNew();
    void gotoMatchingBracket();
    void indentBlock(bool in);
    // What the Tab key does: a selection over several lines is indented,
    // otherwise blanks go in up to the next tab stop.
    void tabKey();
    // The top-left corner of the caret's place on the screen: its x pixel and
    // the top of its line.
    QPoint caretScreenPoint() const;

    // The highlighter changes generation when it is set up differently; a
    // document coloured by another generation is coloured afresh (lazily, as
    // far as it is shown).
    void ensureStyled(int generation);

    // Drags that are not text or files (from the program's own lists): the
    // handler says whether it takes the drag; with drop == true it takes it.
    using DropHandler = std::function<bool(const QMimeData* data, bool drop)>;
    void setDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }

    // Keys seen before the editor's own key table, in the order the handlers
    // were added (helpers of the program and the completion component); a
    // handler that returns true has consumed the key. A read-only editor
    // hands them no keys.
    using KeyHandler = std::function<bool(QKeyEvent& key)>;
    void addKeyHandler(KeyHandler handler) { keyHandlers_.push_back(std::move(handler)); }

signals:
    // The caret moved to another line or column (from 1).
    void caretMoved(int line, int column);
    // Local files dropped from the desktop.
    void filesDropped(const QStringList& paths);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    struct DocInfo {
        std::array<int, 10> columns {};
        // Scintilla finds markers by scanning every line; the handle and the
        // line it was last seen on make a look-up cheap while lines stay put.
        std::array<int, 10> handles { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
        std::array<int, 10> lines {};
        // The document's own break, which typed and inserted lines get, and
        // whether every break of the text is that one: then a character number
        // (every break counting two) is arithmetic on a position.
        int eolMode = SC_EOL_LF;
        bool uniform = true;
        int breakBytes() const { return eolMode == SC_EOL_CRLF ? 2 : 1; }
        int styleGeneration = -1;
        codepage::Encoding encoding = codepage::Encoding::Utf8;
    };
    DocInfo& info() const;
    void installKeyTable();
    void onUpdateUi(int updated);
    void onModified(int position, int type, const char* text, int length, int added, int line, int, int, int, int);
    // A change told of before it is made.
    struct PendingChange {
        Document doc;
        long position, length;
        bool inserted;
        long textLengthBefore, linesBefore;
    };
    void applyChangeNotices();
    void settleChange();
    const DocInfo& settledInfo() const;
    void noteBreaksAtChange(const PendingChange& c);
    long muteChangeNotices();
    bool handleCustomKey(QKeyEvent* e);
    bool extendBlock(int key);
    void insertLineBreakAfterCaret();
    void smartTab();
    // The blanks between the line's end and a caret beyond it, which the caret
    // then leaves: what goes in at the caret goes in after them.
    std::string takeVirtualSpace();
    void trimTrailingBlanks(int line);
    void addLargeText(std::string_view text);
    bool quietChange(std::size_t bytes) const;
    void noteQuietChange(long position, long linesBefore);
    void replaceRangeAtOnce(long from, long to, std::string_view bytes);
    void applySelectionMode();
    static DocInfo breakInfoOf(std::string_view text);
    void fillDocument(std::size_t size, const std::function<void(const Put& put)>& fill);
    // Decodes the shown document's bytes, which are in `encoding`, to UTF-8.
    void decodeShownDocument(codepage::Encoding encoding);
    void showEscapedBytes();
    // Puts the caret at `position` on `line` (from 0) and scrolls it into view.
    void gotoPosition(long position, int line);
    long lineLengthAt(int line) const;
    static std::string normalisedBreaks(std::string_view bytes, bool& changed);
    static std::string convertedBreaks(std::string_view bytes, std::string_view lineBreak, bool& changed);
    std::string inDocumentBreaks(std::string_view bytes, bool& changed) const;
    void applyDocumentSettings();
    bool splitsCrLf(long position) const;
    LineColumn uniformLineColumn(int offset, int widening, int lines) const;
    static std::string bytesOfView(const QsciScintillaBase& view);
    template <typename Read> auto onViewOf(Document doc, Read read) const;

    mutable std::map<Document, DocInfo> docs_;
    std::set<Document> owned_; // made by createDocument, freed by releaseDocument
    SelectionMode selectionMode_ = SelectionMode::Normal;
    static constexpr int kMaxTabWidth = 256;
    int tabWidth_ = 2; // the designed setting
    int scrollWidthChars_ = 1024;
    int gutterDigits_ = 5;
    codepage::Encoding legacyCodePage_ = codepage::Encoding::Windows1252;
    int lastLine_ = -1, lastColumn_ = -1;
    int editedLine_ = -1;
    bool applyingMode_ = false;
    // Whether the widget hears of finished inserts and deletes (only while a
    // screen reader listens); otherwise this editor tells of them itself.
    bool widgetHearsChanges_ = true;
    std::optional<PendingChange> pending_;
    bool settlePosted_ = false;
    DropHandler dropHandler_;
    std::vector<KeyHandler> keyHandlers_;
    // Reads documents that are not shown; made when first needed.
    mutable std::unique_ptr<QsciScintillaBase> reader_;
};
