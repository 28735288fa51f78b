/*
 * Implements the list of open documents: each entry pairs a path (or, for an unnamed text, a
 * number) with a record that owns an editor document and holds that document's parked view.
 * Commands bound in the constructor go through leaveCurrent, which parks the shown view and turns
 * a shown unnamed text that has content into an entry. Only after that does ShowDocument put
 * another record's document into the editor and restore its view. Every change to the list, to the
 * names or to the current document ends in RebuildWindowMenu, which edits the Window menu's items
 * in place and emits documentsListed. Saving goes through WriteEditorTo, which writes either
 * everything in the document's encoding or, with the user's consent, everything as UTF-8.
 */
#include "base/Documents.h"

#include "base/DragData.h"
#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "base/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Characters below this get only their code in the message, because quoting a control character
// would show nothing visible.
constexpr char32_t kFirstPrintable = 0x20;

std::string lowerExtension(const std::string& path)
{
    // Lower-cased so that ".TXT" and ".txt" share one icon entry.
    return vopStrings::LowerCase(paths::ExtractFileExt(path));
}

QIcon iconForExtension(const std::string& extension)
{
    // Static, so the MIME database is built once and every call reuses it.
    static QMimeDatabase db;
    // The base name "x" plus the extension lets the database match on the name alone, without
    // reading any file.
    const QMimeType type
        = db.mimeTypeForFile(QStringLiteral("x") + PathToQString(extension), QMimeDatabase::MatchExtension);
    // Falls back from the type's own icon to its generic icon, then to plain text; the result can
    // still be null if the theme has none of them.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}

std::string unnamedName(int number)
{
    std::string name = kUnnamedDocument;
    // Number 1, and anything below it, gives the plain name; number 3 inserts " 3" before the last
    // character, so "(unnamed)" becomes "(unnamed 3)".
    if (number > 1)
        name.insert(name.size() - 1, " " + std::to_string(number));
    return name;
}

std::string unencodableMessage(const SourceEditor::Unencodable& bad, codepage::Encoding encoding)
{
    std::string character;
    if (bad.character >= kFirstPrintable)
        character = "\"" + QString::fromUcs4(&bad.character, 1).toStdString() + "\" ";
    char code[16];
    // Pads to at least four hex digits, so é gives "(U+00E9)"; the 16-byte buffer also fits eight
    // digits.
    std::snprintf(code, sizeof code, "(U+%04X)", unsigned(bad.character));
    return "The character " + character + code + " on line " + std::to_string(bad.line) + " cannot be saved in "
        + std::string(codepage::NameOf(encoding)) + ". Save the file as UTF-8 instead?";
}

} // namespace

// Each menu command and its toolbar button are bound to the same handler.
TDocuments::TDocuments(Workbench& workbench)
    : QObject(&workbench.mainWindow())
    , w_(workbench)
{
    w_.bindCommand("Open1", [this] { Open1Click(); });
    w_.bindCommand("btnopen", [this] { Open1Click(); });
    w_.bindCommand("Save1", [this] { Save1Click(); });
    w_.bindCommand("btnsave", [this] { Save1Click(); });
    w_.bindCommand("SaveAs1", [this] { SaveAs1Click(); });
    w_.bindCommand("Close1", [this] { Close1Click(); });
    w_.bindCommand("btnclose", [this] { Close1Click(); });
    w_.bindCommand("CloseAll1", [this] { CloseAll1Click(); });
    w_.bindCommand("New1", [this] { New1Click(); });
    w_.bindCommand("DocumentSize1", [this] { DocumentSize1Click(); });
    connect(&w_.editor(), &SourceEditor::filesDropped, this,
        [this](const QStringList& paths) { w_.runCommand([&] { editorDropFiles(paths); }); });
    // One handler serves both drag-over (drop false) and drop: it refuses sources it does not
    // accept and acts only on the drop.
    w_.editor().setDropHandler([this](const QMimeData* data, bool drop) {
        if (!editorDragOver(data))
            return false;
        if (drop)
            w_.runCommand([&] { editorDragDrop(data); });
        return true;
    });
    // Built once here, so the Window menu starts disabled while no document is open.
    RebuildWindowMenu();
}

