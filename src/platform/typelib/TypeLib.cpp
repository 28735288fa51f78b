#include "platform/typelib/TypeLib.h"

#include "platform/automation/Variant.h"
#include "platform/typelib/CodePage.h"
#include "platform/typelib/PeResource.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>

namespace typelib {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw TypeLibError(what);
}

std::string hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// Bounds-checked little-endian access to the bytes of one type library.
class Bytes {
public:
    explicit Bytes(std::string_view d)
        : d_(d)
    {
    }
    size_t size() const { return d_.size(); }
    void need(int64_t off, int64_t len, const char* what) const
    {
        if (off < 0 || len < 0 || off > int64_t(d_.size()) || len > int64_t(d_.size()) - off)
            fail(std::string(what) + " lies outside the file (offset " + std::to_string(off) + ")");
    }
    uint8_t u8(int64_t off, const char* what) const
    {
        need(off, 1, what);
        return uint8_t(d_[size_t(off)]);
    }
    uint16_t u16(int64_t off, const char* what) const
    {
        need(off, 2, what);
        return uint16_t(uint8_t(d_[size_t(off)]) | uint8_t(d_[size_t(off) + 1]) << 8);
    }
    int16_t i16(int64_t off, const char* what) const { return int16_t(u16(off, what)); }
    uint32_t u32(int64_t off, const char* what) const
    {
        need(off, 4, what);
        uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v << 8 | uint8_t(d_[size_t(off) + size_t(k)]);
        return v;
    }
    int32_t i32(int64_t off, const char* what) const { return int32_t(u32(off, what)); }
    uint64_t u64(int64_t off, const char* what) const
    {
        return uint64_t(u32(off, what)) | uint64_t(u32(off + 4, what)) << 32;
    }
    std::string str(int64_t off, int64_t len, const char* what) const
    {
        need(off, len, what);
        return std::string(d_.substr(size_t(off), size_t(len)));
    }

private:
    std::string_view d_;
};

constexpr uint32_t kMsftMagic = 0x5446534D; // "MSFT"
constexpr uint32_t kSltgMagic = 0x47544C53; // "SLTG"
constexpr int kHeaderSize = 0x54;
constexpr int kTypeInfoSize = 0x64;
constexpr int kMaxTypeDescDepth = 64;

enum Seg {
    SegTypeInfo,
    SegImpInfo,
    SegImpFiles,
    SegRefTab,
    SegGuidHash,
    SegGuid,
    SegNameHash,
    SegName,
    SegString,
    SegTypeDesc,
    SegArrayDesc,
    SegCustData,
    SegCDGuid,
    SegCount = 15
};

const char* const kSegNames[SegCount] = { "type info table", "import table", "import file table", "reference table",
    "GUID hash table", "GUID table", "name hash table", "name table", "string table", "type description table",
    "array description table", "custom data table", "custom data GUID table", "reserved segment", "reserved segment" };

struct Segment {
    int64_t offset = -1;
    int64_t length = 0;
};

std::string_view leftOfNul(std::string_view s)
{
    return s.substr(0, s.find('\0'));
}

} // namespace

std::string Guid::text() const
{
    // The first three groups are stored little-endian.
    const uint8_t* b = bytes;
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2],
        b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return buf;
}

bool Variant::isInteger() const
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8:
    case VT_ERROR:
    case VT_HRESULT:
        return true;
    default:
        return false;
    }
}

bool Variant::isZero() const
{
    switch (vt) {
    case VT_EMPTY:
        return true;
    case VT_R4:
    case VT_R8:
    case VT_DATE:
        return r == 0;
    case VT_BSTR:
        return false;
    default:
        return i == 0;
    }
}

std::string Variant::text() const
{
    switch (vt) {
    case VT_EMPTY:
        return {};
    case VT_NULL:
        return "Null";
    case VT_BSTR:
        return s;
    case VT_BOOL:
        return i ? "True" : "False";
    case VT_R4:
        return automation::formatDouble(r, automation::kSingleDigits);
    case VT_R8:
        return automation::formatDouble(r);
    case VT_CY:
        return automation::formatCurrency(i);
    case VT_DATE:
        // A damaged date is no day of the calendar: its number is all there is.
        return automation::isValidDate(r) ? automation::formatDate(r) : automation::formatDouble(r);
    default:
        return std::to_string(i);
    }
}

