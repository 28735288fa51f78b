#include "platform/automation/Dispatch.h"

namespace automation {

Ref<Enumerator> Dispatch::newEnum()
{
    return {};
}

bool VectorEnumerator::next(Variant& out)
{
    if (pos_ >= items_.size())
        return false;
    out = items_[pos_++];
    return true;
}

NameTable::NameTable(std::initializer_list<const char*> names)
{
    DispId id = 1;
    for (const char* n : names)
        ids_.emplace(lowerAscii(n), id++);
}

DispId NameTable::find(std::string_view name) const
{
    auto it = ids_.find(lowerAscii(name));
    return it == ids_.end() ? kDispIdUnknown : it->second;
}

void requireArgs(Args args, size_t min, size_t max)
{
    if (args.size() < min || args.size() > max)
        throw Error(450);
}

void throwNoMember()
{
    throw Error(438);
}

void setResult(Variant* result, Variant v)
{
    if (result)
        *result = std::move(v);
}

namespace {
const NameTable& collectionNames()
{
    static const NameTable t { "Item", "Count", "Add", "Remove" };
    return t;
}
} // namespace

DispId Collection::getIdOfName(std::string_view name)
{
    return collectionNames().find(name);
}

const void* Collection::classKey() const
{
    return &collectionNames();
}

void Collection::add(Variant v, std::string key)
{
    items_.push_back(std::move(v));
    keys_.push_back(lowerAscii(key));
}

void Collection::invoke(DispId id, InvokeKind kind, Args args, Variant* result)
{
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef)
        throwNoMember();
    auto indexOf = [&](const Variant& k) -> size_t {
        Variant key = k.isObject() ? defaultValue(k) : k;
        if (key.isString()) {
            std::string l = lowerAscii(key.asString());
            for (size_t i = 0; i < keys_.size(); ++i)
                if (!keys_[i].empty() && keys_[i] == l)
                    return i;
            throw Error(5);
        }
        int32_t i = key.toLong();
        if (i < 1 || size_t(i) > items_.size())
            throw Error(5);
        return size_t(i - 1);
    };
    switch (id) {
    case kDispIdValue:
    case 1:
        requireArgs(args, 1, 1);
        setResult(result, items_[indexOf(*args[0])]);
        return;
    case 2:
        requireArgs(args, 0, 0);
        setResult(result, Variant::longv(int32_t(items_.size())));
        return;
    case 3: {
        requireArgs(args, 1, 2);
        std::string key;
        if (args.size() > 1 && !args[1]->isEmpty()) {
            key = args[1]->toString();
            std::string l = lowerAscii(key);
            for (auto& k : keys_)
                if (k == l)
                    throw Error(457);
        }
        add(*args[0], key);
        return;
    }
    case 4: {
        requireArgs(args, 1, 1);
        size_t i = indexOf(*args[0]);
        items_.erase(items_.begin() + long(i));
        keys_.erase(keys_.begin() + long(i));
        return;
    }
    default:
        throwNoMember();
    }
}

Ref<Enumerator> Collection::newEnum()
{
    return Ref<Enumerator>(new VectorEnumerator(items_));
}

Variant defaultValue(const Variant& v)
{
    Variant cur = v;
    for (int depth = 0; cur.isObject(); ++depth) {
        Dispatch* d = cur.asObject();
        if (!d)
            throw Error(91);
        if (depth > 16)
            throw Error(438);
        Variant r;
        d->invoke(kDispIdValue, InvokeKind::PropertyGet, {}, &r);
        cur = std::move(r);
    }
    return cur;
}

} // namespace automation