TDocuments::~TDocuments()
{
    // The records go with documents_, but each editor document must be released explicitly.
    ReleaseAll();
}

int TDocuments::IndexOf(const std::string& path) const
{
    // An empty path never matches, so no unnamed entry is ever found by path.
    if (path.empty())
        return -1;
    for (std::size_t i = 0; i < documents_.size(); ++i)
        if (vopStrings::SameText(documents_[i].path, path))
            return int(i);
    return -1;
}

int TDocuments::IndexOfDocument(SourceEditor::Document doc) const
{
    // Matches by editor document handle and gives -1 for a handle that no entry holds, as with a
    // shown unnamed text that is not parked yet.
    for (std::size_t i = 0; i < documents_.size(); ++i)
        if (documents_[i].record->text == doc)
            return int(i);
    return -1;
}

int TDocuments::currentIndex() const
{
    return IndexOfDocument(shownDocument());
}

SourceEditor::Document TDocuments::shownDocument() const
{
    return w_.editor().currentDocument();
}

std::string TDocuments::ShownName(const Entry& entry)
{
    return entry.path.empty() ? unnamedName(entry.unnamedNumber) : paths::ExtractFileName(entry.path);
}

std::string TDocuments::UnnamedName(SourceEditor::Document doc) const
{
    const int i = IndexOfDocument(doc);
    // A shown text that is not parked is named after the number it would get now: with "(unnamed)"
    // already parked, it is "(unnamed 2)".
    return unnamedName(i >= 0 ? documents_[std::size_t(i)].unnamedNumber : freeUnnamedNumber());
}

int TDocuments::freeUnnamedNumber() const
{
    // The loop always ends, because at most documents_.size() numbers are taken. With unnamed
    // entries 1 and 3, it returns 2.
    for (int number = 1;; ++number)
        if (std::none_of(documents_.begin(), documents_.end(),
                [number](const Entry& e) { return e.path.empty() && e.unnamedNumber == number; }))
            return number;
}

void TDocuments::addEntry(const std::string& path, SourceEditor::Document doc)
{
    auto record = std::make_unique<TFileObject>();
    record->text = doc;
    // Named files hold 0, so they never block a number.
    const int number = path.empty() ? freeUnnamedNumber() : 0;
    documents_.push_back({ path, std::move(record), number });
}

bool TDocuments::entryModified(int index) const
{
    const SourceEditor::Document doc = documents_[std::size_t(index)].record->text;
    // Without an isModified callback, the editor's own modified flag is used.
    return isModified ? isModified(doc) : w_.editor().documentModified(doc);
}

std::string TDocuments::TextOf(const TFileObject& record) const
{
    return w_.editor().documentBytes(record.text);
}

void TDocuments::OpenDocument(const std::string& path)
{
    // Checked before leaveCurrent, so a refused duplicate leaves the current view untouched.
    if (IndexOf(path) >= 0)
        throw QuorvelError(path + " is allready open");
    leaveCurrent();
    const std::string previous = currentFileName_;
    currentFileName_ = path;
    emit documentOpening(PathToQString(path));
    try {
        // AddDocument reads from currentFileName_, so the name has to be set first.
        AddDocument();
    } catch (...) {
        // A file that cannot be read leaves no record and no current name behind.
        currentFileName_ = previous;
        // Rebuilt because leaveCurrent may already have added an unnamed entry.
        RebuildWindowMenu();
        throw;
    }
}

void TDocuments::leaveCurrent()
{
    SourceEditor& e = w_.editor();
    // Only an unnamed text with content is kept as an entry; an empty one is not added to the
    // list.
    if (currentIndex() < 0 && e.textSize() > 0) {
        addEntry(std::string(), e.keepShownDocument());
        RebuildWindowMenu();
    }
    // After addEntry, currentIndex finds the new entry, so its view is parked as well.
    StoreCurrentDocument();
}