void ToDispatchForm(FuncDesc& f)
{
    if (f.funcKind == FUNC_DISPATCH)
        return;
    f.funcKind = FUNC_DISPATCH;
    if (f.result.vt != VT_HRESULT)
        return;
    if (!f.params.empty() && (f.params.back().flags & PARAMFLAG_FRETVAL) && f.params.back().type.vt == VT_PTR) {
        f.result = *f.params.back().type.inner;
        f.params.pop_back();
    } else {
        f.result = TypeDesc {};
        f.result.vt = VT_VOID;
    }
}

// ---------------------------------------------------------------------------

class MsftParser {
public:
    MsftParser(std::string_view data, TypeLibrary& lib)
        : b_(data)
        , lib_(lib)
    {
    }

    void parse()
    {
        const uint32_t magic = b_.u32(0, "header");
        if (magic == kSltgMagic)
            throw UnsupportedFormatError("unsupported type library format (SLTG)");
        if (magic != kMsftMagic)
            fail("not a type library (no MSFT header)");
        const int32_t posGuid = b_.i32(8, "header");
        lib_.lcid = b_.u32(12, "header");
        text_ = std::make_unique<TextDecoder>(AnsiCodePageOf(lib_.lcid));
        const uint32_t varflags = b_.u32(20, "header");
        const uint32_t version = b_.u32(24, "header");
        lib_.flags = uint16_t(b_.u32(28, "header"));
        const int32_t typeCount = b_.i32(32, "header");
        const int32_t helpString = b_.i32(36, "header");
        const int32_t helpContext = b_.i32(44, "header");
        const int32_t nameOffset = b_.i32(56, "header");
        const int32_t helpFile = b_.i32(60, "header");
        b_.need(0, kHeaderSize, "header");
        if (typeCount < 0 || int64_t(typeCount) * kTypeInfoSize > int64_t(b_.size()))
            fail("bad number of types " + std::to_string(typeCount));

        int64_t segDir = kHeaderSize + int64_t(typeCount) * 4 + ((varflags & 0x100) ? 4 : 0);
        b_.need(segDir, SegCount * 16, "segment directory");
        for (int s = 0; s < SegCount; ++s) {
            int32_t off = b_.i32(segDir + s * 16, "segment directory");
            int32_t len = b_.i32(segDir + s * 16 + 4, "segment directory");
            if (off == -1 || len <= 0)
                continue;
            if (off < 0 || len < 0 || int64_t(off) + len > int64_t(b_.size()))
                fail(std::string("the ") + kSegNames[s] + " lies outside the file");
            segs_[s] = { off, len };
        }
        if (int64_t(typeCount) * kTypeInfoSize > segs_[SegTypeInfo].length)
            fail("the type info table is too short for " + std::to_string(typeCount) + " types");

        lib_.name = readName(nameOffset);
        lib_.helpString = readString(helpString);
        lib_.helpFile = readString(helpFile);
        lib_.helpContext = uint32_t(helpContext);
        lib_.guid = readGuid(posGuid);
        lib_.sysKind = int(varflags & 0xF);
        lib_.majorVersion = uint16_t(version & 0xFFFF);
        lib_.minorVersion = uint16_t(version >> 16);

        readImports();
        lib_.types.resize(size_t(typeCount));
        for (int32_t t = 0; t < typeCount; ++t)
            readType(t, lib_.types[size_t(t)]);
    }

private:
    // Absolute offset of `len` bytes at `off` within segment `s`.
    int64_t at(int s, int64_t off, int64_t len, const char* what) const
    {
        const Segment& g = segs_[s];
        if (g.offset < 0 || off < 0 || len < 0 || off > g.length || len > g.length - off)
            fail(std::string(what) + " at " + hex(uint32_t(off)) + " lies outside the " + kSegNames[s]);
        return g.offset + off;
    }

    std::string readName(int32_t off) const
    {
        if (off == -1)
            return {};
        int64_t p = at(SegName, off, 12, "a name");
        uint32_t len = b_.u32(p + 8, "a name") & 0xFF;
        at(SegName, int64_t(off) + 12, len, "a name");
        return text_->toUtf8(leftOfNul(b_.str(p + 12, len, "a name")));
    }

