// The dispatch interface: the late-bound calling convention between scripts,
// the host's objects and components. Names are looked up without regard to
// case and give a dispatch identifier; invoke calls a method, or gets or puts a
// property. Arguments are passed as pointers so that a callee can write back
// to by-reference arguments; the property value of a put is the last argument.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/automation/Variant.h"

namespace automation {

using DispId = int32_t;
constexpr DispId kDispIdValue = 0; // the default member
constexpr DispId kDispIdUnknown = -1; // no member of that name
constexpr DispId kDispIdNewEnum = -4;

enum class InvokeKind : uint8_t {
    Method = 1,
    PropertyGet = 2,
    PropertyPut = 4,
    PropertyPutRef = 8,
};

using Args = std::span<Variant* const>;

class Enumerator;

template <class T> class Ref;

class Dispatch;
struct ArrayRep;
// Destroys an object or array whose last reference went, and after it every
// value that its destruction releases in turn, one after another: a chain of
// nested arrays or dictionaries of any depth never recurses.
void disposeValue(Dispatch* object) noexcept;
void disposeValue(ArrayRep* array) noexcept;

class Dispatch {
public:
    virtual ~Dispatch() = default;
    void addRef() noexcept { ++refs_; }
    void release() noexcept
    {
        if (--refs_ == 0)
            disposeValue(this);
    }
    int refCount() const { return refs_; }

    // kDispIdUnknown when the object has no member of that name.
    virtual DispId getIdOfName(std::string_view name) = 0;
    // Method and PropertyGet are often interchangeable in scripts: an object
    // should accept either for a member that is both. result may be null.
    virtual void invoke(DispId id, InvokeKind kind, Args args, Variant* result) = 0;
    // Enumerates the object's items for For Each; null when not enumerable.
    virtual Ref<Enumerator> newEnum();
    // The class name reported by TypeName.
    virtual std::string typeName() const { return "Object"; }
    // Identifies the object's class, so that callers may cache dispatch
    // identifiers per class; null disables caching.
    virtual const void* classKey() const { return nullptr; }

protected:
    // Called when the last reference goes; deletes the object.
    virtual void finalRelease() noexcept { delete this; }
    int refs_ = 0;

private:
    friend struct Disposal;
};

// Intrusive reference to a Dispatch (or Enumerator).
template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* p)
        : p_(p)
    { // NOLINT: implicit by design, adds a reference
        if (p_)
            p_->addRef();
    }
    Ref(const Ref& o)
        : Ref(o.p_)
    {
    }
    Ref(Ref&& o) noexcept
        : p_(std::exchange(o.p_, nullptr))
    {
    }
    template <class U>
    Ref(const Ref<U>& o)
        : Ref(o.get())
    {
    }
    ~Ref()
    {
        if (p_)
            p_->release();
    }
    Ref& operator=(Ref o) noexcept
    {
        std::swap(p_, o.p_);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

template <class T, class... A> Ref<T> makeRef(A&&... a)
{
    return Ref<T>(new T(std::forward<A>(a)...));
}

class Enumerator {
public:
    virtual ~Enumerator() = default;
    void addRef() noexcept { ++refs_; }
    void release() noexcept
    {
        if (--refs_ == 0)
            delete this;
    }
    // Stores the next item in out; false at the end.
    virtual bool next(Variant& out) = 0;

private:
    int refs_ = 0;
};

// Enumerates a snapshot of values.
class VectorEnumerator : public Enumerator {
public:
    explicit VectorEnumerator(std::vector<Variant> items)
        : items_(std::move(items))
    {
    }
    bool next(Variant& out) override;

private:
    std::vector<Variant> items_;
    size_t pos_ = 0;
};

// Case-insensitive name table for objects written in C++: member names get
// identifiers in the order given, starting at 1; an optional default member
// answers to kDispIdValue too.
class NameTable {
public:
    NameTable(std::initializer_list<const char*> names);
    DispId find(std::string_view name) const;

private:
    std::unordered_map<std::string, DispId> ids_;
};

// Helpers for objects written in C++.
void requireArgs(Args args, size_t min, size_t max);
[[noreturn]] void throwNoMember(); // 438
void setResult(Variant* result, Variant v);

// The ordered collection of automation: counted from 1, Count, Item
// (default), Add, Remove, enumerable.
class Collection : public Dispatch {
public:
    DispId getIdOfName(std::string_view name) override;
    void invoke(DispId id, InvokeKind kind, Args args, Variant* result) override;
    Ref<Enumerator> newEnum() override;
    std::string typeName() const override { return "Collection"; }
    const void* classKey() const override;

    void add(Variant v, std::string key = {});
    size_t size() const { return items_.size(); }
    const Variant& at(size_t i) const { return items_[i]; }

private:
    std::vector<Variant> items_;
    std::vector<std::string> keys_; // lower-case; empty when none
};

// Converts an object to its default value (a property get of the default
// member) until it is no object; Nothing fails with 91 (object required).
Variant defaultValue(const Variant& v);

} // namespace automation