void TDocuments::AddDocument(std::optional<codepage::Encoding> encoding)
{
    // Straight from the file into the document: a whole copy in between would
    // make the peak of opening a large file a third higher.
    vopStrings::FileReader file(currentFileName_);
    // The editor gets the file's size and a callback that streams the pieces in; if reading
    // throws, addEntry never runs and no entry is left behind.
    addEntry(currentFileName_,
        w_.editor().createDocument(
            file.size(), [&file](const SourceEditor::Put& put) { file.readPieces(put); }, encoding));
    // The new entry is always the last one.
    ShowDocument(int(documents_.size()) - 1);
}

void TDocuments::StoreCurrentDocument()
{
    const int i = currentIndex();
    if (i < 0)
        return;
    TFileObject& r = *documents_[std::size_t(i)].record;
    SourceEditor& e = w_.editor();
    // The text and its bookmarks stay in the record's own editor document;
    // only the view's state is parked.
    r.topLine = e.topLine();
    r.horizontalOffset = e.horizontalOffset();
    r.selStart = e.selStartNumber();
    r.selEnd = e.selEndNumber();
}

void TDocuments::ShowDocument(int index)
{
    // An index out of range does nothing.
    if (index < 0 || std::size_t(index) >= documents_.size())
        return;
    const Entry& entry = documents_[std::size_t(index)];
    currentFileName_ = entry.path;
    TFileObject& r = *entry.record;
    SourceEditor& e = w_.editor();
    e.showDocument(r.text);
    e.setTopLine(r.topLine);
    if (r.selStart != 0) {
        e.setSelStartNumber(r.selStart - 1);
        if (r.selEnd != 0)
            e.setSelEndNumber(r.selEnd - 1);
    } else {
        e.setCaret(1, 1);
    }
    // Placing the selection scrolls to it; the parked scroll position wins.
    e.setTopLine(r.topLine);
    // The view is shared: another document's sideways scroll is not this one's.
    e.setHorizontalOffset(r.horizontalOffset);
    RebuildWindowMenu();
    emit documentShown(PathToQString(currentFileName_));
    emit currentFileChanged();
}

void TDocuments::clearCurrentFile()
{
    currentFileName_.clear();
    emit currentFileChanged();
}

void TDocuments::forgetHighlighting()
{
    w_.setStatusText(0, QString());
    emit documentsClosed();
}

void TDocuments::CloseCurrentDocument()
{
    const int i = currentIndex();
    if (i < 0)
        return;
    SourceEditor::Document doc = documents_[std::size_t(i)].record->text;
    // Erasing the entry drops the record, but the editor document still needs releaseDocument.
    documents_.erase(documents_.begin() + i);
    w_.editor().releaseDocument(doc); // the editor is left with an empty document
    clearCurrentFile();
    forgetHighlighting();
    RebuildWindowMenu();
}

void TDocuments::ReleaseAll()
{
    for (auto& entry : documents_)
        w_.editor().releaseDocument(entry.record->text);
    documents_.clear();
}

void TDocuments::CloseAllDocuments()
{
    ReleaseAll();
    forgetHighlighting();
    RebuildWindowMenu();
}

