#include "base/QuorvelError.h"
#include "filetools/ZipperCommands.h"
#include "support/ScriptedUserDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zipper;

namespace {

const std::string page = "<p><zip1>Hallo</zip1> <zip2>Welt</zip2></p>\r\n";

class Zipper : public ::testing::Test {
protected:
    testsupport::TempDir site;
    testsupport::ScriptedUserDialogs dialogs;
    TZipperCommands commands { dialogs };
    std::string index = site.file("index.htm");
};

TEST_F(Zipper, FileNamesBesideThePage)
{
    EXPECT_EQ(ZipperFileName("/site/index.htm"), "/site/index.htmzip");
    EXPECT_EQ(EnglishZipperName("/site/index.htm"), "/site/eng_index.htmzip");
    EXPECT_EQ(EnglishPageName("/site/index.htm"), "/site/eng_index.htm");
    EXPECT_EQ(EnglishPageName("index.htm"), "eng_index.htm");
}

TEST_F(Zipper, WorkedExampleIntoAnEnglishPage)
{
    site.write("index.htm", page);
    EXPECT_TRUE(commands.CreateZIPPER(index));
    EXPECT_EQ(site.read("index.htmzip"), "<zip1>Hallo</zip1>\r\n<zip2>Welt</zip2>\r\n");
    EXPECT_EQ(commands.ExtractZIPs(index), site.read("index.htmzip"));

    site.write("eng_index.htmzip", "<zip2>World</zip2>\r\n<zip1>Hello</zip1>\r\n");
    EXPECT_TRUE(commands.CreateEngVersion(index));
    EXPECT_EQ(site.read("eng_index.htm"), "<p><zip1>Hello</zip1> <zip2>World</zip2></p>\r\n");
    EXPECT_EQ(site.read("index.htm"), page);
}

TEST_F(Zipper, OverwritingAsksFirstAndNoKeepsTheFile)
{
    site.write("index.htm", page);
    site.write("index.htmzip", "mine");
    site.write("eng_index.htmzip", "<zip1>Hello</zip1>");
    site.write("eng_index.htm", "edited by hand");

    dialogs.expectConfirm("Do you want to overwrite the existing " + index + "zip?", DialogAnswer::No);
    EXPECT_FALSE(commands.CreateZIPPER(index));
    EXPECT_EQ(site.read("index.htmzip"), "mine");
    dialogs.expectConfirm("Overwrite existing " + site.file("eng_index.htm") + "?", DialogAnswer::No);
    EXPECT_FALSE(commands.CreateEngVersion(index));
    EXPECT_EQ(site.read("eng_index.htm"), "edited by hand");

    dialogs.expectConfirm("Do you want to overwrite the existing", DialogAnswer::Yes);
    EXPECT_TRUE(commands.CreateZIPPER(index));
    EXPECT_EQ(site.read("index.htmzip"), "<zip1>Hallo</zip1>\r\n<zip2>Welt</zip2>\r\n");
    dialogs.expectConfirm("Overwrite existing", DialogAnswer::Yes);
    EXPECT_TRUE(commands.CreateEngVersion(index));
    EXPECT_EQ(site.read("eng_index.htm"), "<p><zip1>Hello</zip1> <zip2>Welt</zip2></p>\r\n");
}

TEST_F(Zipper, UpdateFromZipperRewritesThePage)
{
    site.write("index.htm", page);
    site.write("index.htmzip", "translated:\r\n<ZIP2>Welt!</ZIP2>\r\n");
    EXPECT_TRUE(commands.UpdateFromZipper(index));
    EXPECT_EQ(site.read("index.htm"), "<p><zip1>Hallo</zip1> <zip2>Welt!</zip2></p>\r\n");

    site.write("index.htmzip", "");
    EXPECT_TRUE(commands.UpdateFromZipper(index));
    EXPECT_EQ(site.read("index.htm"), "<p><zip1>Hallo</zip1> <zip2>Welt!</zip2></p>\r\n");
}

TEST_F(Zipper, MessagesStopTheCommandsBeforeAnyWrite)
{
    site.write("README", page);
    const std::string noExtension = site.file("README");
    for (const std::string& file : { noExtension, std::string() }) {
        dialogs.expectMessage("Selected file does not have an extension");
        EXPECT_FALSE(commands.CreateZIPPER(file));
        dialogs.expectMessage("Selected file does not have an extension");
        EXPECT_FALSE(commands.UpdateFromZipper(file));
        dialogs.expectMessage("Selected file does not have an extension");
        EXPECT_FALSE(commands.CreateEngVersion(file));
    }
    site.write("index.htm", page);
    dialogs.expectMessage("The zipper file " + index + "zip does not exist");
    EXPECT_FALSE(commands.UpdateFromZipper(index));
    dialogs.expectMessage("The english zipper file " + site.file("eng_index.htmzip") + " does not exist");
    EXPECT_FALSE(commands.CreateEngVersion(index));
    EXPECT_EQ(site.read("index.htm"), page);
    EXPECT_FALSE(site.exists("README.zip") || site.exists("READMEzip") || site.exists("eng_index.htm"));
}

TEST_F(Zipper, ReadFailuresComeBeforeWrites)
{
    site.write("eng_gone.htmzip", "<zip1>x</zip1>");
    try {
        commands.CreateEngVersion(site.file("gone.htm"));
        FAIL() << "a missing page cannot be merged";
    } catch (const QuorvelError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + site.file("gone.htm"));
    }
    EXPECT_FALSE(site.exists("eng_gone.htm"));
    EXPECT_THROW(commands.CreateZIPPER(site.file("gone.htm")), QuorvelError);
    EXPECT_FALSE(site.exists("gone.htmzip"));
    EXPECT_THROW(commands.ExtractZIPs(""), QuorvelError);
}

} // namespace
