#include "filetools/FilePanel.h"

#include "base/Documents.h"
#include "base/PageParts.h"
#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/Workbench.h"
#include "base/vopFileListBox.h"
#include "base/vopStrings.h"
#include "filetools/Thumbnails.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

// The name without its last extension: "archive.tar.gz" gives "archive.tar".
std::string withoutExtension(const std::string& name)
{
    return name.substr(0, name.size() - paths::ExtractFileExt(name).size());
}

// The time the eye needs to read a path of the count-down, in milliseconds.
constexpr int kProgressInterval = 40;

// The designed heights of the page's lists, in pixels.
constexpr int kFolderListHeight = 120;
constexpr int kFileListHeight = 240;
constexpr int kFoundListHeight = 77;
constexpr int kFoundListLeast = 30;

} // namespace

TFilePanel::TFilePanel(Workbench& workbench)
    : w_(workbench)
    , zipper_(workbench.dialogs())
{
    buildPage();
    connect(DriveComboBox1, &TvopDriveComboBox::placeChosen, DirectoryListBox1,
        [this](const std::string& folder) { DirectoryListBox1->setDirectory(folder); });
    connect(DirectoryListBox1, &TvopDirectoryListBox::directoryChanged, filebox, [this] {
        filebox->setDirectory(DirectoryListBox1->Directory());
        DriveComboBox1->showFolder(DirectoryListBox1->Directory());
    });
    connect(filebox, &QListWidget::itemClicked, this, [this] { w_.runCommand([this] { fileboxClick(); }); });
    connect(filebox, &QListWidget::itemDoubleClicked, this, [this] { w_.runCommand([this] { fileboxDblClick(); }); });
    // The folder list follows the document in the editor; written files show at once.
    connect(&w_.docs(), &TDocuments::documentShown, DirectoryListBox1, [this](const QString& path) {
        const std::string p = QStringToPath(path);
        if (p.find('/') == std::string::npos)
            return;
        DirectoryListBox1->setDirectory(paths::ExtractFileDir(p));
        filebox->selectPath(p);
    });
    connect(&w_.docs(), &TDocuments::fileListStale, filebox, [this] { filebox->Update(); });
    if (QMenu* filepop = w_.menu(QStringLiteral("filepop")))
        connect(filepop, &QMenu::aboutToShow, filepop, [this] { filepopPopup(); });

    // The folder list starts where the program was started, as a file dialog does.
    DirectoryListBox1->setDirectory(QStringToPath(QDir::currentPath()));

    const std::pair<const char*, void (TFilePanel::*)()> commands[] = {
        { "Delete1", &TFilePanel::Delete1Click },
        { "ListFileNames1", &TFilePanel::ListFileNames1Click },
        { "ListFileNameslong1", &TFilePanel::ListFileNameslong1Click },
        { "InsertasHyperlink1", &TFilePanel::InsertasHyperlink1Click },
        { "InsertasHTMLImage1", &TFilePanel::InsertasHTMLImage1Click },
        { "ListFileNames2", &TFilePanel::ListFileNames2Click },
        { "SetReadOnlyFlag1", &TFilePanel::SetReadOnlyFlag1Click },
        { "ClearReadOnlyFlag1", &TFilePanel::ClearReadOnlyFlag1Click },
        { "ExtractAnchors1", &TFilePanel::ExtractAnchors1Click },
        { "ExtractLinks1", &TFilePanel::ExtractLinks1Click },
        { "ExtractAnchors2", &TFilePanel::ExtractAnchors2Click },
        { "ExtractLinks2", &TFilePanel::ExtractLinks2Click },
        { "FileBox1", &TFilePanel::FileBox1Click },
        { "ExtractZIPs1", &TFilePanel::ExtractZIPs1Click },
        { "CreateZIPPER1", &TFilePanel::CreateZIPPER1Click },
        { "UpdateParent1", &TFilePanel::UpdateParent1Click },
        { "Createengversion1", &TFilePanel::Createengversion1Click },
        { "ZIPTag1", &TFilePanel::ZIPTag1Click },
        { "ShowImageThumbnails1", &TFilePanel::ShowImageThumbnails1Click },
    };
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
}