void TDocuments::RebuildWindowMenu()
{
    // The items are changed in place: this runs inside an item's own click
    // too, which must not delete it.
    QMenu* menu = w_.menu(QStringLiteral("Window1"));
    // Surplus items are deleted from the end, and the others are relabeled. Item i therefore
    // always opens entry i, even after MoveDocument.
    QList<QAction*> items = menu->actions();
    while (items.size() > qsizetype(documents_.size()))
        delete items.takeLast();
    const int current = currentIndex();
    for (std::size_t i = 0; i < documents_.size(); ++i) {
        QAction* item = i < std::size_t(items.size()) ? items[qsizetype(i)] : nullptr;
        if (!item) {
            item = menu->addAction(QString());
            // The tag is fixed when the item is made and equals its position, which stays true
            // because items are reused by position.
            item->setData(int(i));
            item->setCheckable(true);
            connect(item, &QAction::triggered, this,
                [this, tag = int(i)] { w_.runCommand([&] { WindowItemClick(tag); }); });
        }
        // Unsaved changes are marked as in the caption.
        const QString caption = QStringLiteral("&") + QChar(char16_t(65 + i)) + QStringLiteral(" ")
            + (entryModified(int(i)) ? QStringLiteral("*") : QString()) + PathToQString(ShownName(documents_[i]));
        item->setIcon(windowImages_[iconIndexFor(documents_[i].path)]);
        item->setText(caption);
        item->setChecked(int(i) == current);
        // The tick hides behind the icon in some styles: the name says it too.
        QFont font = item->font();
        font.setBold(int(i) == current);
        item->setFont(font);
    }
    // An empty menu has nothing to open; a menu that cannot open never traps
    // the keyboard in the menu bar.
    menu->menuAction()->setEnabled(!documents_.empty());
    emit documentsListed();
}

std::size_t TDocuments::iconIndexFor(const std::string& path)
{
    const std::string ext = lowerExtension(path);
    // Both vectors grow together, so an index into iconExtensions_ is also the index of its icon.
    auto known = std::find(iconExtensions_.begin(), iconExtensions_.end(), ext);
    if (known != iconExtensions_.end())
        return std::size_t(known - iconExtensions_.begin());
    windowImages_.push_back(iconForExtension(ext));
    iconExtensions_.push_back(ext);
    return iconExtensions_.size() - 1;
}

void TDocuments::WindowItemClick(int tag)
{
    if (tag < 0 || std::size_t(tag) >= documents_.size())
        return;
    const SourceEditor::Document chosen = documents_[std::size_t(tag)].record->text;
    leaveCurrent(); // may add the unnamed text at the end: the choice is found again
    // The chosen entry is found again by its handle, because leaveCurrent may have appended an
    // entry.
    ShowDocument(IndexOfDocument(chosen));
}

void TDocuments::MoveDocument(int from, int to)
{
    const int n = int(documents_.size());
    if (from < 0 || to < 0 || from >= n || to >= n || from == to)
        return;
    // The entry is moved with its record and editor document; the rebuilt menu relabels the items
    // by their new positions.
    Entry moved = std::move(documents_[std::size_t(from)]);
    documents_.erase(documents_.begin() + from);
    documents_.insert(documents_.begin() + to, std::move(moved));
    RebuildWindowMenu();
}

bool TDocuments::WriteEditorTo(const std::string& path)
{
    SourceEditor& e = w_.editor();
    SourceEditor::Unencodable bad;
    // On failure this gives no bytes and fills bad with the first character that does not fit and
    // its line.
    std::optional<std::string> bytes = e.encodedFileBytes(&bad);
    if (!bytes) {
        // Never half in one encoding and half in another: all of it as UTF-8, or nothing.
        if (w_.dialogs().confirm(unencodableMessage(bad, e.documentEncoding())) != DialogAnswer::Yes)
            return false;
        // The encoding is switched first, so the second encoding call cannot fail on that
        // character.
        e.setDocumentEncoding(codepage::Encoding::Utf8);
        emit encodingChanged();
        bytes = e.encodedFileBytes();
    }
    vopStrings::WriteFileText(path, *bytes);
    return true;
}

void TDocuments::ReopenWithEncoding(codepage::Encoding encoding)
{
    SourceEditor& e = w_.editor();
    // The question comes only when there are changes; any answer other than Yes leaves the
    // document as it is.
    if (e.isModified()
        && w_.dialogs().confirm("Reopening the document loses the changes you made to it. Reopen it anyway?")
            != DialogAnswer::Yes)
        return;
    // An unnamed text has no file, so its own bytes are encoded and then decoded anew.
    if (currentFileName_.empty()) {
        const std::optional<std::string> bytes = e.encodedFileBytes();
        if (!bytes)
            throw QuorvelError("The text cannot be read again: it holds characters its encoding cannot hold");
        e.showAsOwnDocument(e.createDocument(*bytes, encoding));
    } else {
        // A named document is read again from disk, so unsaved changes are lost.
        ReplaceDocumentText(currentFileName_, vopStrings::ReadFileText(currentFileName_), encoding);
    }
    emit encodingChanged();
}

