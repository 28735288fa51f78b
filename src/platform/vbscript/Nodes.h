// Expression and statement nodes; their evaluation is in Interp.cpp.
#pragma once

#include "platform/vbscript/Runtime.h"

namespace vbs {

struct LiteralExpr : Expr {
    Variant value;
    bool numeric = false;
    explicit LiteralExpr(Variant v, bool num = false)
        : value(std::move(v))
        , numeric(num)
    {
        fast = FastValue;
        fastPtr = &value;
    }
    Variant eval(Frame&) override { return value; }
    bool isNumericLiteral() const override { return numeric; }
    bool isTextLiteral() const override { return !numeric && value.isString(); }
};

struct MeExpr : Expr {
    Variant eval(Frame& f) override;
    std::string describe() const override { return "Me"; }
};

// ".name" outside any With: it compiles, and running it is error 505.
struct UnqualifiedExpr : Expr {
    Variant eval(Frame&) override { raise(VbsError::UnqualifiedReference); }
    std::string describe() const override { return "\x01"; }
};

struct ParenExpr : Expr {
    ExprPtr inner;
    Variant eval(Frame& f) override { return inner->eval(f); }
    // "(f)(x)" calls f.
    Variant call(Frame& f, std::vector<Expr*>& args, bool wantResult) override
    {
        return args.empty() ? eval(f) : inner->call(f, args, wantResult);
    }
    bool isNumericLiteral() const override { return inner->isNumericLiteral(); }
    bool isTextLiteral() const override { return inner->isTextLiteral(); }
};

struct MemberExpr : Expr {
    ExprPtr object;
    std::string name;
    const void* cacheKey = nullptr;
    DispId cacheId = 0;
    bool emptyParens = false; // written "o.name()"
    bool namesField = false; // with emptyParens: the cached member is a class's variable
    Variant eval(Frame& f) override;
    bool letTakesObject() const override { return true; }
    void assign(Frame& f, Variant v, bool isSet) override;
    Variant call(Frame& f, std::vector<Expr*>& args, bool wantResult) override;
    std::string describe() const override
    {
        std::string o = object->describe();
        return o.empty() || o[0] == '\x01' ? name : o + "." + name;
    }
    Dispatch* target(Frame& f, Variant& holder);
    DispId idOf(Dispatch* d);
};

struct IndexExpr : Expr {
    ExprPtr base;
    ArgList args;
    Variant eval(Frame& f) override;
    void assign(Frame& f, Variant v, bool isSet) override;
    Variant call(Frame& f, std::vector<Expr*>& a, bool wantResult) override;
    Variant* elementRef(Frame& f, Variant& keep) override;
    // The element when the base is a plain variable holding a
    // one-dimensional array and there is one subscript; null otherwise,
    // before anything is evaluated.
    Variant* fastElement(Frame& f, bool write);
    Variant* subscriptOf(Frame& f, int64_t& k); // fastElement's slow way
    // The element named, unshared for writing, when the base is a variable
    // or element holding an array; null otherwise.
    Variant* writableElement(Frame& f);
    std::string describe() const override { return base->describe(); }
};

struct NewExpr : Expr {
    std::string name, lower;
    Scope* scope = nullptr;
    bool optionExplicit = false;
    Variant eval(Frame& f) override;
};

enum class BinOp : uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Pow,
    Concat,
    And,
    Or,
    Xor,
    Eqv,
    Imp,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Is,
};

// A number on the short way: an Integer, Long or Double operand, or the
// result of + - * / or of a comparison (then Boolean) of such operands;
// vtEmpty when the value is not one. Integer, Long and Boolean (0 or 1) use
// i, Double d: either way the variant's payload is the same eight bytes.
// Small enough to travel in registers.
struct Num {
    automation::VarType t = automation::vtEmpty;
    union {
        int64_t i;
        double d;
    };
};