    std::string readString(int32_t off) const
    {
        if (off == -1)
            return {};
        int64_t p = at(SegString, off, 2, "a text");
        int16_t len = b_.i16(p, "a text");
        if (len < 0)
            fail("a text at " + hex(uint32_t(off)) + " has a negative length");
        at(SegString, int64_t(off) + 2, len, "a text");
        return text_->toUtf8(b_.str(p + 2, len, "a text"));
    }

    Guid readGuid(int32_t off) const
    {
        Guid g;
        if (off == -1)
            return g;
        int64_t p = at(SegGuid, off, 16, "a GUID");
        for (int k = 0; k < 16; ++k)
            g.bytes[k] = b_.u8(p + k, "a GUID");
        return g;
    }

    void readImports()
    {
        const Segment& s = segs_[SegImpInfo];
        for (int64_t off = 0; s.offset >= 0 && off + 12 <= s.length; off += 12) {
            int64_t p = s.offset + off;
            TypeLibrary::Import imp;
            uint32_t flags = b_.u32(p, "an import");
            int32_t fileOff = b_.i32(p + 4, "an import");
            int32_t guidOff = b_.i32(p + 8, "an import");
            imp.kind = int(flags >> 24);
            imp.byGuid = (flags & 0x10000) != 0;
            if (imp.byGuid)
                imp.typeGuid = readGuid(guidOff);
            else
                imp.typeIndex = guidOff;
            int64_t f = at(SegImpFiles, fileOff, 14, "an imported library");
            imp.libGuid = readGuid(b_.i32(f, "an imported library"));
            int len = b_.u16(f + 12, "an imported library") >> 2;
            at(SegImpFiles, int64_t(fileOff) + 14, len, "an imported library's name");
            imp.fileName = text_->toUtf8(leftOfNul(b_.str(f + 14, len, "an imported library's name")));
            lib_.imports_.push_back(std::move(imp));
        }
    }

    // A type given as in the file: negative for an intrinsic type, otherwise
    // an offset in the type description table.
    TypeDesc typeDesc(int32_t datatype, int depth = 0)
    {
        if (datatype < 0) {
            TypeDesc t;
            t.vt = uint16_t(datatype & 0xFFF);
            if (t.vt == VT_PTR || t.vt == VT_SAFEARRAY || t.vt == VT_CARRAY || t.vt == VT_USERDEFINED)
                fail("an intrinsic type " + std::to_string(t.vt) + " without its description");
            return t;
        }
        if (depth > kMaxTypeDescDepth)
            fail("type descriptions nested too deeply");
        if (datatype % 8 != 0)
            fail("a misaligned type description " + hex(uint32_t(datatype)));
        auto cached = descs_.find(datatype);
        if (cached != descs_.end())
            return *cached->second;
        int64_t p = at(SegTypeDesc, datatype, 8, "a type description");
        TypeDesc t;
        t.vt = uint16_t(b_.u16(p, "a type description") & 0xFFF);
        int32_t ref = b_.i32(p + 4, "a type description");
        switch (t.vt) {
        case VT_PTR:
        case VT_SAFEARRAY:
            t.inner = std::make_shared<TypeDesc>(typeDesc(ref, depth + 1));
            break;
        case VT_CARRAY: {
            int64_t a = at(SegArrayDesc, ref, 8, "an array description");
            t.inner = std::make_shared<TypeDesc>(typeDesc(b_.i32(a, "an array description"), depth + 1));
            int dims = b_.u16(a + 4, "an array description");
            at(SegArrayDesc, int64_t(ref) + 8, int64_t(dims) * 8, "an array's bounds");
            for (int k = 0; k < dims; ++k)
                t.bounds.emplace_back(
                    b_.u32(a + 8 + k * 8, "an array's bounds"), b_.i32(a + 12 + k * 8, "an array's bounds"));
            break;
        }
        case VT_USERDEFINED:
            t.hreftype = ref;
            break;
        default:
            break;
        }
        descs_[datatype] = std::make_shared<TypeDesc>(t);
        return t;
    }

