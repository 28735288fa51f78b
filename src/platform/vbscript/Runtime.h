// The engine's inner structures: the syntax tree, which is also the
// interpreter (each node evaluates itself with names resolved to slots before
// the first run), procedures, classes and the run-time state.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/automation/Locale.h"
#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Errors.h"

namespace vbs {

using automation::Args;
using automation::ArrayRep;
using automation::Dispatch;
using automation::DispId;
using automation::Error;
using automation::InvokeKind;
using automation::Ref;
using automation::Variant;

struct Runtime;
struct Proc;
struct Num;
struct BinaryExpr;
struct ClassDef;
class ClassInstance;
struct Frame;

// FlowRunOn is a For loop's own: its fast way hands over to its general one.
enum Flow : uint8_t { FlowNormal = 0, FlowExitDo, FlowExitFor, FlowExitProc, FlowRunOn };

struct Expr {
    int line = 0, column = 0;
    // How evalRef reaches the value without evaluating the node: a constant
    // value, a frame slot or a global (an implicit global only while it holds
    // a value: when Empty it may still name a procedure defined later).
    // FastElement is an element of a variable with one subscript: it is
    // reached directly while the variable holds a one-dimensional array.
    // FastField is a variable of Me's class, FastRetVal a function's own name.
    enum FastKind : uint8_t {
        FastNone,
        FastValue,
        FastLocal,
        FastGlobal,
        FastImplicitGlobal,
        FastElement,
        FastField,
        FastRetVal
    };
    FastKind fast = FastNone;
    int fastSlot = 0;
    Variant* fastPtr = nullptr;
    Expr* fastBase = nullptr; // FastElement: the variable and the subscript
    Expr* fastIndex = nullptr;
    bool arith = false; // a BinaryExpr whose operator has a short way for numbers
    virtual ~Expr() = default;
    virtual Variant eval(Frame& f) = 0;
    // Storage of the named variable, for by-reference arguments; null when
    // the expression is not a plain variable.
    virtual Variant* ref(Frame&) { return nullptr; }
    // Storage of an array element named by the expression, for by-reference
    // arguments: `keep` holds the array pinned until it is released.
    virtual Variant* elementRef(Frame&, Variant& /*keep*/) { return nullptr; }
    virtual void assign(Frame& f, Variant v, bool isSet);
    // Calls the expression as a statement or with arguments.
    virtual Variant call(Frame& f, std::vector<Expr*>& args, bool wantResult);
    virtual bool isNumericLiteral() const { return false; }
    virtual bool isTextLiteral() const { return false; }
    // An assignment without Set hands an object on as itself (a class's
    // Property Let takes it); elsewhere it hands on the default value.
    virtual bool letTakesObject() const { return false; }
    virtual std::string describe() const { return {}; } // name for error texts
};
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt {
    int line = 0, column = 0;
    virtual ~Stmt() = default;
    virtual Flow exec(Frame& f) = 0;
};
using StmtPtr = std::unique_ptr<Stmt>;

struct Block {
    std::vector<StmtPtr> stmts;
    // A body of one statement, as loops often have, runs in place.
    [[gnu::always_inline]] Flow exec(Frame& f) { return exec(f, single()); }
    // The same with single() looked up once, before a loop.
    [[gnu::always_inline]] Flow exec(Frame& f, Stmt* only) { return only ? execOne(f, *only) : execFrom(f, 0); }
    Stmt* single() const { return stmts.size() == 1 ? stmts.front().get() : nullptr; }
    Flow execFrom(Frame& f, size_t i);

private:
    // execFrom for a block of one statement.
    [[gnu::always_inline]] Flow execOne(Frame& f, Stmt& only)
    {
        try {
            const Flow fl = only.exec(f);
            endIfStopped(f);
            return fl;
        } catch (Error& e) {
            passOver(f, e, only);
        } catch (std::bad_alloc&) {
            outOfMemory(f, only);
        }
        return FlowNormal;
    }
    static void passOver(Frame& f, Error& e, const Stmt& at);
    [[gnu::always_inline]] static inline void endIfStopped(const Frame& f);
    [[gnu::cold]] static void outOfMemory(Frame& f, const Stmt& at);
};

// Where a name lives once resolved.
enum class NameKind : uint8_t {
    Unresolved,
    Local, // frame slot
    Global, // pointer into the global store
    Field, // slot of Me
    ClassMember, // method or property of Me's class (by member index)
    RetVal, // the function's own name inside it
    GlobalProc,
    Builtin,
    Constant,
    Undefined, // Option Explicit and never declared: error 500
    ExecutedLocal, // a variable Execute declared in the running procedure
    ClassName, // for error texts only
    MergedMember, // member of an object added with its members (slot: object, dispId)
};

using BuiltinFn = Variant (*)(Frame& f, Variant* args, int n);
struct BuiltinDef {
    const char* name;
    BuiltinFn fn;
    int8_t minArgs, maxArgs;
};
const BuiltinDef* findBuiltin(std::string_view lowerName);
bool findConstant(std::string_view lowerName, Variant& out);

struct Scope;

struct NameExpr : Expr {
    std::string name, lower;
    NameKind kind = NameKind::Unresolved;
    int slot = 0;
    Variant* global = nullptr;
    Proc* proc = nullptr;
    const BuiltinDef* builtin = nullptr;
    Variant constant;
    Scope* scope = nullptr; // for resolution
    bool implicitGlobal = false;
    bool declares = false; // ReDim in a procedure: a local when nothing else
    DispId dispId = 0; // may become a procedure defined later by ExecuteGlobal

