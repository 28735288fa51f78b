#include "base/Documents.h"
#include "base/Paths.h"
#include "base/QuorvelError.h"
#include "base/vopStrings.h"
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/QtUserDialogs.h"
#include "platform/dialogs/UnattendedUserDialogs.h"
#include "scripting/ScriptHost.h"
#include "shell/AppFolder.h"
#include "shell/QuorvelF.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The exit code of a script run that did not start: no script named, or a
// document it cannot open.
constexpr int kCannotStart = 2;

int signalPipe[2] = { -1, -1 };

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

// quorvel6 --run-script FILE.vbs [DOCUMENT]: the program runs a script on
// its hidden window and ends, so that files can be edited in batches.
struct ScriptRun {
    bool wanted = false;
    std::string script;
};

ScriptRun scriptRunOf(int argc, char** argv)
{
    ScriptRun run;
    if (argc >= 2 && std::string(argv[1]) == "--run-script") {
        run.wanted = true;
        if (argc >= 3)
            run.script = argv[2];
    }
    return run;
}

// A batch edit of a document that cannot be opened would edit nothing and
// end as if it had worked; it does not run. Returns the error, empty when the
// document (if any) is a file that may be opened.
std::string documentError(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || paths::IsFile(arguments.front()))
        return {};
    try {
        vopStrings::ReadFileText(arguments.front());
    } catch (const std::exception& e) {
        return e.what();
    }
    return "Cannot open file " + arguments.front();
}

int runScript(TQuorvelF& window, const std::string& file, bool withDocument)
{
    window.scripting->setHeadless([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });
    window.startWithoutShowing();
    // The document could not be read: the error is reported already.
    if (withDocument && window.docs().currentFileName().empty())
        return kCannotStart;
    int code = 0;
    try {
        window.scripting->RunScriptText(window.scripting->ReadScriptFile(file), false);
    } catch (const TScriptError& e) {
        std::fprintf(stderr, "%s(%d, %d) %s: %s\n", file.c_str(), e.error.line, e.error.column, e.error.source.c_str(),
            e.error.description.c_str());
        code = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
        code = 1;
    }
    // Pages and lists may still have work queued; let it finish before the
    // normal close writes the settings.
    QCoreApplication::processEvents();
    window.close();
    window.finish();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    const ScriptRun scriptRun = scriptRunOf(argc, argv);
    if (scriptRun.wanted) {
        if (scriptRun.script.empty()) {
            std::fputs("Usage: quorvel6 --run-script FILE.vbs [DOCUMENT]\n", stderr);
            return kCannotStart;
        }
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Standard error carries the script's error; the toolkit's notes about
        // the missing display would only hide it.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        });
    }
    WebBrowser::prepareApplication();
    QuorvelApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel 6"));
    QApplication::setDesktopFileName(QStringLiteral("quorvel6"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("quorvel6"), QIcon::fromTheme(QStringLiteral("accessories-text-editor"))));

    const QString exe = QCoreApplication::applicationFilePath();
    const std::string exePath = QStringToPath(exe);
    StartOptions options;
    options.appFolder = DetermineAppFolder(exePath);
    options.settingsFile = options.appFolder + QStringToPath(QFileInfo(exe).completeBaseName()) + ".ini";
    for (int i = scriptRun.wanted ? 3 : 1; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);

    if (scriptRun.wanted) {
        if (const std::string error = documentError(options.arguments); !error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return kCannotStart;
        }
        UnattendedUserDialogs unattended;
        app.dialogs = &unattended;
        TQuorvelF window(options, unattended);
        return runScript(window, scriptRun.script, !options.arguments.empty());
    }

    options.askOnExit = true;
    options.recovery = true;
    options.session = true;
    QtUserDialogs dialogs(QStringLiteral("Quorvel 6"));
    app.dialogs = &dialogs;
    auto* window = new TQuorvelF(options, dialogs);
    dialogs.setParentWindow(window);

    // Ending by a signal or by the end of the desktop session goes through the
    // normal close, so that settings and lists are written; its failures go to
    // standard error, where no message box can keep the program from ending.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, window, [window, &app] {
            char c;
            [[maybe_unused]] auto n = ::read(signalPipe[0], &c, 1);
            window->closeUnattended();
            app.dialogs = &window->dialogs();
            QCoreApplication::quit();
        });
        struct sigaction sa { };
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window, [window, &app](QSessionManager&) {
        window->closeUnattended();
        app.dialogs = &window->dialogs();
    });

    window->show();
    const int code = app.exec();
    window->finish();
    delete window;
    return code;
}
