#pragma once
// The type library viewer: a window that shows a type library as a tree and
// saves that tree as a model file. Created hidden at start-up, kept to the end.
#include "platform/typelib/TypeLib.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QStatusBar;
class QTreeWidget;
class Workbench;

class TTypeLibraryViewerF : public QMainWindow {
    Q_OBJECT
public:
    // Made hidden; "Type Library Viewer" of the Tools menu shows it.
    explicit TTypeLibraryViewerF(Workbench& workbench);

    void ImportTypeLibrary1Click();
    ~TTypeLibraryViewerF() override;

    // Loads the library of the file and shows it; on failure the tree keeps
    // showing the library before. Throws QuorvelError.
    void OpenLibrary(const std::string& path);
    // Writes the tree as a model file; the name's extension becomes ".txt".
    void SaveModelTo(const std::string& chosen);

    void FileOpen1Click();
    void SaveModel1Click();
    void FileExit1Click();

    QTreeWidget* treeTI = nullptr;
    QStatusBar* StatusBar1 = nullptr;

private:
    void FormCreate();
    void FormDestroy();
    void RebuildTree();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& keys,
        void (TTypeLibraryViewerF::*handler)());

    Workbench& w_;
    std::shared_ptr<typelib::TypeLibrary> library_;
};
