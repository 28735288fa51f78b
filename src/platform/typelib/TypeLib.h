#pragma once
// Reads type libraries of the MSFT format, alone (.tlb, .olb) or as TYPELIB
// resources of PE files (.dll, .exe, .ocx). Everything is read and checked at
// load time; afterwards the library is plain data. Texts are UTF-8, converted
// from the code page of the library's locale.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace typelib {

// Every failure to load or resolve: the message says what was wrong.
class TypeLibError : public std::runtime_error {
public:
    explicit TypeLibError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

// A type library of a format this reader cannot read: unlike a file without
// one, the user must be told.
class UnsupportedFormatError : public TypeLibError {
public:
    using TypeLibError::TypeLibError;
};

// Variant type numbers the reader and its users name.
enum VarType : uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

enum class TypeKind : int {
    Enum = 0,
    Record = 1,
    Module = 2,
    Interface = 3,
    Dispatch = 4,
    CoClass = 5,
    Alias = 6,
    Union = 7
};

enum InvokeKind : int { INVOKE_FUNC = 1, INVOKE_PROPERTYGET = 2, INVOKE_PROPERTYPUT = 4, INVOKE_PROPERTYPUTREF = 8 };
enum FuncKind : int { FUNC_VIRTUAL = 0, FUNC_PUREVIRTUAL = 1, FUNC_NONVIRTUAL = 2, FUNC_STATIC = 3, FUNC_DISPATCH = 4 };
enum VarKind : int { VAR_PERINSTANCE = 0, VAR_STATIC = 1, VAR_CONST = 2, VAR_DISPATCH = 3 };

enum ParamFlag : uint16_t {
    PARAMFLAG_FIN = 0x1,
    PARAMFLAG_FOUT = 0x2,
    PARAMFLAG_FLCID = 0x4,
    PARAMFLAG_FRETVAL = 0x8,
    PARAMFLAG_FOPT = 0x10,
    PARAMFLAG_FHASDEFAULT = 0x20,
};
enum TypeFlag : uint16_t {
    TYPEFLAG_FAPPOBJECT = 0x1,
    TYPEFLAG_FCANCREATE = 0x2,
    TYPEFLAG_FHIDDEN = 0x10,
    TYPEFLAG_FDUAL = 0x40,
    TYPEFLAG_FRESTRICTED = 0x200,
    TYPEFLAG_FDISPATCHABLE = 0x1000,
};
enum ImplTypeFlag : int { IMPLTYPEFLAG_FDEFAULT = 0x1, IMPLTYPEFLAG_FSOURCE = 0x2, IMPLTYPEFLAG_FRESTRICTED = 0x4 };

struct Guid {
    uint8_t bytes[16] = {};
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
    std::string text() const;
    bool operator==(const Guid&) const = default;
};

// A constant's or a default's value, as the file stores it.
struct Variant {
    uint16_t vt = VT_EMPTY;
    int64_t i = 0; // integers, Boolean (-1 or 0), error codes, currency in 1/10000
    double r = 0; // floating point and dates
    std::string s; // text
    bool isInteger() const;
    bool isZero() const;
    // The value converted to text as the automation layer converts it: integers
    // in decimal, Booleans as True or False, "1E+20"; a date outside the
    // calendar as its number.
    std::string text() const;
};

struct TypeDesc {
    uint16_t vt = VT_EMPTY; // without flags for VT_PTR/SAFEARRAY/CARRAY/USERDEFINED
    std::shared_ptr<const TypeDesc> inner; // what VT_PTR points to; element of an array
    std::vector<std::pair<uint32_t, int32_t>> bounds; // VT_CARRAY: elements and lower bound a dimension
    int32_t hreftype = -1; // VT_USERDEFINED: the referenced type
};

struct Param {
    std::string name;
    TypeDesc type;
    uint16_t flags = 0;
    std::optional<Variant> defaultValue;
};

struct FuncDesc {
    int32_t memid = 0;
    std::string name;
    std::string helpString;
    uint32_t helpContext = 0;
    int funcKind = FUNC_VIRTUAL;
    int invKind = INVOKE_FUNC;
    int callConv = 0;
    uint16_t flags = 0;
    int16_t optionalCount = 0; // -1 for a variable argument list
    TypeDesc result;
    std::vector<Param> params;
};

// Turns a function of an interface's virtual table into its dispatch form, as a
// dual interface shows it: a status-code result goes, and the parameter marked
// as the return value becomes the result. A dispatch function stays as it is.
void ToDispatchForm(FuncDesc& f);

struct VarDesc {
    int32_t memid = 0;
    std::string name;
    std::string helpString;
    uint32_t helpContext = 0;
    int varKind = VAR_PERINSTANCE;
    uint16_t flags = 0;
    TypeDesc type;
    std::optional<Variant> value; // VAR_CONST only
};

struct ImplType {
    int32_t hreftype = -1;
    int flags = 0;
};

struct TypeInfo {
    int index = 0;
    TypeKind kind = TypeKind::Enum;
    std::string name;
    std::string helpString;
    uint32_t helpContext = 0;
    std::string dllName; // modules
    Guid guid;
    uint16_t majorVersion = 0, minorVersion = 0;
    uint16_t flags = 0;
    uint32_t size = 0;
    std::vector<FuncDesc> funcs;
    std::vector<VarDesc> vars;
    std::vector<ImplType> impls; // classes: implemented interfaces; interfaces: the base
    TypeDesc aliasOf; // aliases
};

class TypeLibrary;

// A type that a type description or an implemented interface refers to.
struct TypeRef {
    std::shared_ptr<const TypeLibrary> library; // the library that holds it
    const TypeInfo* info = nullptr;
    bool external = false; // from another library than the referring one
};

class TypeLibrary : public std::enable_shared_from_this<TypeLibrary> {
public:
    // "path" may end in "\N" to name the N-th TYPELIB resource of a PE file.
    // The last few libraries loaded are kept while their files keep their size
    // and modification time, and every caller gets the same object: it must
    // not be changed.
    static std::shared_ptr<TypeLibrary> Load(const std::string& path);
    // How many loaded libraries are kept (0: none); gives the former number.
    static size_t SetLoadCacheCapacity(size_t libraries);
    // Parses bytes that hold a type library or a PE file with one; path names it in messages.
    static std::shared_ptr<TypeLibrary> FromBytes(
        std::string_view bytes, const std::string& path = {}, int resourceId = 1);

