#pragma once
// What a subsystem may use of the window that composes it: commands by name,
// the questions to the user, the status bar, the editor and the documents,
// the two page controls and the application folder. Subsystems never see the
// window itself, so each can be built and tested on its own.
#include <QString>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QWidget;
class SourceEditor;
class TDocuments;
class UserDialogs;

// The one search text and replacement text, shared by the editor's search and
// the search over folder trees: each offers what the other used last.
struct SearchTexts {
    std::string searchText;
    std::string replaceText;
};

class Workbench {
public:
    virtual ~Workbench() = default;

    // --- commands: the window's menu list declares them, disabled ---
    // A menu item or tool button command by its object name ("Open1", "btnopen").
    virtual QAction* action(const QString& name) const = 0;
    // A menu or pop-up menu by its object name ("Window1", "filepop").
    virtual QMenu* menu(const QString& name) const = 0;
    // Gives a command its handler and enables it; a name has one handler, so
    // a second binding is refused. A failing handler's QuorvelError goes to
    // the application's error report.
    virtual void bindCommand(const QString& name, std::function<void()> handler) = 0;
    // Runs a handler under the application's error report.
    virtual void runCommand(const std::function<void()>& handler) = 0;
    // The named pop-up menu opens on a right click over the control.
    virtual void attachPopup(QWidget* owner, const QString& menuName) = 0;

    // --- the user ---
    virtual UserDialogs& dialogs() = 0;
    // Status panel 0 (the highlighter) and 1 (positions, progress, links).
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual QString statusText(int panel) const = 0;
    // Draws the status bar at once, for progress inside a long command.
    virtual void repaintStatus() = 0;
    // A subsystem's own control at the right of the status bar (the progress of
    // a long run); the subsystem shows and hides it.
    virtual void addStatusWidget(QWidget* widget) = 0;

    // --- the editor and its documents ---
    virtual SourceEditor& editor() const = 0;
    virtual TDocuments& docs() const = 0;
    virtual SearchTexts& searchTexts() = 0;
    // Shows the editor page and focuses the editor.
    virtual void ShowEditor() = 0;
    virtual bool editorPageShown() const = 0;
    // The editor's whole text as bytes, every line ended by CR LF.
    virtual std::string EditorText() const = 0;
    // Puts a text into the editor: it replaces the selection as one undoable
    // step (or goes in at the caret), then the editor is shown and focused.
    virtual void PutText(const std::string& text) = 0;

    // --- pages: a subsystem's page on either page control ---
    virtual void showPage(QWidget* page) = 0;
    virtual bool isPageShown(const QWidget* page) const = 0;
    // The main window: parent of side windows, brought forward by scripts.
    virtual QWidget& mainWindow() = 0;

    // --- the application folder, ending with "/" ---
    virtual const std::string& appFolder() const = 0;
    // The path of a user data file: the application folder and a relative path.
    std::string userPath(const std::string& relative) const { return appFolder() + relative; }
};
