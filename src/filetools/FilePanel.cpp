#include "filetools/FilePanel.h"

#include "filetools/vopFileListBox.h"
#include "filetools/vopStrings.h"
#include "platform/dialogs/UserDialogs.h"
#include "shell/Documents.h"
#include "shell/QuorvelError.h"
#include "shell/QuorvelF.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QStatusBar>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isExistingFile(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The name without its last extension: "archive.tar.gz" gives "archive.tar".
std::string withoutExtension(const std::string& name)
{
    return name.substr(0, name.size() - vopStrings::ExtractFileExt(name).size());
}

} // namespace

TFilePanel::TFilePanel(TQuorvelF& window)
    : window_(window)
    , zipper_(window.dialogs())
{
    TQuorvelF& w = window_;
    QObject::connect(w.DriveComboBox1, &TvopDriveComboBox::placeChosen, w.DirectoryListBox1,
        [&w](const std::string& folder) { w.DirectoryListBox1->setDirectory(folder); });
    QObject::connect(w.DirectoryListBox1, &TvopDirectoryListBox::directoryChanged, w.filebox, [&w] {
        w.filebox->setDirectory(w.DirectoryListBox1->Directory());
        w.DriveComboBox1->showFolder(w.DirectoryListBox1->Directory());
    });
    QObject::connect(w.filebox, &QListWidget::itemDoubleClicked, w.filebox,
        [this] { window_.runCommand([this] { fileboxDblClick(); }); });
    // The folder list follows the document in the editor; written files show at once.
    QObject::connect(&w.docs(), &TDocuments::documentShown, w.DirectoryListBox1, [&w](const QString& path) {
        const std::string p = QStringToPath(path);
        const std::size_t slash = p.rfind('/');
        if (slash != std::string::npos)
            w.DirectoryListBox1->setDirectory(slash == 0 ? "/" : p.substr(0, slash));
    });
    QObject::connect(&w.docs(), &TDocuments::fileListStale, w.filebox, [&w] { w.filebox->Update(); });
    QObject::connect(&w.docs(), &TDocuments::scriptListStale, w.scriptbox, [&w] { w.scriptbox->Update(); });
    if (QMenu* filepop = w.menu(QStringLiteral("filepop")))
        QObject::connect(filepop, &QMenu::aboutToShow, filepop, [this] { filepopPopup(); });

    // The folder list starts where the program was started, as a file dialog does.
    w.DirectoryListBox1->setDirectory(QStringToPath(QDir::currentPath()));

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
    };
    for (const auto& [name, handler] : commands)
        w.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
}

std::string TFilePanel::CurrentDirectory() const
{
    return window_.DirectoryListBox1->Directory();
}

bool TFilePanel::isMediaFile(const std::string& path) const
{
    const std::string ext = vopStrings::LowerCase(vopStrings::ExtractFileExt(path));
    for (const std::string& m : window_.mediaExtensions)
        if (vopStrings::SameText(m, ext))
            return true;
    return false;
}

bool TFilePanel::hasFocusedFile() const
{
    return window_.filebox->currentItem() != nullptr;
}

void TFilePanel::fileboxDblClick()
{
    // Media files belong to the Browser tab, which shows them once it exists.
    const std::string path = window_.filebox->FileName();
    if (!isExistingFile(path) || isMediaFile(path))
        return;
    window_.OpenDocument(path);
}

void TFilePanel::filepopPopup()
{
    if (QAction* a = window_.action(QStringLiteral("SendtoZADEdo1")))
        a->setVisible(vopStrings::LowerCase(vopStrings::ExtractFileExt(window_.filebox->FileName())) == ".xml");
}

void TFilePanel::Delete1Click()
{
    const std::string path = window_.filebox->FileName();
    if (!isExistingFile(path))
        return;
    if (window_.dialogs().confirm("Are you sure you want to delete " + path + "?") == DialogAnswer::No)
        return;
    const bool deleted = ::unlink(path.c_str()) == 0;
    window_.filebox->Update();
    if (!deleted)
        throw QuorvelError("Cannot delete file " + path);
}

void TFilePanel::listSelected(bool withFolder)
{
    TvopFileListBox& box = *window_.filebox;
    if (box.count() == 0)
        return;
    std::string text;
    for (int row = 0; row < box.count(); ++row)
        if (box.item(row)->isSelected())
            text += (withFolder ? box.itemPath(row) : box.itemName(row)) + "\r\n";
    window_.PutText(text);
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
    const std::string name = window_.filebox->focusedName();
    window_.PutText("<a href=\"" + name + "\">" + withoutExtension(name) + "</a>");
}

void TFilePanel::InsertasHTMLImage1Click()
{
    if (!hasFocusedFile())
        return;
    window_.PutText("<img src=\"" + window_.filebox->focusedName() + "\">");
}

void TFilePanel::ListFileNames2Click()
{
    std::vector<std::string> files;
    vopStrings::CollectFiles(CurrentDirectory(), files);
    window_.PutText(vopStrings::JoinLines(files));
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
    window_.PutText(vopStrings::ListAnchorNames(window_.filebox->FileName()));
}

void TFilePanel::ExtractLinks1Click()
{
    window_.PutText(vopStrings::ListLinkTargets(window_.filebox->FileName()));
}

void TFilePanel::extractFromTree(const char* attribute, bool countDown)
{
    std::vector<std::string>& files = window_.searchFiles;
    files.clear();
    vopStrings::CollectFiles(CurrentDirectory(), files);
    vopStrings::KeepExtensions(window_.searchExtensions, files);
    if (files.empty())
        return;
    // The count-down is drawn at once, as often as the eye can follow; a path
    // that would be gone before it was drawn is not set at all.
    QElapsedTimer sinceShown;
    sinceShown.start();
    bool first = true;
    const std::string output
        = vopStrings::ListTagAttributesOfFiles(files, attribute, [&](std::size_t left, const std::string& path) {
              if (!first && left > 1 && sinceShown.elapsed() < 40)
                  return;
              first = false;
              sinceShown.restart();
              const QString shown = PathToQString(path);
              if (countDown) {
                  window_.setStatusText(1, QString::number(left) + QStringLiteral(": ") + shown);
                  window_.statusBar()->repaint();
              } else {
                  window_.setStatusText(1, shown);
              }
          });
    window_.setStatusText(1, QString());
    window_.PutText(output);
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
    window_.filebox->Update();
}

void TFilePanel::ExtractZIPs1Click()
{
    if (hasFocusedFile())
        window_.PutText(zipper_.ExtractZIPs(window_.filebox->FileName()));
}

void TFilePanel::CreateZIPPER1Click()
{
    if (hasFocusedFile() && zipper_.CreateZIPPER(window_.filebox->FileName()))
        window_.filebox->Update();
}

void TFilePanel::UpdateParent1Click()
{
    if (hasFocusedFile() && zipper_.UpdateFromZipper(window_.filebox->FileName()))
        window_.filebox->Update();
}

void TFilePanel::Createengversion1Click()
{
    if (hasFocusedFile() && zipper_.CreateEngVersion(window_.filebox->FileName()))
        window_.filebox->Update();
}

void TFilePanel::ZIPTag1Click()
{
    const std::string opening = vopStrings::NextZipTag(window_.EditorText());
    window_.PutText(opening + window_.editor->selectedBytes() + vopStrings::ZipClosingTag(opening));
}
