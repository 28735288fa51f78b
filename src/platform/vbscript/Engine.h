// The VBScript engine as a host sees it: the operations of a script control.
//
//   vbs::Engine engine;
//   engine.setLanguage("VBScript");
//   engine.reset();
//   engine.setTimeout(10000);
//   engine.addObject("editor", editorObject, false);
//   try {
//       engine.executeStatement(text);
//   } catch (const vbs::ScriptError& e) {
//       // e.description, e.number, e.line, e.column, e.source
//   }
//
// Everything runs synchronously on the calling thread; the host's objects
// (implementations of automation::Dispatch) are called back on that thread.
// Strings are UTF-8: Len, Mid, InStr and the like count characters (code
// points); AscW and ChrW use Unicode; bytes that are not valid UTF-8 count as
// one character each and are kept unchanged.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/Dispatch.h"

namespace vbs {

// Services a host offers to scripts (MsgBox, InputBox). The defaults do
// nothing and return empty answers.
class Host {
public:
    virtual ~Host() = default;
    // MsgBox: returns the button pressed (vbOK = 1).
    virtual int msgBox(const std::string& prompt, int buttons, const std::string& title);
    // InputBox: returns the text entered; `cancelled` when none.
    virtual std::string inputBox(
        const std::string& prompt, const std::string& title, const std::string& defaultText, bool& cancelled);
};

// A script error returned to the caller.
struct ScriptError : automation::Error {
    explicit ScriptError(const automation::Error& e)
        : automation::Error(e)
    {
    }
};

// The text of the time-out error (number kTimeoutError).
constexpr int32_t kTimeoutError = static_cast<int32_t>(0x80004004); // operation aborted
std::string timeoutMessage(int ms);

struct Runtime;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Only "VBScript" (any case) is accepted; anything else throws
    // ScriptError 5.
    void setLanguage(std::string_view language);
    std::string language() const { return "VBScript"; }

    // Discards all code, variables and named objects.
    void reset();

    // Time-out of one run in milliseconds; 0 or -1 means none.
    void setTimeout(int ms);
    int timeout() const;

    // Makes `object` the global name `name`. With addMembers true its members
    // also become global names, found after the script's own globals; names
    // are bound when a text is compiled.
    void addObject(std::string_view name, automation::Ref<automation::Dispatch> object, bool addMembers = false);

    // Runs text as top-level statements. Throws ScriptError on a syntax or
    // run-time error; the engine stays usable.
    void executeStatement(std::string_view text);
    // Compiles text without running it or keeping anything; throws
    // ScriptError on a syntax error.
    static void checkSyntax(std::string_view text);
    // Evaluates one expression.
    automation::Variant eval(std::string_view expression);

    void setHost(Host* host);

    // The largest amount of string and array memory a script may hold.
    static void setMemoryLimit(size_t bytes);

private:
    std::shared_ptr<Runtime> rt_;
    Host* host_ = nullptr;
    int timeoutMs_ = 10000;
};

// Ends the run in progress on this thread with the time-out error (a fatal
// automation::Error) when its time is up; does nothing outside a run. The
// interpreter checks the time between statements only, so a built-in or a
// host's member that may work long on one call checks it as it goes.
void checkTimeout();

// Counts the bytes a long piece of work has gone through and checks the
// time-out after every kBytesBetweenChecks of them: often enough to stop
// within milliseconds, seldom enough to cost nothing.
class TimeoutPacer {
public:
    static constexpr size_t kBytesBetweenChecks = size_t(1) << 20;
    void advance(size_t bytes)
    {
        if (bytes < left_) {
            left_ -= bytes;
            return;
        }
        left_ = kBytesBetweenChecks;
        checkTimeout();
    }

private:
    size_t left_ = kBytesBetweenChecks;
};

} // namespace vbs