    Variant eval(Frame& f) override;
    Variant* ref(Frame& f) override;
    void assign(Frame& f, Variant v, bool isSet) override;
    Variant call(Frame& f, std::vector<Expr*>& args, bool wantResult) override;
    std::string describe() const override { return name; }
    bool letTakesObject() const override { return kind == NameKind::ClassMember; }
    Variant* storage(Frame& f); // variable storage or null
    void rebind(Frame& f);
    bool bindLate(Frame& f);
    Variant* executedVar(Frame& f) const;
    void setFast(); // after kind changed
};

// Argument lists keep raw pointers into the owning node's unique_ptrs.
struct ArgList {
    std::vector<ExprPtr> owned;
    std::vector<Expr*> args; // null marks an omitted argument
};

struct Procedure;

struct Proc {
    enum Kind : uint8_t { Sub, Function, PropGet, PropLet, PropSet };
    std::string name, lower;
    Kind kind = Sub;
    bool isPublic = true, isDefault = false;
    std::vector<uint8_t> byRef; // one per parameter
    int nparams = 0;
    int nlocals = 0; // parameters included
    std::unique_ptr<Scope> scope;
    Block body;
    ClassDef* cls = nullptr;
};

struct ClassMember {
    std::string name;
    int field = -1; // public field slot
    Proc* method = nullptr; // Sub/Function/Property Get
    Proc* let = nullptr;
    Proc* set = nullptr;
    bool isPublic = true;
};

struct ClassDef {
    std::string name, lower;
    std::vector<std::string> fieldNames;
    std::vector<std::vector<int32_t>> fieldDims; // fixed arrays: upper bounds
    std::vector<bool> fieldHasDims;
    std::unordered_map<std::string, int> fields; // lower -> slot
    std::vector<ClassMember> members; // DispId = index + 1
    std::unordered_map<std::string, int> memberIndex; // lower -> index
    std::unordered_map<std::string, Variant> consts; // lower -> value
    int defaultMember = -1;
    Proc* init = nullptr;
    Proc* term = nullptr;
    std::vector<std::unique_ptr<Proc>> procs;
};

// A compiled text: owns its tree, procedures and classes.
struct Unit {
    Block top;
    ExprPtr expr; // an expression unit (Eval)
    std::vector<std::unique_ptr<Proc>> procs;
    std::vector<std::unique_ptr<ClassDef>> classes;
    std::unique_ptr<Scope> scope;
    bool optionExplicit = false;
    // Names the script level assigns without declaring them: they are the
    // script's globals, also for its procedures.
    std::vector<std::string> scriptLevelAssigned;
    // Run by Execute inside a procedure: the names its Dims declare there.
    std::vector<std::string> executedLocals;
};

// Names declared in a procedure (or the global code of a unit).
struct Scope {
    Proc* proc = nullptr; // null for global code
    ClassDef* cls = nullptr;
    Scope* parent = nullptr; // for Execute/Eval inside a procedure
    std::unordered_map<std::string, int> locals;
    std::unordered_map<std::string, Variant> consts;
    std::vector<NameExpr*> names; // to resolve once the text is parsed
    bool optionExplicit = false;
};

struct GlobalEntry {
    enum Kind : uint8_t { Var, ProcEntry, Const, Class } kind = Var;
    Variant* var = nullptr;
    Proc* proc = nullptr;
    ClassDef* cls = nullptr;
    bool declared = false;
};

struct Frame {
    Runtime* rt = nullptr;
    Variant** slots = nullptr;
    ClassInstance* me = nullptr;
    Variant* fields = nullptr; // Me's variables
    Proc* proc = nullptr;
    Scope* scope = nullptr;
    Variant ret;
    bool resumeNext = false;
    // Variables a Dim run by Execute inside the procedure declared.
    std::unique_ptr<std::unordered_map<std::string, Variant>> executed;
    Variant* executedLocal(const std::string& lower);
};

// Storage of a plain variable named by the expression, or null.
[[gnu::always_inline]] inline Variant* fastStorage(Expr* e, Frame& f)
{
    switch (e->fast) {
    case Expr::FastGlobal:
    case Expr::FastImplicitGlobal:
        return e->fastPtr;
    case Expr::FastLocal:
        return f.slots[e->fastSlot];
    case Expr::FastField:
        return &f.fields[e->fastSlot];
    case Expr::FastRetVal:
        return &f.ret;
    default:
        return nullptr;
    }
}

// The variant a constant, a global or a local names, found without a
// switch: constants and globals have an address, locals a frame slot. Null
// for any other expression.
[[gnu::always_inline]] inline Variant* directVariable(const Expr* e, Frame& f)
{
    if (e->fastPtr)
        return e->fastPtr;
    return e->fast == Expr::FastLocal ? f.slots[e->fastSlot] : nullptr;
}

// The element a FastElement expression names when its variable holds a
// one-dimensional array (the subscript is evaluated then, and may raise 9);
// null, with nothing evaluated, otherwise. Writing unshares the array.
Variant* fastElementOf(Expr* e, Frame& f, bool write);

bool plainElement(const Expr* e, Frame& f); // plainRead of a FastElement

// True when reading the expression's value runs no script code.
[[gnu::always_inline]] inline bool plainRead(const Expr* e, Frame& f)
{
    switch (e->fast) {
    case Expr::FastValue:
    case Expr::FastLocal:
    case Expr::FastGlobal:
    case Expr::FastField:
    case Expr::FastRetVal:
        return true;
    case Expr::FastImplicitGlobal:
        return !e->fastPtr->isEmpty();
    case Expr::FastElement:
        return plainElement(e, f);
    default:
        return false;
    }
}

// The value of an expression for which plainRead is true.
[[gnu::always_inline]] inline const Variant& plainValue(Expr* e, Frame& f)
{
    switch (e->fast) {
    case Expr::FastLocal:
        return *f.slots[e->fastSlot];
    case Expr::FastField:
        return f.fields[e->fastSlot];
    case Expr::FastRetVal:
        return f.ret;
    case Expr::FastElement:
        return *fastElementOf(e, f, false);
    default:
        return *e->fastPtr;
    }
}

// The value of an expression, without a copy when it is a variable, an
// array element or a constant; anything else is evaluated into tmp, which
// must be Empty. The reference is valid until other code runs.
[[gnu::always_inline]] inline const Variant& evalRef(Expr* e, Frame& f, Variant& tmp)
{
    switch (e->fast) {
    case Expr::FastValue:
    case Expr::FastGlobal:
        return *e->fastPtr;
    case Expr::FastLocal:
        return *f.slots[e->fastSlot];
    case Expr::FastField:
        return f.fields[e->fastSlot];
    case Expr::FastRetVal:
        return f.ret;
    case Expr::FastImplicitGlobal:
        if (!e->fastPtr->isEmpty())
            return *e->fastPtr;
        break;
    case Expr::FastElement:
        if (Variant* el = fastElementOf(e, f, false))
            return *el;
        break;
    default:
        break;
    }
    // tmp is Empty and holds nothing to release: the value is built in place.
    new (&tmp) Variant(e->eval(f));
    return tmp;
}

struct ErrState {
    int32_t number = 0;
    std::string description, source, helpFile;
    int32_t helpContext = 0;
    void clear() { number = 0, description.clear(), source.clear(), helpFile.clear(), helpContext = 0; }
};

struct Runtime {
    Runtime();
    ~Runtime();
    // Releases every global; Class_Terminate no longer runs afterwards.
    void shutdown();

