#pragma once
// The main window: menus, tool bars, the splitter and the two page controls,
// the editor and the status bar. It composes the subsystems, which see it only
// as their Workbench, and wires them to each other.
#include "base/UserLists.h"
#include "base/Workbench.h"
#include "shell/ComfortSettings.h"
#include "shell/FormIni.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QSplitter;
class QTabWidget;
class QToolBar;

class TBrowserTab;
class EditorComfort;
class TDocumentSafety;
class TDocumentTabs;
class TSessionFile;
class TEditorOptions;
class TFilePanel;
class TFolderSearch;
class TImageTab;
class TLibraries;
class THighlighting;
class TEncodingStatus;
class TModelPanel;
class TPrinting;
class TScriptHost;
class TSearchTools;
class TTextHelpers;
class TTypingAids;
class TTypeLibraryViewerF;
class TZADEdoF;

struct StartOptions {
    std::string appFolder; // ends with "/"
    std::string settingsFile; // the executable's name with ".ini", in the application folder
    std::vector<std::string> arguments; // command-line arguments after the program name
    // The program a user runs asks about unsaved documents when it closes and
    // keeps recovery files; script runs, tests and benchmarks do neither
    // unless they say so.
    bool askOnExit = false;
    bool recovery = false;
    // Reopening the documents of the last run, and keeping them for the next.
    bool session = false;
};

class TQuorvelF : public QMainWindow, public Workbench {
    Q_OBJECT
public:
    TQuorvelF(StartOptions options, UserDialogs& dialogs, QWidget* parent = nullptr);
    ~TQuorvelF() override;

    // --- the workbench the subsystems use ---
    QAction* action(const QString& name) const override;
    QMenu* menu(const QString& name) const override;
    void bindCommand(const QString& name, std::function<void()> handler) override;
    void runCommand(const std::function<void()>& handler) override;
    void attachPopup(QWidget* owner, const QString& menuName) override;
    UserDialogs& dialogs() override { return *dialogs_; }
    void setStatusText(int panel, const QString& text) override;
    QString statusText(int panel) const override;
    void repaintStatus() override;
    void addStatusWidget(QWidget* widget) override;
    SourceEditor& editor() const override { return *editor_; }
    TDocuments& docs() const override { return *docs_; }
    SearchTexts& searchTexts() override { return searchTexts_; }
    void ShowEditor() override;
    bool editorPageShown() const override;
    std::string EditorText() const override;
    void PutText(const std::string& text) override;
    void showPage(QWidget* page) override;
    bool isPageShown(const QWidget* page) const override;
    QWidget& mainWindow() override { return *this; }
    const std::string& appFolder() const override { return options_.appFolder; }

    void UpdateCaption();
    const TqzFormIni& ini() const { return ini_; }
    THighlighting& highlighting() { return *highlighting_; }
    TDocumentSafety& safety() { return *safety_; }
    void OpenDocument(const std::string& path);
    // The editor font size in points, as stored in "fontsize".
    int editorFontSize() const;
    void setEditorFontSize(int points);

    // Runs FormClose and FormDestroy once, whichever way the program ends.
    void finish();
    // Closes the window for a signal or the end of the desktop session: from
    // now on failures go to standard error, since nobody may be there to
    // answer a message box.
    void closeUnattended();
    // What showing the window does first (the document of the command line),
    // for a run that never shows it; without a document the editor starts
    // empty and the last file stays the last file.
    void startWithoutShowing();

    // --- the window's own controls ---
    QToolBar* ToolBar1 = nullptr;
    QSplitter* Splitter5 = nullptr;
    QTabWidget* book = nullptr; // left: the panels
    QTabWidget* Rbook = nullptr; // right: editor, browser, picture
    QWidget* editortab = nullptr;

    // --- the subsystems ---
    std::unique_ptr<TFilePanel> filePanel;
    // Search and replace over the folder tree of the file panel.
    std::unique_ptr<TFolderSearch> folderSearch;
    // Search and replace in the editor, by text and by regular expression.
    std::unique_ptr<TSearchTools> searchTools;
    std::unique_ptr<TBrowserTab> browserTab;
    // The models tab: model list, model tree and LoadModelText.
    std::unique_ptr<TModelPanel> modelPanel;
    // The zaRada object, the script engine and the debug output window.
    std::unique_ptr<TScriptHost> scripting;
    // Code fragments, copy box, colours, user menu and favourites.
    std::unique_ptr<TLibraries> libraries;
    // The HTML and text helpers; proposals, aliases and templates.
    std::unique_ptr<TTextHelpers> textHelpers;
    std::unique_ptr<TTypingAids> typingAids;
    // The Images page: the picture and the Graphics menu.
    std::unique_ptr<TImageTab> imageTab;
    // A side window, created hidden at start-up.
    TTypeLibraryViewerF* TypeLibraryViewerF = nullptr;
    // The XML tree editor, a side window created hidden at start-up.
    TZADEdoF* ZADEdoF = nullptr;
    // Page setup, print preview, printing and the HTML and RTF exports.
    std::unique_ptr<TPrinting> printing;
    // Folding, matching brackets and tags, several carets, auto-close.
    EditorComfort* comfort = nullptr;
    // The open documents as tabs above the editor; none when turned off.
    TDocumentTabs* documentTabs = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void readCodePage();
    void createSafety();
    void createComfort();
    bool keepsSession() const;
    void createSubsystems();
    void wireSubsystems();
    void addPages();
    void About1Click();
    void EditBar1Click();

    void writeSettings();
    void buildLayout();
    void buildMenus();
    void buildToolBar();
    void buildPopups();
    void buildOwnPages();
    void giveMenuKeysPrecedence();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut);

    StartOptions options_;
    UserDialogs* dialogs_;
    std::unique_ptr<UserDialogs> unattendedDialogs_;
    TqzFormIni ini_;
    SourceEditor* editor_ = nullptr;
    TDocuments* docs_ = nullptr;
    TEditorOptions* editorOptions_ = nullptr;
    THighlighting* highlighting_ = nullptr;
    TEncodingStatus* encodingStatus_ = nullptr;
    TDocumentSafety* safety_ = nullptr;
    QLabel* statusPanels_[2] = { nullptr, nullptr };
    std::map<QString, QAction*> actions_;
    std::map<QString, QMenu*> menus_;
    std::string baseCaption_;
    SearchTexts searchTexts_;

    // Where the colour picker goes on the tool bar: before this separator.
    QAction* colourSlot_ = nullptr;
    // The window's own lists in the user folder.
    TUserListFiles userLists_ { *this };

    // The last file of the settings, opened when the window is first shown.
    std::string lastFile_;
    bool shown_ = false;
    std::string unopenedLastFile_;
    ComfortChoice comfortChoice_;
    std::unique_ptr<TSessionFile> session_;
    bool closed_ = false;
    bool destroyed_ = false;
};
