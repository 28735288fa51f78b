#include "mirtle/Zembrix.h"

#include <cstdio>

namespace mirtle {

using namespace typelib;

const ListingMethod kListingMethods[9] = {
    { 0x60030000, "GetConstants", 4, "" },
    { 0x60030001, "GetFunctions", 1, "Function" },
    { 0x60030002, "GetDeclarations", 8, "" },
    { 0x60030003, "GetRecords", 32, "" },
    { 0x60030004, "GetSubs", 1, "Sub" },
    { 0x60030005, "GetProperties", 1, "Property" },
    { 0x60030006, "GetEvents", 2, "" },
    { 0x60030007, "GetAll", 111, "" },
    { 0x60030008, "GetAlias", 64, "" },
};

const char* const kAboutText = "mirtle 109.0\nzembrix lists the members of type libraries as Basic declarations.";

namespace {

constexpr int kArrayBits = 0x3000;
constexpr int kFailedKind = 8; // matches no type kind
constexpr int kMaxAliases = 64;

std::string lowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Follows aliases to the type they name; `kind` becomes kFailedKind when one
// cannot be followed, and the type stays the alias.
TypeRef followAliases(TypeRef info, int& kind)
{
    kind = int(info.info->kind);
    for (int n = 0; kind == int(TypeKind::Alias); ++n) {
        try {
            if (n >= kMaxAliases)
                throw TypeLibError("aliases without end");
            TypeRef next = ResolvedAliasType(info);
            if (!next.info)
                throw TypeLibError("an alias of nothing");
            info = next;
            kind = int(info.info->kind);
        } catch (const TypeLibError&) {
            kind = kFailedKind;
        }
    }
    return info;
}

std::string qualifiedName(const TypeDescription& t, const TypeInfo& info)
{
    std::string library = t.isExternalType() ? t.externalLibraryName() : std::string();
    return library.empty() ? info.name : library + "." + info.name;
}

std::string hexOf(const Variant& v)
{
    char buf[24];
    if (v.vt == VT_I2 || v.vt == VT_UI2)
        std::snprintf(buf, sizeof buf, "%X", unsigned(uint16_t(v.i)));
    else
        std::snprintf(buf, sizeof buf, "%X", unsigned(uint32_t(v.i)));
    return buf;
}

bool isWordOrLong(const Variant& v)
{
    switch (v.vt) {
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

void appendParameter(std::string& d, const ParameterInfo& p, bool paramArray)
{
    const int v = p.type.varType();
    const bool bracketed = p.optional || p.hasDefault;
    if (bracketed)
        d += paramArray ? "[ParamArray " : "[";
    std::optional<TypeRef> resolved;
    if ((v & ~kArrayBits) != 0) {
        if (p.type.pointerLevel() == 0)
            d += "ByVal ";
        d += p.name;
        if (v != VT_VARIANT) {
            const std::string typeName = p.type.sampleTypeName();
            if (v & kArrayBits)
                d += "() As " + typeName.substr(0, typeName.size() - 2);
            else
                d += " As " + typeName;
        }
    } else {
        // Unreadable parts of a user-defined type are left out.
        int kind = kFailedKind;
        try {
            TypeRef info = p.type.typeInfo();
            if (info.info)
                resolved = followAliases(info, kind);
        } catch (const TypeLibError&) {
        }
        const int level = p.type.pointerLevel();
        bool byVal;
        switch (kind) {
        case int(TypeKind::Record):
            byVal = false;
            break;
        case int(TypeKind::Interface):
        case int(TypeKind::Dispatch):
        case int(TypeKind::CoClass):
            byVal = level == 1;
            break;
        default:
            byVal = level == 0;
            break;
        }
        if (byVal)
            d += "ByVal ";
        d += p.name;
        if (v & kArrayBits)
            d += "()";
        d += resolved ? " As " + qualifiedName(p.type, *resolved->info) : " As ?";
    }
    if (p.hasDefault) {
        const std::string value = FormatDefaultValue(p.defaultValue, resolved ? &*resolved : nullptr);
        if (!value.empty())
            d += " = " + value;
    }
    if (bracketed)
        d += "]";
}

} // namespace

int SearchCodeOf(int32_t searchData)
{
    if (searchData < 0)
        return ((searchData >> 24) & 0x7F) + 128;
    return (searchData / 16777216) & 0xFF;
}

std::string FormatDefaultValue(const Variant& value, const TypeRef* info)
{
    if (!info || !info->info) {
        switch (value.vt) {
        case VT_BSTR:
            return value.s.empty() ? std::string() : "\"" + value.s + "\"";
        case VT_BOOL:
            return value.text();
        case VT_DATE:
            return value.r == 0 ? std::string() : "#" + value.text() + "#";
        default:
            return value.isZero() ? std::string() : value.text();
        }
    }
    int kind = kFailedKind;
    TypeRef type = followAliases(*info, kind);
    if (kind != int(TypeKind::Enum))
        return {};
    int32_t wanted;
    if (value.isInteger() || value.vt == VT_BOOL)
        wanted = int32_t(value.i);
    else if (value.vt == VT_R4 || value.vt == VT_R8)
        wanted = int32_t(value.r);
    else
        return {};
    for (const VarDesc& member : type.info->vars)
        if (member.value && (member.value->isInteger() || member.value->vt == VT_BOOL)
            && int32_t(member.value->i) == wanted)
            return member.name;
    return {};
}

std::string FormatDeclaration(
    const TypeLibInfo& library, int32_t searchData, int invokeKinds, int32_t memberId, const std::string& name)
{
    const int kindCode = SearchCodeOf(searchData);
    const MemberInfo m = library.memberInfo(searchData, invokeKinds, memberId, name);
    const bool hidden = (m.descKind == DESCKIND_FUNCDESC || m.descKind == DESCKIND_VARDESC) && (m.attributeMask & 0x40);

    const int result = m.returnType.varType();
    std::string d;
    if (kindCode & 4)
        d = "Const ";
    else if (invokeKinds == 1 || invokeKinds == 16)
        d = result == VT_VOID || result == VT_HRESULT ? "Sub " : "Function ";
    else
        d = "Property ";
    d += m.name;

    if (!m.params.empty()) {
        d += "(";
        for (size_t k = 0; k < m.params.size(); ++k) {
            if (k)
                d += ", ";
            appendParameter(d, m.params[k], m.optionalCount == -1);
        }
        d += ")";
    }

    if (kindCode & 4) {
        d += " = " + (m.value ? m.value->text() : std::string());
        if (m.value && isWordOrLong(*m.value) && (m.value->i > 15 || m.value->i < 0))
            d += " (&H" + hexOf(*m.value) + ")";
    } else if ((result & ~kArrayBits) != 0) {
        if (result != VT_VARIANT && result != VT_VOID && result != VT_HRESULT) {
            const std::string typeName = m.returnType.sampleTypeName();
            if (result & kArrayBits)
                d += "() As " + typeName.substr(0, typeName.size() - 2);
            else
                d += " As " + typeName;
        }
    } else {
        try {
            TypeRef info = m.returnType.typeInfo();
            if (info.info)
                d += " As " + qualifiedName(m.returnType, *info.info);
        } catch (const TypeLibError&) {
            d += " As ?";
        }
        if (result & kArrayBits)
            d += "()";
    }
    return d + "\t" + m.helpString + "\t" + (hidden ? "(undocumented)" : "");
}

namespace {

TypeLibInfo openFiltered(const std::string& module)
{
    TypeLibInfo library = TypeLibInfo::Open(module);
    library.setTypeFilter(512, 0, true);
    library.setMemberFilters(1025, 1152);
    return library;
}

// The library, or none when the file holds none; a library of a format that
// cannot be read is an error, or the caller could not tell it from no library.
std::shared_ptr<TypeLibrary> loadIfAny(const std::string& module)
{
    try {
        return TypeLibrary::Load(module);
    } catch (const UnsupportedFormatError&) {
        throw;
    } catch (const TypeLibError&) {
        return nullptr;
    }
}

} // namespace

std::vector<std::string> ListMembers(
    const std::string& module, int code, const std::string& prefix, const std::string& obj)
{
    TypeLibInfo library = openFiltered(module);
    library.setDefaultSearchCodes(code);
    library.setAppObjString("<Unqualified>");
    const std::string wanted = lowerAscii(obj);
    std::vector<std::string> lines;
    for (const SearchItem& type : library.searchTypes(tliStDefault, true)) {
        if (!wanted.empty() && lowerAscii(library.typeInfoByNumber(type.searchData & 0xFFFF).name) != wanted)
            continue;
        for (const SearchItem& member : library.members(type.searchData, true)) {
            std::string line = FormatDeclaration(library, type.searchData, member.invokeKinds, -1, member.name);
            if (prefix.empty() || line.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::vector<std::string> GetCoClasses(const std::string& module)
{
    const auto lib = loadIfAny(module);
    return lib ? TypeLibInfo(lib).coClassNames() : std::vector<std::string>();
}

std::vector<std::string> GetToplevel(const std::string& module)
{
    const auto lib = loadIfAny(module);
    if (!lib)
        return {};
    TypeLibInfo library(lib);
    library.setTypeFilter(512, 0, true);
    library.setMemberFilters(1025, 1152);
    library.setAppObjString("<Unqualified>");
    std::vector<std::string> names;
    for (const SearchItem& type : library.searchTypes(tliStDefault, true))
        names.push_back(type.name);
    return names;
}

} // namespace mirtle
