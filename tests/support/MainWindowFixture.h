#pragma once
#include "shell/QuorvelF.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUserDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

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
    std::unique_ptr<TQuorvelF> window;
};

} // namespace testsupport
