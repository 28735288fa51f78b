#include "base/IniFile32.h"
#include "base/QuorvelError.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class IniFile32Test : public ::testing::Test {
protected:
    std::string path() const { return dir.file("t.ini"); }
    void given(const std::string& text) const { dir.write("t.ini", text); }
    std::string onDisk() const { return dir.read("t.ini"); }
    testsupport::TempDir dir;
};

TEST_F(IniFile32Test, MissingFileReadsDefaultsAndFirstWriteMakesThreeLines)
{
    TIniFile32 ini(path());
    EXPECT_EQ(ini.ReadString("A", "k", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("A", "k", 7), 7);
    std::vector<std::string> sections { "stale" };
    ini.ReadSections(&sections);
    EXPECT_TRUE(sections.empty());
    EXPECT_FALSE(dir.exists("t.ini"));
    ini.WriteString("A", "k", "v");
    EXPECT_EQ(onDisk(), "\r\n[A]\r\nk=v\r\n");
}

TEST_F(IniFile32Test, SectionsIgnoreCaseKeysDoNot)
{
    given("[settings]\nFontSize=9\n");
    TIniFile32 ini(path());
    EXPECT_EQ(ini.ReadString("Settings", "FontSize", ""), "9");
    EXPECT_EQ(ini.ReadString("Settings", "fontsize", "none"), "none");
    ini.WriteString("Settings", "fontsize", "13");
    EXPECT_EQ(onDisk(), "[settings]\r\nFontSize=9\r\nfontsize=13\r\n");
}

TEST_F(IniFile32Test, IndentedHeaderEndsSectionButIsNotFound)
{
    given("[A]\r\nk=1\r\n  [Settings]\r\nx=2\r\n");
    TIniFile32 ini(path());
    EXPECT_EQ(ini.ReadString("A", "x", "none"), "none");
    EXPECT_EQ(ini.ReadString("Settings", "x", "none"), "none");
    ini.WriteString("Settings", "x", "3");
    EXPECT_EQ(onDisk(), "[A]\r\nk=1\r\n  [Settings]\r\nx=2\r\n\r\n[Settings]\r\nx=3\r\n");
}

TEST_F(IniFile32Test, KeyLinesAreTrimmedAndOnlyTheFirstCounts)
{
    given("lead=ignored\r\n[A]\r\n   \r\n  k  =  v w  \r\nempty=\r\nk=second\r\n");
    TIniFile32 ini(path());
    EXPECT_EQ(ini.ReadString("A", "k", ""), "v w");
    EXPECT_EQ(ini.ReadString("A", "empty", "def"), "def");
    EXPECT_EQ(ini.ReadString("A", "lead", "def"), "def");
    ini.WriteString("A", "k", "new");
    EXPECT_EQ(onDisk(), "lead=ignored\r\n[A]\r\n   \r\nk=new\r\nempty=\r\nk=second\r\n");
}

TEST_F(IniFile32Test, NewKeyGoesDirectlyBeforeTheNextHeader)
{
    given("[A]\r\nk=1\r\n\r\n[B]\r\n");
    TIniFile32 ini(path());
    ini.WriteString("A", "n", "2");
    EXPECT_EQ(onDisk(), "[A]\r\nk=1\r\n\r\nn=2\r\n[B]\r\n");
    // An empty key only makes sure the section exists, but still rewrites.
    ini.WriteString("C", "", "x");
    EXPECT_EQ(onDisk(), "[A]\r\nk=1\r\n\r\nn=2\r\n[B]\r\n\r\n[C]\r\n");
}

TEST_F(IniFile32Test, IntegersAndFlags)
{
    struct Case {
        const char* value;
        std::int32_t expected;
    };
    const Case cases[] = {
        { "0x1F", 31 },
        { "$1f", 31 },
        { "31", 31 },
        { "x1F", 31 },
        { "+5", 5 },
        { "-2147483648", INT32_MIN },
        { "$FFFFFFFF", -1 },
        { "1F", -99 },
        { "3.5", -99 },
        { "2147483648", -99 },
        { "$100000000", -99 },
        { "0x", -99 },
        { "$", -99 },
        { "-", -99 },
        { "True", -99 },
        { "-$1", -99 },
    };
    std::string text = "[N]\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        text += "k" + std::to_string(i) + "=" + cases[i].value + "\r\n";
    text += "empty=\r\nb2=2\r\nbm=-1\r\nb0=0\r\nyes=yes\r\n";
    given(text);
    TIniFile32 ini(path());
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.ReadInteger("N", "k" + std::to_string(i), -99), cases[i].expected) << cases[i].value;
    EXPECT_EQ(ini.ReadInteger("N", "empty", -99), -99);
    EXPECT_TRUE(ini.ReadBool("N", "b2", false));
    EXPECT_TRUE(ini.ReadBool("N", "bm", false));
    EXPECT_FALSE(ini.ReadBool("N", "b0", true));
    EXPECT_TRUE(ini.ReadBool("N", "yes", true));
    EXPECT_FALSE(ini.ReadBool("N", "yes", false));
    ini.WriteInteger("N", "w", -42);
    ini.WriteBool("N", "f", true);
    EXPECT_EQ(TIniFile32(path()).ReadString("N", "w", ""), "-42");
    EXPECT_EQ(TIniFile32(path()).ReadString("N", "f", ""), "1");
}

