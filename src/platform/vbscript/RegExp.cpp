// The RegExp object over PCRE2 (8-bit, UTF-8, with JIT). VBScript patterns
// are ECMAScript-style; PCRE2 takes them with "$" anchored at the very end
// and \uXXXX escapes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/vbscript/Runtime.h"
#include "platform/vbscript/Text.h"

namespace vbs {

using namespace automation;

namespace {

// Matches and SubMatches: read-only lists counted from 0.
class ItemList : public Dispatch {
public:
    ItemList(std::vector<Variant> items, const char* name)
        : items_(std::move(items))
        , name_(name)
    {
    }
    DispId getIdOfName(std::string_view n) override { return names().find(n); }
    const void* classKey() const override { return &names(); }
    std::string typeName() const override { return name_; }
    void invoke(DispId id, InvokeKind, Args args, Variant* result) override
    {
        if (id == kDispIdValue || id == 1) {
            requireArgs(args, 1, 1);
            long i = valueOf(*args[0]).toLong();
            if (i < 0 || size_t(i) >= items_.size())
                raise(VbsError::InvalidProcedureCall);
            setResult(result, items_[size_t(i)]);
        } else if (id == 2) {
            requireArgs(args, 0, 0);
            setResult(result, Variant::longv(int32_t(items_.size())));
        } else {
            throwNoMember();
        }
    }
    Ref<Enumerator> newEnum() override { return Ref<Enumerator>(new VectorEnumerator(items_)); }

private:
    static const NameTable& names()
    {
        static const NameTable t { "Item", "Count" };
        return t;
    }
    std::vector<Variant> items_;
    const char* name_;
};

class Match : public Dispatch {
public:
    Match(std::string value, int32_t first, int32_t length, std::vector<Variant> subs)
        : value_(std::move(value))
        , first_(first)
        , length_(length)
        , subs_(std::move(subs))
    {
    }
    DispId getIdOfName(std::string_view n) override { return names().find(n); }
    const void* classKey() const override { return &names(); }
    std::string typeName() const override { return "IMatch2"; }
    void invoke(DispId id, InvokeKind kind, Args args, Variant* result) override
    {
        if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
            throwNoMember();
        requireArgs(args, 0, 0);
        switch (id) {
        case kDispIdValue:
        case 1:
            setResult(result, Variant::str(value_));
            return;
        case 2:
            setResult(result, Variant::longv(first_));
            return;
        case 3:
            setResult(result, Variant::longv(length_));
            return;
        case 4: {
            Ref<Dispatch> s(new ItemList(subs_, "ISubMatches"));
            setResult(result, Variant::object(s.get()));
            return;
        }
        default:
            throwNoMember();
        }
    }

private:
    static const NameTable& names()
    {
        static const NameTable t { "Value", "FirstIndex", "Length", "SubMatches" };
        return t;
    }
    std::string value_;
    int32_t first_, length_;
    std::vector<Variant> subs_;
};

class RegExp : public Dispatch {
public:
    ~RegExp() override { freeCode(); }
    DispId getIdOfName(std::string_view n) override { return names().find(n); }
    const void* classKey() const override { return &names(); }
    std::string typeName() const override { return "IRegExp2"; }

    void invoke(DispId id, InvokeKind kind, Args args, Variant* result) override
    {
        bool put = kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef;
        auto flag = [&](bool& f) {
            if (put) {
                requireArgs(args, 1, 1);
                bool v = valueOf(*args[0]).toBool();
                if (v != f)
                    f = v, freeCode();
            } else {
                setResult(result, Variant::boolean(f));
            }
        };
        switch (id) {
        case kDispIdValue:
        case 1: // Pattern
            if (put) {
                requireArgs(args, 1, 1);
                pattern_ = valueOf(*args[0]).toText();
                freeCode();
            } else {
                setResult(result, Variant::str(pattern_));
            }
            return;
        case 2:
            flag(ignoreCase_);
            return;
        case 3:
            flag(global_);
            return;
        case 4:
            flag(multiline_);
            return;
        case 5: { // Test
            requireArgs(args, 1, 1);
            std::string s = valueOf(*args[0]).toText();
            Found m;
            setResult(result, Variant::boolean(matchAt(s, 0, m)));
            return;
        }
        case 6: { // Execute
            requireArgs(args, 1, 1);
            Variant sv = valueOf(*args[0]);
            std::string s = sv.toText();
            bool ascii = text::isAscii(s);
            std::vector<Variant> items;
            size_t pos = 0;
            Found m;
            while (pos <= s.size() && matchAt(s, pos, m)) {
                std::vector<Variant> subs;
                for (size_t g = 1; g < m.groups.size(); ++g) {
                    if (m.groups[g].first == PCRE2_UNSET)
                        subs.emplace_back();
                    else
                        subs.push_back(
                            Variant::str(s.substr(m.groups[g].first, m.groups[g].second - m.groups[g].first)));
                }
                size_t b = m.groups[0].first, e = m.groups[0].second;
                int32_t first = int32_t(text::countChars(std::string_view(s).substr(0, b), ascii));
                int32_t len = int32_t(text::countChars(std::string_view(s).substr(b, e - b), ascii));
                Ref<Dispatch> md(new Match(s.substr(b, e - b), first, len, std::move(subs)));
                items.push_back(Variant::object(md.get()));
                if (!global_)
                    break;
                pos = e > b ? e : e + (e < s.size() ? text::charLen(s, e) : 1);
            }
            Ref<Dispatch> c(new ItemList(std::move(items), "IMatchCollection2"));
            setResult(result, Variant::object(c.get()));
            return;
        }
        case 7: { // Replace
            requireArgs(args, 2, 2);
            std::string s = valueOf(*args[0]).toText();
            std::string rep = valueOf(*args[1]).toText();
            std::string out;
            size_t pos = 0, copied = 0;
            Found m;
            while (pos <= s.size() && matchAt(s, pos, m)) {
                size_t b = m.groups[0].first, e = m.groups[0].second;
                out.append(s, copied, b - copied);
                expand(out, rep, s, m);
                copied = e;
                if (!global_)
                    break;
                if (e > b) {
                    pos = e;
                } else {
                    if (e >= s.size())
                        break;
                    size_t n = text::charLen(s, e);
                    out.append(s, e, n);
                    copied = e + n;
                    pos = e + n;
                }
            }
            out.append(s, std::min(copied, s.size()), std::string::npos);
            setResult(result, Variant::str(std::move(out)));
            return;
        }
        default:
            throwNoMember();
        }
    }

private:
    struct Found {
        std::vector<std::pair<size_t, size_t>> groups;
    };