    std::weak_ptr<Runtime> self;

    std::deque<Variant> globalStore;
    std::unordered_map<std::string, GlobalEntry> globals;
    std::vector<std::shared_ptr<Unit>> units;
    Ref<Dispatch> errObject;
    std::vector<Ref<Dispatch>> merged; // objects whose members are global names
    ErrState err;
    Host* host = nullptr;
    bool shuttingDown = false;

    int timeoutMs = 10000;
    std::chrono::steady_clock::time_point deadline;
    int ticks = 0;
    const char* stackBase = nullptr;
    size_t stackLimit = 0;
    int depth = 0;

    // SetLocale's; en-US whatever the machine's. Conversions follow it while
    // the engine runs.
    const automation::LocaleDef* locale = automation::findLocale(automation::kEnglishUs);
    std::mt19937 rng;
    float lastRnd = 0;
    uint32_t rndState = 0x50000;

    // While Execute or Eval compiles inside a procedure: the variables
    // earlier Executes declared in it.
    const std::unordered_map<std::string, Variant>* compilingExecuted = nullptr;

    Variant* globalVar(const std::string& lower, bool declare);
    void globalConstant(const std::string& lower, Variant value);
    Variant* hiddenGlobal();
    void checkTime();
    // A fatal error that struck where nothing can be thrown (Class_Terminate
    // runs while a reference is let go): the run ends with it after the
    // statement that let it go.
    std::optional<Error> stopped;
    void stop(const Error& e) noexcept;
    [[noreturn, gnu::cold]] void endStopped();
    inline void tick()
    {
        if (--ticks <= 0)
            checkTime();
    }
    // Checked on every call: inline, with the error out of line.
    void checkStack()
    {
        char probe;
        if (stackBase && size_t(stackBase - &probe) > stackLimit)
            outOfStack();
    }
    [[noreturn, gnu::cold]] static void outOfStack();
    // Calls a procedure; args are pointers (by-reference parameters bind them).
    Variant callProc(Proc* p, ClassInstance* me, Variant* const* args, int n);
    void setErr(const Error& e);