void TDocuments::ReplaceDocumentText(
    const std::string& path, std::string_view bytes, std::optional<codepage::Encoding> encoding)
{
    const int i = IndexOf(path);
    if (i < 0)
        return;
    TFileObject& r = *documents_[std::size_t(i)].record;
    SourceEditor& e = w_.editor();
    SourceEditor::Document old = r.text;
    const bool shown = old == e.currentDocument();
    // Making a document passes the editor over it, which loses the caret.
    const int line = e.caretLine();
    const int column = e.caretColumn();
    const int top = e.topLine();
    // A document read in a code page of the user's choice stays in it.
    const codepage::Encoding was = e.documentEncoding(old);
    r.text = e.createDocument(
        bytes, encoding ? encoding : codepage::Detect(bytes, codepage::IsLegacy(was) ? was : e.legacyCodePage()));
    // A parked document only swaps its text; its parked view stays.
    if (shown) {
        r.topLine = top;
        r.horizontalOffset = e.horizontalOffset();
        // Clearing the selection makes ShowDocument put the caret at 1,1; the old caret comes back
        // only if its line still exists.
        r.selStart = r.selEnd = 0;
        ShowDocument(i);
        if (line <= e.lineCountOfText())
            e.setCaret(line, column);
        e.setTopLine(top);
    }
    // The old document is released last, after its replacement is shown.
    e.releaseDocument(old);
}

void TDocuments::OpenRecovered(
    const std::string& path, std::string_view bytes, std::optional<codepage::Encoding> encoding)
{
    // An empty path may be opened any number of times, each as a new unnamed entry.
    if (!path.empty() && IndexOf(path) >= 0)
        throw QuorvelError(path + " is allready open");
    leaveCurrent();
    addEntry(path, w_.editor().createDocument(bytes, encoding));
    ShowDocument(int(documents_.size()) - 1);
    // A recovered unnamed text drops the highlighting state, as New1Click does.
    if (path.empty())
        forgetHighlighting();
}

void TDocuments::ReplaceInDocument(int index, long from, long to, std::string_view bytes)
{
    if (index < 0 || std::size_t(index) >= documents_.size())
        return;
    const SourceEditor::Document doc = documents_[std::size_t(index)].record->text;
    SourceEditor& e = w_.editor();
    // Tested before the edit; the shown document reports its own change, so only a parked edit is
    // signalled.
    const bool parked = doc != e.currentDocument();
    e.replaceDocumentRange(doc, from, to, bytes);
    // The shown document tells of its own changes.
    if (parked)
        emit parkedDocumentEdited(index);
    RebuildWindowMenu();
}

std::optional<std::string> TDocuments::ExecuteOpenDialog1()
{
    FileDialogRequest request;
    request.title = "Open";
    // Starts in the last folder used in this dialog, or beside the current file.
    request.folder = dialogFolder_.empty() ? paths::ExtractFileDir(currentFileName_) : dialogFolder_;
    auto chosen = w_.dialogs().openFileName(request);
    if (chosen)
        dialogFolder_ = paths::ExtractFileDir(*chosen);
    return chosen;
}

std::optional<std::string> TDocuments::ExecuteSaveDialog1()
{
    FileDialogRequest request;
    request.title = "Save As";
    // Starts beside the current file, or in the last folder for an unnamed text; the folder is
    // recorded only by SaveAs1Click.
    request.folder = currentFileName_.empty() ? dialogFolder_ : paths::ExtractFileDir(currentFileName_);
    return w_.dialogs().saveFileName(request);
}

void TDocuments::Open1Click()
{
    if (auto chosen = ExecuteOpenDialog1())
        OpenDocument(*chosen);
}

