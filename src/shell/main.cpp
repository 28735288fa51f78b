#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/QtUserDialogs.h"
#include "shell/AppFolder.h"
#include "shell/QuorvelF.h"
#include "shell/QuorvelError.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

// The application's error report for failures that escape a command handler.
class QuorvelApplication : public QApplication {
public:
    using QApplication::QApplication;
    UserDialogs* dialogs = nullptr;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            if (dialogs)
                dialogs->showError(e.what());
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    WebBrowser::prepareApplication();
    QuorvelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel 6"));
    QApplication::setDesktopFileName(QStringLiteral("quorvel6"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("quorvel6"),
                                                 QIcon::fromTheme(QStringLiteral("accessories-text-editor"))));

    const QString exe = QCoreApplication::applicationFilePath();
    const std::string exePath = QFile::encodeName(exe).toStdString();
    StartOptions options;
    options.appFolder = DetermineAppFolder(exePath);
    options.settingsFile = options.appFolder + QFile::encodeName(QFileInfo(exe).completeBaseName()).toStdString() + ".ini";
    for (int i = 1; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);

    QtUserDialogs dialogs(QStringLiteral("Quorvel 6"));
    app.dialogs = &dialogs;
    auto* window = new TQuorvelF(options, dialogs);
    dialogs.setParentWindow(window);

    // Ending by a signal or by the end of the desktop session goes through the
    // normal close, so that settings and lists are written.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
            char c;
            [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
            window->close();
            QCoreApplication::quit();
        });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window, [window](QSessionManager&) { window->close(); });

    window->show();
    const int code = app.exec();
    window->finish();
    delete window;
    return code;
}
