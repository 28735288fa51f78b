// Recursive-descent parser from tokens to the node tree. Declarations are
// collected in the unit and made global only when the whole text parsed.
#include <algorithm>
#include <unordered_set>

#include "platform/vbscript/Lexer.h"
#include "platform/vbscript/Nodes.h"

namespace vbs {

namespace {

// Property, Default, Step, Error, Explicit and Preserve are keywords only
// where the grammar expects them; elsewhere, and any name in [ ], they are
// names.
bool isReserved(const Token& t)
{
    // A name token tagged with any keyword outside the contextual set is refused by identifier()
    // and parsePrimary; contextual words and untagged names pass and become ordinary names.
    return t.kind == Tok::Name && t.kw != Kw::None && !isContextual(t.kw);
}

// The words that may follow End to close a block.
bool closesBlock(const Token& t)
{
    // atBlockEnd asks this of the token after End, so "x = 1 End If" ends the statement at End. A
    // word not listed here, such as Loop or Wend, is not a block end.
    switch (t.kw) {
    case Kw::Sub:
    case Kw::Function:
    case Kw::Property:
    case Kw::Class:
    case Kw::If:
    case Kw::With:
    case Kw::Select:
        return true;
    default:
        return false;
    }
}

// Declarations of the script level gathered while parsing; compile reads them only after the parse
// returns, so a syntax error anywhere leaves the runtime's globals unchanged.
struct Decls {
    // Names are pushed in lower case. Besides Dim names, this also receives the hidden With slots
    // and the names a script-level ReDim sizes, once per occurrence.
    std::vector<std::string> dims; // global variables (lower), spelled names
    // Each script-level constant as its lower-case name and the value worked out at parse time.
    std::vector<std::pair<std::string, Variant>> consts;
    // Names a Dim or Const of the script level declares, where it does: a
    // second declaration, here or in an earlier text, is error 1041.
    struct Declared {
        std::string name;
        int line, column;
    };
    // Checked by declareGlobal for repeats within this text; compile uses the stored line and
    // column to report a clash with a global an earlier text declared.
    std::vector<Declared> declared;
};

// Keeps the token vector and a read position, and descends one method per grammar rule. The
// scope_, proc_ and cls_ fields say where the parser is, and declarations go to the procedure, the
// class or decls depending on them.
class Parser {
public:
    // Every unit gets a new scope whose parent is the enclosing scope, so names in Execute or Eval
    // text can be found in the scope that ran it.
    Parser(std::vector<Token> toks, Unit& unit, Scope* enclosing)
        : t_(std::move(toks))
        , unit_(unit)
    {
        unit_.scope = std::make_unique<Scope>();
        // scope_ is a plain pointer into the unit's scope. It stays valid while the unit lives,
        // and parseProc swaps it and later restores it.
        scope_ = unit_.scope.get();
        scope_->parent = enclosing;
        // Walks the whole parent chain: if any enclosing scope belongs to a procedure,
        // script-level Dims in this text are handled by declareLocal's Execute branch.
        for (Scope* s = enclosing; s; s = s->parent)
            inProcedure_ = inProcedure_ || s->proc;
    }

    // Public so that compile can read it once parsing has succeeded.
    Decls decls;

    // program = ["Option" "Explicit" eos] {topLevel}
    void parseProgram()
    {
        // Option Explicit is taken only here, after leading blank lines. Anywhere later,
        // parseStatement reports MustBeFirstStatement.
        skipNewlines();
        if (isKw(Kw::Option)) {
            next();
            expectKw(Kw::Explicit, VbsError::SyntaxError);
            // Set before any procedure is read, so parseProc and New expressions copy the final
            // value.
            unit_.optionExplicit = true;
            endStatement();
        }
        // Tok::End marks the end of the token stream, not the End keyword. next() never moves past
        // the last token, so this test stays true once reached.
        while (!at(Tok::End)) {
            parseTopLevel(unit_.top);
            skipNewlines();
        }
    }

    // loneExpression = expression (what Eval compiles)
    ExprPtr parseLoneExpression()
    {
        skipNewlines();
        // Eval text must be a single expression. Blank lines around it are allowed; any other
        // token left over gives ExpectedEndOfStatement at that token.
        ExprPtr e = parseExpr();
        skipNewlines();
        if (!at(Tok::End))
            fail(VbsError::ExpectedEndOfStatement);
        return e;
    }

private:
    std::vector<Token> t_;
    // Index of the current token. next() stops at the last token, so cur() can never read past the
    // vector.
    size_t p_ = 0;
    Unit& unit_;
    // The scope where new name expressions are recorded: the unit's scope, or the scope of the
    // procedure being parsed.
    Scope* scope_ = nullptr;
    // Non-null while a procedure's parameters or body are parsed. Dims then become numbered locals
    // of that procedure.
    Proc* proc_ = nullptr;
    bool inProcedure_ = false; // Execute run inside a procedure: Dims declare its locals
    // Non-null between Class and End Class. Dim and Const at that level then become class fields
    // and class constants.
    ClassDef* cls_ = nullptr;
    // Nesting of blocks and expressions, and the length of operator chains:
    // the parser recurses with the first, evaluation with both.
    int depth_ = 0;
    // Number of binary operators in the chains still open, counted across nesting, so a chain
    // built inside parentheses adds to the count of the chain outside it.
    int chain_ = 0;
    static constexpr int kMaxDepth = 200;
    static constexpr int kMaxChain = 3000;
    // Counter that makes each hidden With slot name unique within the unit.
    int withCount_ = 0;
    // The innermost With is at the back; a leading "." binds to its hidden slot.
    std::vector<NameExpr*> withStack_;
    // parseWhile also pushes 'w'. Exit Do and Exit For look only for 'd' and 'f', so While does
    // not match either of them.
    std::vector<int> loopKinds_; // 'd' do, 'f' for
    // Set by "Next i, j" after its first name: the count of enclosing loops whose Next has already
    // been read. The blocks of For loops stop while it is above zero.
    int pendingNext_ = 0; // loops that a "Next i, j" still has to end
    // While this is set, parseNot and parseSigned do not read a prefix operator, so the expression
    // is built starting from this primary.
    ExprPtr pending_; // primary handed down to parsePostfix
    // Above zero, endStatement leaves an Else or "End If" in place for the single-line If to read.
    int lineIf_ = 0; // inside a single-line If