void TDocuments::Save1Click()
{
    if (currentFileName_.empty()) {
        SaveAs1Click();
        return;
    }
    // The mayOverwrite callback is optional; when present it can veto the write.
    if (mayOverwrite && !mayOverwrite(currentFileName_))
        return;
    if (!WriteEditorTo(currentFileName_))
        return;
    // The modified flag is cleared only after the write succeeded.
    w_.editor().setModified(false);
    emit documentSaved(PathToQString(currentFileName_));
}

void TDocuments::SaveAs1Click()
{
    auto chosen = ExecuteSaveDialog1();
    if (!chosen)
        return;
    const std::string path = *chosen;
    if (IndexOf(path) >= 0)
        throw QuorvelError(path + " is allready open");
    std::error_code ec;
    // With an error_code, a path that cannot be checked counts as not existing instead of
    // throwing.
    if (std::filesystem::exists(path, ec)
        && w_.dialogs().confirm("Do you want to overwrite the existing file?") != DialogAnswer::Yes)
        return;
    dialogFolder_ = paths::ExtractFileDir(path);
    if (!WriteEditorTo(path))
        return;
    renameCurrent(path);
    // A path that contains the application's scripts folder also makes the script list stale.
    if (vopStrings::FindFromNoCase(w_.appFolder() + "scripts/", path, 1) > 0)
        emit scriptListStale();
    emit fileListStale();
}

// The document goes on under its new name as it was: caret, selection,
// scroll, bookmarks and undo history; an unnamed text becomes an entry.
void TDocuments::renameCurrent(const std::string& path)
{
    SourceEditor& e = w_.editor();
    const int i = currentIndex();
    if (i >= 0) {
        documents_[std::size_t(i)].path = path;
        documents_[std::size_t(i)].unnamedNumber = 0; // free for the next unnamed text
    } else {
        addEntry(path, e.keepShownDocument());
    }
    currentFileName_ = path;
    // The undo history stays, but the new name marks the current state as saved.
    e.setModified(false);
    RebuildWindowMenu();
    emit documentShown(PathToQString(path));
    emit currentFileChanged();
    emit documentSaved(PathToQString(path));
}

void TDocuments::Close1Click()
{
    // The document is closed after the question, whatever the answer.
    if (w_.dialogs().confirm("Do you want to save the current file?") == DialogAnswer::Yes)
        Save1Click();
    CloseCurrentDocument();
    w_.editor().setFocus();
}

void TDocuments::CloseAll1Click()
{
    if (w_.dialogs().confirm("Are you sure you want to close all files without saving?") != DialogAnswer::Yes)
        return;
    // An empty document is shown before all are released, so the editor is not left showing one of
    // them.
    w_.editor().showEmptyDocument();
    clearCurrentFile();
    CloseAllDocuments();
    w_.editor().setFocus();
}

void TDocuments::New1Click()
{
    leaveCurrent();
    // The previous document was parked by leaveCurrent, so only the view is replaced.
    w_.editor().showEmptyDocument();
    clearCurrentFile();
    forgetHighlighting();
    RebuildWindowMenu();
    w_.ShowEditor();
}

void TDocuments::DocumentSize1Click()
{
    w_.dialogs().showMessage("Document size: " + std::to_string(w_.editor().textSize()) + " bytes");
}

void TDocuments::editorDropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // Only the first dropped path is opened, made absolute first.
    OpenDocument(QStringToPath(QFileInfo(paths.first()).absoluteFilePath()));
}

bool TDocuments::editorDragOver(const QMimeData* data)
{
    const std::string source = DragData::SourceOf(data);
    // Only these two drag sources are accepted; every other drag is refused.
    return source == "scriptbox" || source == "ZADEdoF.editor";
}

void TDocuments::editorDragDrop(const QMimeData* data)
{
    const std::string source = DragData::SourceOf(data);
    if (source == "scriptbox") {
        const std::string path = DragData::PathOf(data);
        if (!path.empty())
            OpenDocument(path);
    } else if (source == "ZADEdoF.editor") {
        // Text dragged from this source replaces the selection instead of opening a file.
        w_.editor().replaceSelectionBytes(DragData::TextOf(data));
    }
}
