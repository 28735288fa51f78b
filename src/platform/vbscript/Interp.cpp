// Evaluation of the node tree, procedure calls, classes and name resolution.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/vbscript/Nodes.h"

namespace vbs {

using namespace automation;

// Throws the Error that vbsError builds for the code and never returns, which lets callers end a
// non-void function with a raise.
void raise(VbsError e)
{
    throw vbsError(e);
}

// Appends ": 'name'" to a runtime error's text only while the description is still the standard
// text for its number, so a custom or already named description is left alone; compile errors,
// empty names and names whose first byte is 1 get nothing. Runtime::setErr strips this suffix
// again for Err.Description.
void addName(Error& e, const std::string& name)
{
    if (!e.compile && !name.empty() && e.description == errorText(e.number) && name[0] != '\x01')
        e.description += ": '" + name + "'";
}

// Builds the error for n, names it as addName allows, and throws it; like raise it never returns.
void raiseNamed(VbsError n, const std::string& name)
{
    Error e = vbsError(n);
    addName(e, name);
    throw e;
}

namespace {

// Variants for a call, built only as many as it needs: inline for the
// usual few, on the heap beyond. They go in the reverse order of building,
// as an array's elements would.
template <int N> class VariantBuffer {
public:
    // Room for `capacity` variants, the first `built` of them built Empty
    // (on the heap, all of them).
    VariantBuffer(int capacity, int built)
        : n_(built)
    {
        // Beyond N the heap array is built in full by new[], so every variant there is already
        // Empty and add only hands out the next one; `built` matters only for the inline case.
        if (capacity > N) {
            heap_.reset(new Variant[size_t(capacity)]);
            vars_ = heap_.get();
            return;
        }
        // The inline bytes hold no objects until placement new builds them; n_ counts how many
        // exist, so the destructor destroys exactly those and add builds the next one.
        vars_ = reinterpret_cast<Variant*>(inline_);
        for (int i = 0; i < built; ++i)
            new (&vars_[i]) Variant();
    }
    explicit VariantBuffer(int n)
        : VariantBuffer(n, n)
    {
    }
    VariantBuffer(const VariantBuffer&) = delete;
    VariantBuffer& operator=(const VariantBuffer&) = delete;
    // Inline variants are destroyed in reverse order of building; heap ones are left to
    // unique_ptr's delete[].
    ~VariantBuffer()
    {
        if (!heap_)
            for (int i = n_; i-- > 0;)
                vars_[i].~Variant();
    }
    Variant* data() { return vars_; }
    // The next variant after those built, Empty.
    Variant* add()
    {
        // There is no bound check: `built` plus the number of add calls must stay within
        // `capacity`, which ArgBuf keeps by adding at most one temporary per argument.
        if (!heap_)
            new (&vars_[n_]) Variant();
        return &vars_[n_++];
    }

private:
    // Variants built so far (inline) or handed out so far (heap).
    int n_;
    Variant* vars_;
    std::unique_ptr<Variant[]> heap_;
    // Raw storage for N variants, aligned for Variant, used only when the capacity fits.
    alignas(Variant) unsigned char inline_[N * sizeof(Variant)];
};

// Pointers to a call's variants, inline for the usual few.
template <int N> class PointerBuffer {
public:
    // The pointers are left unset; the caller fills every one it uses. Beyond N a heap array
    // replaces the inline one.
    explicit PointerBuffer(int n)
    {
        if (n > N) {
            heap_.reset(new Variant*[size_t(n)]);
            ptrs_ = heap_.get();
        }
    }
    Variant** data() { return ptrs_; }

private:
    Variant* inline_[N];
    Variant** ptrs_ = inline_;
    std::unique_ptr<Variant*[]> heap_;
};

// Argument pointers for a call: variables are passed by reference, other
// expressions through temporaries.
struct ArgBuf {
    // Up to six arguments need no heap allocation for their temporaries or their pointer array.
    static constexpr int kInline = 6;
    // Arrays whose elements are passed by reference, pinned until the call ends.
    std::unique_ptr<Variant[]> pinned;
    // Number of entries in pinned; for each one the destructor lowers the pins count of its array.
    int npinned = 0;
    int n;
    // Built with room for n but none built; build adds one per argument that is passed through a
    // temporary.
    VariantBuffer<kInline> temps;
    PointerBuffer<kInline> ptrs;
    // The pointer array the callee receives: p[i] is the storage of argument i.
    Variant** p;

    // Sizes the buffers for args; build must run before p or span are used, since the pointers are
    // still unset.
    explicit ArgBuf(const std::vector<Expr*>& args)
        : n(int(args.size()))
        , temps(n, 0)
        , ptrs(n)
        , p(ptrs.data())
    {
    }
    ArgBuf(const ArgBuf&) = delete;
    ArgBuf& operator=(const ArgBuf&) = delete;
    // Undoes the ++pins that elementRef took for each pinned array, once the call has returned, so
    // ReDim and Erase may change those arrays again.
    ~ArgBuf()
    {
        for (int i = 0; i < npinned; ++i)
            --const_cast<ArrayRep*>(pinned[size_t(i)].asArray())->pins;
    }

