#pragma once
// Scripting on the main window: the one zaRada object, the script engine, the
// commands that run scripts and the debug output window they write to.
#include "base/QuorvelError.h"
#include "platform/automation/Dispatch.h"
#include "platform/vbscript/Engine.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class PictureCanvas;
class QWidget;
class TRebolF;
class TvopFileListBox;
class TzaRada;
class Workbench;

// What scripts reach beyond the editor and the documents; the window wires
// these to the subsystems that own them. One not wired fails as a member that
// is not available.
struct ScriptLinks {
    std::function<void(const std::string& address)> navigate;
    std::function<void(const std::string& text)> setBrowserText;
    std::function<void()> showBrowser;
    std::function<std::string()> selectedFolder;
    std::function<std::string()> selectedFile;
    std::function<void(const std::string& text)> loadModel;
    // The highlighter of a file extension (".htm").
    std::function<void(const std::string& extension)> highlighter;
    // The picture of the Images page, which the drawing members work on.
    PictureCanvas* picture = nullptr;
};

// A script ended with an error; the message holds the engine's description
// and where the script was.
class TScriptError : public QuorvelError {
public:
    explicit TScriptError(const vbs::ScriptError& e);
    vbs::ScriptError error;
};

class TScriptHost : public QObject, private vbs::Host {
    Q_OBJECT
public:
    // Creates the object, then the engine; an engine that cannot be made is
    // reported and the program goes on without scripting.
    explicit TScriptHost(Workbench& workbench);
    ~TScriptHost() override;

    // How the engine is made; tests replace it to see start-up without one.
    static std::function<std::unique_ptr<vbs::Engine>()> engineFactory;

    // The scripts page and its list of the scripts folder.
    QWidget* TabSheet2 = nullptr;
    TvopFileListBox* scriptbox = nullptr;
    ScriptLinks links;

    automation::Ref<TzaRada> editorObject;
    std::unique_ptr<vbs::Engine> scriptEngine;
    std::string quickScript;
    TRebolF* RebolF = nullptr;

    // Runs `text` with a freshly reset engine and "editor"; TScriptError when
    // the script fails.
    void RunScriptText(const std::string& text, bool returnFocus);
    // A script file's text as the engine reads it: UTF-8, or decoded from
    // UTF-16 or the editor's legacy code page as the editor would show it.
    std::string ReadScriptFile(const std::string& path) const;
    // Runs "scripts/<name>" of the application folder when it exists.
    void RunNamedScript(const std::string& name);
    void AddDebugLine(const std::string& text);
    void ClearDebugOutput();
    // Brings the program forward with the editor, or the browser, focused.
    void bringForward(bool browser);
    // Releases the object and the engine when the window closes.
    void release();

    // For runs from the command line: the window stays hidden and debug lines
    // go to `echo` as well.
    void setHeadless(std::function<void(const std::string&)> echo);

    void RunScript1Click();
    void RunfromEditor1Click();
    void ASPReportLine1Click();
    void SelectQuickScript1Click();
    void scriptboxDblClick();
    void ScriptBox1Click();

private:
    int msgBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::string inputBox(
        const std::string& prompt, const std::string& title, const std::string& defaultText, bool& cancelled) override;
    std::string askForScript(const std::string& title);
    void runFileIfExists(const std::string& path, bool returnFocus);
    void showDebugWindow();

    Workbench& w_;
    bool running_ = false;
    bool headless_ = false;
    std::function<void(const std::string&)> echo_;
};
