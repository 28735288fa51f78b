#pragma once
// The open documents: one record each, the current document and its file
// name, the Window menu, and the file commands. Exactly one document is shown
// in the editor; each record holds its own editor document (with its own
// bookmarks and undo history), so switching copies no text.
#include "platform/editor/SourceEditor.h"

#include <QIcon>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMimeData;
class Workbench;

// How the Window menu, the tabs and the exit question name a document that
// has no file yet.
inline constexpr const char* kUnnamedDocument = "(unnamed)";

class TFileObject {
public:
    std::int32_t topLine = 0;
    std::int32_t horizontalOffset = 0; // pixels scrolled sideways
    std::int32_t selStart = 0; // character numbers from 1; 0: none
    std::int32_t selEnd = 0;
    SourceEditor::Document text = nullptr; // the document's text, owned by the record
};

class TDocuments : public QObject {
    Q_OBJECT
public:
    explicit TDocuments(Workbench& workbench);
    ~TDocuments() override;

    struct Entry {
        std::string path; // empty: an unnamed text, parked when another document was shown
        std::unique_ptr<TFileObject> record;
        // Tells unnamed texts apart: 1 is "(unnamed)", 2 "(unnamed 2)"...;
        // kept while the text stays unnamed, so names never shift.
        int unnamedNumber = 0;
    };
    const std::vector<Entry>& documents() const { return documents_; }
    // The file of the document in the editor; empty when there is none or
    // the editor holds an unnamed text.
    const std::string& currentFileName() const { return currentFileName_; }
    // Position of the path (compared without regard to case), or -1; an
    // unnamed text is found by no path.
    int IndexOf(const std::string& path) const;
    int IndexOfDocument(SourceEditor::Document doc) const;
    // Position of the document in the editor, or -1 for an unnamed text not
    // parked yet.
    int currentIndex() const;
    SourceEditor::Document shownDocument() const;
    // The name the Window menu and the tabs show for an entry.
    static std::string ShownName(const Entry& entry);
    // The name of an unnamed text, which the shown one not parked yet takes
    // from the number it gets when it is parked.
    std::string UnnamedName(SourceEditor::Document doc) const;
    // Whether a document has changes not saved; the document safety knows.
    std::function<bool(SourceEditor::Document doc)> isModified;
    bool entryModified(int index) const;
    // A parked or current document's whole text, every line ended by CR LF.
    std::string TextOf(const TFileObject& record) const;

    void OpenDocument(const std::string& path);
    // Without an encoding, the file's bytes are decoded as the editor finds them.
    void AddDocument(std::optional<codepage::Encoding> encoding = std::nullopt);
    void StoreCurrentDocument();
    // Makes the entry at `index` the current document.
    void ShowDocument(int index);
    void CloseCurrentDocument();
    void CloseAllDocuments();
    void RebuildWindowMenu();
    // Puts the document at `from` at place `to` of the list and the Window menu.
    void MoveDocument(int from, int to);
    void ReleaseAll();
    // Writes the document's bytes in its encoding to the path (temporary file
    // renamed over it). A character the encoding cannot hold is named to the
    // user, who may save as UTF-8 instead; false when nothing was written.
    bool WriteEditorTo(const std::string& path);
    // Decodes the current document's bytes (its file's, or the unnamed text's)
    // again in `encoding`, after asking whether to drop changes made to it.
    void ReopenWithEncoding(codepage::Encoding encoding);
    // Puts new bytes (its file's, read again) into an open document, with a
    // fresh undo history; the caret and first visible line stay where the
    // lines still exist. Without an encoding, the bytes are decoded as before:
    // in the document's legacy code page when it had one.
    void ReplaceDocumentText(
        const std::string& path, std::string_view bytes, std::optional<codepage::Encoding> encoding = std::nullopt);
    // Opens bytes kept from an earlier run as the document of `path` (which
    // need not exist), or as the unnamed text when `path` is empty; it is
    // made current.
    void OpenRecovered(
        const std::string& path, std::string_view bytes, std::optional<codepage::Encoding> encoding = std::nullopt);
    // Replaces the bytes from `from` to `to` of an open document, shown or
    // parked, as one undoable step.
    void ReplaceInDocument(int index, long from, long to, std::string_view bytes);

    // Asked before "&Save" writes over the document's file; false stops the save.
    std::function<bool(const std::string& path)> mayOverwrite;

    // The shared open and save dialogs: the open dialog starts where it was
    // last left, the save dialog beside the current document.
    std::optional<std::string> ExecuteOpenDialog1();
    std::optional<std::string> ExecuteSaveDialog1();
    void setOpenDialog1Folder(const std::string& folder) { dialogFolder_ = folder; }

    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Close1Click();
    void CloseAll1Click();
    // A new unnamed document; the others stay open.
    void New1Click();
    void DocumentSize1Click();
    void WindowItemClick(int tag);
    void editorDropFiles(const QStringList& paths);
    bool editorDragOver(const QMimeData* data);
    void editorDragDrop(const QMimeData* data);

    const std::vector<QIcon>& windowimages() const { return windowImages_; }

signals:
    // A file is about to be read into a new document: whatever writes files
    // beside the window must leave it alone from now on.
    void documentOpening(const QString& path);
    // A document was put into the editor: the highlighter, the proposals and the
    // folder list follow it (before the caption changes).
    void documentShown(const QString& path);
    // The editor holds no document any more.
    void documentsClosed();
    // The current file name changed: the caption follows it.
    void currentFileChanged();
    // A file was written: the file list, and when it is a script the script list,
    // should be read again.
    void fileListStale();
    void scriptListStale();
    // "&Save" wrote the current document to its file.
    void documentSaved(const QString& path);
    // The list, its order, its names or its marks changed: the Window menu was
    // filled again.
    void documentsListed();
    // The text of the parked document at `index` was changed.
    void parkedDocumentEdited(int index);
    // The current document is read in another encoding, or saved in one.
    void encodingChanged();

private:
    void forgetHighlighting();
    void clearCurrentFile();
    // Before another document is shown: the current one's view is parked, and
    // an unnamed text becomes an entry of its own rather than being let go.
    void leaveCurrent();
    void renameCurrent(const std::string& path);
    // Adds the document to the list; an unnamed text gets the lowest number
    // no other unnamed text holds.
    void addEntry(const std::string& path, SourceEditor::Document doc);
    int freeUnnamedNumber() const;
    // The Window menu's icon for the path's extension, added when new.
    std::size_t iconIndexFor(const std::string& path);

    Workbench& w_;
    std::vector<Entry> documents_;
    std::string currentFileName_;
    // Icons of the Window menu, one per extension met, in the order met.
    std::vector<std::string> iconExtensions_;
    std::vector<QIcon> windowImages_;
    std::string dialogFolder_;
};
