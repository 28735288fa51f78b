#pragma once
// The main window: it owns the shared state of the run and composes the
// subsystems; its controls carry the names the rest of the program uses.
#include "filetools/vopFileListBox.h"
#include "platform/editor/SourceEditor.h"
#include "shell/FormIni.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;

class TDocuments;
class TEditorOptions;
class THighlighting;
class TFilePanel;
class TBrowserTab;
class WebBrowser;
class TModelPanel;
class TTypeLibraryViewerF;
class TScriptHost;
class UserDialogs;

struct StartOptions {
    std::string appFolder; // ends with "/"
    std::string settingsFile; // the executable's name with ".ini", in the application folder
    std::vector<std::string> arguments; // command-line arguments after the program name
};

class TQuorvelF : public QMainWindow {
    Q_OBJECT
public:
    TQuorvelF(StartOptions options, UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TQuorvelF() override;

    // --- shared state (lives from FormCreate to FormDestroy) ---
    std::string appFolder;
    std::string currentFileName;
    std::string baseCaption;
    std::vector<std::string> iconExtensions;
    std::vector<std::string> highlighterMap;
    std::vector<std::string> proposalWords;
    std::vector<std::string> objectAliases;
    std::vector<std::string> searchFiles;
    std::string searchExtensions;
    std::vector<std::string> mediaExtensions;
    std::vector<std::string> favouriteFolders;
    std::vector<std::string> favouriteFiles;
    int seamlessDepth = 0, buttonizeDepth = 0, buttonizeWeight = 0, mosaicSize = 0, gaussianDepth = 0, twistDepth = 0,
        fishEyeDepth = 0, posterizeDepth = 0, solarizeDepth = 0;

    // --- operations other parts call ---
    void UpdateCaption();
    void ShowEditor();
    // The editor's whole text as bytes, every line ended by CR LF.
    std::string EditorText() const;
    // Puts a text into the editor: it replaces the selection as one undoable
    // step (or goes in at the caret), then the editor is shown and focused.
    void PutText(const std::string& text);
    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;
    UserDialogs& dialogs() { return dialogs_; }
    const TqzFormIni& ini() const { return ini_; }
    // The path of a user data file: the application folder and a relative path.
    std::string userPath(const std::string& relative) const { return appFolder + relative; }

    // The open documents and their commands.
    TDocuments& docs() { return *docs_; }
    THighlighting& highlighting() { return *highlighting_; }
    void OpenDocument(const std::string& path);

    // The editor font size in points, as stored in "fontsize".
    int editorFontSize() const;
    void setEditorFontSize(int points);

    // A menu item or tool button command by its object name ("Open1", "btnopen").
    QAction* action(const QString& name) const;
    // Gives a command its handler and enables it. A failing handler's
    // QuorvelError goes to the application's error report.
    void bindCommand(const QString& name, std::function<void()> handler);
    // Runs a handler under the application's error report.
    void runCommand(const std::function<void()>& handler);
    QMenu* menu(const QString& name) const;

    // Runs FormClose and FormDestroy once, whichever way the program ends.
    void finish();
    // What showing the window does first (the document of the command line),
    // for a run that never shows it; without a document the editor starts
    // empty and the last file stays the last file.
    void startWithoutShowing();

    // --- controls (names as the rest of the program knows them) ---
    QToolBar* ToolBar1 = nullptr;
    QTabWidget* book = nullptr;
    QSplitter* Splitter5 = nullptr;
    QTabWidget* Rbook = nullptr;
    QWidget* filestab = nullptr;
    QWidget* codetab = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* modeltab = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* globetab = nullptr;
    TvopDriveComboBox* DriveComboBox1 = nullptr;
    TvopDirectoryListBox* DirectoryListBox1 = nullptr;
    TvopFileListBox* filebox = nullptr;
    TvopPathListBox* FoundBox = nullptr;
    QComboBox* codesections = nullptr;
    QListWidget* codebox = nullptr;
    QListWidget* copybox = nullptr;
    TvopFileListBox* scriptbox = nullptr;
    TvopFileListBox* modellist = nullptr;
    QTreeWidget* modeltree = nullptr;
    QListWidget* colorbox = nullptr;
    TvopFileListBox* sidebars = nullptr;
    WebBrowser* sidebar = nullptr;
    QWidget* editortab = nullptr;
    QWidget* browsertab = nullptr;
    QWidget* TabSheet3 = nullptr;
    SourceEditor* editor = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QLineEdit* edURL = nullptr;
    WebBrowser* browser = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QToolButton* colpick = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QToolButton* btnfolders = nullptr;
    // Pop-up menus by name ("editpop", "filepop", ...).
    std::map<QString, QMenu*> popups;

    // --- subsystems ---
    std::unique_ptr<TFilePanel> filePanel;
    std::unique_ptr<TBrowserTab> browserTab;
    // The models tab: model list, model tree and LoadModelText.
    std::unique_ptr<TModelPanel> modelPanel;
    // The zaRada object, the script engine and the debug output window.
    std::unique_ptr<TScriptHost> scripting;

    // The colour dialog starts at the colour chosen last.
    QColor colorDialogColor = Qt::black;

    // --- side windows, created hidden at start-up ---
    TTypeLibraryViewerF* TypeLibraryViewerF = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();

    std::vector<std::string> loadUserList(const std::string& relative);
    void buildLayout();
    void buildMenus();
    void buildToolBar();
    void buildPopups();
    QWidget* buildFilesTab();
    QWidget* buildCodeTab();
    QWidget* buildBrowserTab();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut);

    StartOptions options_;
    TDocuments* docs_ = nullptr;
    TEditorOptions* editorOptions_ = nullptr;
    THighlighting* highlighting_ = nullptr;
    UserDialogs& dialogs_;
    TqzFormIni ini_;
    QLabel* statusPanels_[2] = { nullptr, nullptr };
    std::map<QString, QAction*> actions_;
    std::map<QString, QMenu*> menus_;
    bool shown_ = false;
    std::string unopenedLastFile_;
    bool closed_ = false;
    bool destroyed_ = false;
};
