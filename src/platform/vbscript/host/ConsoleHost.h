// The console script host: the WScript object and the console's MsgBox and
// InputBox.
#pragma once

#include <string>
#include <vector>

#include "platform/vbscript/Engine.h"

namespace vbs::host {

// Thrown by WScript.Quit to end the run with an exit code.
struct QuitRequest {
    int code;
};

class ConsoleHost : public Host {
public:
    int msgBox(const std::string& prompt, int buttons, const std::string& title) override;
    std::string inputBox(
        const std::string& prompt, const std::string& title, const std::string& defaultText, bool& cancelled) override;
};

// The WScript object for a script at `fullName` with its arguments.
automation::Ref<automation::Dispatch> makeWScript(const std::string& fullName, std::vector<std::string> args);

// Runs the console host; returns the process exit code.
int runConsoleHost(int argc, char** argv);

} // namespace vbs::host