    std::string path;
    std::string name;
    std::string helpString;
    std::string helpFile;
    uint32_t helpContext = 0;
    Guid guid;
    uint32_t lcid = 0;
    uint16_t majorVersion = 0, minorVersion = 0;
    uint16_t flags = 0;
    int sysKind = 0;
    std::vector<TypeInfo> types;

    // The type an hreftype of this library names. Types of imported libraries
    // are looked up in the library file beside this one, or among the standard
    // OLE types; throws TypeLibError when none can be found.
    TypeRef Resolve(int32_t hreftype) const;

private:
    struct Import {
        Guid typeGuid;
        bool byGuid = false;
        int typeIndex = -1;
        int kind = -1;
        std::string fileName;
        Guid libGuid;
    };
    std::vector<Import> imports_; // by impinfo offset / 12
    std::string file_; // the file read, without a resource number
    // Loaded libraries are shared between their users, so the libraries they
    // import are looked up under a lock.
    mutable std::mutex importMutex_;
    mutable std::map<std::string, std::shared_ptr<const TypeLibrary>> importCache_;
    friend class MsftParser;
};

// The standard OLE library's types by GUID, for references into it when no
// copy of that library is at hand.
std::shared_ptr<const TypeLibrary> StandardOleLibrary();

} // namespace typelib
