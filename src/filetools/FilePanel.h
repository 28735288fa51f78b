#pragma once
// The file panel of the main window: the drive box, the folder list and the
// file list linked together, and the commands of their pop-up menus.
#include "filetools/ZipperCommands.h"

#include <string>

class TQuorvelF;

class TFilePanel {
public:
    explicit TFilePanel(TQuorvelF& window);

    // The folder list's current folder.
    std::string CurrentDirectory() const;
    // A file whose lower-case extension is one of `mediaExtensions`.
    bool isMediaFile(const std::string& path) const;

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

private:
    void listSelected(bool withFolder);
    void extractFromTree(const char* attribute, bool countDown);
    bool hasFocusedFile() const;

    TQuorvelF& window_;
    zipper::TZipperCommands zipper_;
};
