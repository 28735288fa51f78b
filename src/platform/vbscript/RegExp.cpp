// The RegExp object over the platform's regular expressions (PCRE2, UTF-8,
// with JIT).
#include <memory>

#include "platform/automation/Members.h"
#include "platform/regex/Regex.h"
#include "platform/vbscript/Runtime.h"
#include "platform/vbscript/Text.h"

namespace vbs {

using namespace automation;

namespace {

// Matches and SubMatches: read-only lists counted from 0.
class ItemList : public TableDispatch<ItemList> {
public:
    // name_ keeps the pointer as given, not a copy of the text; both callers here pass string
    // literals.
    ItemList(std::vector<Variant> items, const char* name)
        : items_(std::move(items))
        , name_(name)
    {
    }
    std::string typeName() const override { return name_; }
    Ref<Enumerator> newEnum() override { return Ref<Enumerator>(new VectorEnumerator(items_)); }

    static const MemberTable<ItemList>& members()
    {
        using L = ItemList;
        // The two numbers are the argument counts: Item takes exactly one, Count none.
        static const MemberTable<L> t { { { "Item", 1, 1, &L::item }, { "Count", 0, 0, &L::count } }, "Item" };
        return t;
    }

private:
    Variant item(Args args)
    {
        // valueOf first turns an object argument into its default value. With Count 3, Item(3) or
        // Item(-1) raises error 5, and i < 0 is tested before the size_t cast so a negative index
        // cannot wrap to a huge one.
        long i = valueOf(*args[0]).toLong();
        if (i < 0 || size_t(i) >= items_.size())
            raise(VbsError::InvalidProcedureCall);
        return items_[size_t(i)];
    }
    Variant count(Args) { return Variant::longv(int32_t(items_.size())); }

    std::vector<Variant> items_;
    const char* name_;
};

class Match : public TableDispatch<Match> {
public:
    // first and length are counted in characters, not bytes, as execute computes them; subs holds
    // one entry per capture group, Empty for a group that took no part.
    Match(std::string value, int32_t first, int32_t length, std::vector<Variant> subs)
        : value_(std::move(value))
        , first_(first)
        , length_(length)
        , subs_(std::move(subs))
    {
    }
    std::string typeName() const override { return "IMatch2"; }

    static const MemberTable<Match>& members()
    {
        using M = Match;
        static const MemberTable<M> t {
            {
                { "Value", 0, 0, &M::value },
                { "FirstIndex", 0, 0, &M::firstIndex },
                { "Length", 0, 0, &M::length },
                { "SubMatches", 0, 0, &M::subMatches },
            },
            "Value",
        };
        return t;
    }

private:
    Variant value(Args) { return Variant::str(value_); }
    Variant firstIndex(Args) { return Variant::longv(first_); }
    Variant length(Args) { return Variant::longv(length_); }
    Variant subMatches(Args)
    {
        // Each read of SubMatches builds a new list from subs_.
        Ref<Dispatch> s(new ItemList(subs_, "ISubMatches"));
        return Variant::object(s.get());
    }

    std::string value_;
    int32_t first_, length_;
    std::vector<Variant> subs_;
};

class RegExp : public TableDispatch<RegExp> {
public:
    ~RegExp() override { freeCode(); }
    std::string typeName() const override { return "IRegExp2"; }

    static const MemberTable<RegExp>& members()
    {
        using R = RegExp;
        static const MemberTable<R> t {
            {
                { "Pattern", 0, 0, &R::pattern, &R::setPattern },
                { "IgnoreCase", 0, 0, &R::ignoreCase, &R::setIgnoreCase },
                { "Global", 0, 0, &R::global, &R::setGlobal },
                { "Multiline", 0, 0, &R::multiline, &R::setMultiline },
                { "Test", 1, 1, &R::test },
                { "Execute", 1, 1, &R::execute },
                { "Replace", 2, 2, &R::replace },
            },
            "Pattern",
        };
        return t;
    }

private:
    // groups[0] is the whole match and groups[g] capture group g. One Found is reused across
    // matchAt calls in a loop.
    struct Found {
        std::vector<Regex::Group> groups;
    };
    // What one match costs besides the text it goes over, in the bytes the
    // time-out's pace counts: starting a match and keeping its result.
    static constexpr size_t kMatchCost = 64;

