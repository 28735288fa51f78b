#include "platform/typelib/TypeLib.h"
#include "platform/typelib/TypeLibInfo.h"

#include <gtest/gtest.h>

#include <fstream>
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
