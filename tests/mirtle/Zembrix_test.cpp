#include "mirtle/Zembrix.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace mirtle;
using typelib::TypeLibError;

namespace {

std::string fixture(const std::string& name)
{
    return std::string(TYPELIB_FIXTURES) + name;
}

} // namespace

TEST(Zembrix, GetAllListsEveryKindAsDeclarations)
{
    const std::vector<std::string> expected = {
        "Const pcBlack = 0\t\t",
        "Const pcRed = 1\t\t",
        "Const pcWhite = 255 (&HFF)\t\t",
        "Property x As Long\t\t",
        "Property y As Long\t\t",
        "Sub Area(Area As Double)\t\t",
        "Sub Grow(ByVal factor As Single, ByVal pen As IPen)\t\t",
        "Const Seven = 7\t\t",
        "Const Full = 255 (&HFF)\t\t",
        "Const Minus = -1 (&HFFFFFFFF)\t\t",
        "Function Beep(ByVal frequency As Long, ByVal duration As Long) As Long\tBeeps\t",
        "Sub ResetAll\t\t",
        "Property Width As Long\tPen width\t",
        "Property Caption As String\t\t",
        "Sub DrawLine(ByVal x1 As Long, ByVal y1 As Long, [ByVal label As String = \"abc\"], [ByVal weight As Long], "
        "[ByVal color As PenColor = pcWhite])\tDraws a line\t",
        "Function Length(ByVal scale As Double) As Double\t\t",
        "Sub Secret\t\t(undocumented)",
        "Function Join(parts() As Variant) As String\t\t",
        "Sub MoveTo(where As Point, ByVal target As Object, [ByVal extra])\t\t",
        "Function Fill(ByVal values() As Long) As Boolean\t\t",
        "Function Handle As Handle32\t\t",
        "Function Clone As IPen\t\t",
    };
    EXPECT_EQ(ListMembers(fixture("quvfix.tlb"), 111, "", ""), expected);
}

TEST(Zembrix, EachListingKeepsItsKindOnly)
{
    for (const char* file : { "quvfix.tlb", "quvdisp.tlb", "quvres.dll" }) {
        for (const ListingMethod& m : kListingMethods) {
            SCOPED_TRACE(std::string(file) + " " + m.name);
            const std::string keyword = m.code == 4 ? "Const " : std::string(m.prefix);
            for (const std::string& line : ListMembers(fixture(file), m.code, m.prefix, "")) {
                EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
                EXPECT_EQ(line.rfind(keyword, 0), 0u) << line;
            }
        }
    }
    EXPECT_EQ(ListMembers(fixture("quvfix.tlb"), 1, "Function", "").size(), 5u);
    EXPECT_EQ(ListMembers(fixture("quvfix.tlb"), 1, "Property", "").size(), 2u);
    EXPECT_EQ(ListMembers(fixture("quvfix.tlb"), 8, "", ""),
        (std::vector<std::string> {
            "Function Beep(ByVal frequency As Long, ByVal duration As Long) As Long\tBeeps\t", "Sub ResetAll\t\t" }));
    // Events are subs or functions by their results.
    EXPECT_EQ(ListMembers(fixture("quvdisp.tlb"), 2, "", ""),
        (std::vector<std::string> {
            "Sub Saved(ByVal path As String)\t\t", "Function Closing(ByVal reason As Long) As Boolean\t\t" }));
    // Restricted types and members are left out.
    const auto all = ListMembers(fixture("quvdisp.tlb"), 111, "", "");
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                  [](const std::string& l) { return l.find("Poke") != l.npos || l.find("Internal") != l.npos; }),
        0);
}

TEST(Zembrix, ObjectNameSelectsOneTypeWhateverItsCase)
{
    EXPECT_EQ(ListMembers(fixture("quvfix.tlb"), 4, "", "LIMITS"),
        (std::vector<std::string> {
            "Const Seven = 7\t\t", "Const Full = 255 (&HFF)\t\t", "Const Minus = -1 (&HFFFFFFFF)\t\t" }));
    EXPECT_EQ(ListMembers(fixture("quvfix.tlb"), 111, "Property", "drawing"),
        (std::vector<std::string> { "Property Width As Long\tPen width\t", "Property Caption As String\t\t" }));
    EXPECT_TRUE(ListMembers(fixture("quvfix.tlb"), 111, "", "NoSuchType").empty());
}

TEST(Zembrix, FilesWithoutALibraryFailListingsButGiveEmptyNameLists)
{
    for (const std::string& module : { fixture("quvfix.idl"), fixture("missing.tlb"), std::string() }) {
        SCOPED_TRACE(module);
        try {
            ListMembers(module, 4, "", "");
            ADD_FAILURE() << "listed";
        } catch (const TypeLibError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Error loading type library", 0), 0u) << e.what();
        }
        EXPECT_TRUE(GetCoClasses(module).empty());
        EXPECT_TRUE(GetToplevel(module).empty());
    }
    EXPECT_EQ(GetCoClasses(fixture("quvfix.tlb")), std::vector<std::string> { "Drawing" });
    EXPECT_EQ(GetToplevel(fixture("quvdisp.tlb")), (std::vector<std::string> { "DocEvents", "Document" }));
}

