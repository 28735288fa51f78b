#pragma once
// The file panel's controls: a list of the files of one folder with the
// desktop's icons, a folder list and a drive box. Paths are byte strings with
// "/" as delimiter; a folder is named without a final "/" except the root.
#include "base/Paths.h"

class QFileSystemWatcher;

#include <QComboBox>
#include <QIcon>
#include <QListWidget>

#include <map>
#include <string>
#include <vector>

// The files of one folder (hidden ones and anything that is not a file left
// out), sorted by name, each with the icon the desktop gives its extension.
// The icon of an extension is fetched once, for the first file met with it, and
// kept for the life of the box.
class TvopFileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TvopFileListBox(QWidget* parent = nullptr);

    const std::string& Directory() const { return directory_; }
    // Lists the folder's files; a folder that cannot be read lists none.
    void setDirectory(const std::string& folder);
    // Names matching this pattern ("*.vbs", "*.htm*"; letters of either case)
    // are listed; empty lists every file.
    void setMask(const std::string& mask);
    // Reads the folder again, keeping the selection of the names still there.
    // A change on disk does this by itself.
    void Update();
    // Selects the file of the path (and only it) when the list shows it.
    void selectPath(const std::string& path);

    // The folder and the name of the focused item when that item is selected;
    // empty otherwise.
    std::string FileName() const;
    // The item's name (bytes as the folder holds them) and full path.
    std::string itemName(int row) const;
    std::string itemPath(int row) const;
    // The name of the focused item, selected or not; empty when none.
    std::string focusedName() const;
    std::vector<std::string> selectedNames() const;

    // The extensions met so far, in the order their icons were fetched.
    const std::vector<std::string>& iconExtensions() const { return extensions_; }

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

private:
    QIcon iconFor(const std::string& name, const std::string& path);

    std::string directory_;
    QFileSystemWatcher* watcher_ = nullptr;
    std::string mask_;
    std::vector<std::string> extensions_;
    std::vector<QIcon> icons_;
    std::map<QString, QIcon> typeIcons_;
};

// The folders from the root down to the current one, each indented one step
// more, followed by the current folder's sub-folders. Activating an entry
// (double-click or Enter) makes it the current folder.
class TvopDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TvopDirectoryListBox(QWidget* parent = nullptr);

    const std::string& Directory() const { return directory_; }
    // Shows this folder; a path that is no folder leaves the list as it is.
    void setDirectory(const std::string& folder);
    // The folder an entry stands for.
    std::string entryPath(int row) const;
    // Lists the sub-folders again; a change on disk does this by itself.
    void Update();

signals:
    void directoryChanged();

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

private:
    void fill();
    std::string directory_;
    QFileSystemWatcher* watcher_ = nullptr;
};

// A list whose items are full paths (the found files). Its items can be dragged
// to the program's controls, carrying the focused item's path, and to other
// programs as files.
class TvopPathListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TvopPathListBox(QWidget* parent = nullptr);
    // The path of the focused item; empty when there is none.
    std::string focusedPath() const;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

// The places a folder walk starts from on Linux: the root, the home folder and
// the mounted volumes the user can reach. Choosing one moves the folder list.
class TvopDriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TvopDriveComboBox(QWidget* parent = nullptr);
    // Lists the places again.
    void Update();
    // Shows the place that holds the folder (the longest one that does).
    void showFolder(const std::string& folder);
    std::string placePath(int index) const;

signals:
    void placeChosen(const std::string& folder);
};