void TFilePanel::buildPage()
{
    using namespace pageparts;
    DriveComboBox1 = named<TvopDriveComboBox>("DriveComboBox1");
    DirectoryListBox1 = named<TvopDirectoryListBox>("DirectoryListBox1", "Directories");
    DirectoryListBox1->setMinimumHeight(40);
    filebox = named<TvopFileListBox>("filebox", "Files");
    filebox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lists_ = verticalSplit({ DirectoryListBox1, filebox }, { kFolderListHeight, kFileListHeight });
    filestab = column("filestab", { DriveComboBox1, lists_ });
    w_.attachPopup(filebox, QStringLiteral("filepop"));
    w_.attachPopup(DirectoryListBox1, QStringLiteral("dirpop"));
}

void TFilePanel::placeFoundList(QWidget* list)
{
    list->setMinimumHeight(kFoundListLeast);
    lists_->addWidget(list);
    lists_->setSizes({ kFolderListHeight, kFileListHeight, kFoundListHeight });
}

std::string TFilePanel::CurrentDirectory() const
{
    return DirectoryListBox1->Directory();
}

bool TFilePanel::isMediaFile(const std::string& path) const
{
    const std::string ext = vopStrings::LowerCase(vopStrings::ExtractFileExt(path));
    for (const std::string& m : mediaExtensions)
        if (vopStrings::SameText(m, ext))
            return true;
    return false;
}

bool TFilePanel::hasFocusedFile() const
{
    return filebox->currentItem() != nullptr;
}

std::string TFilePanel::SelectedFile() const
{
    return filebox->FileName();
}

std::string TFilePanel::selectedMediaFile() const
{
    const std::string path = filebox->FileName();
    return paths::IsFile(path) && isMediaFile(path) ? path : std::string();
}

void TFilePanel::fileboxClick()
{
    const std::string media = selectedMediaFile();
    if (!media.empty())
        emit mediaFileChosen(PathToQString(media), false);
}

void TFilePanel::fileboxDblClick()
{
    // Media files belong to the Browser page; the others are opened as documents.
    const std::string path = filebox->FileName();
    if (!paths::IsFile(path))
        return;
    if (isMediaFile(path))
        emit mediaFileChosen(PathToQString(path), true);
    else
        w_.docs().OpenDocument(path);
}

void TFilePanel::filepopPopup()
{
    if (QAction* a = w_.action(QStringLiteral("SendtoZADEdo1")))
        a->setVisible(vopStrings::LowerCase(vopStrings::ExtractFileExt(filebox->FileName())) == ".xml");
}

void TFilePanel::Delete1Click()
{
    const std::string path = filebox->FileName();
    if (!paths::IsFile(path))
        return;
    if (w_.dialogs().confirm("Are you sure you want to delete " + path + "?") == DialogAnswer::No)
        return;
    const bool deleted = ::unlink(path.c_str()) == 0;
    filebox->Update();
    if (!deleted)
        throw QuorvelError("Cannot delete file " + path);
}

void TFilePanel::listSelected(bool withFolder)
{
    TvopFileListBox& box = *filebox;
    if (box.count() == 0)
        return;
    std::string text;
    for (int row = 0; row < box.count(); ++row)
        if (box.item(row)->isSelected())
            text += (withFolder ? box.itemPath(row) : box.itemName(row)) + "\r\n";
    w_.PutText(text);
}

void TFilePanel::ListFileNames1Click()
{
    listSelected(false);
}

void TFilePanel::ListFileNameslong1Click()
{
    listSelected(true);
}

void TFilePanel::InsertasHyperlink1Click()
{
    if (!hasFocusedFile())
        return;
    const std::string name = filebox->focusedName();
    w_.PutText("<a href=\"" + name + "\">" + withoutExtension(name) + "</a>");
}