    Variant pattern(Args) { return Variant::str(pattern_); }
    void setPattern(Args, const Variant& v, InvokeKind)
    {
        // Dropping the compiled code defers compiling, so a bad pattern raises its syntax error at
        // the next Test, Execute or Replace, not here.
        pattern_ = valueOf(v).toText();
        freeCode();
    }
    Variant ignoreCase(Args) { return Variant::boolean(ignoreCase_); }
    void setIgnoreCase(Args, const Variant& v, InvokeKind) { setFlag(ignoreCase_, v); }
    Variant global(Args) { return Variant::boolean(global_); }
    void setGlobal(Args, const Variant& v, InvokeKind) { setFlag(global_, v); }
    Variant multiline(Args) { return Variant::boolean(multiline_); }
    void setMultiline(Args, const Variant& v, InvokeKind) { setFlag(multiline_, v); }
    // A changed flag compiles the pattern again at the next use.
    void setFlag(bool& flag, const Variant& v)
    {
        const bool on = valueOf(v).toBool();
        // Setting a flag to the value it already has keeps the compiled pattern.
        if (on != flag)
            flag = on, freeCode();
    }
    Variant test(Args args)
    {
        std::string s = valueOf(*args[0]).toText();
        Found m;
        // Test always searches from byte 0 and ignores Global.
        return Variant::boolean(matchAt(s, 0, m));
    }
    Variant execute(Args args)
    {
        Variant sv = valueOf(*args[0]);
        std::string s = sv.toText();
        // For a text of ASCII bytes only, countChars returns byte counts without walking the text.
        bool ascii = text::isAscii(s);
        std::vector<Variant> items;
        size_t pos = 0;
        // Characters before byte `counted`: each match's index is counted on
        // from the previous one, not from the start of the text again.
        size_t counted = 0, charsBefore = 0;
        TimeoutPacer pacer;
        Found m;
        // pos may equal s.size(), so an empty match at the very end of the text is still found.
        while (pos <= s.size() && matchAt(s, pos, m)) {
            std::vector<Variant> subs;
            // Group 0 is skipped: SubMatches holds only the capture groups.
            for (size_t g = 1; g < m.groups.size(); ++g) {
                if (!m.groups[g].isSet())
                    subs.emplace_back();
                else
                    subs.push_back(Variant::str(s.substr(m.groups[g].start, m.groups[g].end - m.groups[g].start)));
            }
            size_t b = m.groups[0].start, e = m.groups[0].end;
            // Only the bytes between the previous match's start and this one's are counted, so the
            // whole of Execute walks the text once. With "éa" and pattern "a", b is 2 and the
            // counted bytes "é" make FirstIndex 1.
            charsBefore += text::countChars(std::string_view(s).substr(counted, b - counted), ascii);
            counted = b;
            // The pacer is charged with the bytes scanned from pos to the match's end plus
            // kMatchCost, so many empty matches still add up.
            pacer.advance(e - pos + kMatchCost);
            int32_t first = int32_t(charsBefore);
            int32_t len = int32_t(text::countChars(std::string_view(s).substr(b, e - b), ascii));
            Ref<Dispatch> md(new Match(s.substr(b, e - b), first, len, std::move(subs)));
            items.push_back(Variant::object(md.get()));
            if (!global_)
                break;
            // An empty match steps over one whole UTF-8 character, or one byte past the end so the
            // loop stops, else it would match at the same place forever. An empty pattern on "é"
            // gives matches at bytes 0 and 2 (FirstIndex 0 and 1), then pos 3 ends the loop.
            pos = e > b ? e : e + (e < s.size() ? text::charLen(s, e) : 1);
        }
        Ref<Dispatch> c(new ItemList(std::move(items), "IMatchCollection2"));
        return Variant::object(c.get());
    }
    Variant replace(Args args)
    {
        std::string s = valueOf(*args[0]).toText();
        std::string rep = valueOf(*args[1]).toText();
        std::string out;
        // copied is the byte up to which s is already in out.
        size_t pos = 0, copied = 0;
        TimeoutPacer pacer;
        Found m;
        while (pos <= s.size() && matchAt(s, pos, m)) {
            size_t b = m.groups[0].start, e = m.groups[0].end;
            pacer.advance(e - pos + kMatchCost);
            // Copies the unmatched text between the previous match and this one.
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
        // Appends what follows the last match, or the whole text when nothing matched.
        out.append(s, std::min(copied, s.size()), std::string::npos);
        return Variant::str(std::move(out));
    }

    void freeCode() { re_.reset(); }

    // Patterns are ECMAScript-style: "$" only at the very end unless
    // Multiline, \uXXXX escapes, and a subject's stray bytes match as bytes.
    void compile()
    {
        // The compiled pattern is reused until the pattern or a flag changes.
        if (re_)
            return;
        // Caps handed to the matcher to bound one match's work; a search that exceeds them comes
        // back as TooComplex.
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
            // re_ is cleared before raising so the next use compiles again and raises again,
            // rather than finding a non-null re_ and searching with an invalid pattern.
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
        // Reached for TooComplex: error 5 with its own text.
        throw Error(int32_t(VbsError::InvalidProcedureCall), "Regular expression is too complex to match");
    }

    // $$ gives "$", $& the match, $` the text before it and $' the text after it. $n or $nn gives
    // a capture group, and an unset group gives nothing. A "$" not followed by any of these, or at
    // the end of rep, is copied as it is.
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
                // Two digits win only when that group exists. With 3 groups, "$12" is group 1
                // followed by a literal "2"; with 12 groups it is group 12.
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
                    // $0 or a group beyond the last: only "$" is copied here, and the digit
                    // follows as plain text in the next round.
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
    // A new RegExp has an empty pattern and Global, IgnoreCase and Multiline all off.
    return Ref<Dispatch>(new RegExp);
}

} // namespace vbs
