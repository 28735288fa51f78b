// Objects written in C++ dispatch through a table of their members: a name,
// the arguments a call takes and the handlers that read (or call) and write
// it. Identifiers are the positions in the table, from 1; the table's
// default member answers to kDispIdValue too.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/automation/Dispatch.h"

namespace automation {

// DISP_E_PARAMNOTFOUND: the value that stands for an argument left out.
constexpr int32_t kOmittedArgument = int32_t(0x80020004);

// Whether the caller gave argument i (not left out).
inline bool argPresent(Args args, size_t i)
{
    return i < args.size() && !(args[i]->type() == vtError && args[i]->asError() == kOmittedArgument);
}

// maxArgs of a member that takes any number of arguments.
constexpr uint8_t kAnyArgs = UINT8_MAX;

template <class T> struct Member {
    const char* name;
    // Arguments a read or call takes; a write takes as many and the value.
    uint8_t minArgs;
    uint8_t maxArgs;
    Variant (T::*get)(Args args); // null: the member can only be written
    void (T::*put)(Args args, const Variant& value, InvokeKind kind) = nullptr; // null: read-only
};

template <class T> class MemberTable {
public:
    MemberTable(std::initializer_list<Member<T>> members, std::string_view defaultMember = {})
        : members_(members)
    {
        for (size_t i = 0; i < members_.size(); ++i)
            ids_.emplace(lowerAscii(members_[i].name), DispId(i + 1));
        if (!defaultMember.empty())
            default_ = find(defaultMember);
    }

    // The members of `base` and then `more`, with base's default.
    MemberTable(const MemberTable& base, std::initializer_list<Member<T>> more)
        : MemberTable(base)
    {
        for (const Member<T>& m : more) {
            members_.push_back(m);
            ids_.emplace(lowerAscii(m.name), DispId(members_.size()));
        }
    }

    DispId find(std::string_view name) const
    {
        auto it = ids_.find(lowerAscii(name));
        return it == ids_.end() ? kDispIdUnknown : it->second;
    }

    void invoke(T& self, DispId id, InvokeKind kind, Args args, Variant* result) const
    {
        if (id == kDispIdValue)
            id = default_;
        if (id < 1 || size_t(id) > members_.size())
            throwNoMember();
        const Member<T>& m = members_[size_t(id - 1)];
        if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef) {
            if (!m.put || args.empty())
                throwNoMember();
            const Args indices = args.first(args.size() - 1);
            requireArgs(indices, m.minArgs, m.maxArgs);
            (self.*m.put)(indices, *args.back(), kind);
            return;
        }
        if (!m.get)
            throwNoMember();
        requireArgs(args, m.minArgs, m.maxArgs == kAnyArgs ? args.size() : m.maxArgs);
        setResult(result, (self.*m.get)(args));
    }

private:
    std::vector<Member<T>> members_;
    std::unordered_map<std::string, DispId> ids_; // lower-case names
    DispId default_ = kDispIdUnknown;
};

// The Dispatch of an object whose members are T::members(), a static
// MemberTable<T>; a class with more than one table overrides table().
template <class T> class TableDispatch : public Dispatch {
public:
    DispId getIdOfName(std::string_view name) override { return table().find(name); }
    const void* classKey() const override { return &table(); }
    void invoke(DispId id, InvokeKind kind, Args args, Variant* result) override
    {
        table().invoke(static_cast<T&>(*this), id, kind, args, result);
    }

protected:
    virtual const MemberTable<T>& table() const { return T::members(); }
};

} // namespace automation
