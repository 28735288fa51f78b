// libFuzzer targets: QUORVEL_FUZZ_MODE_parse compiles the input as a script;
// QUORVEL_FUZZ_MODE_run runs it under a short time-out and a small memory
// limit, with the file system object replaced by one that cannot be created.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/automation/Creation.h"
#include "platform/vbscript/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
#ifdef QUORVEL_FUZZ_MODE_parse
    try {
        vbs::Engine::checkSyntax(text);
    } catch (const vbs::ScriptError&) {
    }
#else
    static bool once = [] {
        vbs::Engine warmUp; // registers the engine's classes first
        automation::registerClass("Scripting.FileSystemObject", [] { return automation::Ref<automation::Dispatch>(); });
        vbs::Engine::setMemoryLimit(size_t(32) << 20);
        return true;
    }();
    (void)once;
    vbs::Engine engine;
    engine.setTimeout(50);
    try {
        engine.executeStatement(text);
    } catch (const vbs::ScriptError&) {
    }
#endif
    return 0;
}
