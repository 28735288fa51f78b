#pragma once
// The file panel: the drive box, the folder list and the file list linked
// together on the "Files" page, and the commands of their pop-up menus. The
// folder search's found list is placed below them.
#include "filetools/ZipperCommands.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QSplitter;
class QWidget;
class TvopDirectoryListBox;
class TvopDriveComboBox;
class TvopFileListBox;
class Workbench;

class TFilePanel : public QObject {
    Q_OBJECT
public:
    explicit TFilePanel(Workbench& workbench);

    // The folder list's current folder.
    std::string CurrentDirectory() const;
    // The file list's selected file; empty when none is selected.
    std::string SelectedFile() const;
    // A file whose lower-case extension is one of `mediaExtensions`.
    bool isMediaFile(const std::string& path) const;

    // The page and its controls.
    QWidget* filestab = nullptr;
    TvopDriveComboBox* DriveComboBox1 = nullptr;
    TvopDirectoryListBox* DirectoryListBox1 = nullptr;
    TvopFileListBox* filebox = nullptr;
    // Puts the list of found files at the bottom of the page.
    void placeFoundList(QWidget* list);

    // Extensions of the files the browser shows (user/mediafiles.txt).
    std::vector<std::string> mediaExtensions;
    // The files of the last walk over the folder tree or of the thumbnails page.
    std::vector<std::string> searchFiles;
    // The extensions a walk over the folder tree keeps (the folder search's list).
    std::function<std::string()> searchExtensions;
    // Shows a page the program wrote to `file` (whose text is `page`) in the browser.
    std::function<void(const std::string& file, const std::string& page)> showGeneratedPage;

    void fileboxClick();
    void fileboxDblClick();
    void filepopPopup();
    void Delete1Click();
    void ListFileNames1Click();
    void ListFileNameslong1Click();
    void InsertasHyperlink1Click();
    void InsertasHTMLImage1Click();
    void ListFileNames2Click();
    void SetReadOnlyFlag1Click();
    void ClearReadOnlyFlag1Click();
    void ExtractAnchors1Click();
    void ExtractLinks1Click();
    void ExtractAnchors2Click();
    void ExtractLinks2Click();
    void FileBox1Click();
    void ExtractZIPs1Click();
    void CreateZIPPER1Click();
    void UpdateParent1Click();
    void Createengversion1Click();
    void ZIPTag1Click();
    void ShowImageThumbnails1Click();

signals:
    // A media file was clicked in the file list (showPage: double-clicked):
    // the browser shows it, and on a double-click its page comes forward.
    void mediaFileChosen(const QString& path, bool showPage);

private:
    void buildPage();
    void listSelected(bool withFolder);
    void extractFromTree(const char* attribute, bool countDown);
    bool hasFocusedFile() const;
    std::string selectedMediaFile() const;

    Workbench& w_;
    QSplitter* lists_ = nullptr;
    zipper::TZipperCommands zipper_;
};
