#pragma once
// The "Code Fragments" page: named fragments in sections, kept in
// user/code.ini, and below them the copy box of text pieces kept from run to
// run in user/copybox.txt.
#include <QObject>

#include <string>
#include <vector>

class QComboBox;
class QMimeData;
class QWidget;
class TInsertList;
class Workbench;

namespace libraries {

// A multi-line text as one line: each CR LF becomes "~~".
std::string EncodeLines(std::string text);
// And back: each "~~" becomes CR LF.
std::string DecodeLines(std::string text);

} // namespace libraries

class TCodeLibrary : public QObject {
    Q_OBJECT
public:
    explicit TCodeLibrary(Workbench& workbench);

    // The library file, user/code.ini.
    std::string codeFile() const;
    // The section names into codesections; none when there is no file.
    void LoadCodeSections();
    // The fragments of a section into codebox; none when there is no such section.
    void LoadCodeSection(const std::string& section);
    // Writes codebox as the selected section; nothing when none is selected.
    void SaveCodeSection();
    // Start-up: the sections, and the first one's fragments.
    void loadLibrary();

    // The copy box's lines, as user/copybox.txt holds them.
    void setCopyLines(const std::vector<std::string>& lines);
    std::vector<std::string> copyLines() const;

    QWidget* codetab = nullptr;
    QComboBox* codesections = nullptr;
    TInsertList* codebox = nullptr;
    TInsertList* copybox = nullptr;

    void codesectionsChange();
    void Add4Click();
    void codeboxDblClick();
    void AddCode1Click();
    void UpdateCode1Click();
    void DeleteCode1Click();
    void Rename1Click();
    void Code1Click();
    bool copyboxDragOver(const QObject* source) const;
    void copyboxDragDrop();
    void copyboxDblClick();
    void Delete4Click();

private:
    void buildPage();
    std::string selectedSection() const;
    // The selected fragment's row, or -1.
    int selectedFragment() const;
    std::string fragmentLine(int row) const;
    void setFragmentLine(int row, const std::string& line);
    // A name typed for a fragment, trimmed as the file will keep it; fails on
    // one the file could not keep.
    std::string checkedName(const std::string& typed) const;

    Workbench& w_;
};