    // Chooses per argument how it is passed: a missing one becomes an error variant marking it
    // omitted; otherwise, in this order, the fast storage of a plain variable, the node's ref, an
    // array element through elementRef, and last a temporary holding the value. Only the first
    // three let a ByRef parameter write back to the caller.
    void build(Frame& f, const std::vector<Expr*>& args)
    {
        for (int i = 0; i < n; ++i) {
            Expr* e = args[size_t(i)];
            if (!e) {
                p[i] = temps.add();
                *p[i] = Variant::error(int32_t(0x80020004)); // omitted argument
                continue;
            }
            // A plain variable is found without asking the node.
            if (Variant* r = fastStorage(e, f)) {
                p[i] = r;
            } else if ((r = e->ref(f))) {
                p[i] = r;
            } else if (Variant keep; (r = e->elementRef(f, keep))) {
                // Allocated on the first element argument, with room for every argument in case
                // all of them are elements.
                if (!pinned)
                    pinned.reset(new Variant[size_t(n)]);
                pinned[size_t(npinned++)] = std::move(keep);
                p[i] = r;
            } else {
                p[i] = temps.add();
                *p[i] = e->eval(f);
            }
        }
    }
    Args span() const { return Args(p, size_t(n)); }
};

// Evaluates each subscript in order and converts it to a Long; an omitted subscript (a null node)
// raises Subscript out of range.
std::vector<int32_t> subscripts(Frame& f, const std::vector<Expr*>& args)
{
    std::vector<int32_t> subs;
    subs.reserve(args.size());
    for (Expr* e : args) {
        if (!e)
            raise(VbsError::SubscriptOutOfRange);
        subs.push_back(valueOf(e->eval(f)).toLong());
    }
    return subs;
}

// Returns a reference into the array's data, so callers read or assign the element in place.
Variant& elementOf(ArrayRep* a, Frame& f, const std::vector<Expr*>& args)
{
    // One subscript on a one-dimensional array: an Integer or Long is read directly, anything else
    // is converted, then the lower bound is subtracted; with lbound 0 and count 5, subscript 5
    // gives k = 5 and raises.
    if (args.size() == 1 && a->count.size() == 1) {
        Expr* e = args[0];
        if (!e)
            raise(VbsError::SubscriptOutOfRange);
        Variant v = e->eval(f);
        int64_t k = (v.type() == vtLong             ? v.asLong()
                            : v.type() == vtInteger ? v.asInteger()
                                                    : valueOf(v).toLong())
            - a->lbound[0];
        if (k < 0 || k >= a->count[0])
            raise(VbsError::SubscriptOutOfRange);
        return a->data[size_t(k)];
    }
    // Every other case is left to ArrayRep::offset, which maps the subscripts to a position in
    // data.
    std::vector<int32_t> subs = subscripts(f, args);
    return a->data[a->offset(subs.data(), subs.size())];
}

// Calls or indexes a value with arguments: arrays are indexed, objects get
// their default member called.
Variant applyArgs(Frame& f, const Variant& v, std::vector<Expr*>& args, const std::string& name)
{
    if (v.isArray()) {
        ArrayRep* a = const_cast<ArrayRep*>(v.asArray());
        return elementOf(a, f, args);
    }
    if (v.isObject()) {
        // An object variant that holds Nothing.
        if (!v.asObject())
            raiseNamed(VbsError::ObjectRequired, name);
        ArgBuf b(args);
        b.build(f, args);
        Variant r;
        // The arguments are built as for any call, so variables reach the default member by
        // reference.
        v.asObject()->invoke(kDispIdValue, InvokeKind::Method, b.span(), &r);
        return r;
    }
    // Neither an array nor an object: the value cannot take arguments.
    raiseNamed(VbsError::TypeMismatch, name);
}

} // namespace

// ---- Expr defaults ----

void Expr::assign(Frame&, Variant, bool)
{
    // Default for nodes that cannot be assigned to; nodes with storage or properties override it.
    raise(VbsError::IllegalAssignment);
}

// Default call: the node is evaluated, and arguments that follow index or default-call its value;
// with no arguments the value itself is the result, whatever wantResult says.
Variant Expr::call(Frame& f, std::vector<Expr*>& args, bool)
{
    Variant v = eval(f);
    if (args.empty())
        return v;
    return applyArgs(f, v, args, describe());
}

// ---- Block ----

// The statements from i on. An error that Resume Next passes over goes on
// with the statement after the failing one.
Flow Block::execFrom(Frame& f, size_t i)
{
    const size_t n = stmts.size();
    // The outer loop restarts after a passed-over error: ++i skips the failing statement and the
    // inner loop goes on with the next.
    for (;; ++i) {
        try {
            for (; i < n; ++i) {
                Flow fl = stmts[i]->exec(f);
                endIfStopped(f);
                // Any flow other than normal (an Exit, for one) leaves the block at once and goes
                // up to the enclosing statement.
                if (fl != FlowNormal)
                    return fl;
            }
            return FlowNormal;
        } catch (Error& e) {
            // passOver either records the error for Resume Next and returns, so the loop goes on,
            // or rethrows it.
            passOver(f, e, *stmts[i]);
        } catch (std::bad_alloc&) {
            // bad_alloc becomes the script's Out of memory error, placed at the failing statement.
            outOfMemory(f, *stmts[i]);
        }
    }
}

// What the failed statement had taken is given back by now, so the script
// may handle the error like any other.
void Block::outOfMemory(Frame& f, const Stmt& at)
{
    Error e = vbsError(VbsError::OutOfMemory);
    e.line = at.line;
    e.column = at.column;
    // Without On Error Resume Next it propagates like any runtime error; with it, Err is set and
    // the block goes on after the statement.
    if (!f.resumeNext)
        throw e;
    f.rt->setErr(e);
}

void Block::passOver(Frame& f, Error& e, const Stmt& at)
{
    // Only an error with no position yet takes this statement's, so one raised in a nested
    // statement or a called procedure keeps the place where it happened.
    if (e.line == 0) {
        e.line = at.line;
        e.column = at.column;
    }
    // Fatal errors, such as the time-out from checkTime, are never passed over.
    if (f.resumeNext && !e.fatal) {
        f.rt->setErr(e);
        return;
    }
    // The bare throw rethrows the exception execFrom is handling; e is bound to it by reference,
    // so the line set above travels with it.
    throw;
}

// ---- Names ----

Variant* Frame::executedLocal(const std::string& lower)
{
    // The map is created on first use, and operator[] adds the name as an Empty variable when
    // missing, so reading an executed local also declares it.
    if (!executed)
        executed = std::make_unique<std::unordered_map<std::string, Variant>>();
    return &(*executed)[lower];
}

// The variable a name stands for, or null when it names no variable (procedures, constants,
// builtins, members, class names).
Variant* NameExpr::storage(Frame& f)
{
    switch (kind) {
    case NameKind::Local:
        return f.slots[slot];
    case NameKind::ExecutedLocal:
        return f.executedLocal(lower);
    case NameKind::Global:
        return global;
    case NameKind::Field:
        return f.me->field(slot);
    case NameKind::RetVal:
        return &f.ret;
    case NameKind::Undefined:
        // An undefined name first looks for a variable an Execute declared in this frame, then
        // tries to bind to a global defined since compile time; on success kind has changed and
        // storage runs once more with it.
        if (Variant* v = executedVar(f))
            return v;
        return bindLate(f) ? storage(f) : nullptr;
    default:
        return nullptr;
    }
}

// Names are passed by reference through their storage; null sends build on to pass a value.
Variant* NameExpr::ref(Frame& f)
{
    return storage(f);
}

// Called while an implicit global is still Empty: if the globals table now holds a procedure under
// the name, the node turns into a call of it and drops its variable binding.
void NameExpr::rebind(Frame& f)
{
    auto it = f.rt->globals.find(lower);
    if (it != f.rt->globals.end() && it->second.kind == GlobalEntry::ProcEntry) {
        kind = NameKind::GlobalProc;
        proc = it->second.proc;
        implicitGlobal = false;
        setFast();
    }
}

// Under Option Explicit a name nothing had declared when its code was
// compiled may be declared since: an ExecuteGlobal include defines the
// functions, classes and variables the code after it uses.
bool NameExpr::bindLate(Frame& f)
{
    // Nothing in the table: the name stays Undefined and the caller raises.
    auto it = f.rt->globals.find(lower);
    if (it == f.rt->globals.end())
        return false;
    const GlobalEntry& g = it->second;
    switch (g.kind) {
    case GlobalEntry::Var:
        // A variable that was only created implicitly does not satisfy Option Explicit.
        if (!g.declared)
            return false;
        kind = NameKind::Global;
        global = g.var;
        implicitGlobal = false;
        break;
    case GlobalEntry::ProcEntry:
        kind = NameKind::GlobalProc;
        proc = g.proc;
        break;
    case GlobalEntry::Const:
        kind = NameKind::Constant;
        // The constant's value is copied into the node, so later reads need no table.
        constant = *g.var;
        break;
    case GlobalEntry::Class:
        kind = NameKind::ClassName;
        break;
    }
    // Refreshes the fast-path fields so that they match the new kind.
    setFast();
    return true;
}

// A variable an Execute of the running procedure declared; the name stays
// unbound, since another call of the procedure may not declare it.
Variant* NameExpr::executedVar(Frame& f) const
{
    // Unlike executedLocal, this only looks and never adds the name.
    if (!f.executed)
        return nullptr;
    auto it = f.executed->find(lower);
    return it == f.executed->end() ? nullptr : &it->second;
}

// Derives the fast-path tag from kind: locals and fields keep their slot, globals and constants a
// direct pointer; every other kind gets FastNone and is reached only through the node's own
// methods.
void NameExpr::setFast()
{
    fast = FastNone;
    fastPtr = nullptr;
    switch (kind) {
    case NameKind::Local:
        fast = FastLocal;
        fastSlot = slot;
        break;
    case NameKind::Global:
        // Implicit globals get their own tag, since an Empty one may still turn into a procedure
        // call (see eval).
        fast = implicitGlobal ? FastImplicitGlobal : FastGlobal;
        fastPtr = global;
        break;
    case NameKind::Constant:
        fast = FastValue;
        fastPtr = &constant;
        break;
    case NameKind::Field:
        fast = FastField;
        fastSlot = slot;
        break;
    case NameKind::RetVal:
        fast = FastRetVal;
        break;
    default:
        break;
    }
}

// Reads the value by resolved kind; kinds that are not variables are called, or read as
// properties, with no arguments.
Variant NameExpr::eval(Frame& f)
{
    switch (kind) {
    case NameKind::Local:
        return *f.slots[slot];
    case NameKind::Global:
        // An implicit global that is still Empty may be a procedure defined after the name was
        // resolved; rebind checks, and a procedure found is called with no arguments.
        if (implicitGlobal && global->isEmpty()) {
            rebind(f);
            if (kind == NameKind::GlobalProc)
                return f.rt->callProc(proc, nullptr, nullptr, 0);
        }
        return *global;
    case NameKind::Field:
        return *f.me->field(slot);
    case NameKind::RetVal:
        return f.ret;
    case NameKind::ExecutedLocal:
        return *f.executedLocal(lower);
    case NameKind::Constant:
        return constant;
    case NameKind::GlobalProc:
        return f.rt->callProc(proc, nullptr, nullptr, 0);
    case NameKind::ClassMember: {
        Variant r;
        // fromInside true: a name inside a class reaches its private members too.
        f.me->invokeMember(slot, InvokeKind::PropertyGet, {}, &r, true);
        return r;
    }
    case NameKind::Builtin: {
        // A builtin written without parentheses gets no arguments, so one that needs any raises
        // Wrong number of arguments.
        if (builtin->minArgs > 0)
            raiseNamed(VbsError::WrongArgumentCount, name);
        try {
            return builtin->fn(f, nullptr, 0);
        } catch (Error& e) {
            // The error is named after the builtin unless its description has already been
            // changed.
            addName(e, name);
            throw;
        }
    }
    case NameKind::MergedMember: {
        Variant r;
        // A member of a merged object is read as a property get with the dispatch id found at
        // resolution.
        f.rt->merged[size_t(slot)]->invoke(dispId, InvokeKind::PropertyGet, {}, &r);
        return r;
    }
    case NameKind::Undefined:
        if (Variant* v = executedVar(f))
            return *v;
        if (bindLate(f))
            return eval(f);
        // No executed local and no late binding: Option Explicit rejects the name.
        raiseNamed(VbsError::VariableIsUndefined, name);
    case NameKind::ClassName:
        // A class name is not a value.
        raiseNamed(VbsError::TypeMismatch, name);
    default:
        raiseNamed(VbsError::VariableIsUndefined, name);
    }
}

void NameExpr::assign(Frame& f, Variant v, bool isSet)
{
    switch (kind) {
    case NameKind::Local:
        *f.slots[slot] = std::move(v);
        return;
    case NameKind::Global:
        *global = std::move(v);
        return;
    case NameKind::Field:
        *f.me->field(slot) = std::move(v);
        return;
    case NameKind::RetVal:
        f.ret = std::move(v);
        return;
    case NameKind::ExecutedLocal:
        *f.executedLocal(lower) = std::move(v);
        return;
    // Inside a class, assigning to a property's name calls its Property Let, or its Property Set
    // when isSet.
    case NameKind::ClassMember: {
        Variant* a[1] = { &v };
        f.me->invokeMember(
            slot, isSet ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut, Args(a, 1), nullptr, true);
        return;
    }
    case NameKind::MergedMember: {
        Variant* a[1] = { &v };
        f.rt->merged[size_t(slot)]->invoke(
            dispId, isSet ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut, Args(a, 1), nullptr);
        return;
    }
    case NameKind::Undefined:
        // Same order as eval: an executed local first, then a late binding, and only then the
        // error.
        if (Variant* p = executedVar(f)) {
            *p = std::move(v);
            return;
        }
        if (bindLate(f))
            return assign(f, std::move(v), isSet);
        raiseNamed(VbsError::VariableIsUndefined, name);
    default:
        // Procedures, constants, builtins and class names cannot be assigned to.
        raiseNamed(VbsError::IllegalAssignment, name);
    }
}

// Calls a name with arguments; wantResult is false when the call stands alone as a statement.
Variant NameExpr::call(Frame& f, std::vector<Expr*>& args, bool wantResult)
{
    // A late binding changes kind first, then the call starts over with the new kind.
    if (kind == NameKind::Undefined && !executedVar(f) && bindLate(f))
        return call(f, args, wantResult);
    switch (kind) {
    case NameKind::GlobalProc: {
        ArgBuf b(args);
        b.build(f, args);
        // callProc checks the count against the procedure's parameters and copies the ByVal
        // arguments.
        return f.rt->callProc(proc, nullptr, b.p, b.n);
    }
    case NameKind::ClassMember: {
        ArgBuf b(args);
        b.build(f, args);
        Variant r;
        f.me->invokeMember(slot, InvokeKind::Method, b.span(), &r, true);
        return r;
    }
    case NameKind::MergedMember: {
        ArgBuf b(args);
        b.build(f, args);
        Variant r;
        f.rt->merged[size_t(slot)]->invoke(dispId, InvokeKind::Method, b.span(), &r);
        return r;
    }
    case NameKind::Builtin: {
        // Builtins get values only, never references, evaluated left to right into a local array
        // of eight or into a vector beyond that.
        int n = int(args.size());
        if (n < builtin->minArgs || n > builtin->maxArgs)
            raiseNamed(VbsError::WrongArgumentCount, name);
        Variant vals[8];
        std::vector<Variant> big;
        Variant* v = vals;
        if (n > 8) {
            big.resize(size_t(n));
            v = big.data();
        }
        for (int i = 0; i < n; ++i) {
            Expr* e = args[size_t(i)];
            if (e)
                v[i] = e->eval(f);
            else
                v[i] = Variant::error(int32_t(0x80020004));
        }
        try {
            return builtin->fn(f, v, n);
        } catch (Error& e) {
            addName(e, name);
            throw;
        }
    }
    // Inside a function its own name with arguments is a recursive call on the same instance;
    // without them it reads the return value.
    case NameKind::RetVal:
        if (args.empty())
            return f.ret;
        {
            ArgBuf b(args);
            b.build(f, args);
            return f.rt->callProc(f.proc, f.me, b.p, b.n);
        }
    case NameKind::Local:
    case NameKind::Global:
    case NameKind::Field:
    case NameKind::ExecutedLocal: {
        // Same late check as eval: an Empty implicit global may now name a procedure, and the call
        // then starts over as a procedure call.
        if (implicitGlobal && global->isEmpty()) {
            rebind(f);
            if (kind == NameKind::GlobalProc)
                return call(f, args, wantResult);
        }
        Variant* p = storage(f);
        if (args.empty()) {
            if (!wantResult) {
                // A variable alone as a statement calls its object's default.
                if (!p->isObject() || !p->asObject())
                    raiseNamed(VbsError::TypeMismatch, name);
                Variant r;
                p->asObject()->invoke(kDispIdValue, InvokeKind::Method, {}, &r);
                return r;
            }
            // As a value with no arguments the variable's content is returned, even when it is an
            // object.
            return *p;
        }
        // Arrays are indexed straight through storage, so the variant is not read out first.
        if (p->isArray())
            return elementOf(const_cast<ArrayRep*>(p->asArray()), f, args);
        return applyArgs(f, *p, args, name);
    }
    default:
        // Constants, class names and undefined names: evaluated (which raises for the last two),
        // then any arguments applied.
        if (args.empty())
            return eval(f);
        return applyArgs(f, eval(f), args, name);
    }
}

// ---- Other expressions ----

Variant MeExpr::eval(Frame& f)
{
    // Me outside a class method has no instance.
    if (!f.me)
        raise(VbsError::ObjectRequired);
    return Variant::object(f.me);
}

// holder keeps the evaluated object while its member is invoked; the returned pointer is meant to
// be used only while holder lives.
Dispatch* MemberExpr::target(Frame& f, Variant& holder)
{
    holder = object->eval(f);
    if (!holder.isObject() || !holder.asObject())
        raiseNamed(VbsError::ObjectRequired, object->describe());
    return holder.asObject();
}

// The id is cached per node under the object's class key, so a loop over objects of one class
// looks the name up once; objects with a null key are looked up every time.
DispId MemberExpr::idOf(Dispatch* d)
{
    const void* key = d->classKey();
    if (key && key == cacheKey)
        return cacheId;
    DispId id = d->getIdOfName(name);
    if (id == kDispIdUnknown)
        raiseNamed(VbsError::NoSuchMember, describe());
    // For o.name() the node records whether the member is a plain field, which call then rejects.
    if (emptyParens) {
        auto* c = dynamic_cast<ClassInstance*>(d);
        namesField = c && c->isField(id);
    }
    // The field flag is cached along with the id, and is meaningful only for the empty-parentheses
    // form.
    if (key)
        cacheKey = key, cacheId = id;
    return id;
}

Variant MemberExpr::eval(Frame& f)
{
    Variant holder;
    Dispatch* d = target(f, holder);
    Variant r;
    d->invoke(idOf(d), InvokeKind::PropertyGet, {}, &r);
    return r;
}

Variant MemberExpr::call(Frame& f, std::vector<Expr*>& args, bool)
{
    Variant holder;
    Dispatch* d = target(f, holder);
    DispId id = idOf(d);
    // Arguments are built before invoking, so ByRef parameters of script classes reach the
    // caller's variables.
    ArgBuf b(args);
    b.build(f, args);
    Variant r;
    if (args.empty()) {
        if (emptyParens && namesField)
            raiseNamed(VbsError::InvalidProcedureCall, describe()); // "o.variable()"
        d->invoke(id, InvokeKind::Method, b.span(), &r);
        return r;
    }
    // With arguments the member is first called as a method; only Wrong number of arguments leads
    // to the second try.
    try {
        d->invoke(id, InvokeKind::Method, b.span(), &r);
    } catch (const Error& e) {
        // A property without parameters that returns an object or array
        // takes the arguments on to that value: obj.Items(2).
        if (e.number != int32_t(VbsError::WrongArgumentCount))
            throw;
        d->invoke(id, InvokeKind::PropertyGet, {}, &r);
        if (!r.isObject() && !r.isArray())
            throw;
        return applyArgs(f, r, args, describe());
    }
    return r;
}

void MemberExpr::assign(Frame& f, Variant v, bool isSet)
{
    Variant holder;
    Dispatch* d = target(f, holder);
    // A script's Property Let receives the object itself; other objects its value.
    if (!isSet && v.isObject() && !dynamic_cast<ClassInstance*>(d))
        v = defaultValue(v);
    Variant* a[1] = { &v };
    d->invoke(idOf(d), isSet ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut, Args(a, 1), nullptr);
}

namespace {
// The value of a plain Integer or Long subscript, read in place.
[[gnu::always_inline]] inline bool wholeNumber(Expr* e, Frame& f, int64_t& k)
{
    const Variant* v = directVariable(e, f);
    if (!v) {
        if (!plainRead(e, f))
            return false;
        v = &plainValue(e, f);
    }
    if (v->type() == vtLong)
        k = v->asLong();
    else if (v->type() == vtInteger)
        k = v->asInteger();
    else
        return false;
    return true;
}

// The variable of a FastElement when it holds a one-dimensional array; null
// otherwise. A constant never holds an array, so its address is harmless.
[[gnu::always_inline]] inline Variant* vectorVariable(Expr* base, Frame& f)
{
    Variant* p = base->fastPtr ? base->fastPtr : fastStorage(base, f);
    // Arrays of any other number of dimensions go the general way.
    if (!p || !p->isArray() || p->asArray()->dims() != 1)
        return nullptr;
    return p;
}

// Element k of the one-dimensional array p holds, unshared for writing.
[[gnu::always_inline]] inline Variant* elementIn(Variant* p, int64_t k, bool write)
{
    // k is shifted by the lower bound before the check: with lbound 0 and count 3, subscripts 0 to
    // 2 pass and 3 raises.
    const ArrayRep* a = p->asArray();
    k -= a->lbound[0];
    if (k < 0 || k >= a->count[0])
        raise(VbsError::SubscriptOutOfRange);
    // Reads take the element from the array's data without calling mutableArray.
    if (write)
        return &p->mutableArray()->data[size_t(k)];
    return const_cast<Variant*>(&a->data[size_t(k)]);
}

// The element of a FastElement whose subscript is a plain Integer or Long,
// while its variable holds a one-dimensional array; null, with nothing
// evaluated, otherwise. Looking again is harmless: nothing runs.
[[gnu::always_inline]] inline Variant* plainElementAt(Expr* e, Frame& f, bool write)
{
    Variant* p = vectorVariable(e->fastBase, f);
    int64_t k;
    if (!p || !wholeNumber(e->fastIndex, f, k))
        return nullptr;
    return elementIn(p, k, write);
}
} // namespace

// A subscript that is not a plain whole number: evaluated and converted,
// which may run code that changes the variable, so it is looked up again.
Variant* IndexExpr::subscriptOf(Frame& f, int64_t& k)
{
    // evalRef may read in place or evaluate into tmp; the conversion that follows may run code.
    Variant tmp;
    k = valueOf(evalRef(args.args[0], f, tmp)).toLong();
    // The base is looked up again after the conversion and must still hold a one-dimensional
    // array.
    Variant* p = fastStorage(base.get(), f);
    if (!p->isArray())
        raiseNamed(VbsError::TypeMismatch, base->describe());
    if (p->asArray()->dims() != 1)
        raise(VbsError::SubscriptOutOfRange);
    return p;
}

Variant* IndexExpr::fastElement(Frame& f, bool write)
{
    // Only a node tagged FastElement takes this path; null sends the caller to its general code.
    if (fast != FastElement)
        return nullptr;
    Variant* p = vectorVariable(base.get(), f);
    if (!p)
        return nullptr;
    int64_t k;
    // A subscript that is not a plain Integer or Long is evaluated first, and p refreshed, before
    // the element is taken.
    if (!wholeNumber(args.args[0], f, k))
        p = subscriptOf(f, k);
    return elementIn(p, k, write);
}

// True when the element can be read without running code: the subscript is a plain read and the
// base holds a one-dimensional array.
bool plainElement(const Expr* e, Frame& f)
{
    return plainRead(e->fastIndex, f) && vectorVariable(e->fastBase, f);
}

Variant* fastElementOf(Expr* e, Frame& f, bool write)
{
    // The static_cast holds only for nodes tagged FastElement, which are IndexExpr nodes.
    return static_cast<IndexExpr*>(e)->fastElement(f, write);
}

Variant IndexExpr::eval(Frame& f)
{
    if (Variant* e = fastElement(f, false))
        return *e;
    if (args.args.empty()) {
        // "name()" on a variable calls its object's default member; on any
        // other value it is a call of something that is not a procedure.
        if (auto* n = dynamic_cast<NameExpr*>(base.get())) {
            // An implicit global may now name a procedure; rebind turns the name into a call
            // before its storage is checked.
            if (n->implicitGlobal)
                n->rebind(f);
            if (Variant* p = n->storage(f)) {
                if (p->isObject() && p->asObject())
                    return base->call(f, args.args, true);
                // An array with empty parentheses has no subscript, so it is out of range; any
                // other value is a type mismatch.
                raiseNamed(p->isArray() ? VbsError::SubscriptOutOfRange : VbsError::TypeMismatch, n->name);
            }
        }
    }
    // Names that are not variables, and bases that are not names, are called with the arguments.
    return base->call(f, args.args, true);
}

Variant IndexExpr::call(Frame& f, std::vector<Expr*>& a, bool)
{
    // x(1)(2): the first index is evaluated, then the further arguments are applied to its value.
    Variant v = eval(f);
    if (a.empty())
        return v;
    return applyArgs(f, v, a, describe());
}

Variant* IndexExpr::elementRef(Frame& f, Variant& keep)
{
    auto* n = dynamic_cast<NameExpr*>(base.get());
    // Only a named array hands out an element's address; every other form returns null and build
    // passes a temporary.
    if (!n || args.args.empty())
        return nullptr;
    Variant* p = n->storage(f);
    if (!p || !p->isArray())
        return nullptr;
    // Subscripts first: evaluating them may replace the array.
    std::vector<int32_t> subs = subscripts(f, args.args);
    p = n->storage(f);
    if (!p || !p->isArray())
        return nullptr;
    ArrayRep* a = p->mutableArray();
    Variant* element = &a->data[a->offset(subs.data(), subs.size())];
    // keep holds the array's variant and pins is raised, so ReDim and Erase raise Array locked
    // until ArgBuf's destructor lowers it.
    keep = *p;
    ++a->pins;
    return element;
}

void IndexExpr::assign(Frame& f, Variant v, bool isSet)
{
    // A plain one-dimensional element is written in place.
    if (Variant* e = fastElement(f, true)) {
        *e = std::move(v);
        return;
    }
    // v goes last, after the subscripts, as a Property Let with parameters receives them.
    auto putWithArgs = [&](Dispatch* d, DispId id) {
        ArgBuf b(args.args);
        b.build(f, args.args);
        std::vector<Variant*> ptrs(b.p, b.p + b.n);
        ptrs.push_back(&v);
        d->invoke(
            id, isSet ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut, Args(ptrs.data(), ptrs.size()), nullptr);
    };
    if (auto* n = dynamic_cast<NameExpr*>(base.get())) {
        // Inside a class, x(i) = v on a property name calls its Property Let (or Set) with i and
        // v.
        if (n->kind == NameKind::ClassMember) {
            ArgBuf b(args.args);
            b.build(f, args.args);
            std::vector<Variant*> ptrs(b.p, b.p + b.n);
            ptrs.push_back(&v);
            f.me->invokeMember(n->slot, isSet ? InvokeKind::PropertyPutRef : InvokeKind::PropertyPut,
                Args(ptrs.data(), ptrs.size()), nullptr, true);
            return;
        }
        Variant* p = n->storage(f);
        if (!p) {
            if (n->kind == NameKind::Undefined)
                raiseNamed(VbsError::VariableIsUndefined, n->name);
            raiseNamed(VbsError::IllegalAssignment, n->name);
        }
        if (p->isArray()) {
            ArrayRep* a = p->mutableArray();
            elementOf(a, f, args.args) = std::move(v);
            return;
        }
        if (p->isObject() && p->asObject()) {
            // The Ref holds the object during the put, which may run code that overwrites the
            // variable.
            Ref<Dispatch> keep(p->asObject());
            putWithArgs(keep.get(), kDispIdValue);
            return;
        }
        raiseNamed(VbsError::TypeMismatch, n->name);
    }
    if (auto* m = dynamic_cast<MemberExpr*>(base.get())) {
        Variant holder;
        Dispatch* d = m->target(f, holder);
        putWithArgs(d, m->idOf(d));
        return;
    }
    if (auto* inner = dynamic_cast<IndexExpr*>(base.get())) {
        // x(0)(1) = v: into the array (or object) an element holds.
        if (Variant* holder = inner->writableElement(f)) {
            if (holder->isArray()) {
                elementOf(holder->mutableArray(), f, args.args) = std::move(v);
                return;
            }
            if (holder->isObject() && holder->asObject()) {
                Ref<Dispatch> keep(holder->asObject());
                putWithArgs(keep.get(), kDispIdValue);
                return;
            }
            raiseNamed(VbsError::TypeMismatch, describe());
        }
    }
    // Any other base: its value must be an object, whose default member takes the put.
    Variant target = base->eval(f);
    if (target.isObject() && target.asObject()) {
        putWithArgs(target.asObject(), kDispIdValue);
        return;
    }
    raise(VbsError::IllegalAssignment);
}

// Follows nested subscripts down to a writable element of an array a name holds; null when the
// chain does not end in arrays.
Variant* IndexExpr::writableElement(Frame& f)
{
    Variant* holder = nullptr;
    if (auto* n = dynamic_cast<NameExpr*>(base.get()))
        holder = n->storage(f);
    else if (auto* inner = dynamic_cast<IndexExpr*>(base.get()))
        holder = inner->writableElement(f);
    if (!holder || !holder->isArray())
        return nullptr;
    return &elementOf(holder->mutableArray(), f, args.args);
}

Variant NewExpr::eval(Frame& f)
{
    auto it = f.rt->globals.find(lower);
    if (it == f.rt->globals.end() || it->second.kind != GlobalEntry::Class) {
        // RegExp is the engine's own class.
        if (lower == "regexp")
            return Variant::object(makeRegExp().get());
        // Under Option Explicit a name nothing declared is undefined; a declared name that is not
        // a class is Class not defined.
        const bool declared = it != f.rt->globals.end() || (scope && scope->locals.count(lower));
        raiseNamed(optionExplicit && !declared ? VbsError::VariableIsUndefined : VbsError::ClassNotDefined, name);
    }
    ClassDef* cls = it->second.cls;
    std::shared_ptr<Unit> unit;
    // The unit owning the class is looked up so the instance can hold it; the search keeps the
    // last match.
    for (auto& u : f.rt->units)
        for (auto& c : u->classes)
            if (c.get() == cls)
                unit = u;
    // The Ref holds the instance while initialize runs Class_Initialize.
    Ref<ClassInstance> inst(new ClassInstance(f.rt, cls, unit));
    inst->initialize();
    return Variant::object(inst.get());
}

namespace {
template <class T> bool compareAs(BinOp op, T x, T y);

[[gnu::always_inline]] inline Num numOf(const Variant& v)
{
    // Only Long, Integer and Double give a number; any other type leaves t as vtEmpty, which means
    // no short way.
    Num n;
    switch (v.type()) {
    case vtLong:
        n.t = vtLong, n.i = v.asLong();
        break;
    case vtInteger:
        n.t = vtInteger, n.i = v.asInteger();
        break;
    case vtDouble:
        n.t = vtDouble, n.d = v.asDouble();
        break;
    default:
        break;
    }
    return n;
}

[[gnu::always_inline]] inline void store(const Num& n, Variant& out)
{
    uint64_t bits;
    // The eight bytes of the number are copied as the payload and tagged with its type; a
    // comparison result carries 0 or 1 in i.
    std::memcpy(&bits, &n.i, sizeof bits);
    out.setPayload(n.t, bits);
}

// + - * (and / on reals) of two numbers of one kind into r, or a
// comparison's answer (0 or 1) into cmp; false when the operator has no
// short way.
template <class T> [[gnu::always_inline]] inline bool applyOp(BinOp op, T x, T y, T& r, int& cmp)
{
    // cmp stays -1 for arithmetic, which is how numOp tells a result from a comparison.
    cmp = -1;
    switch (op) {
    case BinOp::Add:
        r = x + y;
        return true;
    case BinOp::Sub:
        r = x - y;
        return true;
    case BinOp::Mul:
        r = x * y;
        return true;
    case BinOp::Div:
        if constexpr (std::is_floating_point_v<T>) {
            // Division of reals by zero is left to the general operator.
            if (y == 0)
                return false;
            r = x / y;
            return true;
        } else {
            // Division of two whole numbers always goes the general way.
            return false;
        }
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge:
        cmp = compareAs(op, x, y);
        return true;
    default:
        return false;
    }
}

// The operator on two such numbers with the types VBScript gives; no
// number (vtEmpty) leaves every other case (and every error) to the
// general operators.
[[gnu::always_inline]] inline Num numOp(BinOp op, const Num& a, const Num& b)
{
    int cmp;
    Num out;
    // Two whole numbers: the arithmetic runs in 64 bits, where 32-bit operands cannot overflow,
    // and the type is chosen by range; Integer 20000 + Integer 20000 = 40000 becomes a Long, and a
    // Long product beyond 32 bits becomes a Double.
    if (a.t != vtDouble && b.t != vtDouble) {
        int64_t r;
        if (!applyOp(op, a.i, b.i, r, cmp))
            return out;
        if (cmp >= 0)
            out.t = vtBoolean, out.i = cmp;
        else if (a.t == vtInteger && b.t == vtInteger && r >= INT16_MIN && r <= INT16_MAX)
            out.t = vtInteger, out.i = r;
        else if (r >= INT32_MIN && r <= INT32_MAX)
            out.t = vtLong, out.i = r;
        else
            out.t = vtDouble, out.d = double(r);
        return out;
    }
    double r;
    if (!applyOp(op, a.t == vtDouble ? a.d : double(a.i), b.t == vtDouble ? b.d : double(b.i), r, cmp))
        return out;
    // A real result that is infinite or NaN leaves out with no number, so the general operator
    // decides.
    if (cmp >= 0)
        out.t = vtBoolean, out.i = cmp;
    else if (std::isfinite(r))
        out.t = vtDouble, out.d = r;
    return out;
}

// numOp on variants, stored straight into out (which may be an operand).
[[gnu::always_inline]] inline bool numericFast(BinOp op, const Variant& a, const Variant& b, Variant& out)
{
    // out may be one of the operands; both are read into Nums before store writes.
    Num x = numOf(a), y = numOf(b);
    if (!x.t || !y.t)
        return false;
    Num r = numOp(op, x, y);
    if (!r.t)
        return false;
    store(r, out);
    return true;
}

template <class T> bool compareAs(BinOp op, T x, T y)
{
    // The default case stands for Ge; applyOp calls this only for the six comparisons.
    switch (op) {
    case BinOp::Eq:
        return x == y;
    case BinOp::Ne:
        return x != y;
    case BinOp::Lt:
        return x < y;
    case BinOp::Gt:
        return x > y;
    case BinOp::Le:
        return x <= y;
    default:
        return x >= y;
    }
}
} // namespace

[[gnu::always_inline]] inline const Variant* BinaryExpr::operands(
    Frame& f, Variant& tmpA, Variant& tmpB, const Variant*& b)
{
    // Operands that are variables or constants are read in place; the left
    // one only when reading the right one cannot change it.
    // An element is copied: the operator may run code (an object's default
    // member) that changes its array.
    const Variant* a;
    if (plainRead(r.get(), f) && l->fast != FastElement)
        a = &evalRef(l.get(), f, tmpA);
    else {
        if (plainRead(l.get(), f))
            tmpA = plainValue(l.get(), f);
        else
            tmpA = l->eval(f);
        a = &tmpA;
    }
    if (r->fast == FastElement) {
        new (&tmpB) Variant(r->eval(f));
        b = &tmpB;
    } else {
        b = &evalRef(r.get(), f, tmpB);
    }
    // The right operand is handed back through b, the left one as the result.
    return a;
}

// An operand of a number expression: a plain variable, element or constant
// holding a number, or a nested arithmetic operator. Reading it runs no
// script code, so that a false answer can be followed by the general way.
[[gnu::always_inline]] inline Num numOperand(Expr* e, Frame& f)
{
    // An implicit global while Empty is no number: the general way.
    if (const Variant* v = directVariable(e, f))
        return numOf(*v);
    // A nested arithmetic node is evaluated the number way as well; a comparison's Boolean is no
    // number for the outer operator, so it becomes vtEmpty.
    if (e->arith) {
        auto* bin = static_cast<BinaryExpr*>(e);
        Num n = bin->evalNum(bin, f);
        if (n.t == vtBoolean)
            n.t = vtEmpty;
        return n;
    }
    switch (e->fast) {
    case Expr::FastField:
        // Fields are read through the frame's field array.
        return numOf(f.fields[e->fastSlot]);
    case Expr::FastRetVal:
        return numOf(f.ret);
    case Expr::FastElement:
        if (const Variant* el = plainElementAt(e, f, false))
            return numOf(*el);
        return Num();
    default:
        return Num();
    }
}

namespace {
// Storage an assignment writes directly: a plain variable, or an array
// element named with a plain subscript (so that looking again is harmless).
// Null when the target needs its own assign. Out of line, so that the
// element's lookup does not swell every inlined directTarget.
Variant* elementTarget(Expr* lhs, Frame& f)
{
    return plainElementAt(lhs, f, true);
}

[[gnu::always_inline]] inline Variant* directTarget(Expr* lhs, Frame& f)
{
    if (Variant* p = fastStorage(lhs, f))
        return p;
    if (lhs->fast == Expr::FastElement)
        return elementTarget(lhs, f);
    return nullptr;
}
} // namespace

namespace {
template <BinOp Op> [[gnu::always_inline]] inline Num evalNumAs(BinaryExpr* e, Frame& f)
{
    // The left operand is read first and the right one only if the left is a number; neither read
    // runs code, so the general path can start over.
    Num a = numOperand(e->l.get(), f);
    if (!a.t)
        return a;
    Num b = numOperand(e->r.get(), f);
    if (!b.t)
        return b;
    return numOp(Op, a, b);
}

template <BinOp Op> Num evalNumFor(BinaryExpr* e, Frame& f)
{
    // An out-of-line instance of evalNumAs, whose address goes into the operator table.
    return evalNumAs<Op>(e, f);
}

// An operator of + - * / whose right operand is a Double constant (not 0
// for /): the result is a Double whatever the left one is.
template <BinOp Op> Num evalNumByDouble(BinaryExpr* e, Frame& f)
{
    // The right operand is never read as an expression: fastPtr points at the constant.
    Num a = numOperand(e->l.get(), f);
    if (!a.t)
        return a;
    const double x = a.t == vtDouble ? a.d : double(a.i);
    const double y = e->r->fastPtr->asDouble();
    double r;
    int cmp;
    // Division by zero cannot come here, since numberWay picks this way only for a nonzero
    // constant.
    if (!applyOp(Op, x, y, r, cmp))
        return Num();
    Num out;
    if (std::isfinite(r))
        out.t = vtDouble, out.d = r;
    return out;
}

Num noNumberWay(BinaryExpr*, Frame&)
{
    // For operators with no short way: always no number, so BinaryExpr::eval goes on to evalInto.
    return Num();
}

// Whether an operand is a Double constant other than 0.
bool nonZeroDouble(const Expr* e)
{
    return e->fast == Expr::FastValue && e->fastPtr->type() == vtDouble && e->fastPtr->asDouble() != 0;
}

// "x = a op b" for one operator: a number result is stored straight into a
// plain variable or array element.
template <BinOp Op> struct ArithAssignAs final : ArithAssignStmt {
    Flow exec(Frame& f) override
    {
        // The operands are read without running code, so when there is no number or no direct
        // target, assignFrom evaluates everything again the general way.
        auto* bin = static_cast<BinaryExpr*>(rhs.get());
        Num n = evalNumAs<Op>(bin, f);
        if (n.t)
            if (Variant* p = directTarget(lhs.get(), f)) {
                store(n, *p);
                return FlowNormal;
            }
        return assignFrom(f, bin);
    }
};

// One row per operator with a short way: its number evaluator, the Double-constant variant for + -
// * /, and a factory for its assignment statement.
struct OperatorWay {
    BinOp op;
    BinaryExpr::NumFn number;
    BinaryExpr::NumFn byDouble; // null: the general short way serves
    std::unique_ptr<ArithAssignStmt> (*assign)();
};

template <BinOp Op> constexpr OperatorWay wayOf()
{
    // Relies on Add, Sub, Mul and Div being the BinOp values up to Div.
    constexpr bool arithmetic = Op <= BinOp::Div;
    return { Op, &evalNumFor<Op>, arithmetic ? &evalNumByDouble<Op> : nullptr,
        [] { return std::unique_ptr<ArithAssignStmt>(new ArithAssignAs<Op>); } };
}

// Ten rows: the four arithmetic operators and the six comparisons.
constexpr OperatorWay kOperatorWays[] = {
    wayOf<BinOp::Add>(),
    wayOf<BinOp::Sub>(),
    wayOf<BinOp::Mul>(),
    wayOf<BinOp::Div>(),
    wayOf<BinOp::Eq>(),
    wayOf<BinOp::Ne>(),
    wayOf<BinOp::Lt>(),
    wayOf<BinOp::Gt>(),
    wayOf<BinOp::Le>(),
    wayOf<BinOp::Ge>(),
};

// A linear search; null for any operator not in the table.
const OperatorWay* operatorWay(BinOp op)
{
    for (const OperatorWay& w : kOperatorWays)
        if (w.op == op)
            return &w;
    return nullptr;
}
} // namespace

// Chosen once per node: x * 2.5 gets evalNumByDouble, while x * 2 and x / 0.0 get the general
// number way.
BinaryExpr::NumFn numberWay(BinOp op, const Expr* right)
{
    const OperatorWay* w = operatorWay(op);
    if (!w)
        return &noNumberWay;
    return w->byDouble && nonZeroDouble(right) ? w->byDouble : w->number;
}

std::unique_ptr<ArithAssignStmt> makeArithAssign(BinOp op)
{
    const OperatorWay* w = operatorWay(op);
    // Operators without a row get the plain ArithAssignStmt, whose exec always takes assignFrom.
    return w ? w->assign() : std::make_unique<ArithAssignStmt>();
}

Variant BinaryExpr::eval(Frame& f)
{
    Variant result;
    // evalNum is the node's chosen number way; with no number, evalInto reads the operands again
    // in full.
    Num n = evalNum(this, f);
    if (n.t)
        store(n, result);
    else
        evalInto(f, result);
    return result;
}

void BinaryExpr::evalInto(Frame& f, Variant& result)
{
    Variant tmpA, tmpB;
    const Variant* pb;
    const Variant* pa = operands(f, tmpA, tmpB, pb);
    // numericFast is tried again on the values read, since evalNum gives up on operands it cannot
    // read without running code.
    if (!numericFast(op, *pa, *pb, result))
        result = apply(*pa, *pb);
}

Variant BinaryExpr::apply(const Variant& a, const Variant& b)
{
    // Is compares object identity; both sides must be objects, so two Nothing values compare
    // equal.
    if (op == BinOp::Is) {
        if (!a.isObject())
            raise(VbsError::ObjectRequired);
        if (!b.isObject())
            raise(VbsError::ObjectRequired);
        return Variant::boolean(a.asObject() == b.asObject());
    }
    Variant result;
    // Number pairs that evalInto already tried come here through ArithAssignStmt and are tried
    // once more.
    if (numericFast(op, a, b, result))
        return result;
    switch (op) {
    case BinOp::Add:
        return opAdd(a, b);
    case BinOp::Sub:
        return opSub(a, b);
    case BinOp::Mul:
        return opMul(a, b);
    case BinOp::Div:
        return opDiv(a, b);
    case BinOp::IntDiv:
        return opIntDiv(a, b);
    case BinOp::Mod:
        return opMod(a, b);
    case BinOp::Pow:
        return opPow(a, b);
    case BinOp::Concat:
        return opConcat(a, b);
    case BinOp::And:
        return opAnd(a, b);
    case BinOp::Or:
        return opOr(a, b);
    case BinOp::Xor:
        return opXor(a, b);
    case BinOp::Eqv:
        return opEqv(a, b);
    case BinOp::Imp:
        return opImp(a, b);
    default:
        break;
    }
    // Only comparisons remain; compareValues takes how each operand was written, and a result of 2
    // makes the comparison Null.
    int c = compareValues(a, b, writtenAs(*l), writtenAs(*r));
    if (c == 2)
        return Variant::null();
    switch (op) {
    case BinOp::Eq:
        return Variant::boolean(c == 0);
    case BinOp::Ne:
        return Variant::boolean(c != 0);
    case BinOp::Lt:
        return Variant::boolean(c < 0);
    case BinOp::Gt:
        return Variant::boolean(c > 0);
    case BinOp::Le:
        return Variant::boolean(c <= 0);
    case BinOp::Ge:
        return Variant::boolean(c >= 0);
    default:
        raise(VbsError::InternalError);
    }
}

Variant UnaryExpr::eval(Frame& f)
{
    Variant v = operand->eval(f);
    // isNot picks Not; otherwise the node is a negation.
    return isNot ? opNot(v) : opNeg(v);
}

// ---- Statements ----

Flow CallStmt::exec(Frame& f)
{
    // wantResult false: a bare variable holding an object calls its default member.
    target->call(f, args.args, false);
    return FlowNormal;
}

Flow AssignStmt::exec(Frame& f)
{
    // appendForm is worked out on the first run only: 1 for s = s & x with the same name resolved
    // the same way on both sides, 0 otherwise.
    if (appendForm < 0) {
        appendForm = 0;
        auto* bin = dynamic_cast<BinaryExpr*>(rhs.get());
        auto* ln = dynamic_cast<NameExpr*>(lhs.get());
        if (!isSet && bin && ln && bin->op == BinOp::Concat) {
            auto* rn = dynamic_cast<NameExpr*>(bin->l.get());
            if (rn && rn->kind == ln->kind && rn->lower == ln->lower)
                appendForm = 1;
        }
    }
    // "s = s & x" appends in place when s alone holds its string.
    if (appendForm == 1) {
        auto* bin = static_cast<BinaryExpr*>(rhs.get());
        auto* ln = static_cast<NameExpr*>(lhs.get());
        Variant* p = ln->storage(f);
        if (p && p->isString()) {
            // x is evaluated first and s looked up again, since x may run code that changes s.
            Variant add = bin->r->eval(f);
            p = ln->storage(f);
            // When tryAppend declines, or x is an object or an array, opConcat builds the result
            // the general way.
            if (add.isString() ? p->tryAppend(add.asString())
                               : !add.isObject() && !add.isArray() && p->tryAppend(add.toText()))
                return FlowNormal;
            Variant v = opConcat(*p, add);
            lhs->assign(f, std::move(v), false);
            return FlowNormal;
        }
    }
    Variant v = rhs->eval(f);
    // Set needs an object on the right, Nothing included.
    if (isSet) {
        if (!v.isObject())
            raiseNamed(VbsError::ObjectRequired, rhs->describe());
    } else if (v.isObject()) {
        // Let of Nothing raises Object variable not set.
        if (!v.asObject())
            raise(VbsError::ObjectVariableNotSet);
        // Unless the target's Let takes an object, the object's default value is what gets
        // assigned.
        if (!lhs->letTakesObject())
            v = defaultValue(v);
    }
    // Plain variables and plain elements are written directly; any other target goes through its
    // node's assign.
    if (Variant* p = directTarget(lhs.get(), f)) {
        *p = std::move(v);
        return FlowNormal;
    }
    lhs->assign(f, std::move(v), isSet);
    return FlowNormal;
}

// "x = a op b" for an operator without a short way for numbers.
Flow ArithAssignStmt::exec(Frame& f)
{
    return assignFrom(f, static_cast<BinaryExpr*>(rhs.get()));
}

Flow ArithAssignStmt::assignFrom(Frame& f, BinaryExpr* bin)
{
    Variant tmpA, tmpB;
    const Variant* pb;
    // The operands are read once; the target is looked up after them, since reading may run code.
    const Variant* pa = bin->operands(f, tmpA, tmpB, pb);
    // numericFast may write straight into the target even when it is an operand, as in x = x + 1.
    if (Variant* p = directTarget(lhs.get(), f))
        if (numericFast(bin->op, *pa, *pb, *p))
            return FlowNormal;
    Variant v = bin->apply(*pa, *pb);
    // Looked up again: apply may have run code that moved the target.
    if (Variant* p = directTarget(lhs.get(), f)) {
        *p = std::move(v);
        return FlowNormal;
    }
    lhs->assign(f, std::move(v), false);
    return FlowNormal;
}

namespace {
std::vector<int32_t> boundsOf(Frame& f, const std::vector<ExprPtr>& dims)
{
    std::vector<int32_t> ub;
    // Each upper bound is converted to a Long; more than 60 dimensions raises Subscript out of
    // range.
    for (auto& d : dims)
        ub.push_back(valueOf(d->eval(f)).toLong());
    if (ub.size() > 60)
        raise(VbsError::SubscriptOutOfRange);
    return ub;
}
} // namespace

Flow DimStmt::exec(Frame& f)
{
    for (auto& it : items) {
        // A plain Dim x leaves the variable as it is.
        if (it.dims.empty() && !it.dynamic)
            continue;
        Variant* p = it.name->storage(f);
        // Names with no storage are skipped.
        if (!p)
            continue;
        if (it.dynamic) {
            // Dim x() gives an empty dynamic array unless the variable already holds an array.
            if (!p->isArray())
                *p = Variant::newArray({});
            continue;
        }
        Variant a = Variant::newArray(boundsOf(f, it.dims));
        // Arrays given bounds in Dim are fixed: ReDim raises Array locked on them and Erase only
        // clears them.
        a.mutableArray()->fixed = true;
        *p = std::move(a);
    }
    return FlowNormal;
}

Flow ReDimStmt::exec(Frame& f)
{
    for (auto& it : items) {
        Variant* p = it.name->storage(f);
        if (!p) {
            if (it.name->kind == NameKind::Undefined)
                raiseNamed(VbsError::VariableIsUndefined, it.name->name);
            raise(VbsError::IllegalAssignment);
        }
        // Fixed arrays, and arrays pinned by a ByRef element argument, cannot be redimensioned.
        if (p->isArray() && (p->asArray()->fixed || p->asArray()->pins))
            raise(VbsError::ArrayLocked);
        std::vector<int32_t> ub = boundsOf(f, it.dims);
        Variant fresh = Variant::newArray(ub);
        // Preserve needs the same number of dimensions with only the last bound changed; old
        // counts (2, 3) and ReDim Preserve a(1, 4) give rows = 2 and keep = 3, copying each row's
        // three elements to r * 5 + c.
        if (preserve && p->isArray() && p->asArray()->dims() > 0) {
            const ArrayRep* old = p->asArray();
            if (old->dims() != ub.size())
                raise(VbsError::SubscriptOutOfRange);
            for (size_t d = 0; d + 1 < ub.size(); ++d)
                if (old->count[d] != ub[d] + 1)
                    raise(VbsError::SubscriptOutOfRange);
            ArrayRep* na = fresh.mutableArray();
            size_t lastOld = size_t(old->count.back()), lastNew = size_t(na->count.back());
            // An old last dimension of count 0 leaves no rows to copy.
            size_t rows = lastOld ? old->data.size() / lastOld : 0;
            size_t keep = std::min(lastOld, lastNew);
            for (size_t r = 0; r < rows; ++r)
                for (size_t c = 0; c < keep; ++c)
                    na->data[r * lastNew + c] = old->data[r * lastOld + c];
        }
        *p = std::move(fresh);
    }
    return FlowNormal;
}

Flow EraseStmt::exec(Frame& f)
{
    Variant* p = target->ref(f);
    if (auto* n = dynamic_cast<NameExpr*>(target.get()); !p && n && n->kind == NameKind::Undefined)
        raiseNamed(VbsError::VariableIsUndefined, n->name);
    if (!p || !p->isArray())
        raise(VbsError::TypeMismatch);
    // An array pinned by a running call cannot be erased.
    if (p->asArray()->pins)
        raise(VbsError::ArrayLocked);
    // A fixed array keeps its shape and its elements are cleared; a dynamic one becomes an empty
    // array.
    if (p->asArray()->fixed) {
        ArrayRep* a = p->mutableArray();
        for (auto& v : a->data)
            v.clear();
    } else {
        *p = Variant::newArray({});
    }
    return FlowNormal;
}

namespace {
// Resume Next goes on with the statement after a failing header line (If,
// ElseIf, Select Case, For Each, With, Do While): the first of its body.
bool resumesInto(Frame& f, const Error& e)
{
    // Records the error in Err and answers true when it may be passed over; the caller then goes
    // into the statement's body.
    if (!f.resumeNext || e.fatal)
        return false;
    f.rt->setErr(e);
    return true;
}
} // namespace

Flow IfStmt::exec(Frame& f)
{
    for (size_t i = 0; i < conds.size(); ++i) {
        bool hit;
        try {
            hit = truthy(conds[i]->eval(f));
        } catch (Error& e) {
            if (!resumesInto(f, e))
                throw;
            // A failing condition counts as true, so that branch's block runs.
            hit = true;
        }
        if (hit)
            return blocks[i].exec(f);
    }
    if (elseBlock)
        return elseBlock->exec(f);
    return FlowNormal;
}

namespace {
// A Case written as a number against a text that is no number compares as
// text instead of failing, so that a Select over input goes on to Case Else.
int caseCompare(const Variant& v, const Variant& x, Written vIs, Written xIs)
{
    try {
        return compareValues(v, x, vIs, xIs);
    } catch (const Error& e) {
        // Only a type mismatch with at least one side written as a number is tried again as text.
        if (e.number != int32_t(VbsError::TypeMismatch) || (vIs != Written::Number && xIs != Written::Number))
            throw;
        return compareValues(v, x, Written::Text, Written::Text);
    }
}
} // namespace

Flow SelectStmt::exec(Frame& f)
{
    Variant v;
    try {
        v = valueOf(subject->eval(f));
    } catch (Error& e) {
        if (!resumesInto(f, e))
            throw;
        // A failing subject runs the first Case body, or Case Else when there are no Cases.
        return !cases.empty() ? cases[0].body.exec(f) : elseBlock ? elseBlock->exec(f) : FlowNormal;
    }
    // Case values are evaluated as they are reached, in order, and the first equal one wins.
    const Written subjIs = writtenAs(*subject);
    for (auto& c : cases)
        for (auto& value : c.values)
            if (caseCompare(v, value->eval(f), subjIs, writtenAs(*value)) == 0)
                return c.body.exec(f);
    if (elseBlock)
        return elseBlock->exec(f);
    return FlowNormal;
}

namespace {
// The counter's value while it is an Integer or a Long.
[[gnu::always_inline]] inline bool wholeCounter(const Variant& v, VarType& t, int64_t& x)
{
    t = v.type();
    if (t == vtLong)
        x = v.asLong();
    else if (t == vtInteger)
        x = v.asInteger();
    else
        return false;
    return true;
}

// The counter's next value with the type the addition gives it: an Integer
// step keeps an Integer counter an Integer while it fits, and beyond a Long
// it becomes a Double (then false: no longer a whole number).
[[gnu::always_inline]] inline bool stepCounter(Variant& v, VarType t, int64_t next, bool integerStep)
{
    // An Integer counter at 32767 stepped by an Integer 1 gives 32768, which no longer fits, so it
    // becomes a Long.
    if (t == vtInteger && integerStep && next >= INT16_MIN && next <= INT16_MAX) {
        v.setPayload(vtInteger, uint64_t(next));
        return true;
    }
    if (next >= INT32_MIN && next <= INT32_MAX) {
        v.setPayload(vtLong, uint64_t(next));
        return true;
    }
    // Beyond Long the counter becomes a Double.
    v.setDouble(double(next));
    return false;
}

// Steps a counter of any kind by a step of any kind.
void stepAny(Variant& v, const Variant& inc)
{
    VarType t;
    int64_t x;
    // A step that is not whole, or a counter that is not, goes through opAdd.
    const bool wholeStep = inc.type() == vtInteger || inc.type() == vtLong;
    if (wholeStep && wholeCounter(v, t, x))
        stepCounter(v, t, x + (inc.type() == vtLong ? inc.asLong() : inc.asInteger()), inc.type() == vtInteger);
    else
        v = opAdd(v, inc);
}
} // namespace

// The loop while its counter cv is an Integer or a Long, the end a whole
// number and the step an Integer or a Long. The body may change the
// counter, so it is read again after each run; FlowRunOn hands a counter
// that has become something else, stepped, to the general loop, which goes
// on from the comparison with the end.
Flow ForStmt::wholeNumberLoop(Frame& f, Variant& cv, int64_t end, const Variant& inc)
{
    const bool integerStep = inc.type() == vtInteger;
    const int64_t by = integerStep ? inc.asInteger() : inc.asLong();
    // A step of 0 counts as upward, so the loop runs while the counter is not above the end.
    const bool up = by >= 0;
    VarType t;
    int64_t x;
    if (!wholeCounter(cv, t, x))
        return FlowRunOn;
    Stmt* const only = body.single();
    for (;;) {
        if (up ? x > end : x < end)
            return FlowNormal;
        Flow fl = body.exec(f, only);
        // Exit For ends the loop normally; other flows, such as an Exit Sub, go up.
        if (fl != FlowNormal)
            return fl == FlowExitFor ? FlowNormal : fl;
        f.rt->tick();
        // The body may have given the counter a value that is not whole; it is stepped the general
        // way and the general loop takes over.
        if (!wholeCounter(cv, t, x)) {
            stepAny(cv, inc);
            return FlowRunOn;
        }
        x += by;
        if (!stepCounter(cv, t, x, integerStep))
            return FlowRunOn;
    }
}

Flow ForStmt::exec(Frame& f)
{
    Variant start, end, inc;
    try {
        start = valueOf(from->eval(f));
        end = valueOf(to->eval(f));
        inc = step ? valueOf(step->eval(f)) : Variant::integer(1);
    } catch (Error& e) {
        // The loop never starts: its variable is left as it was.
        if (!f.resumeNext || e.fatal)
            throw;
        f.rt->setErr(vbsError(VbsError::ForLoopNotInitialized));
        return FlowNormal;
    }
    if (start.isNull() || end.isNull() || inc.isNull())
        raise(VbsError::InvalidUseOfNull);
    // Strings are converted to Double, so a loop from "1" to "3" counts in Doubles.
    if (start.isString())
        start = Variant::dbl(start.toDouble());
    if (end.isString())
        end = Variant::dbl(end.toDouble());
    if (inc.isString())
        inc = Variant::dbl(inc.toDouble());
    double stepSign = inc.toDouble();
    // The counter must have storage to be written each turn.
    Variant* var = this->var->ref(f);
    if (!var)
        raise(VbsError::InvalidForVariable);
    // The counter takes the widest type of its three values.
    Variant cur = opAdd(start, opMul(inc, Variant::integer(0)));
    // An Integer start with a Long end counts as a Long.
    if (cur.type() == vtInteger && end.type() == vtLong)
        cur = Variant::longv(cur.asInteger());
    *var = cur;
    Expr* counter = this->var.get();
    // The counter's storage is looked up again each turn, since the body may move it.
    auto storage = [&] {
        Variant* p = fastStorage(counter, f);
        return p ? p : counter->ref(f);
    };
    const bool endIsInt = end.type() == vtLong || end.type() == vtInteger;
    const int64_t endInt = end.type() == vtLong ? end.asLong() : end.type() == vtInteger ? end.asInteger() : 0;
    const bool incIsInt = inc.type() == vtLong || inc.type() == vtInteger;
    // A whole-number loop over a plain variable, while the counter stays a
    // whole number; the general loop below takes over when it does not.
    if (Variant* cv = fastStorage(counter, f); cv && endIsInt && incIsInt) {
        Flow fl = wholeNumberLoop(f, *cv, endInt, inc);
        if (fl != FlowRunOn)
            return fl;
    }
    for (;;) {
        var = storage();
        int c;
        VarType t;
        int64_t x;
        if (endIsInt && wholeCounter(*var, t, x)) {
            // A whole counter against a whole end is compared directly.
            c = x < endInt ? -1 : x > endInt ? 1 : 0;
        } else {
            c = compareValues(*var, end, Written::Value, Written::Value);
            if (c == 2)
                raise(VbsError::InvalidUseOfNull);
        }
        // For a step of 0 only c > 0 ends the loop, as in wholeNumberLoop.
        if (stepSign >= 0 ? c > 0 : c < 0)
            break;
        Flow fl = body.exec(f);
        if (fl == FlowExitFor)
            break;
        if (fl != FlowNormal)
            return fl;
        f.rt->tick();
        stepAny(*storage(), inc);
    }
    return FlowNormal;
}

Flow ForEachStmt::exec(Frame& f)
{
    Variant g;
    try {
        g = group->eval(f);
        if (!g.isArray() && (!g.isObject() || !g.asObject()))
            raiseNamed(VbsError::NotACollection, group->describe());
    } catch (Error& e) {
        // Under Resume Next a failing group runs the body once.
        if (!resumesInto(f, e))
            throw;
        Flow fl = body.exec(f);
        return fl == FlowExitFor ? FlowNormal : fl;
    }
    if (g.isArray()) {
        Variant keep = g;
        const ArrayRep* a = keep.asArray();
        // Storage keeps the last subscript fastest; the walk goes the
        // platform's way, the first subscript fastest.
        const size_t dims = a->dims();
        std::vector<int32_t> at(dims, 0);
        for (size_t n = 0; n < a->data.size(); ++n) {
            size_t i = 0;
            // The storage index from the counters in at; for counts (2, 3) at goes (0,0), (1,0),
            // (0,1), (1,1), (0,2), (1,2), giving indices 0, 3, 1, 4, 2, 5.
            for (size_t d = 0; d < dims; ++d)
                i = i * size_t(a->count[d]) + size_t(at[d]);
            for (size_t d = 0; d < dims && ++at[d] == a->count[d]; ++d)
                at[d] = 0;
            // isSet true: an object element is assigned as a reference, and a class property
            // receives it through Property Set.
            var->assign(f, a->data[i], true);
            Flow fl = body.exec(f);
            if (fl == FlowExitFor)
                break;
            if (fl != FlowNormal)
                return fl;
            f.rt->tick();
        }
        return FlowNormal;
    }
    if (!g.isObject() || !g.asObject())
        raiseNamed(VbsError::NotACollection, group->describe());
    Ref<Enumerator> en = g.asObject()->newEnum();
    // A null enumerator: the object cannot be enumerated.
    if (!en)
        raiseNamed(VbsError::NotACollection, group->describe());
    Variant item;
    while (en->next(item)) {
        var->assign(f, std::move(item), true);
        // item was moved from, so it is cleared before next fills it again.
        item.clear();
        Flow fl = body.exec(f);
        if (fl == FlowExitFor)
            break;
        if (fl != FlowNormal)
            return fl;
        f.rt->tick();
    }
    return FlowNormal;
}

Flow DoStmt::exec(Frame& f)
{
    for (;;) {
        if (cond && !postTest) {
            bool enter;
            try {
                bool c = truthy(cond->eval(f));
                enter = until ? !c : c;
            } catch (Error& e) {
                if (!resumesInto(f, e))
                    throw;
                // A failing While or Until test on entry counts as entering.
                enter = true;
            }
            if (!enter)
                break;
        }
        Flow fl = body.exec(f);
        if (fl == FlowExitDo)
            break;
        if (fl != FlowNormal)
            return fl;
        f.rt->tick();
        // The test at Loop runs after the body; an error in it is left to the enclosing block.
        if (cond && postTest) {
            bool c = truthy(cond->eval(f));
            if (until ? c : !c)
                break;
        }
    }
    return FlowNormal;
}

Flow OnErrorStmt::exec(Frame& f)
{
    // Both On Error Resume Next and On Error GoTo 0 clear Err.
    f.resumeNext = resumeNext;
    f.rt->err.clear();
    return FlowNormal;
}

Flow WithStmt::exec(Frame& f)
{
    Variant obj;
    try {
        obj = object->eval(f);
        if (!obj.isObject())
            raiseNamed(VbsError::ObjectRequired, object->describe());
    } catch (Error& e) {
        if (!resumesInto(f, e))
            throw;
        obj.clear(); // the body's members fail, one by one
    }
    // The With object sits in a hidden slot variable for the body's members, and is cleared on
    // every way out, errors included.
    Variant* p = slot->storage(f);
    *p = obj;
    Flow fl;
    try {
        fl = body.exec(f);
    } catch (...) {
        if ((p = slot->storage(f)))
            p->clear();
        throw;
    }
    if ((p = slot->storage(f)))
        p->clear();
    return fl;
}

// ---- Runtime ----

Runtime::Runtime()
    : rng(12345)
{
}
Runtime::~Runtime()
{
    shutdown();
}

void Runtime::shutdown()
{
    // shuttingDown makes finalRelease skip Class_Terminate, so clearing the globals runs no script
    // code.
    shuttingDown = true;
    for (auto& v : globalStore)
        v.clear();
}

void Runtime::globalConstant(const std::string& lower, Variant value)
{
    // Replaces any entry under the name; g.var points at the value's place in globalStore.
    GlobalEntry& g = globals[lower];
    g = GlobalEntry();
    g.kind = GlobalEntry::Const;
    globalStore.push_back(std::move(value));
    g.var = &globalStore.back();
    g.declared = true;
}

Variant* Runtime::globalVar(const std::string& lower, bool declare)
{
    auto it = globals.find(lower);
    // An existing variable is returned, and declare can only turn declared on, never off.
    if (it != globals.end() && it->second.kind == GlobalEntry::Var) {
        if (declare)
            it->second.declared = true;
        return it->second.var;
    }
    // Otherwise a new variable replaces whatever entry of another kind had the name.
    GlobalEntry g;
    g.kind = GlobalEntry::Var;
    globalStore.emplace_back();
    g.var = &globalStore.back();
    g.declared = declare;
    globals[lower] = g;
    return g.var;
}

void Runtime::checkTime()
{
    ticks = 2000;
    // A timeout of zero or less means no limit; the time-out error is fatal, so Resume Next cannot
    // pass over it.
    if (timeoutMs > 0 && std::chrono::steady_clock::now() > deadline) {
        Error e(kTimeoutError, timeoutMessage(timeoutMs));
        e.fatal = true;
        throw e;
    }
}

void Runtime::stop(const Error& e) noexcept
{
    // Only the first stop is kept.
    if (!stopped)
        stopped = e;
}

void Runtime::endStopped()
{
    // stop must have been called first, since the recorded error is thrown as is.
    throw *stopped;
}

void Runtime::outOfStack()
{
    raise(VbsError::OutOfStackSpace);
}

void Runtime::setErr(const Error& raisedError)
{
    Error e = raisedError;
    toVbsError(e);
    err.number = e.number;
    // The name addName put after the text is for the host's report only.
    std::string_view text = errorText(e.number);
    // A description "<text>: 'x'" is stored as the standard text alone; any other description is
    // kept whole.
    if (e.description.size() > text.size() && e.description.compare(0, text.size(), text) == 0
        && e.description.compare(text.size(), 3, ": '") == 0)
        err.description = std::string(text);
    else
        err.description = e.description;
    err.source = e.source.empty() ? "VBScript runtime error" : e.source;
    err.helpFile = e.helpFile;
    err.helpContext = e.helpContext;
}

Variant Runtime::callProc(Proc* p, ClassInstance* me, Variant* const* args, int n)
{
    // The argument count must match exactly.
    if (n != p->nparams)
        raiseNamed(VbsError::WrongArgumentCount, p->name);
    checkStack();
    tick();
    constexpr int kInline = 8;
    const int nl = p->nlocals;
    // The slots: the first n for parameters, the rest for locals; up to eight live inline.
    VariantBuffer<kInline> store(nl);
    PointerBuffer<kInline> ptrs(nl);
    Variant* s = store.data();
    Variant** sl = ptrs.data();
    for (int i = 0; i < n; ++i) {
        // A ByRef parameter aliases the caller's storage; a ByVal one is copied into the frame's
        // own variant.
        if (p->byRef[size_t(i)]) {
            sl[i] = args[i];
        } else {
            s[i] = *args[i];
            sl[i] = &s[i];
        }
    }
    for (int i = n; i < nl; ++i)
        sl[i] = &s[i];
    Frame f;
    f.rt = this;
    f.slots = sl;
    f.me = me;
    f.fields = me ? me->fieldData() : nullptr;
    f.proc = p;
    f.scope = p->scope.get();
    // keep holds the instance during the call, so a method that drops the last outside reference
    // still runs to its end.
    Ref<Dispatch> keep(me);
    p->body.exec(f);
    // The result is f.ret, which names of kind RetVal write.
    return std::move(f.ret);
}

namespace {
void resolveKind(Runtime& rt, Unit& u, NameExpr* n);

void resolveName(Runtime& rt, Unit& u, NameExpr* n)
{
    // Each node is resolved once; later calls leave it as it is.
    if (n->kind != NameKind::Unresolved)
        return;
    resolveKind(rt, u, n);
    n->setFast();
}

void resolveKind(Runtime& rt, Unit& u, NameExpr* n)
{
    Scope* s = n->scope;
    const std::string& l = n->lower;
    // Scopes are searched from inner to outer: locals and the function's own name in procedure
    // scopes, then constants, then the class's constants, fields and members.
    for (Scope* sc = s; sc; sc = sc->parent) {
        if (sc->proc) {
            auto it = sc->locals.find(l);
            if (it != sc->locals.end()) {
                n->kind = NameKind::Local;
                n->slot = it->second;
                return;
            }
            Proc* p = sc->proc;
            // Only a Function or Property Get has a return value under its own name.
            if ((p->kind == Proc::Function || p->kind == Proc::PropGet) && l == p->lower) {
                n->kind = NameKind::RetVal;
                return;
            }
        }
        auto c = sc->consts.find(l);
        if (c != sc->consts.end()) {
            n->kind = NameKind::Constant;
            n->constant = c->second;
            return;
        }
        if (sc->cls) {
            auto ci = sc->cls->consts.find(l);
            if (ci != sc->cls->consts.end()) {
                n->kind = NameKind::Constant;
                n->constant = ci->second;
                return;
            }
            auto fi = sc->cls->fields.find(l);
            if (fi != sc->cls->fields.end()) {
                n->kind = NameKind::Field;
                n->slot = fi->second;
                return;
            }
            auto mi = sc->cls->memberIndex.find(l);
            if (mi != sc->cls->memberIndex.end()) {
                n->kind = NameKind::ClassMember;
                n->slot = mi->second;
                return;
            }
        }
    }
    // A variable an Execute in the running procedure declared, for the
    // top level of a text Execute or Eval runs there.
    if (s == u.scope.get()) {
        bool inProcedure = false;
        // inProcedure: some enclosing scope belongs to a procedure.
        for (Scope* sc = s->parent; sc; sc = sc->parent)
            inProcedure = inProcedure || sc->proc;
        if (inProcedure
            && (std::find(u.executedLocals.begin(), u.executedLocals.end(), l) != u.executedLocals.end()
                || (rt.compilingExecuted && rt.compilingExecuted->count(l)))) {
            n->kind = NameKind::ExecutedLocal;
            return;
        }
    }
    bool isExplicit = u.optionExplicit || (s && s->optionExplicit);
    auto g = rt.globals.find(l);
    if (g != rt.globals.end()) {
        switch (g->second.kind) {
        case GlobalEntry::Var:
            // Under Option Explicit an implicitly created global does not count, and the search
            // goes on to merged objects and builtins.
            if (isExplicit && !g->second.declared)
                break;
            n->kind = NameKind::Global;
            n->global = g->second.var;
            n->implicitGlobal = !g->second.declared;
            return;
        case GlobalEntry::ProcEntry:
            n->kind = NameKind::GlobalProc;
            n->proc = g->second.proc;
            return;
        case GlobalEntry::Const:
            n->kind = NameKind::Constant;
            n->constant = *g->second.var;
            return;
        case GlobalEntry::Class:
            n->kind = NameKind::ClassName;
            return;
        }
    }
    // Members of merged objects are tried in order; the first that knows the name wins.
    for (size_t i = 0; i < rt.merged.size(); ++i) {
        DispId id = rt.merged[i]->getIdOfName(n->name);
        if (id != kDispIdUnknown) {
            n->kind = NameKind::MergedMember;
            n->slot = int(i);
            n->dispId = id;
            return;
        }
    }
    if (const BuiltinDef* b = findBuiltin(l)) {
        n->kind = NameKind::Builtin;
        n->builtin = b;
        return;
    }
    if (findConstant(l, n->constant)) {
        n->kind = NameKind::Constant;
        return;
    }
    // An undeclared name under Option Explicit stays Undefined; lookups at run time may still bind
    // it late.
    if (isExplicit && !n->declares) {
        n->kind = NameKind::Undefined;
        return;
    }
    // Without Option Explicit an unknown name in a procedure becomes a new local; nlocals grows,
    // so callProc gives the procedure one more slot.
    if (s && s->proc) {
        int slot = s->proc->nlocals++;
        s->locals.emplace(l, slot);
        n->kind = NameKind::Local;
        n->slot = slot;
        return;
    }
    n->kind = NameKind::Global;
    n->global = rt.globalVar(l, false);
    n->implicitGlobal = true;
}

void resolveScope(Runtime& rt, Unit& u, Scope* s)
{
    for (NameExpr* n : s->names)
        resolveName(rt, u, n);
    // The list is cleared so that a later resolve does not walk these nodes again.
    s->names.clear();
}
} // namespace

void Runtime::resolve(Unit& u)
{
    // A name the script level assigns without declaring it is a global the
    // script's procedures share ("count = 0" at script level, "count = count
    // + 1" in a Sub); a name no script-level code assigns is the own local of
    // a procedure that uses it undeclared.
    const auto isMergedMember = [this](const std::string& l) {
        for (auto& m : merged)
            if (m->getIdOfName(l) != kDispIdUnknown)
                return true;
        return false;
    };
    if (!u.optionExplicit)
        for (const std::string& l : u.scriptLevelAssigned)
            if (!globals.count(l) && !findBuiltin(l) && !isMergedMember(l)) {
                // Names that already are globals, builtins, merged members or constants are not
                // made variables.
                Variant ignored;
                if (!findConstant(l, ignored))
                    globalVar(l, false);
            }
    for (auto& p : u.procs)
        resolveScope(*this, u, p->scope.get());
    for (auto& c : u.classes)
        for (auto& p : c->procs)
            resolveScope(*this, u, p->scope.get());
    resolveScope(*this, u, u.scope.get());
}

// ---- Class instances ----

ClassInstance::ClassInstance(Runtime* rt, ClassDef* cls, std::shared_ptr<Unit> unit)
    : rt_(rt)
    , cls_(cls)
    , unit_(std::move(unit))
    , fields_(cls->fieldNames.size())
{
    // rtKeep_ holds the runtime through its weak self pointer while that still exists.
    rtKeep_ = rt->self.lock();
}

void ClassInstance::initialize()
{
    // Fields declared with bounds start as fixed arrays; Class_Initialize then runs with the
    // instance as Me.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (cls_->fieldHasDims[i]) {
            fields_[i] = Variant::newArray(cls_->fieldDims[i]);
            fields_[i].mutableArray()->fixed = true;
        }
    if (cls_->init)
        rt_->callProc(cls_->init, this, nullptr, 0);
}

