#include "platform/typelib/TypeLibInfo.h"

namespace typelib {

namespace {

constexpr int kArrayBits = VT_ARRAY | VT_VECTOR;
constexpr int kMaxChain = 64;

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        char x = a[k], y = b[k];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

int codeOf(int32_t searchData)
{
    return int(uint32_t(searchData) >> 24);
}
int numberOf(int32_t searchData)
{
    return int(uint32_t(searchData) & 0xFFFF);
}

} // namespace

std::string IntrinsicTypeName(int varType)
{
    std::string name;
    switch (varType & ~kArrayBits) {
    case VT_EMPTY:
        name = "Empty";
        break;
    case VT_NULL:
        name = "Null";
        break;
    case VT_I2:
    case VT_UI2:
        name = "Integer";
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_HRESULT:
        name = "Long";
        break;
    case VT_R4:
        name = "Single";
        break;
    case VT_R8:
        name = "Double";
        break;
    case VT_CY:
        name = "Currency";
        break;
    case VT_DATE:
        name = "Date";
        break;
    case VT_BSTR:
    case VT_LPSTR:
    case VT_LPWSTR:
        name = "String";
        break;
    case VT_DISPATCH:
        name = "Object";
        break;
    case VT_ERROR:
        name = "Error";
        break;
    case VT_BOOL:
        name = "Boolean";
        break;
    case VT_UNKNOWN:
        name = "Unknown";
        break;
    case VT_DECIMAL:
        name = "Decimal";
        break;
    case VT_I1:
    case VT_UI1:
        name = "Byte";
        break;
    case VT_I8:
    case VT_UI8:
        name = "LongLong";
        break;
    default:
        name = "Variant";
        break;
    }
    if (varType & kArrayBits)
        name += "()";
    return name;
}

TypeDescription::TypeDescription(std::shared_ptr<const TypeLibrary> owner, const TypeDesc& desc)
    : owner_(std::move(owner))
{
    const TypeDesc* t = &desc;
    while (t->vt == VT_PTR && t->inner) {
        ++pointerLevel_;
        t = t->inner.get();
    }
    int arrayBits = 0;
    if ((t->vt == VT_SAFEARRAY || t->vt == VT_CARRAY) && t->inner) {
        arrayBits = VT_ARRAY;
        t = t->inner.get();
        while (t->vt == VT_PTR && t->inner)
            t = t->inner.get();
    }
    if (t->vt == VT_USERDEFINED) {
        varType_ = arrayBits;
        hreftype_ = t->hreftype;
    } else {
        varType_ = arrayBits | t->vt;
    }
}

TypeRef TypeDescription::typeInfo() const
{
    if (!isUserDefined() || !owner_)
        return {};
    return owner_->Resolve(hreftype_);
}

bool TypeDescription::isExternalType() const
{
    try {
        return typeInfo().external;
    } catch (const TypeLibError&) {
        return false;
    }
}

std::string TypeDescription::externalLibraryName() const
{
    TypeRef r = typeInfo();
    return r.external && r.library ? r.library->name : std::string();
}

TypeRef ResolvedAliasType(const TypeRef& alias)
{
    if (!alias.info || alias.info->kind != TypeKind::Alias)
        return alias;
    TypeDescription target(alias.library, alias.info->aliasOf);
    if (!target.isUserDefined())
        throw TypeLibError("the alias " + alias.info->name + " names an intrinsic type");
    TypeRef r = target.typeInfo();
    r.external = r.external || alias.external;
    return r;
}

// ---------------------------------------------------------------------------

TypeLibInfo TypeLibInfo::Open(const std::string& path)
{
    return TypeLibInfo(TypeLibrary::Load(path));
}

TypeLibInfo::TypeLibInfo(std::shared_ptr<const TypeLibrary> library)
    : lib_(std::move(library))
{
}

std::vector<std::string> TypeLibInfo::coClassNames() const
{
    std::vector<std::string> names;
    for (const TypeInfo& t : lib_->types)
        if (t.kind == TypeKind::CoClass)
            names.push_back(t.name);
    return names;
}

const TypeInfo& TypeLibInfo::typeInfoByNumber(int number) const
{
    if (number < 0 || size_t(number) >= lib_->types.size())
        throw TypeLibError("the library " + lib_->name + " has no type number " + std::to_string(number));
    return lib_->types[size_t(number)];
}

// 1: a class's default interface (its members come with the class);
// 2: a class's source interface; 0: any other type.
std::vector<int> TypeLibInfo::interfaceRoles() const
{
    std::vector<int> roles(lib_->types.size(), 0);
    for (const TypeInfo& c : lib_->types) {
        if (c.kind != TypeKind::CoClass)
            continue;
        bool defaultTaken = false;
        for (const ImplType& impl : c.impls) {
            const bool source = impl.flags & IMPLTYPEFLAG_FSOURCE;
            const bool isDefault
                = !source && !defaultTaken && ((impl.flags & IMPLTYPEFLAG_FDEFAULT) || &impl == &c.impls.front());
            defaultTaken = defaultTaken || isDefault;
            try {
                TypeRef r = lib_->Resolve(impl.hreftype);
                if (r.external || !r.info)
                    continue;
                int& role = roles[size_t(r.info->index)];
                if (source)
                    role = 2;
                else if (isDefault && role == 0)
                    role = 1;
            } catch (const TypeLibError&) {
            }
        }
    }
    return roles;
}

std::vector<SearchItem> TypeLibInfo::searchTypes(int codes, bool showUnderscore) const
{
    if (codes & tliStDefault)
        codes = defaultCodes_;
    std::vector<SearchItem> found;
    const std::vector<int> roles = interfaceRoles();
    for (const TypeInfo& t : lib_->types) {
        if (t.flags & typeFilter_)
            continue;
        if (!showUnderscore && !t.name.empty() && t.name[0] == '_')
            continue;
        auto add = [&](int code) {
            if (codes & code)
                found.push_back({ t.name, int32_t(uint32_t(code) << 24 | uint32_t(t.index & 0xFFFF)), 0, -1 });
        };
        switch (t.kind) {
        case TypeKind::CoClass:
            add(tliStClasses);
            break;
        case TypeKind::Interface:
        case TypeKind::Dispatch: {
            const int role = roles[size_t(t.index)];
            if (role == 2)
                add(tliStEvents);
            else if (role == 0)
                add(tliStClasses);
            break;
        }
        case TypeKind::Enum:
            add(tliStConstants);
            break;
        case TypeKind::Module: {
            bool hasConstants = false;
            for (const VarDesc& v : t.vars)
                hasConstants = hasConstants || v.varKind == VAR_CONST;
            if (hasConstants)
                add(tliStConstants);
            add(tliStDeclarations);
            break;
        }
        case TypeKind::Record:
            add(tliStRecords);
            break;
        case TypeKind::Union:
            add(tliStUnions);
            break;
        case TypeKind::Alias:
            if (!TypeDescription(lib_, t.aliasOf).isUserDefined())
                add(tliStIntrinsicAliases);
            break;
        default:
            break;
        }
    }
    return found;
}

// The types whose members a search datum lists: an interface after its bases
// of this library, a class through its default interface. A dual interface
// shows its bases' functions in dispatch form, as its own.
std::vector<TypeLibInfo::Source> TypeLibInfo::memberSources(int32_t searchData) const
{
    const TypeInfo& t = typeInfoByNumber(numberOf(searchData));
    std::vector<Source> chain;
    TypeRef r { lib_, &t, false };
    if (t.kind == TypeKind::CoClass) {
        r = {};
        const ImplType* chosen = nullptr;
        for (const ImplType& impl : t.impls) {
            if (impl.flags & IMPLTYPEFLAG_FSOURCE)
                continue;
            if (!chosen || (impl.flags & IMPLTYPEFLAG_FDEFAULT)) {
                chosen = &impl;
                if (impl.flags & IMPLTYPEFLAG_FDEFAULT)
                    break;
            }
        }
        if (chosen)
            r = lib_->Resolve(chosen->hreftype);
    }
    const bool dual = r.info && r.info->kind == TypeKind::Dispatch && (r.info->flags & TYPEFLAG_FDUAL);
    while (r.info && chain.size() < size_t(kMaxChain)) {
        chain.insert(chain.begin(), { r.info, r.library, dual });
        if ((r.info->kind != TypeKind::Interface && r.info->kind != TypeKind::Dispatch) || r.info->impls.empty())
            break;
        try {
            r = r.library->Resolve(r.info->impls.front().hreftype);
        } catch (const TypeLibError&) {
            break;
        }
    }
    return chain;
}

std::vector<SearchItem> TypeLibInfo::members(int32_t searchData, bool showUnderscore) const
{
    const int code = codeOf(searchData);
    std::vector<SearchItem> items;
    auto add = [&](const std::string& name, int kinds, int32_t memid) {
        if (!showUnderscore && !name.empty() && name[0] == '_')
            return;
        for (SearchItem& i : items) {
            if (sameName(i.name, name)) {
                i.invokeKinds |= kinds;
                return;
            }
        }
        items.push_back({ name, searchData, kinds, memid });
    };
    for (const Source& s : memberSources(searchData)) {
        if (code & (tliStClasses | tliStEvents)) {
            const bool events = !(code & tliStClasses);
            for (const FuncDesc& f : s.type->funcs)
                if (!(f.flags & funcFilter_))
                    add(f.name, events ? int(tliInvokeEventFunc) : f.invKind, f.memid);
            for (const VarDesc& v : s.type->vars)
                if (!(v.flags & varFilter_))
                    add(v.name, tliInvokePropertyGet | ((v.flags & VARFLAG_FREADONLY) ? 0 : tliInvokePropertyPut),
                        v.memid);
        } else if (code & tliStConstants) {
            for (const VarDesc& v : s.type->vars)
                if (v.varKind == VAR_CONST && !(v.flags & varFilter_))
                    add(v.name, tliInvokeConst, v.memid);
        } else if (code & tliStDeclarations) {
            for (const FuncDesc& f : s.type->funcs)
                if (!(f.flags & funcFilter_))
                    add(f.name, f.invKind, f.memid);
        } else if (code & (tliStRecords | tliStUnions)) {
            for (const VarDesc& v : s.type->vars)
                if (!(v.flags & varFilter_))
                    add(v.name, tliInvokePropertyGet | tliInvokePropertyPut, v.memid);
        }
    }
    return items;
}

MemberInfo TypeLibInfo::memberInfo(int32_t searchData, int invokeKinds, int32_t memberId, const std::string& name) const
{
    const auto sources = memberSources(searchData);
    auto fromFunc = [&](const FuncDesc& declared, const Source& s) {
        FuncDesc f = declared;
        if (s.dispatchForm)
            ToDispatchForm(f);
        MemberInfo m;
        m.name = f.name;
        m.helpString = f.helpString;
        m.descKind = DESCKIND_FUNCDESC;
        m.attributeMask = f.flags;
        m.memberId = f.memid;
        m.invokeKind = f.invKind;
        m.optionalCount = f.optionalCount;
        m.returnType = TypeDescription(s.lib, f.result);
        for (const Param& p : f.params) {
            ParameterInfo pi;
            pi.name = p.name;
            pi.optional = (p.flags & PARAMFLAG_FOPT) != 0;
            pi.hasDefault = (p.flags & PARAMFLAG_FHASDEFAULT) && p.defaultValue;
            if (pi.hasDefault)
                pi.defaultValue = *p.defaultValue;
            pi.type = TypeDescription(s.lib, p.type);
            m.params.push_back(std::move(pi));
        }
        return m;
    };
    // A property's read comes before its writes; an event matches any function.
    for (int bit : { 1, 2, 4, 8 }) {
        for (const Source& s : sources) {
            for (const FuncDesc& f : s.type->funcs) {
                if (f.invKind != bit || !sameName(f.name, name) || (memberId != -1 && f.memid != memberId))
                    continue;
                if ((invokeKinds & bit) || (invokeKinds & tliInvokeEventFunc))
                    return fromFunc(f, s);
            }
        }
    }
    if (invokeKinds & (tliInvokePropertyGet | tliInvokePropertyPut | tliInvokeConst)) {
        for (const Source& s : sources) {
            for (const VarDesc& v : s.type->vars) {
                if (!sameName(v.name, name) || (memberId != -1 && v.memid != memberId))
                    continue;
                MemberInfo m;
                m.name = v.name;
                m.helpString = v.helpString;
                m.descKind = DESCKIND_VARDESC;
                m.attributeMask = v.flags;
                m.memberId = v.memid;
                m.invokeKind = v.varKind == VAR_CONST ? int(tliInvokeConst) : tliInvokePropertyGet;
                m.value = v.value;
                m.returnType = TypeDescription(s.lib, v.type);
                return m;
            }
        }
    }
    throw TypeLibError("the member " + name + " was not found");
}

} // namespace typelib