    Variant readValue(int32_t off) const
    {
        Variant v;
        if (off < 0) {
            // Small values are packed into the offset itself.
            v.vt = uint16_t((uint32_t(off) & 0x7C000000u) >> 26);
            setInteger(v, uint32_t(off) & 0x03FFFFFFu);
            return v;
        }
        int64_t p = at(SegCustData, off, 2, "a value");
        v.vt = b_.u16(p, "a value");
        switch (v.vt) {
        case VT_BSTR: {
            int32_t len = b_.i32(at(SegCustData, int64_t(off) + 2, 4, "a text value"), "a text value");
            if (len == -1)
                break;
            if (len < 0)
                fail("a text value has a negative length");
            v.s = text_->toUtf8(b_.str(at(SegCustData, int64_t(off) + 6, len, "a text value"), len, "a text value"));
            break;
        }
        case VT_R8:
        case VT_DATE: {
            uint64_t bits = b_.u64(at(SegCustData, int64_t(off) + 2, 8, "a value"), "a value");
            std::memcpy(&v.r, &bits, 8);
            break;
        }
        case VT_CY:
        case VT_I8:
        case VT_UI8:
            v.i = int64_t(b_.u64(at(SegCustData, int64_t(off) + 2, 8, "a value"), "a value"));
            break;
        case VT_R4: {
            uint32_t bits = b_.u32(at(SegCustData, int64_t(off) + 2, 4, "a value"), "a value");
            float f;
            std::memcpy(&f, &bits, 4);
            v.r = f;
            break;
        }
        case VT_EMPTY:
        case VT_NULL:
            break;
        default:
            if (!v.isInteger() && v.vt != VT_BOOL)
                fail("a value of the unsupported variant type " + std::to_string(v.vt));
            setInteger(v, b_.u32(at(SegCustData, int64_t(off) + 2, 4, "a value"), "a value"));
            break;
        }
        return v;
    }

    static void setInteger(Variant& v, uint32_t raw)
    {
        switch (v.vt) {
        case VT_I1:
            v.i = int8_t(raw);
            break;
        case VT_UI1:
            v.i = uint8_t(raw);
            break;
        case VT_I2:
            v.i = int16_t(raw);
            break;
        case VT_BOOL:
            v.i = int16_t(raw) ? -1 : 0;
            break;
        case VT_UI2:
            v.i = uint16_t(raw);
            break;
        case VT_UI4:
        case VT_UINT:
            v.i = raw;
            break;
        case VT_R4: {
            float f;
            std::memcpy(&f, &raw, 4);
            v.r = f;
            break;
        }
        default:
            v.i = int32_t(raw);
            break;
        }
    }

    void readType(int32_t index, TypeInfo& t)
    {
        const int64_t p = at(SegTypeInfo, int64_t(index) * kTypeInfoSize, kTypeInfoSize, "a type");
        auto field = [&](int off) { return b_.i32(p + off, "a type"); };
        t.index = index;
        t.kind = TypeKind(field(0) & 0xF);
        const int32_t memOffset = field(4);
        const uint32_t elements = uint32_t(field(0x18));
        t.guid = readGuid(field(0x2C));
        t.flags = uint16_t(field(0x30));
        t.name = readName(field(0x34));
        const uint32_t version = uint32_t(field(0x38));
        t.majorVersion = uint16_t(version & 0xFFFF);
        t.minorVersion = uint16_t(version >> 16);
        t.helpString = readString(field(0x3C));
        t.helpContext = uint32_t(field(0x44));
        const int implCount = b_.i16(p + 0x4C, "a type");
        t.size = uint32_t(field(0x50));
        const int32_t datatype1 = field(0x54);

        if (t.kind == TypeKind::Alias)
            t.aliasOf = typeDesc(datatype1);
        if (t.kind == TypeKind::Module)
            t.dllName = readString(datatype1);

        const int funcCount = int(elements & 0xFFFF), varCount = int(elements >> 16);
        if (funcCount + varCount > 0)
            readMembers(t, memOffset, funcCount, varCount);

        if (implCount > 0) {
            if (t.kind == TypeKind::CoClass) {
                int32_t off = datatype1;
                for (int k = 0; k < implCount && off != -1; ++k) {
                    int64_t r = at(SegRefTab, off, 16, "an implemented interface");
                    t.impls.push_back(
                        { b_.i32(r, "an implemented interface"), b_.i32(r + 4, "an implemented interface") });
                    off = b_.i32(r + 12, "an implemented interface");
                }
            } else if (datatype1 != -1) {
                t.impls.push_back({ datatype1, 0 });
            }
        }
        if (t.kind == TypeKind::Dispatch && (t.flags & TYPEFLAG_FDUAL))
            toDispatchView(t);
    }

