#include "shell/Documents.h"

#include "filetools/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"
#include "shell/DragData.h"
#include "shell/QuorvelError.h"
#include "shell/QuorvelF.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>

#include <filesystem>

namespace {

QString qpath(const std::string& p)
{
    return QString::fromLocal8Bit(p.data(), qsizetype(p.size()));
}

std::string folderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string lowerExtension(const std::string& path)
{
    const std::string name = fileNameOf(path);
    auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : vopStrings::LowerCase(name.substr(dot));
}

QIcon iconForExtension(const std::string& extension)
{
    static QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(
        QStringLiteral("x") + QString::fromLocal8Bit(extension.c_str()), QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    return icon;
}

} // namespace

TDocuments::TDocuments(TQuorvelF& window)
    : QObject(&window)
    , w_(window)
{
    w_.bindCommand("Open1", [this] { Open1Click(); });
    w_.bindCommand("btnopen", [this] { Open1Click(); });
    w_.bindCommand("Save1", [this] { Save1Click(); });
    w_.bindCommand("btnsave", [this] { Save1Click(); });
    w_.bindCommand("SaveAs1", [this] { SaveAs1Click(); });
    w_.bindCommand("Close1", [this] { Close1Click(); });
    w_.bindCommand("btnclose", [this] { Close1Click(); });
    w_.bindCommand("CloseAll1", [this] { CloseAll1Click(); });
    connect(w_.editor, &SourceEditor::filesDropped, this,
        [this](const QStringList& paths) { w_.runCommand([&] { editorDropFiles(paths); }); });
    w_.editor->setDropHandler([this](const QMimeData* data, bool drop) {
        if (!editorDragOver(data))
            return false;
        if (drop)
            w_.runCommand([&] { editorDragDrop(data); });
        return true;
    });
}

TDocuments::~TDocuments()
{
    ReleaseAll();
}

int TDocuments::IndexOf(const std::string& path) const
{
    for (std::size_t i = 0; i < documents_.size(); ++i)
        if (vopStrings::SameText(documents_[i].path, path))
            return int(i);
    return -1;
}

std::string TDocuments::TextOf(const TFileObject& record) const
{
    SourceEditor& e = *w_.editor;
    if (e.currentDocument() == record.text)
        return e.textBytes();
    // Read a parked document through a scratch editor, leaving the visible one alone.
    SourceEditor reader;
    reader.showDocument(record.text);
    std::string text = reader.textBytes();
    reader.showEmptyDocument();
    return text;
}

void TDocuments::OpenDocument(const std::string& path)
{
    if (IndexOf(path) >= 0)
        throw QuorvelError(path + " is allready open");
    StoreCurrentDocument();
    const std::string previous = w_.currentFileName;
    w_.currentFileName = path;
    try {
        AddDocument();
    } catch (...) {
        // A file that cannot be read leaves no record and no current name behind.
        w_.currentFileName = previous;
        throw;
    }
}

void TDocuments::AddDocument()
{
    const std::string bytes = vopStrings::ReadFileText(w_.currentFileName);
    auto record = std::make_unique<TFileObject>();
    for (auto& b : record->bookmarks)
        b = { -1, 0 };
    record->text = w_.editor->createDocument(bytes);
    documents_.push_back({ w_.currentFileName, std::move(record) });
    RebuildWindowMenu();
    ShowCurrentDocument();
}

void TDocuments::StoreCurrentDocument()
{
    const int i = IndexOf(w_.currentFileName);
    if (i < 0)
        return;
    TFileObject& r = *documents_[std::size_t(i)].record;
    SourceEditor& e = *w_.editor;
    // The text stays in the record's own editor document; only the view's state is parked.
    r.topLine = e.topLine();
    for (int b = 0; b < 10; ++b) {
        auto [column, line] = e.bookmark(b);
        r.bookmarks[std::size_t(b)] = line > 0 ? std::make_pair(column, line) : std::make_pair(-1, 0);
    }
    r.selStart = e.selStartNumber();
    r.selEnd = e.selEndNumber();
}

void TDocuments::ShowCurrentDocument()
{
    const int i = IndexOf(w_.currentFileName);
    if (i < 0)
        return;
    TFileObject& r = *documents_[std::size_t(i)].record;
    SourceEditor& e = *w_.editor;
    e.showDocument(r.text);
    e.clearBookmarks();
    const int lines = std::max(1, e.lineCountOfText());
    for (int b = 0; b < 10; ++b) {
        auto [column, line] = r.bookmarks[std::size_t(b)];
        if (line >= 1 && line <= lines)
            e.setBookmark(b, column, line);
    }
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
    emit documentShown(qpath(w_.currentFileName));
    w_.UpdateCaption();
}

void TDocuments::forgetHighlighting()
{
    w_.setStatusText(0, QString());
    w_.proposalWords.clear();
    emit documentsClosed();
}

void TDocuments::CloseCurrentDocument()
{
    const int i = IndexOf(w_.currentFileName);
    if (i < 0)
        return;
    SourceEditor::Document doc = documents_[std::size_t(i)].record->text;
    documents_.erase(documents_.begin() + i);
    w_.editor->releaseDocument(doc); // the editor is left with an empty document
    w_.currentFileName.clear();
    w_.UpdateCaption();
    forgetHighlighting();
    RebuildWindowMenu();
}

void TDocuments::ReleaseAll()
{
    for (auto& entry : documents_)
        w_.editor->releaseDocument(entry.record->text);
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
    QMenu* menu = w_.menu(QStringLiteral("Window1"));
    menu->clear();
    for (std::size_t i = 0; i < documents_.size(); ++i) {
        const std::string& path = documents_[i].path;
        const std::string ext = lowerExtension(path);
        auto known = std::find(w_.iconExtensions.begin(), w_.iconExtensions.end(), ext);
        std::size_t iconIndex = std::size_t(known - w_.iconExtensions.begin());
        if (known == w_.iconExtensions.end()) {
            windowImages_.push_back(iconForExtension(ext));
            w_.iconExtensions.push_back(ext);
            iconIndex = w_.iconExtensions.size() - 1;
        }
        const QString caption = QStringLiteral("&") + QChar(char16_t(65 + i)) + QStringLiteral(" ")
            + QString::fromLocal8Bit(fileNameOf(path).c_str());
        QAction* item = menu->addAction(windowImages_[iconIndex], caption);
        item->setData(int(i));
        connect(
            item, &QAction::triggered, this, [this, tag = int(i)] { w_.runCommand([&] { WindowItemClick(tag); }); });
    }
}

void TDocuments::WindowItemClick(int tag)
{
    if (tag < 0 || std::size_t(tag) >= documents_.size())
        return;
    StoreCurrentDocument();
    w_.currentFileName = documents_[std::size_t(tag)].path;
    ShowCurrentDocument();
}

void TDocuments::WriteEditorTo(const std::string& path)
{
    vopStrings::WriteFileText(path, w_.editor->textBytes());
}

std::optional<std::string> TDocuments::ExecuteOpenDialog1()
{
    FileDialogRequest request;
    request.title = "Open";
    request.folder = dialogFolder_.empty() ? folderOf(w_.currentFileName) : dialogFolder_;
    auto chosen = w_.dialogs().openFileName(request);
    if (chosen)
        dialogFolder_ = folderOf(*chosen);
    return chosen;
}

std::optional<std::string> TDocuments::ExecuteSaveDialog1()
{
    FileDialogRequest request;
    request.title = "Save As";
    request.folder = w_.currentFileName.empty() ? dialogFolder_ : folderOf(w_.currentFileName);
    return w_.dialogs().saveFileName(request);
}

void TDocuments::Open1Click()
{
    if (auto chosen = ExecuteOpenDialog1())
        OpenDocument(*chosen);
}

void TDocuments::Save1Click()
{
    if (w_.currentFileName.empty()) {
        SaveAs1Click();
        return;
    }
    WriteEditorTo(w_.currentFileName);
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
    if (std::filesystem::exists(path, ec)
        && w_.dialogs().confirm("Do you want to overwrite the existing file?") != DialogAnswer::Yes)
        return;
    dialogFolder_ = folderOf(path);
    StoreCurrentDocument();
    WriteEditorTo(path);
    w_.currentFileName = path;
    AddDocument();
    if (vopStrings::FindFromNoCase(w_.appFolder + "scripts/", path, 1) > 0)
        emit scriptListStale();
    emit fileListStale();
}

void TDocuments::Close1Click()
{
    if (w_.dialogs().confirm("Do you want to save the current file?") == DialogAnswer::Yes)
        Save1Click();
    CloseCurrentDocument();
    w_.editor->setFocus();
}

void TDocuments::CloseAll1Click()
{
    if (w_.dialogs().confirm("Are you sure you want to close all files without saving?") != DialogAnswer::Yes)
        return;
    w_.currentFileName.clear();
    w_.editor->showEmptyDocument();
    w_.UpdateCaption();
    CloseAllDocuments();
    w_.editor->setFocus();
}

void TDocuments::editorDropFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    OpenDocument(QFileInfo(paths.first()).absoluteFilePath().toLocal8Bit().toStdString());
}

bool TDocuments::editorDragOver(const QMimeData* data)
{
    const std::string source = DragData::SourceOf(data);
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
        w_.editor->replaceSelectionBytes(DragData::TextOf(data));
    }
}