    static const NameTable& names()
    {
        static const NameTable t { "Pattern", "IgnoreCase", "Global", "Multiline", "Test", "Execute", "Replace" };
        return t;
    }

    void freeCode()
    {
        if (code_)
            pcre2_code_free(code_);
        if (md_)
            pcre2_match_data_free(md_);
        if (mc_)
            pcre2_match_context_free(mc_);
        code_ = nullptr;
        md_ = nullptr;
        mc_ = nullptr;
    }

    void compile()
    {
        if (code_)
            return;
        uint32_t opts = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX;
        if (ignoreCase_)
            opts |= PCRE2_CASELESS;
        if (multiline_)
            opts |= PCRE2_MULTILINE;
        else
            opts |= PCRE2_DOLLAR_ENDONLY;
        int err = 0;
        PCRE2_SIZE off = 0;
        code_
            = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), opts, &err, &off, nullptr);
        if (!code_)
            raise(VbsError::RegExpSyntax);
        pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
        md_ = pcre2_match_data_create_from_pattern(code_, nullptr);
        mc_ = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(mc_, 20'000'000);
        pcre2_set_depth_limit(mc_, 100'000);
    }

    bool matchAt(const std::string& s, size_t start, Found& f)
    {
        compile();
        int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(s.data()), s.size(), start, 0, md_, mc_);
        if (rc == PCRE2_ERROR_NOMATCH)
            return false;
        if (rc < 0)
            throw Error(int32_t(VbsError::InvalidProcedureCall), "Regular expression is too complex to match");
        PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md_);
        uint32_t n = pcre2_get_ovector_count(md_);
        f.groups.clear();
        for (uint32_t i = 0; i < n; ++i)
            f.groups.emplace_back(ov[2 * i], ov[2 * i + 1]);
        return true;
    }

    static void expand(std::string& out, const std::string& rep, const std::string& s, const Found& m)
    {
        for (size_t i = 0; i < rep.size(); ++i) {
            char c = rep[i];
            if (c != '$' || i + 1 >= rep.size()) {
                out += c;
                continue;
            }
            char d = rep[i + 1];
            if (d == '$') {
                out += '$';
                ++i;
            } else if (d == '&') {
                out.append(s, m.groups[0].first, m.groups[0].second - m.groups[0].first);
                ++i;
            } else if (d == '`') {
                out.append(s, 0, m.groups[0].first);
                ++i;
            } else if (d == '\'') {
                out.append(s, m.groups[0].second, std::string::npos);
                ++i;
            } else if (d >= '0' && d <= '9') {
                size_t g = size_t(d - '0');
                size_t used = 1;
                if (i + 2 < rep.size() && rep[i + 2] >= '0' && rep[i + 2] <= '9') {
                    size_t g2 = g * 10 + size_t(rep[i + 2] - '0');
                    if (g2 >= 1 && g2 < m.groups.size())
                        g = g2, used = 2;
                }
                if (g >= 1 && g < m.groups.size()) {
                    if (m.groups[g].first != PCRE2_UNSET)
                        out.append(s, m.groups[g].first, m.groups[g].second - m.groups[g].first);
                    i += used;
                } else {
                    out += c;
                }
            } else {
                out += c;
            }
        }
    }

    std::string pattern_;
    bool ignoreCase_ = false, global_ = false, multiline_ = false;
    pcre2_code* code_ = nullptr;
    pcre2_match_data* md_ = nullptr;
    pcre2_match_context* mc_ = nullptr;
};

} // namespace

Ref<Dispatch> makeRegExp()
{
    return Ref<Dispatch>(new RegExp);
}

} // namespace vbs