    void readMembers(TypeInfo& t, int32_t memOffset, int funcCount, int varCount)
    {
        const int n = funcCount + varCount;
        const int64_t infoLen = b_.i32(memOffset, "a member table");
        if (infoLen < 0)
            fail("a member table of negative length");
        const int64_t recStart = int64_t(memOffset) + 4;
        const int64_t recEnd = recStart + infoLen;
        const int64_t ids = recEnd;
        b_.need(ids, int64_t(n) * 12, "a member table");
        auto recordAt = [&](int k, int64_t minLen, uint32_t lenMask, int64_t& len) {
            int64_t r = recStart + b_.i32(ids + int64_t(2 * n + k) * 4, "a member table");
            if (r < recStart || r + 4 > recEnd)
                fail("a member record lies outside its table");
            len = b_.u32(r, "a member record") & lenMask;
            if (len < minLen || r + len > recEnd)
                fail("a member record of bad length " + std::to_string(len));
            return r;
        };

        t.funcs.resize(size_t(funcCount));
        for (int k = 0; k < funcCount; ++k) {
            FuncDesc& f = t.funcs[size_t(k)];
            int64_t len = 0;
            const int64_t r = recordAt(k, 24, 0xFFFF, len);
            const int32_t datatype = b_.i32(r + 4, "a function");
            f.flags = uint16_t(b_.u32(r + 8, "a function"));
            const uint32_t fkccic = b_.u32(r + 16, "a function");
            const int argCount = b_.i16(r + 20, "a function");
            f.optionalCount = b_.i16(r + 22, "a function");
            if (argCount < 0)
                fail("a function with a negative number of parameters");
            const bool hasDefaults = (fkccic & 0x1000) != 0;
            const int64_t paramBytes = int64_t(argCount) * 12, defaultBytes = hasDefaults ? int64_t(argCount) * 4 : 0;
            const int64_t optional = len - paramBytes - defaultBytes;
            if (optional < 24)
                fail("a function record too short for its " + std::to_string(argCount) + " parameters");
            f.funcKind = int(fkccic & 7);
            f.invKind = int(fkccic >> 3 & 0xF);
            f.callConv = int(fkccic >> 8 & 0xF);
            if (optional > 24)
                f.helpContext = b_.u32(r + 24, "a function");
            if (optional > 28)
                f.helpString = readString(b_.i32(r + 28, "a function"));
            f.memid = b_.i32(ids + int64_t(k) * 4, "a member id");
            const int32_t nameOff = b_.i32(ids + int64_t(n + k) * 4, "a member name");
            // The second half of a property pair may leave its name out.
            if (nameOff == -1 && k > 0 && f.invKind != INVOKE_FUNC)
                f.name = t.funcs[size_t(k) - 1].name;
            else
                f.name = readName(nameOff);
            f.result = typeDesc(datatype);
            const int64_t params = r + len - paramBytes, defaults = params - defaultBytes;
            f.params.resize(size_t(argCount));
            for (int j = 0; j < argCount; ++j) {
                Param& a = f.params[size_t(j)];
                const int64_t q = params + int64_t(j) * 12;
                a.type = typeDesc(b_.i32(q, "a parameter"));
                int32_t pname = b_.i32(q + 4, "a parameter");
                if (pname != -1)
                    a.name = readName(pname);
                a.flags = uint16_t(b_.u32(q + 8, "a parameter"));
                if ((a.flags & PARAMFLAG_FHASDEFAULT) && hasDefaults)
                    a.defaultValue = readValue(b_.i32(defaults + int64_t(j) * 4, "a default value"));
            }
        }

        t.vars.resize(size_t(varCount));
        for (int k = 0; k < varCount; ++k) {
            VarDesc& v = t.vars[size_t(k)];
            int64_t len = 0;
            const int64_t r = recordAt(funcCount + k, 20, 0xFFFF, len);
            v.type = typeDesc(b_.i32(r + 4, "a variable"));
            v.flags = uint16_t(b_.u32(r + 8, "a variable"));
            v.varKind = b_.i16(r + 12, "a variable");
            const int32_t value = b_.i32(r + 16, "a variable");
            if (len > 20)
                v.helpContext = b_.u32(r + 20, "a variable");
            if (len > 24)
                v.helpString = readString(b_.i32(r + 24, "a variable"));
            v.memid = b_.i32(ids + int64_t(funcCount + k) * 4, "a member id");
            v.name = readName(b_.i32(ids + int64_t(n + funcCount + k) * 4, "a member name"));
            if (v.varKind == VAR_CONST)
                v.value = readValue(value);
        }
    }