    // Token helpers.
    const Token& cur() const { return t_[p_]; }
    bool at(Tok k) const { return cur().kind == k; }
    bool isKw(Kw kw) const { return cur().kw == kw; }
    // Returns false for an offset beyond the vector instead of reading past it.
    bool isKwAt(size_t off, Kw kw) const { return p_ + off < t_.size() && t_[p_ + off].kw == kw; }
    // "End Sub", "End If" and the like: a block end may follow a statement
    // on its line without a colon.
    bool atBlockEnd() const { return isKw(Kw::End) && p_ + 1 < t_.size() && closesBlock(t_[p_ + 1]); }
    // Property starts a declaration only when Get, Let or Set follows.
    bool atPropertyDecl() const
    {
        // "Property = 1" or "x.Property" therefore stays an ordinary name use.
        return isKw(Kw::Property) && (isKwAt(1, Kw::Get) || isKwAt(1, Kw::Let) || isKwAt(1, Kw::Set));
    }
    bool atProcDecl() const { return isKw(Kw::Sub) || isKw(Kw::Function) || atPropertyDecl(); }
    // "Public Default" is a declaration's default only before a procedure.
    bool atDefaultProc() const
    {
        // Looks two tokens ahead for Property, so "Public Default = 1" leaves Default to be read
        // as a name.
        return isKw(Kw::Default)
            && (isKwAt(1, Kw::Sub) || isKwAt(1, Kw::Function)
                || (isKwAt(1, Kw::Property) && (isKwAt(2, Kw::Get) || isKwAt(2, Kw::Let) || isKwAt(2, Kw::Set))));
    }
    // Only operator tokens match, so keyword operators such as Is or Mod are tested with isKw
    // instead.
    bool isOp(const char* op) const { return cur().kind == Tok::Op && cur().text == op; }
    const Token& next()
    {
        // The reference stays valid because t_ is never resized after construction. At the last
        // token the position does not move, and the same token is returned again.
        const Token& t = t_[p_];
        if (p_ + 1 < t_.size())
            ++p_;
        return t;
    }
    // The error takes the position of the current token, and compile is set so it counts as a
    // compile error. Because it never returns, callers need no value after the call.
    [[noreturn]] void fail(VbsError n)
    {
        Error e = vbsError(n);
        e.line = cur().line;
        e.column = cur().column;
        e.compile = true;
        throw e;
    }
    void expectKw(Kw kw, VbsError err)
    {
        if (!isKw(kw))
            fail(err);
        next();
    }
    void expectOp(const char* op, VbsError err)
    {
        if (!isOp(op))
            fail(err);
        next();
    }
    // Only looks; it consumes nothing. Else counts as an end so that a statement inside a
    // single-line If can stop before it.
    bool endOfStatement() const { return at(Tok::Newline) || at(Tok::End) || isKw(Kw::Else) || atBlockEnd(); }
    // Consumes a newline or a colon. At the end of the text, or at a block end such as "End Sub",
    // it consumes nothing, so the enclosing block's stop test still sees the End.
    void endStatement()
    {
        if (lineIf_ > 0 && (isKw(Kw::Else) || (isKw(Kw::End) && isKwAt(1, Kw::If))))
            return;
        if (at(Tok::Newline)) {
            next();
            return;
        }
        if (at(Tok::End) || atBlockEnd())
            return;
        fail(VbsError::ExpectedEndOfStatement);
    }
    void skipNewlines()
    {
        while (at(Tok::Newline))
            next();
    }
    // Returns the name as it is spelled; callers that need the lower-case form convert it
    // themselves.
    std::string identifier()
    {
        if (!at(Tok::Name) || isReserved(cur()))
            fail(VbsError::ExpectedIdentifier);
        return next().text;
    }
    // Counts recursion through depth_ and fails with OutOfStackSpace past kMaxDepth, before the
    // native stack runs out.
    struct DepthGuard {
        Parser& p;
        explicit DepthGuard(Parser& pp)
            : p(pp)
        {
            if (++p.depth_ > kMaxDepth) {
                // A constructor that throws never runs its destructor, so the count is undone
                // here; otherwise depth_ would stay one too high.
                --p.depth_;
                p.fail(VbsError::OutOfStackSpace);
            }
        }
        ~DepthGuard() { --p.depth_; }
    };
    template <class T> T* at_pos(T* n, const Token& t)
    {
        n->line = t.line;
        n->column = t.column;
        return n;
    }

    // Every name expression is listed in the scope it was read in, together with a pointer back to
    // that scope, so that names can be looked up later.
    std::unique_ptr<NameExpr> makeName(const Token& t)
    {
        auto n = std::make_unique<NameExpr>();
        n->line = t.line;
        n->column = t.column;
        n->name = t.text;
        n->lower = t.lower;
        n->scope = scope_;
        scope_->names.push_back(n.get());
        return n;
    }

    // Makes the variable that holds a With object for the length of the block. It is a local
    // inside a procedure and a global otherwise. It skips declareGlobal, so it never causes a
    // NameRedefined error.
    std::unique_ptr<NameExpr> hiddenName()
    {
        Token t;
        // The counter is appended to a fixed prefix, so the first With in a unit gets suffix 0 and
        // the next one gets suffix 1.
        t.text = t.lower = "\x01with" + std::to_string(withCount_++);
        t.line = cur().line;
        t.column = cur().column;
        if (proc_)
            scope_->locals.emplace(t.lower, proc_->nlocals++);
        else
            decls.dims.push_back(t.lower);
        return makeName(t);
    }

    // Three cases. Inside a procedure the name becomes the next numbered local, and it may not
    // repeat a local or a constant. In Execute text run from a procedure, outside a class, the
    // name is only checked and listed in executedLocals. Otherwise it is a new global.
    void declareLocal(const std::string& name, const Token& where)
    {
        std::string l = automation::lowerAscii(name);
        if (proc_) {
            if (scope_->locals.count(l) || scope_->consts.count(l)) {
                Error e = vbsError(VbsError::NameRedefined);
                e.line = where.line, e.column = where.column, e.compile = true;
                throw e;
            }
            // Locals are numbered in order of declaration, so parameters, which parseProc declares
            // first, take the lowest numbers.
            scope_->locals.emplace(l, proc_->nlocals++);
        } else if (inProcedure_ && !cls_) {
            // The name is not added to decls.dims, so compile creates no global for it.
            declareGlobal(l, where); // a second Dim in the text
            unit_.executedLocals.push_back(l);
        } else {
            decls.dims.push_back(l);
            declareGlobal(l, where);
        }
    }

    // A linear search over this text's declarations. Clashes with globals from earlier texts are
    // checked later, in compile.
    void declareGlobal(const std::string& lower, const Token& where)
    {
        for (const auto& d : decls.declared)
            if (d.name == lower) {
                Error e = vbsError(VbsError::NameRedefined);
                e.line = where.line, e.column = where.column, e.compile = true;
                throw e;
            }
        decls.declared.push_back({ lower, where.line, where.column });
    }

    // topLevel = ["Public" ["Default"] | "Private"] (procedure | "Class" ... | "Const" ... | dimList) | statement
    // Top level: declarations and statements.
    void parseTopLevel(Block& b)
    {
        // Script-level If and loop blocks come back here through parseBlock, so nesting depth is
        // counted here too.
        DepthGuard g(*this);
        bool isPublic = true, isDefault = false, hadVisibility = false;
        if (isKw(Kw::Public) || isKw(Kw::Private)) {
            isPublic = isKw(Kw::Public);
            hadVisibility = true;
            next();
            // Default is accepted only after Public, and only when a procedure follows.
            if (atDefaultProc()) {
                if (!isPublic)
                    fail(VbsError::DefaultNeedsPublic);
                isDefault = true;
                next();
            }
        }
        if (atProcDecl()) {
            if (proc_)
                fail(VbsError::ExpectedStatement);
            parseProc(isPublic, isDefault);
            return;
        }
        // Class must stand alone: no Public or Private before it, and no nesting inside a class or
        // a procedure.
        if (isKw(Kw::Class)) {
            if (hadVisibility || cls_ || proc_)
                fail(VbsError::ExpectedStatement);
            parseClass();
            return;
        }
        // Public or Private before Const is read and then ignored.
        if (isKw(Kw::Const)) {
            parseConst();
            return;
        }
        // "Public x" and "Private Dim x" declare variables; the DimStmt goes into b like a plain
        // Dim.
        if (hadVisibility) {
            if (isDefault)
                fail(VbsError::DefaultOnlyOnPropertyGet);
            if (isKw(Kw::Dim))
                next();
            parseDimList(b, false);
            return;
        }
        parseStatement(b);
    }

    // const = "Const" name "=" literal {"," name "=" literal} eos
    void parseConst()
    {
        // Each item must be a literal, a sign over a literal, or the name of a constant already
        // known. Any other expression gives ExpectedLiteralConstant at the name.
        next();
        for (;;) {
            const Token& nt = cur();
            std::string name = identifier();
            expectOp("=", VbsError::ExpectedEquals);
            ExprPtr e = parseExpr();
            auto* lit = dynamic_cast<LiteralExpr*>(e.get());
            Variant v;
            if (lit)
                v = lit->value;
            else if (auto* u = dynamic_cast<UnaryExpr*>(e.get());
                     u && !u->isNot && dynamic_cast<LiteralExpr*>(u->operand.get())) {
                Frame f;
                // Minus over a numeric literal was already folded by parseSigned, so this case is
                // reached when minus is applied to another literal, such as a string. It is
                // evaluated now with an empty frame.
                v = u->eval(f);
            } else if (auto* n = dynamic_cast<NameExpr*>(e.get()); n && scope_->consts.count(n->lower)) {
                v = scope_->consts[n->lower];
            } else if (n && cls_ && cls_->consts.count(n->lower)) {
                v = cls_->consts[n->lower];
            } else {
                Error err = vbsError(VbsError::ExpectedLiteralConstant);
                err.line = nt.line, err.column = nt.column, err.compile = true;
                throw err;
            }
            std::string l = automation::lowerAscii(name);
            // Constants at class level must not clash with a field, a member or another class
            // constant. Procedures inside the class see them through cls_->consts.
            if (cls_ && !proc_) {
                // A class's constants are seen by its own procedures only.
                if (cls_->fields.count(l) || cls_->memberIndex.count(l) || cls_->consts.count(l))
                    fail(VbsError::NameRedefined);
                cls_->consts[l] = v;
            } else {
                // Inside a procedure a constant may not reuse a local variable's name. It is
                // stored in the procedure's scope.
                if (proc_ && scope_->locals.count(l))
                    fail(VbsError::NameRedefined);
                scope_->consts[l] = v;
            }
            // Only script-level constants are checked for repeats and handed to compile as
            // globals.
            if (!proc_ && !cls_) {
                declareGlobal(l, nt);
                decls.consts.emplace_back(l, v);
            }
            if (!isOp(","))
                break;
            next();
        }
        endStatement();
    }

