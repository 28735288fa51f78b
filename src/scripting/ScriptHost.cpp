#include "scripting/ScriptHost.h"

#include "base/Documents.h"
#include "base/PageParts.h"
#include "base/Paths.h"
#include "base/Workbench.h"
#include "base/vopFileListBox.h"
#include "base/vopStrings.h"
#include "platform/automation/Creation.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "platform/text/CodePages.h"
#include "scripting/RebolF.h"
#include "scripting/zaRada.h"

#include <QApplication>

namespace {

std::string describe(const vbs::ScriptError& e)
{
    std::string text = e.description;
    if (e.line > 0)
        text += "\n\nLine " + std::to_string(e.line) + ", column " + std::to_string(e.column);
    return text;
}

// The object that CreateObject("Quorvel.zaRada") gives inside the program: the
// one the host made, for as long as it lives.
TScriptHost* liveHost = nullptr;

} // namespace

TScriptError::TScriptError(const vbs::ScriptError& e)
    : QuorvelError(describe(e))
    , error(e)
{
}

std::function<std::unique_ptr<vbs::Engine>()> TScriptHost::engineFactory
    = [] { return std::make_unique<vbs::Engine>(); };

TScriptHost::TScriptHost(Workbench& workbench)
    : w_(workbench)
{
    scriptbox = pageparts::named<TvopFileListBox>("scriptbox", "Scripts");
    TabSheet2 = pageparts::column("TabSheet2", { scriptbox });
    scriptbox->setMask("*.vbs");
    scriptbox->setDirectory(w_.userPath("scripts"));
    RebolF = new TRebolF(&w_.mainWindow());
    editorObject = automation::Ref<TzaRada>(new TzaRada(w_, *this));
    try {
        scriptEngine = engineFactory();
    } catch (const std::exception&) {
        w_.dialogs().showError("Unable to initialize the script engine, scripting can not be used");
    }
    if (scriptEngine)
        scriptEngine->setHost(this);
    liveHost = this;
    automation::registerClass(zarada::kProgId, [] {
        if (!liveHost || !liveHost->editorObject)
            throw automation::Error(429);
        return automation::Ref<automation::Dispatch>(liveHost->editorObject);
    });

    w_.bindCommand(QStringLiteral("RunScript1"), [this] { RunScript1Click(); });
    w_.bindCommand(QStringLiteral("RunfromEditor1"), [this] { RunfromEditor1Click(); });
    w_.bindCommand(QStringLiteral("ASPReportLine1"), [this] { ASPReportLine1Click(); });
    w_.bindCommand(QStringLiteral("SelectQuickScript1"), [this] { SelectQuickScript1Click(); });
    w_.bindCommand(QStringLiteral("ScriptBox1"), [this] { ScriptBox1Click(); });
    connect(
        scriptbox, &QListWidget::itemDoubleClicked, this, [this] { w_.runCommand([this] { scriptboxDblClick(); }); });
    // A script saved into the scripts folder shows in the list at once.
    connect(&w_.docs(), &TDocuments::scriptListStale, scriptbox, [this] { scriptbox->Update(); });
}

TScriptHost::~TScriptHost()
{
    release();
    if (liveHost == this)
        liveHost = nullptr;
}

void TScriptHost::release()
{
    if (editorObject)
        editorObject->detach();
    editorObject = {};
    scriptEngine.reset();
}

void TScriptHost::setHeadless(std::function<void(const std::string&)> echo)
{
    headless_ = true;
    echo_ = std::move(echo);
}

void TScriptHost::RunScriptText(const std::string& text, bool returnFocus)
{
    if (!scriptEngine)
        throw QuorvelError("The script engine is not available, scripting can not be used");
    // A script that shows a dialog lets the user start another one; the engine
    // runs one script at a time.
    if (running_)
        throw QuorvelError("A script is already running");
    running_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done { running_ };

    scriptEngine->setLanguage("VBScript");
    scriptEngine->reset();
    scriptEngine->setTimeout(10000);
    scriptEngine->addObject("editor", automation::Ref<automation::Dispatch>(editorObject), false);
    try {
        // The cursor says a script is running until it ends, however it ends.
        pageparts::BusyCursor busy(Qt::BusyCursor);
        scriptEngine->executeStatement(text);
    } catch (const vbs::ScriptError& e) {
        editorObject->flushAppends();
        throw TScriptError(e);
    }
    editorObject->flushAppends();
    if (returnFocus) {
        QWidget& window = w_.mainWindow();
        window.raise();
        window.activateWindow();
        // The keys go where they went before the run: to the editor when it
        // is in view, not to the window's frame.
        if (w_.editorPageShown())
            w_.editor().setFocus();
        else
            window.setFocus();
        // The script's output stays in view above the window it returns to.
        if (RebolF->isVisible())
            RebolF->raise();
    }
}

