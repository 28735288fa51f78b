#include "platform/vbscript/Engine.h"

#include <optional>

#include <sys/resource.h>

#include "platform/vbscript/Nodes.h"

namespace vbs {

using namespace automation;

int Host::msgBox(const std::string&, int, const std::string&)
{
    return 1;
}

std::string Host::inputBox(const std::string&, const std::string&, const std::string&, bool& cancelled)
{
    cancelled = true;
    return {};
}

std::string timeoutMessage(int ms)
{
    return "Script timed out: it ran longer than " + std::to_string(ms) + " milliseconds";
}

namespace {
size_t stackBudget()
{
    rlimit rl {};
    size_t total = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        total = size_t(rl.rlim_cur);
    if (total > (64u << 20))
        total = 64u << 20;
    // Leave room for the host below us and for the work of one call.
    size_t reserve = 2u << 20;
    return total > reserve + (256u << 10) ? total - reserve : (256u << 10);
}

ScriptError toScriptError(const Error& e)
{
    ScriptError se(e);
    toVbsError(se);
    if (se.source.empty())
        se.source = e.compile ? "VBScript compilation error" : "VBScript runtime error";
    return se;
}
} // namespace

Engine::Engine()
{
    automation::setErrorTextSource([](int32_t n) { return errorText(n); });
    registerEngineClasses();
    reset();
}

Engine::~Engine()
{
    if (rt_)
        rt_->shutdown();
}

void Engine::setLanguage(std::string_view language)
{
    if (!iequals(language, "VBScript"))
        throw ScriptError(
            Error(int32_t(VbsError::InvalidProcedureCall), "Unknown script language: " + std::string(language)));
}

void Engine::reset()
{
    if (rt_)
        rt_->shutdown();
    rt_ = std::make_shared<Runtime>();
    rt_->self = rt_;
    rt_->errObject = makeErrObject(rt_.get());
    rt_->host = host_;
    rt_->timeoutMs = timeoutMs_;
}

void Engine::setTimeout(int ms)
{
    timeoutMs_ = ms < 0 ? 0 : ms;
    rt_->timeoutMs = timeoutMs_;
}

int Engine::timeout() const
{
    return timeoutMs_;
}

void Engine::setHost(Host* host)
{
    host_ = host;
    rt_->host = host;
}

void Engine::setMemoryLimit(size_t bytes)
{
    automation::setMemoryLimit(bytes);
}

void Engine::addObject(std::string_view name, Ref<Dispatch> object, bool addMembers)
{
    std::string l = lowerAscii(name);
    if (l.empty())
        throw ScriptError(vbsError(VbsError::InvalidProcedureCall));
    auto it = rt_->globals.find(l);
    if (it != rt_->globals.end())
        throw ScriptError(
            Error(int32_t(VbsError::KeyAlreadyExists), "Name already in use: '" + std::string(name) + "'"));
    // The host's names are constants to the script: "editor = 5" is error 501
    // instead of leaving the script without the program's object.
    rt_->globalConstant(l, Variant::object(object.get()));
    if (addMembers && object)
        rt_->merged.push_back(object);
}

namespace {
// The run whose time-out checkTimeout watches; an engine started inside
// another's run (a host member running a script) watches its own meanwhile.
thread_local Runtime* t_running = nullptr;

// Sets up the limits of one outermost run; nested runs (Execute, a host
// object calling back) share them.
struct RunScope {
    Runtime& rt;
    bool outer;
    Runtime* previous = t_running;
    std::optional<automation::LocaleScope> locale; // the host's conventions come back after the run
    explicit RunScope(Runtime& r)
        : rt(r)
        , outer(r.depth == 0)
    {
        if (outer) {
            locale.emplace(*rt.locale->formats);
            char probe;
            rt.stackBase = &probe;
            rt.stackLimit = stackBudget();
            rt.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(rt.timeoutMs);
            rt.ticks = 1;
            rt.stopped.reset();
        }
        ++rt.depth;
        t_running = &rt;
    }
    ~RunScope()
    {
        --rt.depth;
        t_running = previous;
    }
};
} // namespace

void checkTimeout()
{
    if (t_running)
        t_running->checkTime();
}

void Engine::executeStatement(std::string_view text)
{
    std::shared_ptr<Runtime> rt = rt_; // a host callback may reset the engine
    RunScope scope(*rt);
    try {
        std::shared_ptr<Unit> unit = rt->compile(text, nullptr, false);
        rt->units.push_back(unit);
        Frame f;
        f.rt = rt.get();
        f.scope = unit->scope.get();
        unit->top.exec(f);
        if (rt->stopped)
            rt->endStopped();
    } catch (const Error& e) {
        throw toScriptError(e);
    } catch (const std::bad_alloc&) {
        throw toScriptError(vbsError(VbsError::OutOfMemory));
    }
}

void Engine::checkSyntax(std::string_view text)
{
    auto rt = std::make_shared<Runtime>();
    rt->self = rt;
    try {
        rt->compile(text, nullptr, false);
    } catch (const Error& e) {
        throw toScriptError(e);
    } catch (const std::bad_alloc&) {
        throw toScriptError(vbsError(VbsError::OutOfMemory));
    }
}

Variant Engine::eval(std::string_view expression)
{
    std::shared_ptr<Runtime> rt = rt_;
    RunScope scope(*rt);
    try {
        std::shared_ptr<Unit> unit = rt->compile(expression, nullptr, true);
        Frame f;
        f.rt = rt.get();
        f.scope = unit->scope.get();
        Variant value = unit->expr->eval(f);
        if (rt->stopped)
            rt->endStopped();
        return value;
    } catch (const Error& e) {
        throw toScriptError(e);
    } catch (const std::bad_alloc&) {
        throw toScriptError(vbsError(VbsError::OutOfMemory));
    }
}

} // namespace vbs
