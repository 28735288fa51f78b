// Member calls per second of the program's script object, in one run:
//  - editor.Append 100,000 times into an empty document;
//  - editor.Lines(i) read over a 100,000-line document;
// each against the same number of calls of an empty method of a class the
// script defines itself (the engine's own cost of a call), all timed inside
// the program around the run, best of 3. The loop alone is timed too and
// taken off, so that the ratios compare the calls themselves.
// Usage: bench_scripting [calls]
#include "platform/browser/WebBrowser.h"
#include "platform/dialogs/UnattendedUserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "scripting/ScriptHost.h"
#include "shell/QuorvelF.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double timeRun(TQuorvelF& w, const std::string& script, const std::string& document)
{
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        w.editor().setTextBytes(document);
        const auto start = Clock::now();
        w.scripting->RunScriptText(script, false);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    WebBrowser::prepareApplication();
    QApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const std::string n = std::to_string(calls);

    QTemporaryDir folder;
    // The program keeps its lists in the application folder's `user` folder.
    QDir(folder.path()).mkpath(QStringLiteral("user"));
    StartOptions options;
    options.appFolder = folder.path().toStdString() + "/";
    options.settingsFile = options.appFolder + "bench.ini";
    UnattendedUserDialogs dialogs;
    TQuorvelF w(options, dialogs);
    w.startWithoutShowing();

    std::string lines;
    lines.reserve(std::size_t(calls) * 16);
    for (int i = 0; i < calls; ++i)
        lines += "line number " + std::to_string(i) + "\r\n";

    const std::string classDef
        = "Class Probe\nSub M(v)\nEnd Sub\nFunction F(i)\nEnd Function\nEnd Class\nSet c = New Probe\n";
    const double loop = timeRun(w, "For i = 0 To " + n + " - 1\nNext\n", {});
    const double method = timeRun(w, classDef + "For i = 0 To " + n + " - 1\nc.M \"line\"\nNext\n", {});
    const double function = timeRun(w, classDef + "For i = 0 To " + n + " - 1\ns = c.F(i)\nNext\n", {});
    const double append = timeRun(w, "For i = 0 To " + n + " - 1\neditor.Append \"line\"\nNext\n", {});
    const double read = timeRun(w, "For i = 0 To " + n + " - 1\ns = editor.Lines(i)\nNext\n", lines);

    const auto perSecond = [&](double t) { return calls / t; };
    const auto callCost = [&](double t) { return std::max(t - loop, 1e-9); };
    std::printf("calls: %d (best of 3 runs each)\n", calls);
    std::printf("empty loop                 %8.3f s\n", loop);
    std::printf("script method c.M \"line\"   %8.3f s  %12.0f calls/s\n", method, perSecond(method));
    std::printf("script function c.F(i)     %8.3f s  %12.0f calls/s\n", function, perSecond(function));
    std::printf("editor.Append \"line\"       %8.3f s  %12.0f calls/s\n", append, perSecond(append));
    std::printf("editor.Lines(i)            %8.3f s  %12.0f calls/s\n", read, perSecond(read));
    std::printf("ratio Append / method call:   %.2f (loop taken off: %.2f; target <= 3)\n", append / method,
        callCost(append) / callCost(method));
    std::printf("ratio Lines(i) / function call: %.2f (loop taken off: %.2f; target <= 3)\n", read / function,
        callCost(read) / callCost(function));
    w.finish();
    return 0;
}