TEST_F(IniFile32Test, EraseSection)
{
    given("\r\n[A]\r\na=1\r\n\r\n[B]\r\n;note\r\nb=2\r\n\r\n[C]\r\nc=3\r\n");
    TIniFile32 ini(path());
    ini.EraseSection("b");
    EXPECT_EQ(onDisk(), "\r\n[A]\r\na=1\r\n\r\n\r\n[C]\r\nc=3\r\n");

    given("[A]\r\na=1\r\n[B]\r\n");
    TIniFile32 first(path());
    first.EraseSection("A");
    EXPECT_EQ(onDisk(), "[B]\r\n");

    given("[A]\na=1\n");
    TIniFile32 untouched(path());
    untouched.EraseSection("Z");
    EXPECT_EQ(onDisk(), "[A]\na=1\n");
}

TEST_F(IniFile32Test, SectionListsAndValues)
{
    given("x=0\r\n[ One ]\r\na = 1\r\nnokey\r\n=v\r\n[Two]\r\n[One]\r\nz=9\r\n");
    TIniFile32 ini(path());
    std::vector<std::string> list;
    ini.ReadSections(&list);
    EXPECT_EQ(list, (std::vector<std::string> { "One", "Two", "One" }));
    ini.ReadSectionValues("Two", &list);
    EXPECT_TRUE(list.empty());
    // "[ One ]" is not found by name: the lookup compares the whole line.
    ini.ReadSectionValues("One", &list);
    EXPECT_EQ(list, (std::vector<std::string> { "z=9" }));
    ini.ReadSectionValues("Missing", &list);
    EXPECT_TRUE(list.empty());
    try {
        ini.ReadSections(nullptr);
        FAIL();
    } catch (const QuorvelAssertion& e) {
        EXPECT_STREQ(e.what(), "Param Strings must be assigned");
    }
    EXPECT_THROW(ini.ReadSectionValues("One", nullptr), QuorvelAssertion);
}

TEST_F(IniFile32Test, WriteSectionValuesTakesTextAroundFirstEquals)
{
    TIniFile32 ini(path());
    ini.WriteSectionValues("S", { "a=1", "skipped", "b= x=y ", "a=2" });
    EXPECT_EQ(onDisk(), "\r\n[S]\r\na=2\r\nb= x=y \r\n");
}

TEST_F(IniFile32Test, ReplaceSectionMovesItToTheEndInOneWrite)
{
    given("[A]\r\na=1\r\n[B]\r\nb=2\r\n");
    TIniFile32 ini(path());
    ini.ReplaceSection("a", { "x=9", "no value", "y = 8 " });
    EXPECT_EQ(onDisk(), "[B]\r\nb=2\r\n\r\n[a]\r\nx=9\r\ny = 8 \r\n");
    ini.ReplaceSection("B", {});
    EXPECT_EQ(onDisk(), "[a]\r\nx=9\r\ny = 8 \r\n");
    for (int again = 0; again < 2; ++again) {
        ini.ReplaceSection("a", { "x=1" });
        EXPECT_EQ(onDisk(), "\r\n[a]\r\nx=1\r\n") << "no empty lines pile up at the end";
    }

    given("[A]\r\na=1\r\n");
    TIniFile32 absent(path());
    absent.ReplaceSection("Z", {});
    EXPECT_EQ(onDisk(), "[A]\r\na=1\r\n") << "nothing to erase or write: the file is not touched";
}

TEST_F(IniFile32Test, FailedRewriteIsReportedAndKeptInMemory)
{
    TIniFile32 ini(dir.file("missing-folder/t.ini"));
    EXPECT_THROW(ini.WriteString("A", "k", "v"), QuorvelError);
    EXPECT_EQ(ini.ReadString("A", "k", ""), "v");
}

} // namespace
