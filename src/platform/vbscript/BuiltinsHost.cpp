// The library's objects, dialogs and code a script runs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "platform/automation/Creation.h"
#include "platform/vbscript/Library.h"
#include "platform/vbscript/Nodes.h"
#include "platform/vbscript/Text.h"

namespace vbs::library {

Variant fnCreateObject(Frame&, Variant* a, int)
{
    std::string id = str(a[0]);
    try {
        Ref<Dispatch> d = createObject(id);
        return Variant::object(d.get());
    } catch (Error& e) {
        addName(e, id);
        throw;
    }
}
// No object here is registered as running and no file kind is bound to a
// class, so only GetObject("", class) succeeds: it creates a new object.
Variant fnGetObject(Frame& f, Variant* a, int n)
{
    bool havePath = has(a, n, 0), haveClass = has(a, n, 1);
    std::string path = havePath ? val(a[0]).toText() : std::string();
    if (havePath && path.empty() && haveClass)
        return fnCreateObject(f, a + 1, 1);
    if (!path.empty()) // no moniker of that name or file: MK_E_SYNTAX
        throw Error(int32_t(0x800401E4), "Invalid syntax");
    raise(VbsError::CannotCreateObject);
}

Variant fnMsgBox(Frame& f, Variant* a, int n)
{
    std::string prompt = val(a[0]).toText();
    int buttons = has(a, n, 1) ? int(lng(a[1])) : 0;
    std::string title = has(a, n, 2) ? val(a[2]).toText() : "VBScript";
    int r = f.rt->host ? f.rt->host->msgBox(prompt, buttons, title) : 1;
    return Variant::integer(int16_t(r));
}
Variant fnInputBox(Frame& f, Variant* a, int n)
{
    std::string prompt = val(a[0]).toText();
    std::string title = has(a, n, 1) ? val(a[1]).toText() : "VBScript";
    std::string def = has(a, n, 2) ? val(a[2]).toText() : "";
    bool cancelled = false;
    std::string r = f.rt->host ? f.rt->host->inputBox(prompt, title, def, cancelled) : (cancelled = true, "");
    if (cancelled)
        return Variant::str("");
    return ret(r);
}

Variant fnErr(Frame& f, Variant*, int)
{
    return Variant::object(f.rt->errObject.get());
}

// ---- dynamic code ----

// The text Eval and Execute run: Empty runs nothing, Null is 94, anything
// but text 13.
bool codeText(const Variant& arg, std::string& out)
{
    Variant v = val(arg);
    if (v.isNull())
        raise(VbsError::InvalidUseOfNull);
    if (v.isEmpty())
        return false;
    if (!v.isString())
        raise(VbsError::TypeMismatch);
    out = v.asString();
    return true;
}

// A text that does not compile is a run-time syntax error of the script
// that runs it.
std::shared_ptr<Unit> compileRunTime(
    Frame& f, const std::string& src, Scope* enclosing, bool expression, bool global = false)
{
    struct SeeExecuted {
        Runtime& rt;
        SeeExecuted(Runtime& r, const Frame& fr)
            : rt(r)
        {
            rt.compilingExecuted = fr.executed.get();
        }
        ~SeeExecuted() { rt.compilingExecuted = nullptr; }
    } see(*f.rt, f);
    // A text that runs itself (s = "Execute s") nests without a procedure call.
    f.rt->checkStack();
    try {
        return f.rt->compile(src, enclosing, expression, global);
    } catch (const Error& e) {
        if (!e.compile || e.number == int32_t(VbsError::NameRedefined))
            throw;
        throw Error(int32_t(VbsError::SyntaxError), std::string(errorText(VbsError::SyntaxError)),
            "VBScript compilation error");
    }
}

Variant fnEval(Frame& f, Variant* a, int)
{
    std::string src;
    if (!codeText(a[0], src))
        return {};
    std::shared_ptr<Unit> unit = compileRunTime(f, src, f.scope, true);
    return unit->expr->eval(f);
}

void runUnit(Frame& f, const std::shared_ptr<Unit>& unit, bool global)
{
    if (!unit->procs.empty() || !unit->classes.empty())
        f.rt->units.push_back(unit);
    if (global) {
        Frame g;
        g.rt = f.rt;
        g.scope = unit->scope.get();
        unit->top.exec(g);
    } else {
        for (const std::string& name : unit->executedLocals) {
            if (f.executed && f.executed->count(name))
                raise(VbsError::NameRedefined);
            f.executedLocal(name);
        }
        bool saved = f.resumeNext;
        f.resumeNext = false;
        try {
            unit->top.exec(f);
        } catch (...) {
            f.resumeNext = saved;
            throw;
        }
        f.resumeNext = saved;
    }
}

// An error of the text keeps its number and description and is the
// error of the statement that runs the text, where the script can handle it.
void runText(Frame& f, const Variant& text, bool global)
{
    std::string src;
    if (!codeText(text, src))
        return;
    try {
        runUnit(f, compileRunTime(f, src, global ? nullptr : f.scope, false, global), global);
    } catch (Error& e) {
        e.line = e.column = 0;
        throw;
    }
}

Variant fnExecute(Frame& f, Variant* a, int)
{
    runText(f, a[0], false);
    return {};
}
Variant fnExecuteGlobal(Frame& f, Variant* a, int)
{
    runText(f, a[0], true);
    return {};
}

// A procedure as an object: calling its default member calls it.
class ProcRef : public Dispatch {
public:
    ProcRef(Runtime* rt, Proc* p, std::shared_ptr<Unit> keep)
        : rt_(rt)
        , p_(p)
        , keep_(std::move(keep))
    {
    }
    DispId getIdOfName(std::string_view) override { return kDispIdUnknown; }
    void invoke(DispId id, InvokeKind, Args args, Variant* result) override
    {
        if (id != kDispIdValue)
            throwNoMember();
        setResult(result, rt_->callProc(p_, nullptr, args.data(), int(args.size())));
    }
    std::string typeName() const override { return "Object"; }

private:
    Runtime* rt_;
    Proc* p_;
    std::shared_ptr<Unit> keep_;
};

Variant fnGetRef(Frame& f, Variant* a, int)
{
    if (!val(a[0]).isString())
        raise(VbsError::TypeMismatch);
    std::string name = lowerAscii(str(a[0]));
    auto it = f.rt->globals.find(name);
    if (it == f.rt->globals.end() || it->second.kind != GlobalEntry::ProcEntry)
        raise(VbsError::InvalidProcedureCall);
    std::shared_ptr<Unit> keep;
    for (auto& u : f.rt->units)
        for (auto& p : u->procs)
            if (p.get() == it->second.proc)
                keep = u;
    Ref<Dispatch> r(new ProcRef(f.rt, it->second.proc, keep));
    return Variant::object(r.get());
}

} // namespace vbs::library