DispId ClassInstance::getIdOfName(std::string_view name)
{
    // Ids are member indices plus one, which invoke takes off again; private members are unknown
    // from outside.
    auto it = cls_->memberIndex.find(lowerAscii(name));
    if (it == cls_->memberIndex.end() || !cls_->members[size_t(it->second)].isPublic)
        return kDispIdUnknown;
    return it->second + 1;
}

void ClassInstance::invoke(DispId id, InvokeKind kind, Args args, Variant* result)
{
    if (id == kDispIdValue) {
        // The class's marked default member answers kDispIdValue; without one, no member does.
        if (cls_->defaultMember < 0) {
            raiseNamed(VbsError::NoSuchMember, std::string());
        }
        id = cls_->defaultMember + 1;
    }
    if (id < 1 || size_t(id) > cls_->members.size())
        raise(VbsError::NoSuchMember);
    invokeMember(id - 1, kind, args, result, false);
}

void ClassInstance::invokeMember(int i, InvokeKind kind, Args args, Variant* result, bool fromInside)
{
    ClassMember& m = cls_->members[size_t(i)];
    // From outside only public members answer.
    if (!fromInside && !m.isPublic)
        raiseNamed(VbsError::NoSuchMember, m.name);
    // Held while the member runs, since it may release the last outside reference.
    Ref<Dispatch> keep(this);
    bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
    // A variable member: a get with no arguments reads it; with arguments it indexes an array
    // field or passes them to an object field's default member.
    if (m.field >= 0) {
        Variant& fv = fields_[size_t(m.field)];
        if (!put) {
            if (args.empty()) {
                setResult(result, fv);
                return;
            }
            if (fv.isArray()) {
                std::vector<int32_t> subs;
                for (Variant* a : args)
                    subs.push_back(valueOf(*a).toLong());
                setResult(result, fv.asArray()->data[fv.asArray()->offset(subs.data(), subs.size())]);
                return;
            }
            if (fv.isObject() && fv.asObject()) {
                fv.asObject()->invoke(kDispIdValue, kind, args, result);
                return;
            }
            raiseNamed(VbsError::NoSuchMember, m.name); // a variable takes no arguments
        }
        // A put with one argument assigns; Let takes an object's default value, Set the object
        // itself.
        if (args.size() == 1) {
            Variant v = *args[0];
            if (kind == InvokeKind::PropertyPut && v.isObject())
                v = defaultValue(v);
            fv = std::move(v);
            return;
        }
        // A put with subscripts writes an element of an array field: every argument but the last
        // is a subscript, the last is the value.
        if (fv.isArray() && !args.empty()) {
            std::vector<int32_t> subs;
            for (size_t k = 0; k + 1 < args.size(); ++k)
                subs.push_back(valueOf(*args[k]).toLong());
            ArrayRep* a = fv.mutableArray();
            a->data[a->offset(subs.data(), subs.size())] = *args.back();
            return;
        }
        raiseNamed(VbsError::NoSuchMember, m.name);
    }
    if (put) {
        // Set uses Property Set and Let uses Property Let; a Set on a member with only a Let
        // raises, but a Let on one with only a Set falls back to the Set.
        Proc* p = kind == InvokeKind::PropertyPutRef ? m.set : m.let;
        if (!p && kind == InvokeKind::PropertyPutRef && m.let)
            raiseNamed(VbsError::NoSuchMember, m.name); // Set needs a Property Set
        if (!p)
            p = m.let ? m.let : m.set;
        // No property procedure at all: a method cannot be assigned (wrong count), anything else
        // is no such member.
        if (!p)
            raiseNamed(m.method ? VbsError::WrongArgumentCount : VbsError::NoSuchMember, m.name);
        rt_->callProc(p, this, args.data(), int(args.size()));
        return;
    }
    // A get or call on a member with only Let or Set raises Wrong number of arguments.
    if (!m.method)
        raiseNamed(VbsError::WrongArgumentCount, m.name);
    Variant r = rt_->callProc(m.method, this, args.data(), int(args.size()));
    setResult(result, std::move(r));
}

void ClassInstance::finalRelease() noexcept
{
    if (cls_->term && !rt_->shuttingDown) {
        // refs_ is set to 1 so that Me inside Class_Terminate keeps the instance alive; if
        // Terminate stored a new reference somewhere, refs_ stays above zero and the instance
        // lives on.
        refs_ = 1;
        try {
            rt_->callProc(cls_->term, this, nullptr, 0);
        } catch (const Error& e) {
            // An error in Class_Terminate is not reported anywhere, but the
            // time-out still ends the run.
            if (e.fatal)
                rt_->stop(e);
        } catch (...) {
        }
        if (--refs_ > 0)
            return;
    }
    delete this;
}

} // namespace vbs
