#pragma once
#include "base/Documents.h"
#include "base/vopFileListBox.h"
#include "browser/BrowserTab.h"
#include "filetools/FilePanel.h"
#include "foldersearch/FolderSearch.h"
#include "platform/browser/WebBrowser.h"
#include "platform/editor/SourceEditor.h"
#include "scripting/ScriptHost.h"
#include "shell/Highlighting.h"
#include "shell/QuorvelF.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUserDialogs.h"
#include "support/TempDir.h"
#include "typeinfo/ModelPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace testsupport {

// A control of the window by the name the program gives it ("copybox").
template <typename Control = QWidget> Control* control(QWidget& window, const char* name)
{
    auto* c = window.findChild<Control*>(QString::fromLatin1(name));
    if (!c)
        throw std::logic_error(std::string("no control ") + name);
    return c;
}

// A temporary application folder with a "user" folder, and a main window on it
// that asks its questions of `dialogs`. start() creates and shows the window;
// stop() closes and destroys it, which writes the settings and lists.
class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture();
    ~MainWindowFixture() override;

    TQuorvelF& start(std::vector<std::string> arguments = {});
    void stop();
    std::string settingsFile() const { return app.file("quorvel6.ini"); }

    TempDir app;
    ScriptedUserDialogs dialogs;
    // As the program a user runs: asking about unsaved documents on exit, and
    // keeping recovery files. Tests turn them on before start().
    bool askOnExit = false;
    bool recovery = false;
    // Reopening the last documents at start and keeping them at exit.
    bool session = false;
    std::unique_ptr<TQuorvelF> window;
};

} // namespace testsupport
