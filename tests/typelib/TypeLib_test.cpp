#include "platform/typelib/CodePage.h"
#include "platform/typelib/TypeLib.h"
#include "platform/typelib/TypeLibInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

using namespace typelib;

namespace {

std::string fixture(const std::string& name)
{
    return std::string(TYPELIB_FIXTURES) + name;
}

std::string bytesOf(const std::string& name)
{
    std::ifstream in(fixture(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const TypeInfo& typeNamed(const TypeLibrary& lib, const std::string& name)
{
    for (const TypeInfo& t : lib.types)
        if (t.name == name)
            return t;
    throw std::runtime_error("no type " + name);
}

const FuncDesc& funcNamed(const TypeInfo& t, const std::string& name, int invKind = INVOKE_FUNC)
{
    for (const FuncDesc& f : t.funcs)
        if (f.name == name && f.invKind == invKind)
            return f;
    throw std::runtime_error("no function " + name);
}

std::string loadError(const std::string& path)
{
    try {
        TypeLibrary::Load(path);
    } catch (const TypeLibError& e) {
        return e.what();
    }
    return "loaded";
}

} // namespace

TEST(TypeLibReader, LibraryAttributesFromTlbAndFromPeResources)
{
    struct Case {
        std::string path, name, guid;
        int major, minor;
        std::string helpString, helpFile;
        unsigned helpContext;
    };
    const Case cases[] = {
        { fixture("quvfix.tlb"), "QuvFix", "{6A1D2C10-3B4E-4F5A-8C9D-0E1F2A3B4C5D}", 2, 5, "Quorvel reader fixture",
            "quvfix.hlp", 42 },
        { fixture("quvres.dll"), "QuvFix", "{6A1D2C10-3B4E-4F5A-8C9D-0E1F2A3B4C5D}", 2, 5, "Quorvel reader fixture",
            "quvfix.hlp", 42 },
        { fixture("quvdisp.tlb"), "QuvDisp", "{7B2E3D20-4C5F-4A6B-9D0E-1F2A3B4C5D6E}", 1, 0, "", "", 0 },
        { fixture("quvres.dll") + "\\2", "QuvDisp", "{7B2E3D20-4C5F-4A6B-9D0E-1F2A3B4C5D6E}", 1, 0, "", "", 0 },
        { fixture("quvres32.dll"), "QuvDisp", "{7B2E3D20-4C5F-4A6B-9D0E-1F2A3B4C5D6E}", 1, 0, "", "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto lib = TypeLibrary::Load(c.path);
        EXPECT_EQ(lib->name, c.name);
        EXPECT_EQ(lib->guid.text(), c.guid);
        EXPECT_EQ(lib->majorVersion, c.major);
        EXPECT_EQ(lib->minorVersion, c.minor);
        EXPECT_EQ(lib->helpString, c.helpString);
        EXPECT_EQ(lib->helpFile, c.helpFile);
        EXPECT_EQ(lib->helpContext, c.helpContext);
        EXPECT_EQ(lib->lcid, 0x409u);
    }
}

TEST(TypeLibReader, TypesInLibraryOrderWithKindsAndGuids)
{
    auto lib = TypeLibrary::Load(fixture("quvfix.tlb"));
    std::vector<std::pair<std::string, TypeKind>> seen;
    for (const TypeInfo& t : lib->types)
        seen.emplace_back(t.name, t.kind);
    const std::vector<std::pair<std::string, TypeKind>> expected
        = { { "PenColor", TypeKind::Enum }, { "Point", TypeKind::Record }, { "Handle32", TypeKind::Alias },
              { "IPen", TypeKind::Dispatch }, { "IShape", TypeKind::Interface }, { "Limits", TypeKind::Enum },
              { "Native", TypeKind::Module }, { "Drawing", TypeKind::CoClass } };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(typeNamed(*lib, "IPen").guid.text(), "{6A1D2C14-3B4E-4F5A-8C9D-0E1F2A3B4C5D}");
    EXPECT_EQ(typeNamed(*lib, "IPen").helpString, "A drawing pen");
    EXPECT_TRUE(typeNamed(*lib, "IPen").flags & TYPEFLAG_FDUAL);
    EXPECT_EQ(typeNamed(*lib, "Native").dllName, "quvfix.dll");
    EXPECT_EQ(typeNamed(*lib, "Handle32").aliasOf.vt, VT_I4);
}

TEST(TypeLibReader, ConstantsAndRecordFields)
{
    auto lib = TypeLibrary::Load(fixture("quvfix.tlb"));
    std::vector<std::string> limits;
    for (const VarDesc& v : typeNamed(*lib, "Limits").vars) {
        ASSERT_TRUE(v.value);
        EXPECT_EQ(v.varKind, VAR_CONST);
        limits.push_back(v.name + "=" + v.value->text());
    }
    EXPECT_EQ(limits, (std::vector<std::string> { "Seven=7", "Full=255", "Minus=-1" }));
    const TypeInfo& point = typeNamed(*lib, "Point");
    ASSERT_EQ(point.vars.size(), 2u);
    EXPECT_EQ(point.vars[1].name, "y");
    EXPECT_EQ(point.vars[1].type.vt, VT_I4);
    EXPECT_FALSE(point.vars[1].value);
}

TEST(TypeLibReader, DualInterfaceIsReadThroughItsDispatchSide)
{
    auto lib = TypeLibrary::Load(fixture("quvfix.tlb"));
    const TypeInfo& pen = typeNamed(*lib, "IPen");
    // The status code goes and the return-value parameter becomes the result.
    EXPECT_EQ(funcNamed(pen, "Caption", INVOKE_PROPERTYGET).result.vt, VT_BSTR);
    EXPECT_TRUE(funcNamed(pen, "Caption", INVOKE_PROPERTYGET).params.empty());
    const FuncDesc& put = funcNamed(pen, "Width", INVOKE_PROPERTYPUT);
    EXPECT_EQ(put.result.vt, VT_VOID);
    ASSERT_EQ(put.params.size(), 1u);
    EXPECT_EQ(put.params[0].type.vt, VT_I4);
    EXPECT_EQ(funcNamed(pen, "Width", INVOKE_PROPERTYGET).helpString, "Pen width");
    EXPECT_EQ(funcNamed(pen, "Length").result.vt, VT_R8);
    EXPECT_EQ(funcNamed(pen, "Secret").flags & 0x40, 0x40);
    EXPECT_EQ(funcNamed(pen, "Join").optionalCount, -1);

    // A plain interface keeps its status code and its parameters.
    const FuncDesc& area = funcNamed(typeNamed(*lib, "IShape"), "Area");
    EXPECT_EQ(area.result.vt, VT_HRESULT);
    ASSERT_EQ(area.params.size(), 1u);
    EXPECT_EQ(area.params[0].flags & PARAMFLAG_FRETVAL, PARAMFLAG_FRETVAL);
}

TEST(TypeLibReader, ParametersWithDefaultsAndTypeDescriptions)
{
    auto lib = TypeLibrary::Load(fixture("quvfix.tlb"));
    const TypeInfo& pen = typeNamed(*lib, "IPen");
    const FuncDesc& draw = funcNamed(pen, "DrawLine");
    ASSERT_EQ(draw.params.size(), 5u);
    EXPECT_EQ(draw.optionalCount, 3);
    EXPECT_EQ(draw.params[2].name, "label");
    ASSERT_TRUE(draw.params[2].defaultValue);
    EXPECT_EQ(draw.params[2].defaultValue->vt, VT_BSTR);
    EXPECT_EQ(draw.params[2].defaultValue->s, "abc");
    ASSERT_TRUE(draw.params[3].defaultValue);
    EXPECT_TRUE(draw.params[3].defaultValue->isZero());
    ASSERT_TRUE(draw.params[4].defaultValue);
    EXPECT_EQ(draw.params[4].defaultValue->i, 255);
    EXPECT_FALSE(draw.params[0].defaultValue);

    // An enumeration parameter refers to the enumeration of this library.
    ASSERT_EQ(draw.params[4].type.vt, VT_USERDEFINED);
    TypeRef color = lib->Resolve(draw.params[4].type.hreftype);
    EXPECT_EQ(color.info->name, "PenColor");
    EXPECT_FALSE(color.external);

    // IPen** : two pointers to the interface itself.
    const FuncDesc& clone = funcNamed(pen, "Clone");
    ASSERT_EQ(clone.result.vt, VT_PTR);
    ASSERT_EQ(clone.result.inner->vt, VT_USERDEFINED);
    EXPECT_EQ(lib->Resolve(clone.result.inner->hreftype).info->name, "IPen");

    // SAFEARRAY(VARIANT)* : a pointer to an array of variants.
    const TypeDesc& parts = funcNamed(pen, "Join").params[0].type;
    ASSERT_EQ(parts.vt, VT_PTR);
    ASSERT_EQ(parts.inner->vt, VT_SAFEARRAY);
    EXPECT_EQ(parts.inner->inner->vt, VT_VARIANT);
}

TEST(TypeLibReader, ImplementedInterfacesAndImportedTypes)
{
    auto lib = TypeLibrary::Load(fixture("quvfix.tlb"));
    const TypeInfo& drawing = typeNamed(*lib, "Drawing");
    ASSERT_EQ(drawing.impls.size(), 2u);
    EXPECT_EQ(lib->Resolve(drawing.impls[0].hreftype).info->name, "IPen");
    EXPECT_EQ(drawing.impls[0].flags, IMPLTYPEFLAG_FDEFAULT);
    EXPECT_EQ(lib->Resolve(drawing.impls[1].hreftype).info->name, "IShape");

    // Bases from the standard OLE library are known without its file.
    TypeRef base = lib->Resolve(typeNamed(*lib, "IShape").impls.at(0).hreftype);
    EXPECT_EQ(base.info->name, "IUnknown");
    EXPECT_TRUE(base.external);
    EXPECT_EQ(base.library->name, "stdole");
    EXPECT_EQ(lib->Resolve(typeNamed(*lib, "IPen").impls.at(0).hreftype).info->name, "IDispatch");

    auto disp = TypeLibrary::Load(fixture("quvdisp.tlb"));
    const TypeInfo& document = typeNamed(*disp, "Document");
    ASSERT_EQ(document.impls.size(), 2u);
    EXPECT_EQ(document.impls[1].flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    EXPECT_EQ(disp->Resolve(document.impls[1].hreftype).info->name, "DocEvents");
    EXPECT_THROW(disp->Resolve(0x64 * 99), TypeLibError);
    EXPECT_THROW(disp->Resolve(0x7FF1), TypeLibError);
}

TEST(TypeLibReader, FilesWithoutATypeLibraryFailWithAMessage)
{
    struct Case {
        std::string path, says;
    };
    const Case cases[] = {
        { fixture("quvfix.idl"), "not a type library" },
        { fixture("no-such-file.tlb"), "cannot be opened" },
        { fixture(""), "folder" },
        { fixture("quvres32.dll") + "\\2", "no type library number 2" },
        { "", "no file name" },
    };
    for (const Case& c : cases) {
        const std::string message = loadError(c.path);
        EXPECT_EQ(message.rfind("Error loading type library", 0), 0u) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

// Every cut of a library and of a PE file, and every byte set to 0xFF or 0x7F,
// either loads or fails with TypeLibError: nothing else escapes, nothing crashes.
TEST(TypeLibReader, DamagedFilesNeverCrash)
{
    for (const char* name : { "quvfix.tlb", "quvres32.dll" }) {
        const std::string bytes = bytesOf(name);
        ASSERT_FALSE(bytes.empty());
        int failures = 0;
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            try {
                TypeLibrary::FromBytes(std::string_view(bytes).substr(0, cut), name);
            } catch (const TypeLibError&) {
                ++failures;
            }
        }
        EXPECT_GT(failures, 0);
        for (char value : { '\xFF', '\x7F' }) {
            for (size_t at = 0; at < bytes.size(); ++at) {
                std::string damaged = bytes;
                damaged[at] = value;
                try {
                    auto lib = TypeLibrary::FromBytes(damaged, name);
                    for (const TypeInfo& t : lib->types)
                        for (const ImplType& i : t.impls)
                            try {
                                lib->Resolve(i.hreftype);
                            } catch (const TypeLibError&) {
                            }
                } catch (const TypeLibError&) {
                }
            }
        }
    }
}

TEST(TypeLibReader, TextsAreConvertedFromTheCodePageOfTheLibrarysLocale)
{
    auto lib = TypeLibrary::Load(fixture("quvcp.tlb"));
    EXPECT_EQ(lib->helpString, "Gr\u00f6\u00dfe \u20ac");
    EXPECT_EQ(typeNamed(*lib, "Unit").helpString, "Ma\u00df in \u20ac");
    const FuncDesc& show = funcNamed(typeNamed(*lib, "ILabel"), "Show");
    ASSERT_EQ(show.params.size(), 1u);
    ASSERT_TRUE(show.params[0].defaultValue);
    EXPECT_EQ(show.params[0].defaultValue->s, "\u00c4rger \u20ac");

    const std::pair<uint32_t, int> codePages[]
        = { { 0x409, 1252 }, { 0x407, 1252 }, { 0, 1252 }, { 0x419, 1251 }, { 0x405, 1250 }, { 0x411, 932 },
              { 0x804, 936 }, { 0x404, 950 }, { 0x81A, 1250 }, { 0xC1A, 1251 }, { 0x41F, 1254 }, { 0x10407, 1252 } };
    for (const auto& [lcid, codePage] : codePages)
        EXPECT_EQ(AnsiCodePageOf(lcid), codePage) << std::hex << lcid;

    // A sequence the code page does not define keeps its bytes as characters.
    const struct {
        int codePage;
        std::string bytes, utf8;
    } texts[] = {
        { 1251, "\xcf\xf0\xe8", "\u041f\u0440\u0438" },
        { 932, "\x82\xa0!", "\u3042!" },
        { 1252, "a\x81", "a\u0081" },
        { 932, "\x82", "\u0082" },
        { 1250, "plain", "plain" },
    };
    for (const auto& t : texts)
        EXPECT_EQ(TextDecoder(t.codePage).toUtf8(t.bytes), t.utf8) << t.codePage << " " << t.bytes;
}

TEST(TypeLibReader, ValuesReadAsTheAutomationLayerWritesThem)
{
    auto value = [](uint16_t vt, double r, int64_t i = 0) {
        Variant v;
        v.vt = vt;
        v.r = r;
        v.i = i;
        return v;
    };
    const std::pair<Variant, std::string> cases[] = {
        { value(VT_R4, double(1.401298e-45f)), "1.401298E-45" },
        { value(VT_R4, double(1.5e-7f)), "1.5E-07" },
        { value(VT_R4, double(3.4e38f)), "3.4E+38" },
        { value(VT_R4, double(0.1f)), "0.1" },
        { value(VT_R8, 1e20), "1E+20" },
        { value(VT_R8, -2.5), "-2.5" },
        { value(VT_CY, 0, -15000), "-1.5" },
        { value(VT_DATE, 2.5), "1/1/1900 12:00:00 PM" },
        { value(VT_DATE, 36526), "1/1/2000" },
        // A damaged date is no day of the calendar: the number itself.
        { value(VT_DATE, 1e300), "1E+300" },
        { value(VT_DATE, -1e19), "-1E+19" },
        { value(VT_DATE, 2958466), "2958466" },
        { value(VT_DATE, std::numeric_limits<double>::quiet_NaN()), "NaN" },
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(v.text(), text) << v.r;
}

TEST(TypeLibReader, SltgLibrariesFailWithTheirFormatNamed)
{
    const std::string path = fixture("sltg.tlb");
    try {
        TypeLibrary::Load(path);
        ADD_FAILURE() << "loaded";
    } catch (const UnsupportedFormatError& e) {
        EXPECT_EQ(
            std::string(e.what()), "Error loading type library " + path + ": unsupported type library format (SLTG)");
    }
    // The same inside a program file, as older controls carry it.
    std::string control = bytesOf("quvres32.dll");
    const size_t magic = control.find("MSFT");
    ASSERT_NE(magic, std::string::npos);
    control.replace(magic, 4, "SLTG");
    EXPECT_THROW(TypeLibrary::FromBytes(control, "control.ocx"), UnsupportedFormatError);
}

// A script that asks for one type after another must not parse the file each
// time; a file that changed is read again.
TEST(TypeLibReader, LoadedLibrariesAreKeptUntilTheirFileChanges)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "typelib-cache";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "lib.tlb").string();
    fs::copy_file(fixture("quvfix.tlb"), path);

    auto first = TypeLibrary::Load(path);
    EXPECT_EQ(TypeLibrary::Load(path), first);
    EXPECT_NE(TypeLibrary::Load(fixture("quvres.dll")), TypeLibrary::Load(fixture("quvres.dll") + "\\2"));

    // Same bytes, a new modification time.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    auto touched = TypeLibrary::Load(path);
    EXPECT_NE(touched, first);
    EXPECT_EQ(touched->name, "QuvFix");

    fs::copy_file(fixture("quvdisp.tlb"), path, fs::copy_options::overwrite_existing);
    EXPECT_EQ(TypeLibrary::Load(path)->name, "QuvDisp");

    // The least recently used library goes first.
    auto kept = TypeLibrary::Load(path);
    for (const char* other : { "quvfix.tlb", "quvdisp.tlb", "quvbase.tlb", "quvcp.tlb" })
        TypeLibrary::Load(fixture(other));
    EXPECT_NE(TypeLibrary::Load(path), kept);
    fs::remove_all(dir);
}