    // dimItems = name ["(" [expression {"," expression}] ")"] {"," ...}
    void parseDimItems(std::vector<DimItem>& items, bool redim)
    {
        for (;;) {
            const Token& nt = cur();
            // Checked before next() so the error points at the bad token.
            if (!at(Tok::Name) || isReserved(cur()))
                fail(VbsError::ExpectedIdentifier);
            DimItem it;
            Token copy = nt;
            next();
            // ReDim never declares here; parseReDim decides, per name, whether a name is declared.
            if (!redim)
                declareLocal(copy.text, copy);
            it.name = makeName(copy);
            if (isOp("(")) {
                next();
                // "Dim a()" marks a dynamic array with no bounds. "Dim a(2, 3)" stores two bound
                // expressions, and any expression may be a bound here, unlike a class field.
                if (isOp(")")) {
                    it.dynamic = true;
                } else {
                    for (;;) {
                        it.dims.push_back(parseExpr());
                        if (!isOp(","))
                            break;
                        next();
                    }
                }
                expectOp(")", VbsError::ExpectedCloseParen);
            }
            items.push_back(std::move(it));
            if (!isOp(","))
                break;
            next();
        }
    }

    // dimList = dimItems eos (in a class body: fields)
    void parseDimList(Block& b, bool redim)
    {
        const Token& st = cur();
        // At class level, outside a procedure, a Dim makes fields and adds no statement to b.
        if (cls_ && !proc_) {
            // Class fields.
            parseFieldList();
            return;
        }
        auto s = std::make_unique<DimStmt>();
        at_pos(s.get(), st);
        parseDimItems(s->items, redim);
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // Set by parseClass before each field list: whether the fields read next become public
    // members.
    bool pendingFieldPublic_ = true;
    // fields = name ["(" [integer {"," integer}] ")"] {"," ...} eos
    void parseFieldList()
    {
        for (;;) {
            std::string name = identifier();
            std::string l = automation::lowerAscii(name);
            // A field may not reuse the name of an earlier field, or of any member, whether a
            // procedure or a public field.
            if (cls_->fields.count(l) || cls_->memberIndex.count(l))
                fail(VbsError::NameRedefined);
            // Slots are numbered in order of declaration, so the third field of a class gets slot
            // 2.
            int slot = int(cls_->fieldNames.size());
            cls_->fieldNames.push_back(name);
            cls_->fields[l] = slot;
            std::vector<int32_t> dims;
            bool hasDims = false;
            if (isOp("(")) {
                next();
                hasDims = true;
                // A field's bounds must be number tokens. "Dim a()" sets hasDims but adds no
                // bounds, so fieldHasDims is false for it.
                while (!isOp(")")) {
                    if (!at(Tok::Number))
                        fail(VbsError::ExpectedIntegerConstant);
                    dims.push_back(next().value.toLong());
                    if (isOp(","))
                        next();
                    else
                        break;
                }
                expectOp(")", VbsError::ExpectedCloseParen);
            }
            cls_->fieldDims.push_back(dims);
            cls_->fieldHasDims.push_back(hasDims && !dims.empty());
            // A public field is also entered as a member that points at its slot. A private field
            // is found only through cls_->fields.
            if (pendingFieldPublic_) {
                ClassMember m;
                m.name = name;
                m.field = slot;
                cls_->memberIndex[l] = int(cls_->members.size());
                cls_->members.push_back(m);
            }
            if (!isOp(","))
                break;
            next();
        }
        endStatement();
    }

    // class = "Class" name eos {member} "End" "Class" eos
    void parseClass()
    {
        next();
        std::string name = identifier();
        endStatement();
        auto c = std::make_unique<ClassDef>();
        c->name = name;
        c->lower = automation::lowerAscii(name);
        // From here until End Class, Dim and Const are read as class fields and class constants,
        // and parseProc attaches procedures to this class.
        cls_ = c.get();
        Scope* saved = scope_;
        skipNewlines();
        // The loop ends at any End keyword; if End is followed by anything but Class, the expectKw
        // below reports ExpectedClass. Running out of text inside the class also gives
        // ExpectedClass.
        while (!isKw(Kw::End)) {
            if (at(Tok::End))
                fail(VbsError::ExpectedClass);
            bool isPublic = true, isDefault = false;
            if (isKw(Kw::Public) || isKw(Kw::Private)) {
                isPublic = isKw(Kw::Public);
                next();
                if (atDefaultProc()) {
                    if (!isPublic)
                        fail(VbsError::DefaultNeedsPublic);
                    isDefault = true;
                    next();
                }
                if (atProcDecl()) {
                    parseProc(isPublic, isDefault);
                } else if (isKw(Kw::Const)) {
                    if (isDefault)
                        fail(VbsError::DefaultOnlyOnPropertyGet);
                    parseConst();
                } else {
                    if (isDefault)
                        fail(VbsError::DefaultOnlyOnPropertyGet);
                    pendingFieldPublic_ = isPublic;
                    if (isKw(Kw::Dim))
                        next();
                    parseFieldList();
                }
            } else if (isKw(Kw::Dim)) {
                next();
                pendingFieldPublic_ = true;
                parseFieldList();
            } else if (atProcDecl()) {
                parseProc(true, false);
            } else if (isKw(Kw::Const)) {
                parseConst();
            } else {
                fail(VbsError::ExpectedStatement);
            }
            skipNewlines();
        }
        next();
        expectKw(Kw::Class, VbsError::ExpectedClass);
        endStatement();
        scope_ = saved;
        // The ClassDef is a heap object, so moving its unique_ptr into the unit does not change
        // its address, and the cls pointers that procedures and scopes hold stay valid.
        cls_ = nullptr;
        unit_.classes.push_back(std::move(c));
    }

    // procedure = ("Sub" | "Function" | "Property" ("Get"|"Let"|"Set")) name ["(" params ")"] [eos] body "End" kind
    void parseProc(bool isPublic, bool isDefault)
    {
        const Token& kwTok = cur();
        auto pr = std::make_unique<Proc>();
        // The next token is always Sub, Function or Property, because callers test atProcDecl
        // first.
        const Kw kw = next().kw;
        if (kw == Kw::Sub)
            pr->kind = Proc::Sub;
        else if (kw == Kw::Function)
            pr->kind = Proc::Function;
        else {
            if (isKw(Kw::Get))
                pr->kind = Proc::PropGet;
            else if (isKw(Kw::Let))
                pr->kind = Proc::PropLet;
            else if (isKw(Kw::Set))
                pr->kind = Proc::PropSet;
            else
                fail(VbsError::ExpectedPropertyKind);
            next();
            // A Property outside a class fails only after Get, Let or Set has been read, so the
            // error points at the procedure's name.
            if (!cls_)
                fail(VbsError::MustBeDefinedInsideAClass);
        }
        // Default may go on a Sub, a Function or a Property Get only.
        if (isDefault && (pr->kind == Proc::PropLet || pr->kind == Proc::PropSet))
            fail(VbsError::DefaultOnlyOnPropertyGet);
        pr->name = identifier();
        pr->lower = automation::lowerAscii(pr->name);
        pr->isPublic = isPublic;
        pr->isDefault = isDefault;
        pr->cls = cls_;
        // Each procedure gets its own scope, tied to the procedure and its class, so that names in
        // the body are recorded there.
        pr->scope = std::make_unique<Scope>();
        pr->scope->proc = pr.get();
        pr->scope->cls = cls_;
        // Copied at this point, which is safe because Option Explicit can only appear before
        // anything else.
        pr->scope->optionExplicit = unit_.optionExplicit;
        // Saved here and restored after End. If an error is thrown, the state is not restored, but
        // the whole parse is abandoned anyway.
        Scope* savedScope = scope_;
        Proc* savedProc = proc_;
        scope_ = pr->scope.get();
        proc_ = pr.get();
        (void)kwTok;
        const bool hadParams = isOp("(");
        if (hadParams) {
            next();
            while (!isOp(")")) {
                // A parameter is ByRef unless ByVal is written. A "()" after its name is accepted
                // and then dropped.
                bool byRef = true;
                if (isKw(Kw::ByVal))
                    byRef = false, next();
                else if (isKw(Kw::ByRef))
                    next();
                Token nt = cur();
                std::string pn = identifier();
                if (isOp("(")) {
                    next();
                    expectOp(")", VbsError::ExpectedCloseParen);
                }
                // Parameters go through declareLocal, so a repeated parameter name gives
                // NameRedefined, and parameters take the first local numbers in order.
                declareLocal(pn, nt);
                pr->byRef.push_back(byRef);
                ++pr->nparams;
                if (isOp(","))
                    next();
                else if (!isOp(")"))
                    fail(VbsError::ExpectedCloseParen);
            }
            next();
        }
        // Property Let and Set take the assigned value as their last parameter, so they need at
        // least one parameter.
        if ((pr->kind == Proc::PropLet || pr->kind == Proc::PropSet) && pr->nparams == 0)
            fail(VbsError::PropertyNeedsArgument);
        // After a parameter list the body may start on the header's line.
        if (!hadParams || at(Tok::Newline))
            endStatement();
        const Kw endKw = kw;
        VbsError endErr = kw == Kw::Sub ? VbsError::ExpectedSub
            : kw == Kw::Function        ? VbsError::ExpectedFunction
                                        : VbsError::ExpectedProperty;
        // Only End followed by this procedure's own keyword stops the body: "End If" inside a Sub
        // does not, and reaching the end of the text gives ExpectedSub, ExpectedFunction or
        // ExpectedProperty.
        parseBlock(
            pr->body, [&] { return isKw(Kw::End) && isKwAt(1, endKw); }, endErr);
        next();
        next();
        endStatement();
        scope_ = savedScope;
        proc_ = savedProc;
        if (cls_) {
            // Class_Initialize and Class_Terminate may take no parameters. They are stored as the
            // class's init and term procedures and are still entered as members below.
            if (pr->lower == "class_initialize" || pr->lower == "class_terminate") {
                if (pr->nparams)
                    fail(VbsError::InitializeTerminateArguments);
                (pr->lower == "class_initialize" ? cls_->init : cls_->term) = pr.get();
            }
            int idx;
            // Property Get, Let and Set with one name share a single member, and each fills its
            // own slot. Sub, Function and Get all use the method slot, so "Sub x" followed by
            // "Function x" gives NameRedefined.
            auto it = cls_->memberIndex.find(pr->lower);
            bool isNew = it == cls_->memberIndex.end();
            if (isNew) {
                idx = int(cls_->members.size());
                cls_->memberIndex[pr->lower] = idx;
                ClassMember m;
                m.name = pr->name;
                m.isPublic = isPublic;
                cls_->members.push_back(m);
            } else {
                idx = it->second;
                // A name already used by a public field cannot also be a procedure.
                if (cls_->members[size_t(idx)].field >= 0)
                    fail(VbsError::NameRedefined);
            }
            ClassMember& m = cls_->members[size_t(idx)];
            Proc*& slot = pr->kind == Proc::PropLet ? m.let : pr->kind == Proc::PropSet ? m.set : m.method;
            if (slot)
                fail(VbsError::NameRedefined);
            slot = pr.get();
            // A member is public if any of its accessors is public: a Private Property Let v
            // followed by a Public Property Get v makes v public.
            if (isNew)
                m.isPublic = isPublic;
            else
                m.isPublic = m.isPublic || isPublic;
            if (isDefault) {
                // Marking the same member as default again is allowed; a second member marked as
                // default gives MultipleDefaults.
                if (cls_->defaultMember >= 0 && cls_->defaultMember != idx)
                    fail(VbsError::MultipleDefaults);
                cls_->defaultMember = idx;
            }
            cls_->procs.push_back(std::move(pr));
        } else {
            unit_.procs.push_back(std::move(pr));
        }
    }

    // block = {statement} up to the word that stops it
    template <class Stop> void parseBlock(Block& b, Stop stop, VbsError errAtEnd)
    {
        DepthGuard g(*this);
        skipNewlines();
        // The stop test runs before each statement, after blank lines and colons have been
        // skipped, so the closing word is never read as a statement.
        while (!stop()) {
            // A pending "Next i, j" may only close the loops directly around it. In "For i … If c
            // Then … For j … Next j, i … End If", the If block arrives here with a count of 1 and
            // fails.
            if (pendingNext_ > 0)
                fail(VbsError::ExpectedNext); // "Next i, j" where j's loop is not the next one out
            // End of text before the closing word gives the error the caller passed in, such as
            // ExpectedLoop for a Do.
            if (at(Tok::End))
                fail(errAtEnd);
            // Inside a procedure or class, declarations and visibility words are rejected. At
            // script level, the body of an If or a loop goes through parseTopLevel, so procedures
            // and classes are accepted there.
            if (proc_ || cls_) {
                if (isKw(Kw::Sub) || isKw(Kw::Function) || isKw(Kw::Class) || atPropertyDecl()
                    || ((isKw(Kw::Public) || isKw(Kw::Private)) && proc_))
                    fail(VbsError::ExpectedStatement);
                parseStatement(b);
            } else {
                parseTopLevel(b);
            }
            skipNewlines();
        }
    }

    // statement = dim | const | reDim | erase | if | select | for | do | while | with | exit | onError
    //           | "Set" target "=" expression | ["Let"] target "=" expression | ["Call"] target [args]
    // Statements.
    void parseStatement(Block& b)
    {
        DepthGuard g(*this);
        const Token& st = cur();
        if (at(Tok::Name)) {
            const Kw k = cur().kw;
            if (k == Kw::Dim) {
                next();
                parseDimList(b, false);
                return;
            }
            if (k == Kw::Const)
                return parseConst();
            if (k == Kw::ReDim)
                return parseReDim(b);
            // The name node is built from the current token before identifier() checks it, because
            // the position of the token is needed.
            if (k == Kw::Erase) {
                next();
                auto s = std::make_unique<EraseStmt>();
                at_pos(s.get(), st);
                s->target = makeName(cur());
                identifier();
                endStatement();
                b.stmts.push_back(std::move(s));
                return;
            }
            if (k == Kw::If)
                return parseIf(b);
            if (k == Kw::Select)
                return parseSelect(b);
            if (k == Kw::For)
                return parseFor(b);
            if (k == Kw::Do)
                return parseDo(b);
            if (k == Kw::While)
                return parseWhile(b);
            if (k == Kw::With)
                return parseWith(b);
            if (k == Kw::Exit)
                return parseExit(b);
            if (k == Kw::On)
                return parseOnError(b);
            // The target may be any postfix chain, as in "Set a.b(1) = x"; isSet carries through
            // to the assignment.
            if (k == Kw::Set) {
                next();
                ExprPtr target = parsePostfix();
                expectOp("=", VbsError::ExpectedEquals);
                return parseAssignment(b, st, std::move(target), true);
            }
            if (k == Kw::Let) {
                next();
                if (!at(Tok::Name))
                    fail(VbsError::ExpectedIdentifier);
                ExprPtr target = parsePostfix();
                expectOp("=", VbsError::ExpectedEquals);
                return parseAssignment(b, st, std::move(target), false);
            }
            if (k == Kw::Call) {
                next();
                auto s = std::make_unique<CallStmt>();
                at_pos(s.get(), st);
                ExprPtr target = parsePostfix();
                // "Call f(1, 2)" is read as f indexed by (1, 2); the call statement takes f as the
                // target and the list as its arguments.
                if (auto* ix = dynamic_cast<IndexExpr*>(target.get())) {
                    s->target = std::move(ix->base);
                    s->args = std::move(ix->args);
                } else {
                    s->target = std::move(target);
                }
                endStatement();
                b.stmts.push_back(std::move(s));
                return;
            }
            // Stop is read and produces no node.
            if (k == Kw::Stop) {
                next();
                endStatement();
                return;
            }
            if (k == Kw::Option)
                fail(VbsError::MustBeFirstStatement);
            if (k == Kw::Class || k == Kw::Sub || k == Kw::Function || atPropertyDecl())
                fail(VbsError::ExpectedStatement);
            // Loop or Next with no open loop gives its own error. When some loop is open, the word
            // falls through to the reserved-word check below.
            if (k == Kw::Loop && loopKinds_.empty())
                fail(VbsError::LoopWithoutDo);
            if (k == Kw::Next && loopKinds_.empty())
                fail(VbsError::UnexpectedNext);
            // Me may start a statement, as in "Me.x = 1"; other reserved words may not.
            if (isReserved(cur()) && k != Kw::Me)
                fail(VbsError::ExpectedStatement);
        } else if (!isOp(".") && !isOp("(")) { // "(f)(x)" calls f
            fail(VbsError::ExpectedStatement);
        }
        // Assignment or call.
        ExprPtr target = parsePostfix();
        if (isOp("=")) {
            next();
            return parseAssignment(b, st, std::move(target), false);
        }
        auto s = std::make_unique<CallStmt>();
        at_pos(s.get(), st);
        // "f(x)" alone is a call with x passed in parentheses. Each argument that is not omitted
        // is wrapped in a ParenExpr to keep that reading.
        if (endOfStatement()) {
            if (auto* ix = dynamic_cast<IndexExpr*>(target.get())) {
                // f(x) as a statement: the parentheses belong to the argument.
                s->target = std::move(ix->base);
                s->args = std::move(ix->args);
                for (auto& a : s->args.owned) {
                    if (!a)
                        continue;
                    auto pe = std::make_unique<ParenExpr>();
                    pe->line = a->line, pe->column = a->column;
                    Expr* old = a.get();
                    pe->inner = std::move(a);
                    // args.args holds plain pointers to the same nodes that owned holds, so the
                    // plain pointer is repointed at the wrapper to keep the two lists in step.
                    for (auto& raw : s->args.args)
                        if (raw == old)
                            raw = pe.get();
                    a = std::move(pe);
                }
            } else {
                s->target = std::move(target);
            }
        } else {
            // For "f (a) + 1, b", the target f(a) is split: (a) becomes pending_, and parseExpr
            // continues with "+ 1", so the arguments are [(a) + 1, b].
            auto* ix = dynamic_cast<IndexExpr*>(target.get());
            if (ix && ix->args.args.size() == 1 && ix->args.args[0]) {
                // "f (a) + 1, b": the parenthesised part starts the first argument.
                auto pe = std::make_unique<ParenExpr>();
                pe->line = ix->args.args[0]->line;
                pe->column = ix->args.args[0]->column;
                pe->inner = std::move(ix->args.owned[0]);
                s->target = std::move(ix->base);
                pending_ = std::move(pe);
                ExprPtr first = parseExpr();
                s->args.args.push_back(first.get());
                s->args.owned.push_back(std::move(first));
                if (isOp(",")) {
                    next();
                    parseArgs(s->args, false);
                }
            } else {
                // "f a, b" and "obj.m a" keep the target whole and read bare arguments up to the
                // end of the statement.
                s->target = std::move(target);
                parseArgs(s->args, false);
            }
        }
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // Only a bare name assigned outside any procedure is recorded; member and index targets are
    // not. A name assigned twice is pushed twice.
    void noteScriptLevelAssignment(const Expr* target)
    {
        if (!proc_)
            if (auto* n = dynamic_cast<const NameExpr*>(target))
                unit_.scriptLevelAssigned.push_back(n->lower);
    }

    // assignment = target "=" expression eos (target and "=" read)
    // The value part of an assignment whose target and "=" are read.
    void parseAssignment(Block& b, const Token& st, ExprPtr target, bool isSet)
    {
        ExprPtr value = parseExpr();
        auto* bin = dynamic_cast<BinaryExpr*>(value.get());
        // A plain assignment whose value is a binary operation, other than & or Is, gets its node
        // from makeArithAssign for that operator. So "x = a + b" and "f = a = b" do, while "s = a
        // & b" and every Set do not.
        bool arith = !isSet && bin && bin->op != BinOp::Concat && bin->op != BinOp::Is;
        std::unique_ptr<AssignStmt> s = arith ? makeArithAssign(bin->op) : std::make_unique<AssignStmt>();
        at_pos(s.get(), st);
        noteScriptLevelAssignment(target.get());
        s->isSet = isSet;
        s->lhs = std::move(target);
        s->rhs = std::move(value);
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // args = [expression] {"," [expression]}
    // Arguments up to the end of statement (bare) or ')' (parenthesised).
    void parseArgs(ArgList& al, bool paren)
    {
        // An omitted argument is kept as a null entry in both lists: "f a,,b" gives [a, null, b].
        for (;;) {
            if (isOp(",")) {
                al.args.push_back(nullptr);
                al.owned.push_back(nullptr);
                next();
                continue;
            }
            if ((paren && isOp(")")) || (!paren && endOfStatement())) {
                // Reached when the list ends straight after a comma that the loop skipped: "f(,)"
                // gives [null, null], while "f()" gives an empty list.
                if (!al.args.empty() && p_ > 0 && t_[p_ - 1].kind == Tok::Op && t_[p_ - 1].text == ",") {
                    al.args.push_back(nullptr);
                    al.owned.push_back(nullptr);
                }
                return;
            }
            ExprPtr e = parseExpr();
            al.args.push_back(e.get());
            al.owned.push_back(std::move(e));
            if (isOp(",")) {
                next();
                // A trailing comma after an argument means one more omitted argument: "f(a,)"
                // gives [a, null].
                if ((paren && isOp(")")) || (!paren && endOfStatement())) {
                    al.args.push_back(nullptr);
                    al.owned.push_back(nullptr);
                    return;
                }
                continue;
            }
            return;
        }
    }

    // reDim = "ReDim" ["Preserve"] dimItems eos
    void parseReDim(Block& b)
    {
        const Token& st = cur();
        next();
        auto s = std::make_unique<ReDimStmt>();
        at_pos(s.get(), st);
        if (isKw(Kw::Preserve))
            s->preserve = true, next();
        parseDimItems(s->items, true);
        for (auto& it : s->items) {
            // Each item needs bounds, so "ReDim a" and "ReDim a()" give ExpectedOpenParen.
            if (it.dims.empty())
                fail(VbsError::ExpectedOpenParen);
            // ReDim of a name that is neither local nor global declares a
            // local; a global array is resized in place (known only once
            // the names are resolved).
            if (proc_ && !scope_->locals.count(it.name->lower)) {
                it.name->declares = true;
            } else if (!proc_) {
                // At script level every ReDim'd name is pushed again, once for each ReDim that
                // names it.
                decls.dims.push_back(it.name->lower);
            }
        }
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // if = "If" expression "Then" (lineStatements ["Else" lineStatements] ["End" "If"]
    //      | eos block {"ElseIf" expression "Then" block} ["Else" block] "End" "If") eos
    void parseIf(Block& b)
    {
        const Token& st = cur();
        next();
        auto s = std::make_unique<IfStmt>();
        at_pos(s.get(), st);
        s->conds.push_back(parseExpr());
        expectKw(Kw::Then, VbsError::ExpectedThen);
        // The If is single-line when Then is followed by anything other than a real line end; a
        // colon counts as such a token, so "If c Then : x = 1" is single-line too.
        if (!at(Tok::Newline) || cur().colon) {
            // Single-line form.
            if (at(Tok::Newline))
                next();
            s->blocks.emplace_back();
            parseLineStatements(s->blocks.back());
            if (isKw(Kw::Else)) {
                next();
                s->elseBlock = std::make_unique<Block>();
                parseLineStatements(*s->elseBlock);
            }
            // A single-line If may end with "End If" on the same line.
            if (isKw(Kw::End) && isKwAt(1, Kw::If))
                next(), next();
            endStatement();
            b.stmts.push_back(std::move(s));
            return;
        }
        s->blocks.emplace_back();
        // The first block stops at any End keyword, so "End Sub" before "End If" is caught by the
        // expectKw for If below, with ExpectedIf.
        parseBlock(
            s->blocks.back(), [&] { return isKw(Kw::ElseIf) || isKw(Kw::Else) || isKw(Kw::End); },
            VbsError::ExpectedEnd);
        for (;;) {
            if (isKw(Kw::ElseIf)) {
                next();
                s->conds.push_back(parseExpr());
                expectKw(Kw::Then, VbsError::ExpectedThen);
                s->blocks.emplace_back();
                // An ElseIf whose statements follow Then on the same line takes them as a single
                // line, then goes on with the block form.
                if (!at(Tok::Newline)) {
                    parseLineStatements(s->blocks.back());
                    skipNewlines();
                } else {
                    parseBlock(
                        s->blocks.back(), [&] { return isKw(Kw::ElseIf) || isKw(Kw::Else) || isKw(Kw::End); },
                        VbsError::ExpectedEnd);
                }
                continue;
            }
            if (isKw(Kw::Else)) {
                next();
                s->elseBlock = std::make_unique<Block>();
                parseBlock(
                    *s->elseBlock, [&] { return isKw(Kw::End); }, VbsError::ExpectedEnd);
            }
            // Else ends the chain, so an ElseIf written after Else meets the expectKw for End and
            // fails.
            break;
        }
        expectKw(Kw::End, VbsError::ExpectedEnd);
        expectKw(Kw::If, VbsError::ExpectedIf);
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // lineStatements = statement {":" statement} up to Else or the line end
    // Statements of a single-line If, up to Else or the line end.
    void parseLineStatements(Block& b)
    {
        for (;;) {
            // A real line end stops the single-line If; a colon only separates statements on it.
            if (at(Tok::Newline) && !cur().colon)
                return;
            if (at(Tok::End) || isKw(Kw::Else) || atBlockEnd())
                return;
            if (at(Tok::Newline)) {
                next();
                continue;
            }
            size_t before = b.stmts.size();
            parseStatementNoEnd(b);
            (void)before;
        }
    }

    // a statement of a single-line If, which may end at Else
    // A statement that may be followed by Else on the same line.
    void parseStatementNoEnd(Block& b)
    {
        // While this is raised, endStatement leaves Else and "End If" in place. The catch puts it
        // back before the error travels further.
        ++lineIf_;
        try {
            parseStatement(b);
        } catch (...) {
            --lineIf_;
            throw;
        }
        --lineIf_;
        // If the statement's endStatement took the line end, the position steps back one token, so
        // that parseLineStatements stops at the line end and parseIf's own endStatement consumes
        // it.
        if (p_ > 0 && t_[p_ - 1].kind == Tok::Newline && !t_[p_ - 1].colon) {
            --p_; // give the line end back to the single-line If
        }
    }

    // select = "Select" "Case" expression eos {"Case" caseTests eos block} ["Case" "Else" block] "End" "Select"
    void parseSelect(Block& b)
    {
        const Token& st = cur();
        next();
        expectKw(Kw::Case, VbsError::ExpectedCase);
        auto s = std::make_unique<SelectStmt>();
        at_pos(s.get(), st);
        s->subject = parseExpr();
        // The subject must end its line. Anything other than Case after that makes the expectKw
        // for End fail.
        endStatement();
        skipNewlines();
        while (isKw(Kw::Case)) {
            next();
            // "Case Else" ends the list of clauses; its block runs to End, so a Case after it is
            // not taken as a clause.
            if (isKw(Kw::Else)) {
                next();
                if (at(Tok::Newline))
                    next();
                s->elseBlock = std::make_unique<Block>();
                parseBlock(
                    *s->elseBlock, [&] { return isKw(Kw::End); }, VbsError::ExpectedEnd);
                break;
            }
            // A Case takes a list of values only: no ranges, no Is.
            CaseClause cc;
            for (;;) {
                cc.values.push_back(parseExpr());
                if (!isOp(","))
                    break;
                next();
            }
            // The values must end the line or be followed by a colon: "Case 1 x = 1" fails, while
            // "Case 1: x = 1" is read as a clause.
            if (!endOfStatement())
                fail(VbsError::ExpectedEndOfStatement);
            if (at(Tok::Newline))
                next();
            parseBlock(
                cc.body, [&] { return isKw(Kw::Case) || isKw(Kw::End); }, VbsError::ExpectedEnd);
            s->cases.push_back(std::move(cc));
        }
        expectKw(Kw::End, VbsError::ExpectedEnd);
        expectKw(Kw::Select, VbsError::ExpectedSelect);
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // for = "For" name "=" expr "To" expr ["Step" expr] eos block "Next" [name {"," name}]
    //     | "For" "Each" name "In" expression eos block "Next" [name]
    void parseFor(Block& b)
    {
        const Token& st = cur();
        next();
        if (isKw(Kw::Each)) {
            next();
            auto s = std::make_unique<ForEachStmt>();
            at_pos(s.get(), st);
            // The loop variable's node is built from the current token before identifier() checks
            // it, and is noted as a script-level assignment.
            s->var = makeName(cur());
            noteScriptLevelAssignment(s->var.get());
            identifier();
            expectKw(Kw::In, VbsError::ExpectedIn);
            s->group = parseExpr();
            endStatement();
            loopKinds_.push_back('f');
            // The body stops at Next, or at once when an inner "Next j, i" has already read this
            // loop's Next.
            parseBlock(
                s->body, [&] { return isKw(Kw::Next) || pendingNext_ > 0; }, VbsError::ExpectedNext);
            loopKinds_.pop_back();
            finishNext();
            b.stmts.push_back(std::move(s));
            return;
        }
        auto s = std::make_unique<ForStmt>();
        at_pos(s.get(), st);
        s->var = makeName(cur());
        noteScriptLevelAssignment(s->var.get());
        identifier();
        expectOp("=", VbsError::ExpectedEquals);
        s->from = parseExpr();
        expectKw(Kw::To, VbsError::ExpectedTo);
        s->to = parseExpr();
        // Step is contextual, so it is a keyword here and may be used as a name elsewhere.
        if (isKw(Kw::Step)) {
            next();
            s->step = parseExpr();
        }
        endStatement();
        loopKinds_.push_back('f');
        parseBlock(
            s->body, [&] { return isKw(Kw::Next) || pendingNext_ > 0; }, VbsError::ExpectedNext);
        loopKinds_.pop_back();
        finishNext();
        b.stmts.push_back(std::move(s));
    }

    // The Next that ends a For loop. "Next i, j" also ends the loop around
    // it: the names after the comma are left for the enclosing loops.
    void finishNext()
    {
        // This loop's name was left by an inner "Next j, i": the count drops by one and "i" is
        // read. Any identifier is accepted; it is not compared with the loop variable.
        if (pendingNext_ > 0) {
            --pendingNext_;
            identifier();
        } else {
            next();
            // A bare Next ends the loop; any token after it other than a name is left for
            // endStatement to reject.
            if (!at(Tok::Name) || endOfStatement()) {
                endStatement();
                return;
            }
            identifier();
        }
        if (isOp(",")) {
            next();
            // The comma promises that another For is still open further out. If there is none,
            // this is UnexpectedNext. If a Do lies in between, that Do's parseBlock fails with
            // ExpectedNext.
            if (std::find(loopKinds_.begin(), loopKinds_.end(), 'f') == loopKinds_.end())
                fail(VbsError::UnexpectedNext);
            ++pendingNext_;
            return;
        }
        endStatement();
    }

    // do = "Do" [("While"|"Until") expression] eos block "Loop" [("While"|"Until") expression]
    void parseDo(Block& b)
    {
        const Token& st = cur();
        next();
        auto s = std::make_unique<DoStmt>();
        at_pos(s.get(), st);
        // A condition may come after Do or after Loop, but not both; writing both gives
        // ExpectedEndOfStatement at the second While or Until.
        if (isKw(Kw::While) || isKw(Kw::Until)) {
            s->until = isKw(Kw::Until);
            next();
            s->cond = parseExpr();
        }
        endStatement();
        loopKinds_.push_back('d');
        parseBlock(
            s->body, [&] { return isKw(Kw::Loop); }, VbsError::ExpectedLoop);
        loopKinds_.pop_back();
        // Consumes Loop; the stop test guarantees that it is the current token.
        next();
        if (isKw(Kw::While) || isKw(Kw::Until)) {
            if (s->cond)
                fail(VbsError::ExpectedEndOfStatement);
            s->until = isKw(Kw::Until);
            s->postTest = true;
            next();
            s->cond = parseExpr();
        }
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // while = "While" expression eos block "Wend"
    void parseWhile(Block& b)
    {
        const Token& st = cur();
        next();
        // While…Wend becomes a DoStmt with a pre-test While condition. Its 'w' entry means "Exit
        // Do" inside it gives InvalidExit.
        auto s = std::make_unique<DoStmt>();
        at_pos(s.get(), st);
        s->cond = parseExpr();
        endStatement();
        loopKinds_.push_back('w');
        parseBlock(
            s->body, [&] { return isKw(Kw::Wend); }, VbsError::ExpectedWend);
        loopKinds_.pop_back();
        next();
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // with = "With" expression eos block "End" "With"
    void parseWith(Block& b)
    {
        const Token& st = cur();
        next();
        auto s = std::make_unique<WithStmt>();
        at_pos(s.get(), st);
        // The object is read before the new slot is pushed, so a leading "." in "With .child"
        // refers to the enclosing With.
        s->object = parseExpr();
        s->slot = hiddenName();
        endStatement();
        withStack_.push_back(s->slot.get());
        parseBlock(
            s->body, [&] { return isKw(Kw::End) && isKwAt(1, Kw::With); }, VbsError::ExpectedEnd);
        withStack_.pop_back();
        next();
        next();
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // exit = "Exit" ("Do" | "For" | "Sub" | "Function" | "Property")
    void parseExit(Block& b)
    {
        const Token& st = cur();
        next();
        Flow fl;
        if (isKw(Kw::Do)) {
            // The whole loop stack is searched, not only the innermost loop: "Exit Do" inside a
            // For inside a Do is accepted.
            if (std::find(loopKinds_.begin(), loopKinds_.end(), 'd') == loopKinds_.end())
                fail(VbsError::InvalidExit);
            fl = FlowExitDo;
        } else if (isKw(Kw::For)) {
            if (std::find(loopKinds_.begin(), loopKinds_.end(), 'f') == loopKinds_.end())
                fail(VbsError::InvalidExit);
            fl = FlowExitFor;
        } else if (isKw(Kw::Sub) || isKw(Kw::Function) || isKw(Kw::Property)) {
            // Any of Sub, Function or Property exits the current procedure whatever its kind; at
            // script level each one gives InvalidExit.
            if (!proc_)
                fail(VbsError::InvalidExit);
            fl = FlowExitProc;
        } else {
            fail(VbsError::InvalidExit);
        }
        next();
        auto s = std::make_unique<ExitStmt>(fl);
        at_pos(s.get(), st);
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // onError = "On" "Error" ("Resume" "Next" | "GoTo" "0")
    void parseOnError(Block& b)
    {
        const Token& st = cur();
        next();
        expectKw(Kw::Error, VbsError::SyntaxError);
        auto s = std::make_unique<OnErrorStmt>();
        at_pos(s.get(), st);
        if (isKw(Kw::Resume)) {
            next();
            expectKw(Kw::Next, VbsError::SyntaxError);
            s->resumeNext = true;
        } else if (isKw(Kw::GoTo)) {
            next();
            // Only the number 0 may follow GoTo; "On Error GoTo 1" gives SyntaxError. This form
            // leaves resumeNext unset.
            if (!at(Tok::Number) || cur().value.toLong() != 0)
                fail(VbsError::SyntaxError);
            next();
        } else {
            fail(VbsError::SyntaxError);
        }
        endStatement();
        b.stmts.push_back(std::move(s));
    }

    // expression = imp
    // Expressions, loosest first.
    ExprPtr parseExpr()
    {
        // Each expression, including every parenthesised one and every argument, adds one to
        // depth_ while it is read.
        DepthGuard g(*this);
        return parseImp();
    }

    ExprPtr binary(BinOp op, ExprPtr l, ExprPtr r, const Token& t)
    {
        auto e = std::make_unique<BinaryExpr>();
        e->op = op;
        // Whether an operator counts as arithmetic depends on its place in BinOp: those up to Div,
        // and Eq through Ge.
        e->arith = op <= BinOp::Div || (op >= BinOp::Eq && op <= BinOp::Ge);
        e->l = std::move(l);
        e->r = std::move(r);
        // evalNum is worked out once here from the operator and the right operand, so it is not
        // worked out again at each evaluation.
        e->evalNum = numberWay(op, e->r.get());
        e->line = t.line, e->column = t.column;
        return e;
    }

    // A keyword operator is matched by its Kw; the others by their text.
    struct OpEntry {
        const char* text; // an operator's characters
        Kw keyword; // or its keyword
        BinOp op;
    };
    // Binary operators by precedence, loosest first; level kNotLevel is the
    // prefix Not, and after the last level come the unary operators.
    static constexpr size_t kNotLevel = 5;
    static constexpr size_t kCompareLevel = 6;
    static const std::vector<std::vector<OpEntry>>& levels()
    {
        // A function-local static, built once on first use.
        static const std::vector<std::vector<OpEntry>> l {
            { { "imp", Kw::Imp, BinOp::Imp } },
            { { "eqv", Kw::Eqv, BinOp::Eqv } },
            { { "xor", Kw::Xor, BinOp::Xor } },
            { { "or", Kw::Or, BinOp::Or } },
            { { "and", Kw::And, BinOp::And } },
            {},
            { { "=", Kw::None, BinOp::Eq }, { "<>", Kw::None, BinOp::Ne }, { "<", Kw::None, BinOp::Lt },
                { ">", Kw::None, BinOp::Gt }, { "<=", Kw::None, BinOp::Le }, { ">=", Kw::None, BinOp::Ge },
                { "is", Kw::Is, BinOp::Is } },
            { { "&", Kw::None, BinOp::Concat } },
            { { "+", Kw::None, BinOp::Add }, { "-", Kw::None, BinOp::Sub } },
            { { "mod", Kw::Mod, BinOp::Mod } },
            { { "\\", Kw::None, BinOp::IntDiv } },
            { { "*", Kw::None, BinOp::Mul }, { "/", Kw::None, BinOp::Div } },
        };
        return l;
    }

    // level(n) = level(n+1) {operator(n) level(n+1)}, by the table of levels
    ExprPtr parseLevel(size_t level)
    {
        // Not sits below the comparisons, so "Not a = b" is Not(a = b).
        if (level == kNotLevel)
            return parseNot();
        if (level >= levels().size())
            return parseUnary();
        // Operators at one level group from the left: "a - b - c" becomes Sub(Sub(a, b), c).
        ExprPtr l = parseLevel(level + 1);
        int chained = 0; // a chain "a & b & c" nests its nodes as deeply as it is long
        for (;;) {
            const OpEntry* hit = nullptr;
            for (const OpEntry& e : levels()[level])
                if (e.keyword != Kw::None ? isKw(e.keyword) : isOp(e.text))
                    hit = &e;
            if (!hit) {
                // Takes back this chain's operators when it ends, so chain_ counts only the
                // operators in chains still being read.
                chain_ -= chained;
                return l;
            }
            const Token& t = next();
            // The limit covers all the chains still open together: a long chain inside parentheses
            // adds to the count of the chain around it.
            if (++chain_ > kMaxChain)
                fail(VbsError::OutOfStackSpace);
            ++chained;
            // "a <> Not b = c": a Not on the right takes the rest of the comparison.
            ExprPtr r = level == kCompareLevel && isKw(Kw::Not) ? parseNot() : parseLevel(level + 1);
            l = binary(hit->op, std::move(l), std::move(r), t);
        }
    }

    ExprPtr parseImp() { return parseLevel(0); }
    // Enters at the & level, below the comparisons.
    ExprPtr parseConcat() { return parseLevel(7); }

    // not = "Not" not | comparison
    ExprPtr parseNot()
    {
        // With a primary already pending, the expression's first operand is fixed, so a prefix Not
        // is not read here.
        if (isKw(Kw::Not) && !pending_) {
            const Token& t = next();
            DepthGuard g(*this);
            auto u = std::make_unique<UnaryExpr>();
            u->isNot = true;
            u->line = t.line, u->column = t.column;
            u->operand = parseNot();
            return u;
        }
        return parseLevel(kNotLevel + 1);
    }

    // The operators above ^ in the table: a signed operand, so that -3^2 is
    // (-3)^2 as on the platform.
    ExprPtr parseUnary() { return parsePow(); }

    // pow = signed {"^" signed}
    ExprPtr parsePow()
    {
        // "2 ^ 3 ^ 2" becomes Pow(Pow(2, 3), 2). Each exponent is read by parseSigned, so "2 ^ -1"
        // is accepted. Each guard is released at the end of its own iteration.
        ExprPtr l = parseSigned();
        while (isOp("^")) {
            const Token& t = next();
            DepthGuard g(*this);
            l = binary(BinOp::Pow, std::move(l), parseSigned(), t);
        }
        return l;
    }

    // signed = {"-" | "+"} postfix
    // ("-" | "+")* postfix
    ExprPtr parseSigned()
    {
        // As in parseNot, a pending primary means no prefix sign is read.
        if ((isOp("-") || isOp("+")) && !pending_) {
            const Token& t = next();
            DepthGuard g(*this);
            ExprPtr operand = parseSigned();
            // A unary plus is dropped, and only its operand is kept.
            if (t.text == "+")
                return operand;
            // Fold negative number literals so that they stay literals.
            if (auto* lit = dynamic_cast<LiteralExpr*>(operand.get()); lit && lit->numeric) {
                Variant v = opNeg(lit->value);
                // Negating the Integer -32768 would not fit in an Integer, so "- -32768" gives the
                // Long 32768.
                if (lit->value.type() == automation::vtInteger && lit->value.asInteger() == -32768)
                    v = Variant::longv(32768);
                // "- - 5" folds twice and becomes the literal 5. A non-numeric literal, such as a
                // string, stays under a UnaryExpr.
                return std::make_unique<LiteralExpr>(v, true);
            }
            auto u = std::make_unique<UnaryExpr>();
            u->line = t.line, u->column = t.column;
            u->operand = std::move(operand);
            return u;
        }
        return parsePostfix();
    }

    // postfix = primary {"." name | "(" args ")"}
    ExprPtr parsePostfix()
    {
        ExprPtr e;
        if (pending_) {
            e = std::move(pending_);
        } else {
            e = parsePrimary();
        }
        for (;;) {
            // A "." with a space before it is not taken as a member access, so in "f .x" the .x is
            // read as a bare argument meaning a member of the With object.
            if (isOp(".") && !cur().spaceBefore) {
                const Token& t = next();
                if (at(Tok::Number))
                    fail(VbsError::ExpectedEndOfStatement); // "(1).5"
                if (!at(Tok::Name))
                    fail(VbsError::ExpectedIdentifier);
                auto m = std::make_unique<MemberExpr>();
                m->line = t.line, m->column = t.column;
                m->object = std::move(e);
                // Any name token is accepted after ".", keywords included, without the
                // reserved-word check.
                m->name = next().text;
                e = std::move(m);
            } else if (isOp("(")) {
                const Token& t = next();
                DepthGuard g(*this);
                auto ix = std::make_unique<IndexExpr>();
                // The index node takes its position from its base, not from the "(" token.
                ix->line = e->line, ix->column = e->column;
                (void)t;
                // Marks "obj.m()" so that an empty list after a member can still be told apart
                // from no list at all.
                if (auto* m = dynamic_cast<MemberExpr*>(e.get()); m && isOp(")"))
                    m->emptyParens = true;
                ix->base = std::move(e);
                parseArgs(ix->args, true);
                expectOp(")", VbsError::ExpectedCloseParen);
                // "a(i)" also fills the single-element fields, which point at this node's own
                // children; "a(i, j)" and "a()" leave them empty.
                if (ix->args.args.size() == 1 && ix->args.args[0]) {
                    ix->fast = Expr::FastElement;
                    ix->fastBase = ix->base.get();
                    ix->fastIndex = ix->args.args[0];
                }
                e = std::move(ix);
            } else {
                return e;
            }
        }
    }

    // primary = number | string | date | "(" expression ")" | "." name | name | "New" name | literal word | "Me"
    ExprPtr parsePrimary()
    {
        const Token& t = cur();
        switch (t.kind) {
        case Tok::Number:
            next();
            return ExprPtr(at_pos(new LiteralExpr(t.value, true), t));
        // Numeric literals are marked numeric, a flag parseSigned checks before folding a minus;
        // strings are not marked.
        case Tok::Date: // a date literal counts as a number written in the script
            next();
            return ExprPtr(at_pos(new LiteralExpr(t.value, true), t));
        case Tok::String: {
            next();
            return ExprPtr(at_pos(new LiteralExpr(t.value), t));
        }
        case Tok::Op:
            if (t.text == "(") {
                next();
                DepthGuard g(*this);
                // The parentheses stay in the tree as a ParenExpr, so later code can still tell
                // "(x)" apart from x.
                auto pe = std::make_unique<ParenExpr>();
                at_pos(pe.get(), t);
                pe->inner = parseExpr();
                expectOp(")", VbsError::ExpectedCloseParen);
                return pe;
            }
            if (t.text == ".") {
                next();
                if (!at(Tok::Name))
                    fail(VbsError::ExpectedIdentifier);
                auto m = std::make_unique<MemberExpr>();
                at_pos(m.get(), t);
                if (withStack_.empty()) {
                    // Compiles; running it is error 505.
                    m->object = std::make_unique<UnqualifiedExpr>();
                    m->name = next().text;
                    return m;
                }
                Token wt;
                // Inside a With, ".m" becomes a member of a fresh name node that refers to the
                // innermost hidden slot, recorded in the current scope.
                NameExpr* w = withStack_.back();
                wt.text = w->name;
                wt.lower = w->lower;
                wt.line = t.line, wt.column = t.column;
                m->object = makeName(wt);
                m->name = next().text;
                return m;
            }
            // fail never returns, so this case cannot fall into the next one.
            fail(VbsError::ExpectedExpression);
        case Tok::Name: {
            const Kw k = t.kw;
            if (k == Kw::True || k == Kw::False) {
                next();
                return ExprPtr(at_pos(new LiteralExpr(Variant::boolean(k == Kw::True)), t));
            }
            if (k == Kw::Empty) {
                next();
                return ExprPtr(at_pos(new LiteralExpr(Variant()), t));
            }
            if (k == Kw::Null) {
                next();
                return ExprPtr(at_pos(new LiteralExpr(Variant::null()), t));
            }
            if (k == Kw::Nothing) {
                next();
                return ExprPtr(at_pos(new LiteralExpr(Variant::nothing()), t));
            }
            if (k == Kw::Me) {
                // Me is only valid inside a class.
                if (!cls_)
                    fail(VbsError::InvalidUseOfMe);
                next();
                return ExprPtr(at_pos(new MeExpr(), t));
            }
            if (k == Kw::New) {
                next();
                auto n = std::make_unique<NewExpr>();
                at_pos(n.get(), t);
                // The class name is resolved later, so New keeps the current scope and the Option
                // Explicit setting.
                n->name = identifier();
                n->lower = automation::lowerAscii(n->name);
                n->scope = scope_;
                n->optionExplicit = unit_.optionExplicit;
                return n;
            }
            // Any other reserved word cannot start an expression.
            if (isReserved(t))
                fail(VbsError::ExpectedExpression);
            next();
            return makeName(t);
        }
        default:
            fail(VbsError::ExpectedExpression);
        }
    }
};

} // namespace

std::shared_ptr<Unit> Runtime::compile(std::string_view text, Scope* enclosing, bool expression, bool redeclare)
{
    // Each call makes a new unit. Tokenizing and parsing both happen before any global changes, so
    // a syntax error leaves the runtime as it was.
    auto unit = std::make_shared<Unit>();
    Parser parser(tokenize(text), *unit, enclosing);
    // Expression mode produces no declarations, so the global loops below find nothing in decls.
    if (expression) {
        unit->expr = parser.parseLoneExpression();
    } else {
        parser.parseProgram();
    }
    // Parsing succeeded: make the declarations global, none a second time.
    const auto isConst = [&](const std::string& name) {
        for (const auto& c : parser.decls.consts)
            if (c.first == name)
                return true;
        return false;
    };
    // Every clash is checked before any global changes. A name already declared as a variable or
    // constant fails, unless redeclare is set and a Dim is declaring an earlier variable again.
    // Procedure and class entries never block the name.
    for (const auto& d : parser.decls.declared) {
        auto it = globals.find(d.name);
        if (it == globals.end() || !it->second.declared)
            continue;
        const GlobalEntry& g = it->second;
        // Example: an earlier text did "Dim x". With redeclare set, a new "Dim x" passes, while
        // "Const x = 1" gives NameRedefined at its line and column.
        const bool dimAgain = g.kind == GlobalEntry::Var && redeclare && !isConst(d.name);
        if ((g.kind == GlobalEntry::Var || g.kind == GlobalEntry::Const) && !dimAgain) {
            Error e = vbsError(VbsError::NameRedefined);
            e.line = d.line, e.column = d.column, e.compile = true;
            throw e;
        }
    }
    for (auto& d : parser.decls.dims)
        globalVar(d, true);
    for (auto& c : parser.decls.consts)
        globalConstant(c.first, c.second);
    // A procedure or class replaces whatever global entry had its name: the entry is reset before
    // it is filled.
    for (auto& p : unit->procs) {
        GlobalEntry& g = globals[p->lower];
        g = GlobalEntry();
        g.kind = GlobalEntry::ProcEntry;
        g.proc = p.get();
        g.declared = true;
    }
    for (auto& c : unit->classes) {
        GlobalEntry& g = globals[c->lower];
        g = GlobalEntry();
        g.kind = GlobalEntry::Class;
        g.cls = c.get();
        g.declared = true;
    }
    // resolve runs only after the globals are updated, so it sees the declarations this unit has
    // just made.
    resolve(*unit);
    return unit;
}

} // namespace vbs