void TFilePanel::InsertasHTMLImage1Click()
{
    if (!hasFocusedFile())
        return;
    w_.PutText("<img src=\"" + filebox->focusedName() + "\">");
}

void TFilePanel::ListFileNames2Click()
{
    std::vector<std::string> files;
    vopStrings::CollectFiles(CurrentDirectory(), files);
    w_.PutText(vopStrings::JoinLines(files));
}

void TFilePanel::SetReadOnlyFlag1Click()
{
    vopStrings::SetReadOnlyTree(CurrentDirectory(), true);
}

void TFilePanel::ClearReadOnlyFlag1Click()
{
    vopStrings::SetReadOnlyTree(CurrentDirectory(), false);
}

void TFilePanel::ExtractAnchors1Click()
{
    w_.PutText(vopStrings::ListAnchorNames(filebox->FileName()));
}

void TFilePanel::ExtractLinks1Click()
{
    w_.PutText(vopStrings::ListLinkTargets(filebox->FileName()));
}

void TFilePanel::extractFromTree(const char* attribute, bool countDown)
{
    std::vector<std::string>& files = searchFiles;
    files.clear();
    vopStrings::CollectFiles(CurrentDirectory(), files);
    vopStrings::KeepExtensions(searchExtensions(), files);
    if (files.empty())
        return;
    // The count-down is drawn at once, as often as the eye can follow; a path
    // that would be gone before it was drawn is not set at all.
    QElapsedTimer sinceShown;
    sinceShown.start();
    bool first = true;
    const std::string output
        = vopStrings::ListTagAttributesOfFiles(files, attribute, [&](std::size_t left, const std::string& path) {
              if (!first && left > 1 && sinceShown.elapsed() < kProgressInterval)
                  return;
              first = false;
              sinceShown.restart();
              const QString shown = PathToQString(path);
              if (countDown) {
                  w_.setStatusText(1, QString::number(left) + QStringLiteral(": ") + shown);
                  w_.repaintStatus();
              } else {
                  w_.setStatusText(1, shown);
              }
          });
    w_.setStatusText(1, QString());
    w_.PutText(output);
}

void TFilePanel::ExtractAnchors2Click()
{
    extractFromTree("name", false);
}

void TFilePanel::ExtractLinks2Click()
{
    extractFromTree("href", true);
}

void TFilePanel::FileBox1Click()
{
    filebox->Update();
}

void TFilePanel::ExtractZIPs1Click()
{
    if (hasFocusedFile())
        w_.PutText(zipper_.ExtractZIPs(filebox->FileName()));
}

void TFilePanel::CreateZIPPER1Click()
{
    if (hasFocusedFile() && zipper_.CreateZIPPER(filebox->FileName()))
        filebox->Update();
}

void TFilePanel::UpdateParent1Click()
{
    if (hasFocusedFile() && zipper_.UpdateFromZipper(filebox->FileName()))
        filebox->Update();
}

void TFilePanel::Createengversion1Click()
{
    if (hasFocusedFile() && zipper_.CreateEngVersion(filebox->FileName()))
        filebox->Update();
}

void TFilePanel::ZIPTag1Click()
{
    const std::string opening = vopStrings::NextZipTag(w_.EditorText());
    w_.PutText(opening + w_.editor().selectedBytes() + vopStrings::ZipClosingTag(opening));
}

void TFilePanel::ShowImageThumbnails1Click()
{
    if (filebox->count() == 0)
        return;
    const std::string folder = filebox->Directory();
    searchFiles.clear();
    for (int row = 0; row < filebox->count(); ++row)
        if (thumbnails::isPicture(filebox->itemName(row)))
            searchFiles.push_back(filebox->itemPath(row));
    if (searchFiles.empty())
        throw QuorvelError("There are no image files to display in the selected directory");
    const std::string page = thumbnails::page(folder, searchFiles);
    const std::string file = w_.userPath("temp.html");
    vopStrings::WriteFileText(file, page);
    if (showGeneratedPage)
        showGeneratedPage(file, page);
}