void TScriptHost::runFileIfExists(const std::string& path, bool returnFocus)
{
    if (path.empty() || !paths::IsFile(path))
        return;
    RunScriptText(ReadScriptFile(path), returnFocus);
}

std::string TScriptHost::ReadScriptFile(const std::string& path) const
{
    return codepage::DecodeSource(vopStrings::ReadFileText(path), w_.editor().legacyCodePage());
}

void TScriptHost::RunNamedScript(const std::string& name)
{
    runFileIfExists(w_.userPath("scripts/" + name), false);
}

std::string TScriptHost::askForScript(const std::string& title)
{
    FileDialogRequest request;
    request.title = title;
    request.folder = w_.userPath("scripts");
    request.filter = "VBScript Files (*.vbs)";
    return w_.dialogs().openFileName(request).value_or(std::string());
}

void TScriptHost::RunScript1Click()
{
    runFileIfExists(askForScript("Select Script to Run"), false);
}

void TScriptHost::RunfromEditor1Click()
{
    std::string text = w_.editor().selectedBytes();
    if (text.empty())
        text = w_.EditorText();
    RunScriptText(text, true);
}

void TScriptHost::ASPReportLine1Click()
{
    if (!quickScript.empty())
        RunScriptText(quickScript, false);
}

void TScriptHost::SelectQuickScript1Click()
{
    const std::string path = askForScript("Select Quick Script");
    if (!path.empty() && paths::IsFile(path))
        quickScript = ReadScriptFile(path);
}

void TScriptHost::scriptboxDblClick()
{
    runFileIfExists(scriptbox->FileName(), false);
}

void TScriptHost::ScriptBox1Click()
{
    scriptbox->Update();
}

void TScriptHost::showDebugWindow()
{
    if (headless_)
        return;
    RebolF->show();
    RebolF->raise();
}

void TScriptHost::AddDebugLine(const std::string& text)
{
    RebolF->SynMemo1->appendLine(text);
    if (echo_)
        echo_(text);
    showDebugWindow();
}

void TScriptHost::ClearDebugOutput()
{
    RebolF->SynMemo1->setTextBytes({});
    showDebugWindow();
}

void TScriptHost::bringForward(bool browser)
{
    if (!headless_) {
        w_.mainWindow().raise();
        w_.mainWindow().activateWindow();
    }
    if (!browser)
        w_.ShowEditor();
    else if (links.showBrowser)
        links.showBrowser();
}

int TScriptHost::msgBox(const std::string& prompt, int buttons, const std::string&)
{
    editorObject->flushAppends();
    enum { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };
    switch (buttons & 7) {
    case 1: // OK and Cancel
        return w_.dialogs().confirm(prompt) == DialogAnswer::Yes ? vbOK : vbCancel;
    case 3: // Yes, No and Cancel
        switch (w_.dialogs().confirm(prompt, true)) {
        case DialogAnswer::Yes:
            return vbYes;
        case DialogAnswer::No:
            return vbNo;
        default:
            return vbCancel;
        }
    case 4: // Yes and No
        return w_.dialogs().confirm(prompt) == DialogAnswer::Yes ? vbYes : vbNo;
    default:
        w_.dialogs().showMessage(prompt);
        return vbOK;
    }
}

std::string TScriptHost::inputBox(
    const std::string& prompt, const std::string& title, const std::string& defaultText, bool& cancelled)
{
    editorObject->flushAppends();
    auto answer = w_.dialogs().inputBox(title.empty() ? std::string("Quorvel 6") : title, prompt, defaultText);
    cancelled = !answer;
    return answer.value_or(std::string());
}
