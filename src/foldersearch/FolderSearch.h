#pragma once
// Search and replace across a folder tree: the list of extensions that takes
// part, the found list, the "Find and Replace" window and the two commands of
// the folder list. The walk, the reading and the writing run beside the
// user-interface thread; the status bar shows their progress and can stop them.
#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QProgressBar;
class QTimer;
class QToolButton;
class QWidget;
class TFindReplaceF;
class TvopPathListBox;
class Workbench;

namespace foldersearch {
class OpenPaths;
class TFolderRun;
struct FolderJob;
struct FolderProgress;
} // namespace foldersearch

class TFolderSearch : public QObject {
    Q_OBJECT
public:
    explicit TFolderSearch(Workbench& workbench);
    ~TFolderSearch() override;

    // The comma-separated extensions (without their dots) of the files a walk
    // over a folder tree takes; not kept between runs of the program.
    std::string searchExtensions = "htm,html,asp,inc";
    // The folder the last search started at; the found list shows paths without it.
    std::string foundRoot;
    // The files found (rewritten) by the last run, full paths; the file panel places it.
    TvopPathListBox* FoundBox = nullptr;
    TFindReplaceF* FindReplaceF = nullptr;

    // --- links to the file panel and the browser ---
    std::function<std::string()> currentFolder;
    std::function<bool(const std::string&)> isMediaFile;
    std::function<void(const std::string&)> showMediaFile;
    // --- link to the editor's search: finds the search text in a file just opened ---
    std::function<void()> findInOpenedFile;

    void ExtractExtensions1Click();
    void FindText1Click();
    void FindandReplaceText1Click();
    void FoundBoxDblClick();

    bool running() const { return run_ != nullptr; }
    // Stops a run after the files in hand (the Cancel button, Escape).
    void cancelRun();
    // Waits until the run ends and shows its end, as the window's timer would.
    void waitForRun();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFoundBox();
    void buildRunBar();
    void startRun(const foldersearch::FolderJob& job);
    void replaceInOpenDocuments(foldersearch::FolderJob& job);
    // The run's replacement made in the open document at `index`.
    void replaceInDocument(int index);
    // Files opened while the run replaced: their documents take the change.
    void takeOverFromRun(const std::vector<std::string>& paths);
    void followOpenFiles();
    void pollRun();
    void showProgress(const foldersearch::FolderProgress& progress);
    void endRun();

    Workbench& w_;
    std::unique_ptr<foldersearch::TFolderRun> run_;
    bool replacing_ = false;
    std::string sought_, replacement_;
    bool caseSensitive_ = false;
    // Files that were closed again before their documents could take the change.
    std::vector<std::string> leftUnchanged_;
    std::shared_ptr<foldersearch::OpenPaths> openPaths_;
    std::string opening_; // the file being read into a new document, if any
    // What a replacement changed in documents open in the editor.
    struct {
        std::size_t replacements = 0;
        std::size_t files = 0;
    } openReplaced_;
    QWidget* runBar_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* cancel_ = nullptr;
    QTimer* poll_ = nullptr;
};
