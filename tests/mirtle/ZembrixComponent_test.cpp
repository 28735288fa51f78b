// libmirtle.so as scripts meet it: created by its ProgID, called by name.
#include "platform/automation/Creation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace automation;

namespace {

std::string fixture(const std::string& name)
{
    return std::string(TYPELIB_FIXTURES) + name;
}

Ref<Dispatch> newZembrix()
{
    ::setenv("QUORVEL_COMPONENT_PATH", MIRTLE_DIR, 1);
    return createObject("mirtle.ZEMBRIX");
}

Variant call(Dispatch& d, const char* name, std::vector<Variant> args)
{
    std::vector<Variant*> ptrs;
    for (Variant& a : args)
        ptrs.push_back(&a);
    Variant result;
    d.invoke(d.getIdOfName(name), InvokeKind::Method, Args(ptrs), &result);
    return result;
}

std::vector<std::string> texts(const Variant& v)
{
    EXPECT_TRUE(v.isObject());
    auto* c = dynamic_cast<Collection*>(v.asObject());
    if (!c)
        return {};
    std::vector<std::string> out;
    for (size_t k = 0; k < c->size(); ++k)
        out.push_back(c->at(k).toString());
    return out;
}

} // namespace

TEST(ZembrixComponent, CreatedByProgIdWithTheDesignedDispatchIdentifiers)
{
    Ref<Dispatch> z = newZembrix();
    ASSERT_TRUE(z);
    const std::pair<const char*, DispId> ids[] = { { "GetConstants", 0x60030000 }, { "getfunctions", 0x60030001 },
        { "GetDeclarations", 0x60030002 }, { "GetRecords", 0x60030003 }, { "GetSubs", 0x60030004 },
        { "GetProperties", 0x60030005 }, { "GetEvents", 0x60030006 }, { "GetAll", 0x60030007 },
        { "GetAlias", 0x60030008 }, { "GetCoClasses", 0x60030009 }, { "GetToplevel", 0x6003000A },
        { "About", 0x60030013 }, { "Nothing", kDispIdUnknown } };
    for (const auto& [name, id] : ids)
        EXPECT_EQ(z->getIdOfName(name), id) << name;
}

TEST(ZembrixComponent, ListingsAreNewCollectionsAndFailuresAreErrors)
{
    Ref<Dispatch> z = newZembrix();
    const Variant first = call(*z, "GetConstants", { Variant::str(fixture("quvfix.tlb")), Variant::str("limits") });
    const Variant second = call(*z, "GetConstants", { Variant::str(fixture("quvfix.tlb")), Variant::str("limits") });
    EXPECT_NE(first.asObject(), second.asObject());
    EXPECT_EQ(texts(first),
        (std::vector<std::string> {
            "Const Seven = 7\t\t", "Const Full = 255 (&HFF)\t\t", "Const Minus = -1 (&HFFFFFFFF)\t\t" }));
    EXPECT_EQ(texts(call(*z, "GetAll", { Variant::str(fixture("quvfix.tlb")) })).size(), 22u);
    EXPECT_TRUE(texts(call(*z, "GetCoClasses", { Variant::str(fixture("quvfix.idl")) })).empty());
    EXPECT_TRUE(texts(call(*z, "GetToplevel", { Variant::str("") })).empty());
    try {
        call(*z, "GetConstants", { Variant::str(fixture("quvfix.idl")) });
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(e.description.find("Error loading type library"), std::string::npos) << e.description;
    }
    EXPECT_THROW(call(*z, "GetAll", {}), Error);
    try {
        call(*z, "GetCoClasses", { Variant::str(fixture("sltg.tlb")) });
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(e.description.find("unsupported type library format (SLTG)"), std::string::npos) << e.description;
    }
}

TEST(ZembrixComponent, AScriptListsTheMembersOfALibrary)
{
    const std::string script = ::testing::TempDir() + "zembrix_members.vbs";
    {
        std::ofstream out(script, std::ios::binary);
        out << "Set z = CreateObject(\"Mirtle.Zembrix\")\r\n" // ProgIDs ignore case
            << "For Each line In z.GetDeclarations(\"" << fixture("quvres.dll") << "\")\r\n"
            << "  WScript.Echo Split(line, vbTab)(0)\r\n"
            << "Next\r\n"
            << "z.About\r\n";
    }
    const std::string command = std::string("\"") + QUORVEL_VBS + "\" \"" + script + "\" 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 512> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe))
        output.append(buf.data(), n);
    EXPECT_EQ(::pclose(pipe), 0) << output;
    EXPECT_NE(output.find("Function Beep(ByVal frequency As Long, ByVal duration As Long) As Long\nSub ResetAll\n"),
        std::string::npos)
        << output;
    EXPECT_NE(output.find("mirtle 109.0"), std::string::npos) << output;
    std::remove(script.c_str());
}