    // A dual interface is seen through its dispatch side.
    static void toDispatchView(TypeInfo& t)
    {
        for (FuncDesc& f : t.funcs)
            ToDispatchForm(f);
    }

    Bytes b_;
    TypeLibrary& lib_;
    std::unique_ptr<TextDecoder> text_;
    Segment segs_[SegCount];
    std::map<int32_t, std::shared_ptr<TypeDesc>> descs_;
};

// ---------------------------------------------------------------------------

namespace {

std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("the file cannot be opened");
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad())
        fail("the file cannot be read");
    return std::move(s).str();
}

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

namespace {

constexpr size_t kDefaultLoadCacheEntries = 4;

// Failures name the library they concern; an unsupported format stays one.
[[noreturn]] void failLoading(const std::string& path, const TypeLibError& e)
{
    const std::string message = "Error loading type library " + path + ": " + e.what();
    if (dynamic_cast<const UnsupportedFormatError*>(&e))
        throw UnsupportedFormatError(message);
    throw TypeLibError(message);
}

// What tells one version of a file from another without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const std::string& file)
{
    struct stat st;
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return FileStamp { st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec };
}

// The libraries loaded last, the most recently used first. A script that asks
// for one type after another would otherwise parse the whole file each time.
class LoadCache {
public:
    std::shared_ptr<TypeLibrary> find(const std::string& path, const FileStamp& stamp)
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->path != path)
                continue;
            if (it->stamp != stamp) {
                entries_.erase(it);
                return nullptr;
            }
            entries_.splice(entries_.begin(), entries_, it);
            return it->library;
        }
        return nullptr;
    }

    void add(const std::string& path, const FileStamp& stamp, std::shared_ptr<TypeLibrary> library)
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
        entries_.push_front({ path, stamp, std::move(library) });
        trim();
    }

    size_t setCapacity(size_t entries)
    {
        std::lock_guard lock(mutex_);
        const size_t former = capacity_;
        capacity_ = entries;
        trim();
        return former;
    }

private:
    struct Entry {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<TypeLibrary> library;
    };
    void trim()
    {
        while (entries_.size() > capacity_)
            entries_.pop_back();
    }

    std::mutex mutex_;
    std::list<Entry> entries_;
    size_t capacity_ = kDefaultLoadCacheEntries;
};

LoadCache& loadCache()
{
    static LoadCache cache;
    return cache;
}

// "library.dll\2" names the second TYPELIB resource of library.dll.
std::pair<std::string, int> fileAndResource(const std::string& path)
{
    std::error_code ec;
    auto slash = path.rfind('\\');
    if (slash != std::string::npos && slash + 1 < path.size() && slash + 6 >= path.size()
        && path.find_first_not_of("0123456789", slash + 1) == std::string::npos
        && !std::filesystem::is_regular_file(path, ec))
        return { path.substr(0, slash), std::stoi(path.substr(slash + 1)) };
    return { path, 1 };
}

} // namespace

std::shared_ptr<TypeLibrary> TypeLibrary::FromBytes(std::string_view bytes, const std::string& path, int resourceId)
{
    auto lib = std::make_shared<TypeLibrary>();
    lib->path = path;
    try {
        std::string_view msft = bytes;
        if (IsPeFile(bytes))
            msft = FindPeResource(bytes, "TYPELIB", resourceId);
        MsftParser(msft, *lib).parse();
    } catch (const TypeLibError& e) {
        failLoading(path, e);
    }
    return lib;
}

std::shared_ptr<TypeLibrary> TypeLibrary::Load(const std::string& path)
{
    const auto [file, resourceId] = fileAndResource(path);
    const std::optional<FileStamp> stamp = stampOf(file);
    if (stamp) {
        if (auto cached = loadCache().find(path, *stamp))
            return cached;
    }
    std::string bytes;
    try {
        std::error_code ec;
        if (file.empty())
            fail("no file name");
        if (std::filesystem::is_directory(file, ec))
            fail("the path names a folder");
        bytes = readWholeFile(file);
    } catch (const TypeLibError& e) {
        failLoading(path, e);
    }
    auto lib = FromBytes(bytes, file, resourceId);
    lib->path = path;
    lib->file_ = file;
    // A file changed while it was read gets another stamp, and is read again.
    if (stamp)
        loadCache().add(path, *stamp, lib);
    return lib;
}

