// The RegExp object over the platform's regular expressions (PCRE2, UTF-8,
// with JIT).
#include <memory>

#include "platform/regex/Regex.h"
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
                    if (!m.groups[g].isSet())
                        subs.emplace_back();
                    else
                        subs.push_back(Variant::str(s.substr(m.groups[g].start, m.groups[g].end - m.groups[g].start)));
                }
                size_t b = m.groups[0].start, e = m.groups[0].end;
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
                size_t b = m.groups[0].start, e = m.groups[0].end;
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
        std::vector<Regex::Group> groups;
    };

    static const NameTable& names()
    {
        static const NameTable t { "Pattern", "IgnoreCase", "Global", "Multiline", "Test", "Execute", "Replace" };
        return t;
    }

    void freeCode() { re_.reset(); }

    // Patterns are ECMAScript-style: "$" only at the very end unless
    // Multiline, \uXXXX escapes, and a subject's stray bytes match as bytes.
    void compile()
    {
        if (re_)
            return;
        constexpr unsigned kMatchLimit = 20'000'000, kDepthLimit = 100'000;
        Regex::Options o;
        o.caseless = ignoreCase_;
        o.multiline = multiline_;
        o.dollarEndOnly = !multiline_;
        o.utf = o.invalidUtf = o.altBsux = true;
        o.matchLimit = kMatchLimit;
        o.depthLimit = kDepthLimit;
        re_ = std::make_unique<Regex>(pattern_, o);
        if (!re_->valid()) {
            re_.reset();
            raise(VbsError::RegExpSyntax);
        }
    }

    bool matchAt(const std::string& s, size_t start, Found& f)
    {
        compile();
        switch (re_->find(s, start, f.groups)) {
        case Regex::Outcome::Found:
            return true;
        case Regex::Outcome::NotFound:
            return false;
        case Regex::Outcome::TooComplex:
            break;
        }
        throw Error(int32_t(VbsError::InvalidProcedureCall), "Regular expression is too complex to match");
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
                out.append(s, m.groups[0].start, m.groups[0].end - m.groups[0].start);
                ++i;
            } else if (d == '`') {
                out.append(s, 0, m.groups[0].start);
                ++i;
            } else if (d == '\'') {
                out.append(s, m.groups[0].end, std::string::npos);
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
                    if (m.groups[g].isSet())
                        out.append(s, m.groups[g].start, m.groups[g].end - m.groups[g].start);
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
    std::unique_ptr<Regex> re_; // compiled when first used
};

} // namespace

Ref<Dispatch> makeRegExp()
{
    return Ref<Dispatch>(new RegExp);
}

} // namespace vbs
