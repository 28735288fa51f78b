#include "support/MainWindowFixture.h"

#include <QApplication>

namespace testsupport {

MainWindowFixture::MainWindowFixture()
{
    app.mkdir("user");
}

MainWindowFixture::~MainWindowFixture()
{
    stop();
}

TQuorvelF& MainWindowFixture::start(std::vector<std::string> arguments)
{
    StartOptions options;
    options.appFolder = app.path();
    options.settingsFile = settingsFile();
    options.arguments = std::move(arguments);
    options.askOnExit = askOnExit;
    options.recovery = recovery;
    options.session = session;
    window = std::make_unique<TQuorvelF>(options, dialogs);
    window->show();
    QApplication::processEvents();
    return *window;
}

void MainWindowFixture::stop()
{
    if (!window)
        return;
    window->close();
    window.reset();
}

} // namespace testsupport
