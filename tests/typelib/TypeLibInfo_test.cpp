#include "platform/typelib/TypeLibInfo.h"

#include <gtest/gtest.h>

using namespace typelib;

namespace {

std::string fixture(const std::string& name)
{
    return std::string(TYPELIB_FIXTURES) + name;
}

std::string describe(const std::vector<SearchItem>& items)
{
    std::string s;
    for (const SearchItem& i : items)
        s += i.name + ":" + std::to_string(uint32_t(i.searchData) >> 24) + "/" + std::to_string(i.invokeKinds) + " ";
    return s;
}

int32_t dataOf(const std::vector<SearchItem>& items, const std::string& name)
{
    for (const SearchItem& i : items)
        if (i.name == name)
            return i.searchData;
    throw std::runtime_error("not found: " + name);
}

} // namespace

TEST(TypeLibInfo, SearchFindsTypesByKindWithTheirNumbers)
{
    TypeLibInfo fix = TypeLibInfo::Open(fixture("quvfix.tlb"));
    // The class's default interface comes with the class; the other one stands alone.
    EXPECT_EQ(describe(fix.searchTypes(111, true)),
        "PenColor:4/0 Point:32/0 Handle32:64/0 IShape:1/0 Limits:4/0 Native:8/0 Drawing:1/0 ");
    EXPECT_EQ(describe(fix.searchTypes(tliStConstants, true)), "PenColor:4/0 Limits:4/0 ");
    const auto all = fix.searchTypes(111, true);
    EXPECT_EQ(dataOf(all, "Drawing") & 0xFFFF, 7);
    EXPECT_EQ(fix.typeInfoByNumber(dataOf(all, "Limits") & 0xFFFF).name, "Limits");

    fix.setDefaultSearchCodes(tliStRecords);
    EXPECT_EQ(describe(fix.searchTypes(tliStDefault, true)), "Point:32/0 ");

    TypeLibInfo disp = TypeLibInfo::Open(fixture("quvdisp.tlb"));
    EXPECT_EQ(describe(disp.searchTypes(111, true)), "DocEvents:2/0 Hidden:1/0 Document:1/0 ");
    disp.setTypeFilter(512, 0, true);
    EXPECT_EQ(describe(disp.searchTypes(111, true)), "DocEvents:2/0 Document:1/0 ");
    EXPECT_EQ(disp.coClassNames(), std::vector<std::string> { "Document" });
}

TEST(TypeLibInfo, MembersGroupPropertiesAndHonourTheFilters)
{
    TypeLibInfo fix = TypeLibInfo::Open(fixture("quvfix.tlb"));
    const auto types = fix.searchTypes(111, true);
    EXPECT_EQ(describe(fix.members(dataOf(types, "Drawing"), true)),
        "Width:1/6 Caption:1/6 DrawLine:1/1 Length:1/1 Secret:1/1 Join:1/1 MoveTo:1/1 Fill:1/1 Handle:1/1 Clone:1/1 ");
    EXPECT_EQ(describe(fix.members(dataOf(types, "Limits"), true)), "Seven:4/32 Full:4/32 Minus:4/32 ");
    EXPECT_EQ(describe(fix.members(dataOf(types, "Point"), true)), "x:32/6 y:32/6 ");
    EXPECT_EQ(describe(fix.members(dataOf(types, "Native"), true)), "Beep:8/1 ResetAll:8/1 ");
    EXPECT_EQ(describe(fix.members(dataOf(types, "Handle32"), true)), "");

    TypeLibInfo disp = TypeLibInfo::Open(fixture("quvdisp.tlb"));
    const auto dtypes = disp.searchTypes(111, true);
    // Events are event functions; a dispatch property is read and written.
    EXPECT_EQ(describe(disp.members(dataOf(dtypes, "DocEvents"), true)), "Saved:2/16 Closing:2/16 ");
    EXPECT_EQ(describe(disp.members(dataOf(dtypes, "Document"), true)),
        "Name:1/1 Reset:1/1 Visible:1/6 Internal:1/1 Title:1/6 ");
    disp.setMemberFilters(1025, 1152);
    EXPECT_EQ(describe(disp.members(dataOf(dtypes, "Document"), true)), "Name:1/1 Reset:1/1 Visible:1/6 Title:1/6 ");
}

