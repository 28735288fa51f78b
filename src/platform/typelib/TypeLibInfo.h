#pragma once
// Browsing services over a loaded type library, in the way an object browser
// sees it: found types carry a search datum (the kind of search that found them
// in the top 8 bits, the type's number in the low 16), members are grouped by
// name with their invoke kinds, and type descriptions tell intrinsic types from
// types described by a type of their own.
#include "platform/typelib/TypeLib.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace typelib {

// Kinds of type to search for; sums are allowed.
enum SearchTypes : int {
    tliStClasses = 1, // classes, and interfaces that no class here makes its default or source
    tliStEvents = 2, // interfaces that a class here names as its source
    tliStConstants = 4, // enumerations and the constants of modules
    tliStDeclarations = 8, // the functions of modules
    tliStRecords = 32, // records
    tliStIntrinsicAliases = 64, // aliases of intrinsic types
    tliStUnions = 128,
    tliStDefault = 4096, // the library's default search codes
};

// Invoke kinds of a found member; a property's read and write share one item.
enum InvokeKinds : int {
    tliInvokeFunc = 1,
    tliInvokePropertyGet = 2,
    tliInvokePropertyPut = 4,
    tliInvokePropertyPutRef = 8,
    tliInvokeEventFunc = 16,
    tliInvokeConst = 32,
};

enum DescKind : int { DESCKIND_NONE = 0, DESCKIND_FUNCDESC = 1, DESCKIND_VARDESC = 2 };

// Function and variable flags of the member filters.
enum MemberFlags : int {
    FUNCFLAG_FRESTRICTED = 0x1,
    FUNCFLAG_FHIDDEN = 0x40,
    FUNCFLAG_FNONBROWSABLE = 0x400,
    VARFLAG_FREADONLY = 0x1,
    VARFLAG_FHIDDEN = 0x40,
    VARFLAG_FRESTRICTED = 0x80,
    VARFLAG_FNONBROWSABLE = 0x400,
};

struct SearchItem {
    std::string name;
    int32_t searchData = 0;
    int invokeKinds = 0;
    int32_t memberId = -1;
};

// The name of the type of a sample value of an intrinsic variant type, as
// Basic's TypeName gives it ("Long", "String", "Boolean"); arrays end in "()".
std::string IntrinsicTypeName(int varType);

class TypeDescription {
public:
    TypeDescription() = default;
    TypeDescription(std::shared_ptr<const TypeLibrary> owner, const TypeDesc& desc);

    // The variant type with the array bits 0x3000; 0 (with array bits) for a
    // type described by a type of its own.
    int varType() const { return varType_; }
    int pointerLevel() const { return pointerLevel_; }
    std::string sampleTypeName() const { return IntrinsicTypeName(varType_); }
    bool isUserDefined() const { return (varType_ & ~0x3000) == 0 && hreftype_ != -1; }
    // The type that describes a user-defined type: info is null for an
    // intrinsic type; throws TypeLibError when the type cannot be read.
    TypeRef typeInfo() const;
    // Whether the type comes from another library, and that library's name.
    bool isExternalType() const;
    std::string externalLibraryName() const;

private:
    std::shared_ptr<const TypeLibrary> owner_;
    int varType_ = VT_EMPTY;
    int pointerLevel_ = 0;
    int32_t hreftype_ = -1;
};

struct ParameterInfo {
    std::string name;
    bool optional = false;
    bool hasDefault = false;
    Variant defaultValue;
    TypeDescription type;
};

struct MemberInfo {
    std::string name;
    std::string helpString;
    int descKind = DESCKIND_NONE;
    int attributeMask = 0; // the function's or variable's flags
    int32_t memberId = -1;
    int invokeKind = 0;
    std::optional<Variant> value; // constants
    std::vector<ParameterInfo> params;
    int optionalCount = 0; // -1: a variable argument list
    TypeDescription returnType;
};

// The resolved target of an alias; throws TypeLibError when the alias names an
// intrinsic type or a type that cannot be read.
TypeRef ResolvedAliasType(const TypeRef& alias);

class TypeLibInfo {
public:
    // Opens a type library file (see TypeLibrary::Load); throws TypeLibError.
    static TypeLibInfo Open(const std::string& path);
    explicit TypeLibInfo(std::shared_ptr<const TypeLibrary> library);

    const TypeLibrary& library() const { return *lib_; }
    const std::string& name() const { return lib_->name; }
    std::vector<std::string> coClassNames() const;
    // The type of that number; throws TypeLibError when there is none.
    const TypeInfo& typeInfoByNumber(int number) const;

    // Types whose flags meet `flags` are left out of searches.
    void setTypeFilter(int flags, int, bool) { typeFilter_ = flags; }
    // Functions and variables whose flags meet these are left out of member lists.
    void setMemberFilters(int functionFlags, int variableFlags)
    {
        funcFilter_ = functionFlags;
        varFilter_ = variableFlags;
    }
    void setDefaultSearchCodes(int codes) { defaultCodes_ = codes; }
    int defaultSearchCodes() const { return defaultCodes_; }
    // Members of application objects are never qualified here; the text is kept
    // for callers that ask.
    void setAppObjString(std::string text) { appObjString_ = std::move(text); }
    const std::string& appObjString() const { return appObjString_; }

    std::vector<SearchItem> searchTypes(int searchTypes, bool showUnderscore) const;
    std::vector<SearchItem> members(int32_t searchData, bool showUnderscore) const;
    // The one member of that name and one of those invoke kinds (memberId -1:
    // any); throws TypeLibError when there is none.
    MemberInfo memberInfo(int32_t searchData, int invokeKinds, int32_t memberId, const std::string& name) const;

private:
    struct Source {
        const TypeInfo* type;
        std::shared_ptr<const TypeLibrary> lib;
        bool dispatchForm = false; // its functions are seen as a dual interface shows them
    };
    std::vector<Source> memberSources(int32_t searchData) const;
    std::vector<int> interfaceRoles() const;

    std::shared_ptr<const TypeLibrary> lib_;
    int typeFilter_ = 0;
    int funcFilter_ = 0, varFilter_ = 0;
    int defaultCodes_
        = tliStClasses | tliStEvents | tliStConstants | tliStDeclarations | tliStRecords | tliStIntrinsicAliases;
    std::string appObjString_;
};

} // namespace typelib