struct BinaryExpr : Expr {
    BinOp op;
    ExprPtr l, r;
    Variant eval(Frame& f) override;
    // The operands' values, read in place where that is safe (see evalRef).
    const Variant* operands(Frame& f, Variant& tmpA, Variant& tmpB, const Variant*& b);
    Variant apply(const Variant& a, const Variant& b);
    void evalInto(Frame& f, Variant& result); // result is Empty
    // The value when every operand is a number read without running script
    // code; no number (vtEmpty), with nothing changed, otherwise. Chosen for
    // the operator when the node is made (see numberWay).
    using NumFn = Num (*)(BinaryExpr* e, Frame& f);
    NumFn evalNum = nullptr;
};

// The short way for numbers of an operator: one function each, so that no
// operator is chosen while a loop runs; a right operand that is a Double
// constant has its own.
BinaryExpr::NumFn numberWay(BinOp op, const Expr* right);

struct UnaryExpr : Expr {
    bool isNot = false; // else negation
    ExprPtr operand;
    Variant eval(Frame& f) override;
};

// Statements.

struct CallStmt : Stmt {
    ExprPtr target;
    ArgList args;
    Flow exec(Frame& f) override;
};

struct AssignStmt : Stmt {
    ExprPtr lhs, rhs;
    bool isSet = false;
    int8_t appendForm = -1; // "s = s & x": -1 not yet known, 0 no, 1 yes
    Flow exec(Frame& f) override;
};

// "x = a op b" with an operator other than & and Is.
struct ArithAssignStmt : AssignStmt {
    Flow exec(Frame& f) override;
    Flow assignFrom(Frame& f, BinaryExpr* bin);
};
// The assignment made for the operator: + - * / and the comparisons have
// one of their own.
std::unique_ptr<ArithAssignStmt> makeArithAssign(BinOp op);

struct DimItem {
    std::unique_ptr<NameExpr> name;
    std::vector<ExprPtr> dims; // upper bounds; empty for a scalar
    bool dynamic = false; // "Dim a()"
};

struct DimStmt : Stmt {
    std::vector<DimItem> items;
    Flow exec(Frame& f) override;
};

struct ReDimStmt : Stmt {
    bool preserve = false;
    std::vector<DimItem> items;
    Flow exec(Frame& f) override;
};

struct EraseStmt : Stmt {
    ExprPtr target;
    Flow exec(Frame& f) override;
};

struct IfStmt : Stmt {
    std::vector<ExprPtr> conds;
    std::vector<Block> blocks;
    std::unique_ptr<Block> elseBlock;
    Flow exec(Frame& f) override;
};

struct CaseClause {
    std::vector<ExprPtr> values; // the subject equals one of them
    Block body;
};

struct SelectStmt : Stmt {
    ExprPtr subject;
    std::vector<CaseClause> cases;
    std::unique_ptr<Block> elseBlock;
    Flow exec(Frame& f) override;
};

struct ForStmt : Stmt {
    ExprPtr var;
    ExprPtr from, to, step;
    Block body;
    Flow exec(Frame& f) override;
    Flow wholeNumberLoop(Frame& f, Variant& cv, int64_t end, const Variant& inc);
};

struct ForEachStmt : Stmt {
    ExprPtr var;
    ExprPtr group;
    Block body;
    Flow exec(Frame& f) override;
};

struct DoStmt : Stmt {
    ExprPtr cond; // may be null
    bool until = false;
    bool postTest = false;
    Block body;
    Flow exec(Frame& f) override;
};

struct ExitStmt : Stmt {
    Flow flow;
    explicit ExitStmt(Flow fl)
        : flow(fl)
    {
    }
    Flow exec(Frame&) override { return flow; }
};

struct OnErrorStmt : Stmt {
    bool resumeNext = false;
    Flow exec(Frame& f) override;
};

struct WithStmt : Stmt {
    std::unique_ptr<NameExpr> slot;
    ExprPtr object;
    Block body;
    Flow exec(Frame& f) override;
};

struct NoopStmt : Stmt {
    Flow exec(Frame&) override { return FlowNormal; }
};

} // namespace vbs