TEST(TypeLibInfo, MemberInformationAndTypeDescriptions)
{
    TypeLibInfo fix = TypeLibInfo::Open(fixture("quvfix.tlb"));
    const int32_t drawing = dataOf(fix.searchTypes(111, true), "Drawing");

    // A property read and written: the read is the one described.
    MemberInfo width = fix.memberInfo(drawing, 6, -1, "width");
    EXPECT_EQ(width.name, "Width");
    EXPECT_EQ(width.descKind, DESCKIND_FUNCDESC);
    EXPECT_EQ(width.returnType.varType(), VT_I4);
    EXPECT_EQ(width.helpString, "Pen width");

    MemberInfo draw = fix.memberInfo(drawing, 1, -1, "DrawLine");
    ASSERT_EQ(draw.params.size(), 5u);
    EXPECT_TRUE(draw.params[2].optional);
    EXPECT_TRUE(draw.params[2].hasDefault);
    EXPECT_EQ(draw.params[2].type.sampleTypeName(), "String");
    EXPECT_EQ(draw.params[4].type.varType(), 0);
    EXPECT_EQ(draw.params[4].type.typeInfo().info->name, "PenColor");
    EXPECT_EQ(draw.params[0].type.pointerLevel(), 0);

    MemberInfo join = fix.memberInfo(drawing, 1, -1, "Join");
    EXPECT_EQ(join.optionalCount, -1);
    EXPECT_EQ(join.params[0].type.varType(), VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(join.params[0].type.pointerLevel(), 1);
    EXPECT_EQ(join.params[0].type.sampleTypeName(), "Variant()");

    MemberInfo secret = fix.memberInfo(drawing, 1, -1, "Secret");
    EXPECT_EQ(secret.attributeMask & FUNCFLAG_FHIDDEN, FUNCFLAG_FHIDDEN);
    EXPECT_EQ(secret.returnType.varType(), VT_VOID);

    MemberInfo clone = fix.memberInfo(drawing, 1, -1, "Clone");
    EXPECT_EQ(clone.returnType.pointerLevel(), 1);
    EXPECT_EQ(clone.returnType.typeInfo().info->name, "IPen");
    EXPECT_FALSE(clone.returnType.isExternalType());

    MemberInfo handle = fix.memberInfo(drawing, 1, -1, "Handle");
    TypeRef alias = handle.returnType.typeInfo();
    EXPECT_EQ(alias.info->kind, TypeKind::Alias);
    EXPECT_THROW(ResolvedAliasType(alias), TypeLibError);

    MemberInfo minus = fix.memberInfo(dataOf(fix.searchTypes(4, true), "Limits"), 32, -1, "Minus");
    EXPECT_EQ(minus.descKind, DESCKIND_VARDESC);
    ASSERT_TRUE(minus.value);
    EXPECT_EQ(minus.value->i, -1);

    EXPECT_THROW(fix.memberInfo(drawing, 1, -1, "NoSuchMember"), TypeLibError);
    EXPECT_THROW(fix.memberInfo(int32_t(0x01000000 | 999), 1, -1, "Width"), TypeLibError);
}

TEST(TypeLibInfo, IntrinsicTypeNames)
{
    const std::pair<int, const char*> names[] = { { VT_I4, "Long" }, { VT_BSTR, "String" }, { VT_BOOL, "Boolean" },
        { VT_I2, "Integer" }, { VT_R8, "Double" }, { VT_R4, "Single" }, { VT_CY, "Currency" }, { VT_DATE, "Date" },
        { VT_DISPATCH, "Object" }, { VT_VARIANT, "Variant" }, { VT_UI1, "Byte" }, { VT_ERROR, "Error" },
        { VT_UNKNOWN, "Unknown" }, { VT_ARRAY | VT_I4, "Long()" } };
    for (const auto& [vt, name] : names)
        EXPECT_EQ(IntrinsicTypeName(vt), name) << vt;
}