    // Compiles text (global code when scope is null) and registers its
    // globals; the unit is returned to be run. Text ExecuteGlobal runs may
    // declare a global variable again, as an include file does.
    std::shared_ptr<Unit> compile(std::string_view text, Scope* enclosing, bool expression, bool redeclare = false);
    void resolve(Unit& u);
};

inline void Block::endIfStopped(const Frame& f)
{
    if (f.rt->stopped) [[unlikely]]
        f.rt->endStopped();
}

class ClassInstance : public Dispatch {
public:
    ClassInstance(Runtime* rt, ClassDef* cls, std::shared_ptr<Unit> unit);
    DispId getIdOfName(std::string_view name) override;
    void invoke(DispId id, InvokeKind kind, Args args, Variant* result) override;
    std::string typeName() const override { return cls_->name; }
    const void* classKey() const override { return cls_; }
    Variant* field(int i) { return &fields_[size_t(i)]; }
    Variant* fieldData() { return fields_.data(); } // the variables never move
    // Whether member id (as getIdOfName gives it) is a public variable.
    bool isField(DispId id) const
    {
        return id >= 1 && size_t(id) <= cls_->members.size() && cls_->members[size_t(id) - 1].field >= 0;
    }
    ClassDef* cls() const { return cls_; }
    void initialize();
    Runtime* rt() const { return rt_; }
    // Invokes member index i of the class.
    void invokeMember(int i, InvokeKind kind, Args args, Variant* result, bool fromInside);

protected:
    // Runs Class_Terminate, then deletes the object unless the handler revived it.
    void finalRelease() noexcept override;

private:
    Runtime* rt_;
    std::shared_ptr<Runtime> rtKeep_;
    ClassDef* cls_;
    std::shared_ptr<Unit> unit_;
    std::vector<Variant> fields_;
};

// Operators (Ops.cpp).
Variant opAdd(const Variant& a, const Variant& b);
Variant opSub(const Variant& a, const Variant& b);
Variant opMul(const Variant& a, const Variant& b);
Variant opDiv(const Variant& a, const Variant& b);
Variant opIntDiv(const Variant& a, const Variant& b);
Variant opMod(const Variant& a, const Variant& b);
Variant opPow(const Variant& a, const Variant& b);
Variant opConcat(const Variant& a, const Variant& b);
Variant opNeg(const Variant& a);
Variant opNot(const Variant& a);
Variant opAnd(const Variant& a, const Variant& b);
Variant opOr(const Variant& a, const Variant& b);
Variant opXor(const Variant& a, const Variant& b);
Variant opEqv(const Variant& a, const Variant& b);
Variant opImp(const Variant& a, const Variant& b);
// How an operand of a comparison is written: a number in the script
// converts a text on the other side, a text in the script converts a
// number; two values that are neither compare by kind, a number below any
// text.
enum class Written : uint8_t { Value, Number, Text };
Written writtenAs(const Expr& e);
// -1, 0, 1, or 2 for Null.
int compareValues(const Variant& a, const Variant& b, Written aIs, Written bIs, bool textCompare = false);
bool truthy(const Variant& v); // If/While conditions; Null is False
// Value for assignment without Set: objects give their default value.
Variant valueOf(Variant v);
std::string typeNameOf(const Variant& v);
int32_t varTypeOf(const Variant& v);

// Engine objects.
Ref<Dispatch> makeErrObject(Runtime* rt);
Ref<Dispatch> makeRegExp();
Ref<Dispatch> makeDictionary();
Ref<Dispatch> makeFileSystemObject();
void registerEngineClasses();

// The VBScript error a component's failure code stands for, or the code
// itself; toVbsError gives such an error that number and its text.
int32_t vbsErrorNumber(int32_t hresult);
void toVbsError(Error& e);
// The text of error n, "Unknown runtime error" when it has none.
std::string knownText(int32_t n);

[[noreturn]] void raise(VbsError e);
[[noreturn]] void raiseNamed(VbsError e, const std::string& name);
inline Error vbsError(VbsError e)
{
    return Error(int32_t(e));
}
void addName(Error& e, const std::string& name);

} // namespace vbs