size_t TypeLibrary::SetLoadCacheCapacity(size_t libraries)
{
    return loadCache().setCapacity(libraries);
}

TypeRef TypeLibrary::Resolve(int32_t hreftype) const
{
    if (hreftype == -1)
        throw TypeLibError("no type is referred to");
    if ((hreftype & 3) == 0) {
        if (hreftype < 0 || hreftype % kTypeInfoSize != 0 || size_t(hreftype / kTypeInfoSize) >= types.size())
            throw TypeLibError("a reference to a type that " + name + " does not hold");
        return { shared_from_this(), &types[size_t(hreftype / kTypeInfoSize)], false };
    }
    const uint32_t off = uint32_t(hreftype) & ~3u;
    if (off % 12 != 0 || off / 12 >= imports_.size())
        throw TypeLibError("a reference to an import that " + name + " does not hold");
    const Import& imp = imports_[off / 12];

    std::shared_ptr<const TypeLibrary> other;
    std::lock_guard lock(importMutex_);
    auto cached = importCache_.find(lower(imp.fileName));
    if (cached != importCache_.end()) {
        other = cached->second;
    } else {
        // The imported library is looked for beside this one; the standard
        // OLE library stands in for its own file.
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path dir = fs::path(file_.empty() ? path : file_).parent_path();
        if (!imp.fileName.empty() && !dir.empty() && fs::is_directory(dir, ec)) {
            for (const auto& entry : fs::directory_iterator(dir, ec)) {
                if (lower(entry.path().filename().string()) == lower(imp.fileName)) {
                    try {
                        auto loaded = Load(entry.path().string());
                        if (loaded->guid == imp.libGuid)
                            other = loaded;
                    } catch (const TypeLibError&) {
                    }
                    break;
                }
            }
        }
        if (!other && imp.libGuid == StandardOleLibrary()->guid)
            other = StandardOleLibrary();
        if (!other)
            throw TypeLibError("the imported type library " + imp.fileName + " cannot be found");
        importCache_[lower(imp.fileName)] = other;
    }
    for (const TypeInfo& t : other->types) {
        if (imp.byGuid ? t.guid == imp.typeGuid : t.index == imp.typeIndex)
            return { other, &t, true };
    }
    throw TypeLibError("the imported type library " + imp.fileName + " lacks a referenced type");
}

std::shared_ptr<const TypeLibrary> StandardOleLibrary()
{
    static const std::shared_ptr<const TypeLibrary> lib = [] {
        auto guidOf = [](std::string text) {
            std::erase(text, '-');
            Guid g;
            uint8_t raw[16];
            for (int k = 0; k < 16; ++k)
                raw[k] = uint8_t(std::stoi(text.substr(size_t(2 * k), 2), nullptr, 16));
            const int order[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
            for (int k = 0; k < 16; ++k)
                g.bytes[k] = raw[order[k]];
            return g;
        };
        auto l = std::make_shared<TypeLibrary>();
        l->name = "stdole";
        l->guid = guidOf("00020430-0000-0000-C000-000000000046");
        l->majorVersion = 2;
        struct Known {
            const char* name;
            TypeKind kind;
            const char* guid;
        };
        const Known known[] = {
            { "IUnknown", TypeKind::Interface, "00000000-0000-0000-C000-000000000046" },
            { "IDispatch", TypeKind::Interface, "00020400-0000-0000-C000-000000000046" },
            { "IEnumVARIANT", TypeKind::Interface, "00020404-0000-0000-C000-000000000046" },
            { "IFont", TypeKind::Interface, "BEF6E002-A874-101A-8BBA-00AA00300CAB" },
            { "Font", TypeKind::Dispatch, "BEF6E003-A874-101A-8BBA-00AA00300CAB" },
            { "IPicture", TypeKind::Interface, "7BF80980-BF32-101A-8BBB-00AA00300CAB" },
            { "Picture", TypeKind::Dispatch, "7BF80981-BF32-101A-8BBB-00AA00300CAB" },
        };
        for (const Known& k : known) {
            TypeInfo t;
            t.index = int(l->types.size());
            t.name = k.name;
            t.kind = k.kind;
            t.guid = guidOf(k.guid);
            l->types.push_back(std::move(t));
        }
        return l;
    }();
    return lib;
}

} // namespace typelib
