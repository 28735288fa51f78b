#pragma once
// Scripting on the main window: the one zaRada object, the script engine, the
// commands that run scripts and the debug output window they write to.
#include "platform/automation/Dispatch.h"
#include "platform/vbscript/Engine.h"
#include "shell/QuorvelError.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class TQuorvelF;
class TRebolF;
class TzaRada;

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
    explicit TScriptHost(TQuorvelF& window);
    ~TScriptHost() override;

    // How the engine is made; tests replace it to see start-up without one.
    static std::function<std::unique_ptr<vbs::Engine>()> engineFactory;

    automation::Ref<TzaRada> editorObject;
    std::unique_ptr<vbs::Engine> scriptEngine;
    std::string quickScript;
    TRebolF* RebolF = nullptr;

    // Runs `text` with a freshly reset engine and "editor"; TScriptError when
    // the script fails.
    void RunScriptText(const std::string& text, bool returnFocus);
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
    void ypeInfo1Click();

private:
    int msgBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::string inputBox(
        const std::string& prompt, const std::string& title, const std::string& defaultText, bool& cancelled) override;
    std::string askForScript(const std::string& title);
    void runFileIfExists(const std::string& path, bool returnFocus);
    void showDebugWindow();

    TQuorvelF& w_;
    bool running_ = false;
    bool headless_ = false;
    std::function<void(const std::string&)> echo_;
};