TEST(Zembrix, SearchCodeIsTheTopByteUnsigned)
{
    const std::pair<int32_t, int> cases[] = { { 0x04000005, 4 }, { 0x6F00FFFF, 111 }, { 0, 0 },
        { int32_t(0x80000001), 128 }, { int32_t(0xFF00FFFF), 255 }, { int32_t(0xA0000000), 160 } };
    for (const auto& [datum, code] : cases)
        EXPECT_EQ(SearchCodeOf(datum), code) << datum;
}

TEST(Zembrix, DefaultValueTexts)
{
    using typelib::Variant;
    auto v = [](uint16_t vt, int64_t i, double r = 0, std::string s = {}) {
        Variant x;
        x.vt = vt;
        x.i = i;
        x.r = r;
        x.s = std::move(s);
        return x;
    };
    const std::pair<Variant, const char*> intrinsic[] = {
        { v(typelib::VT_BSTR, 0, 0, "abc"), "\"abc\"" },
        { v(typelib::VT_BSTR, 0), "" },
        { v(typelib::VT_BOOL, -1), "True" },
        { v(typelib::VT_BOOL, 0), "False" },
        { v(typelib::VT_DATE, 0, 0), "" },
        { v(typelib::VT_DATE, 0, 2.5), "#1/1/1900 12:00:00 PM#" },
        { v(typelib::VT_DATE, 0, 1e300), "#1E+300#" },
        { v(typelib::VT_R4, 0, double(1.5e-7f)), "1.5E-07" },
        { v(typelib::VT_I4, 0), "" },
        { v(typelib::VT_I4, -7), "-7" },
        { v(typelib::VT_R8, 0, 1.5), "1.5" },
        { v(typelib::VT_R8, 0, 0), "" },
    };
    for (const auto& [value, text] : intrinsic)
        EXPECT_EQ(FormatDefaultValue(value, nullptr), text);

    auto lib = typelib::TypeLibrary::Load(fixture("quvfix.tlb"));
    const typelib::TypeRef penColor { lib, &lib->types[0], false }, point { lib, &lib->types[1], false },
        handle { lib, &lib->types[2], false };
    EXPECT_EQ(FormatDefaultValue(v(typelib::VT_I4, 255), &penColor), "pcWhite");
    EXPECT_EQ(FormatDefaultValue(v(typelib::VT_I2, 1), &penColor), "pcRed");
    EXPECT_EQ(FormatDefaultValue(v(typelib::VT_I4, 7), &penColor), "");
    EXPECT_EQ(FormatDefaultValue(v(typelib::VT_I4, 0), &point), "");
    EXPECT_EQ(FormatDefaultValue(v(typelib::VT_I4, 5), &handle), "");
}

// A variable argument list whose last parameter is optional: built in memory,
// since the IDL compiler at hand refuses to write one.
TEST(Zembrix, OptionalParameterOfAVariableArgumentList)
{
    auto lib = std::make_shared<typelib::TypeLibrary>();
    lib->name = "Mem";
    typelib::TypeInfo t;
    t.kind = typelib::TypeKind::Interface;
    t.name = "IMem";
    typelib::FuncDesc f;
    f.name = "Printf";
    f.optionalCount = -1;
    f.result.vt = typelib::VT_VOID;
    typelib::Param format { "format", {}, typelib::PARAMFLAG_FIN, std::nullopt };
    format.type.vt = typelib::VT_BSTR;
    typelib::Param rest { "rest", {}, typelib::PARAMFLAG_FIN | typelib::PARAMFLAG_FOPT, std::nullopt };
    rest.type.vt = typelib::VT_SAFEARRAY;
    rest.type.inner = std::make_shared<typelib::TypeDesc>(typelib::TypeDesc { typelib::VT_VARIANT, nullptr, {}, -1 });
    f.params = { format, rest };
    t.funcs.push_back(f);
    lib->types.push_back(t);
    typelib::TypeLibInfo info(lib);
    EXPECT_EQ(FormatDeclaration(info, 0x01000000, 1, -1, "printf"),
        "Sub Printf(ByVal format As String, [ParamArray ByVal rest() As Variant])\t\t");
}

// The platform shows a dual interface's inherited functions as its own, in
// dispatch form; the plain base itself keeps its virtual-table form.
TEST(Zembrix, DualInterfaceListsInheritedMembersInDispatchForm)
{
    EXPECT_EQ(ListMembers(fixture("quvbase.tlb"), 1, "", "IDerived"),
        (std::vector<std::string> { "Property Kind As Long\t\t",
            "Function Measure(ByVal scale As Double) As String\t\t", "Property Name As String\t\t" }));
    EXPECT_EQ(ListMembers(fixture("quvbase.tlb"), 1, "", "IBase"),
        (std::vector<std::string> {
            "Property Kind(Kind As Long)\t\t", "Sub Measure(ByVal scale As Double, text As String)\t\t" }));
}

TEST(Zembrix, SltgLibraryIsAnErrorEvenWhereMissingLibrariesAreNot)
{
    const std::string sltg = fixture("sltg.tlb");
    for (const auto& list : { &GetCoClasses, &GetToplevel }) {
        try {
            list(sltg);
            ADD_FAILURE() << "listed";
        } catch (const TypeLibError& e) {
            EXPECT_NE(std::string(e.what()).find("unsupported type library format (SLTG)"), std::string::npos);
        }
    }
    EXPECT_THROW(ListMembers(sltg, 111, "", ""), TypeLibError);
}
