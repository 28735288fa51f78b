#include "base/QuorvelError.h"
#include "base/vopStrings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace vopStrings;

namespace {

TEST(HtmlScan, TagAttributeReadsQuotedAndUnquotedValues)
{
    struct Case {
        const char *name, *tag, *expected;
    };
    const Case cases[] = {
        { "href", "<a href=\"page.htm\">", "page.htm" },
        { "href", "<a href = 'it''s.htm' >", "it" },
        { "HREF", "<a href=page.htm>", "page.htm" },
        { "href", "<a href=page.htm target=_top>", "page.htm" },
        { "href", "<a\r\n href=page.htm\r\n class=x>", "page.htm" },
        { "href", "<a href=\"\">", "" },
        { "href", "<a href=>", "" },
        { "href", "<a href=\"open.htm>", "" },
        { "href", "<a href=page.htm", "" },
        { "href", "<a name=x>", "" },
        { "href", "<a href>", "" },
        // The first occurrence of the name counts, wherever it stands.
        { "name", "<a class=\"names\" name=\"top\">", "top" },
        { "href", "<a title=\"href=x\" href=\"y.htm\">", "x\"" },
        { "href", "<a hre hrefx=1 href=2>", "1" },
        { "hReF", "<A HrEf=Mixed.htm>", "Mixed.htm" },
        { "href", "<a data=1 HREF", "" },
        { "data-id", "<a DATA-ID=\"7\">", "7" },
        { "", "<a =x>", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TagAttribute(c.name, c.tag), c.expected) << c.name << " in " << c.tag;
}

// A byte stands for a letter of the name exactly when the case table makes
// them the same letter: never a byte beyond ASCII, never a sign.
TEST(HtmlScan, AttributeNamesMatchTheirLettersInEitherCaseOnly)
{
    for (int letter = 'a'; letter <= 'z'; ++letter) {
        const std::string name = std::string(1, char(letter)) + "ref";
        for (int byte = 1; byte < 256; ++byte) {
            const std::string tag = "<a " + std::string(1, char(byte)) + "ref=v>";
            const bool same = UpCase(static_cast<unsigned char>(byte)) == UpCase(static_cast<unsigned char>(letter));
            EXPECT_EQ(TagAttribute(name, tag), same ? "v" : "") << name << " and byte " << byte;
        }
    }
}

TEST(HtmlScan, AnchorsAndLinksOneALineInFileOrder)
{
    const std::string html = "<html><A HREF=\"one.htm\">1</a> <a name=top>"
                             "<a href=''>empty</a><a\thref=\"tab.htm\"> <a\r\nhref=\"crlf.htm\">"
                             "<a href=two.htm>2</a><img src=\"i.gif\"><a href=\"three.htm#x\" name='end'>"
                             "<a href=\"never.htm\"";
    EXPECT_EQ(ListTagAttributes(html, "href"), "one.htm\r\ntwo.htm\r\nthree.htm#x");
    EXPECT_EQ(ListTagAttributes(html, "name"), "top\r\nend");
    EXPECT_EQ(ListTagAttributes("<p>no anchors</p>", "href"), "");

    testsupport::TempDir dir;
    dir.write("p.htm", html);
    EXPECT_EQ(ListLinkTargets(dir.file("p.htm")), "one.htm\r\ntwo.htm\r\nthree.htm#x");
    EXPECT_EQ(ListAnchorNames(dir.file("p.htm")), "top\r\nend");
    EXPECT_THROW(ListLinkTargets(dir.file("none.htm")), QuorvelError);
    EXPECT_THROW(ListAnchorNames(""), QuorvelError);
}

TEST(HtmlScan, AnchorsAreFoundWhereverTheyStand)
{
    // The scan looks at many places at once: an anchor at each offset, among
    // other tags and near the text's end, is found once.
    for (std::size_t offset = 0; offset < 40; ++offset) {
        for (const char* filler : { "x", "<b>", "<ab>", "<A" }) {
            std::string html;
            while (html.size() < offset)
                html += filler;
            html.resize(offset);
            html += offset % 2 ? "<A HREF=u.htm>" : "<a href=u.htm>";
            for (const std::size_t tail : { 0, 1, 17 }) {
                const std::string text = html + std::string(tail, '<');
                EXPECT_EQ(ListTagAttributes(text, "href"), "u.htm") << text;
                EXPECT_EQ(ListTagAttributes(text + text, "href"), "u.htm\r\nu.htm") << text;
            }
        }
    }
    EXPECT_EQ(ListTagAttributes("<a", "href"), "");
    EXPECT_EQ(ListTagAttributes("<a>", "href"), "");
}

TEST(HtmlScan, TagNames)
{
    EXPECT_EQ(FirstTagName("text <td class=x>cell</td>"), "td");
    EXPECT_EQ(FirstTagName("<br>"), "br");
    EXPECT_EQ(FirstTagName("no tag"), "");
    EXPECT_EQ(FirstTagName("<open but not closed"), "");
    EXPECT_EQ(FirstTagName("> <"), "");

    EXPECT_EQ(UpperTagNames("<td class=x>a cell</td>\r\n<br>"), "<TD class=x>a cell</TD>\r\n<BR>");
    EXPECT_EQ(LowerTagNames("<TD CLASS=X>A Cell</TD><\xC0\xC1 \xC0>"), "<td CLASS=X>A Cell</td><\xE0\xE1 \xC0>");
    // A line break does not end a name; text after ">" keeps its case.
    EXPECT_EQ(UpperTagNames("<a\r\nhref=x>link"), "<A\r\nHREF=X>link");
    EXPECT_EQ(UpperTagNames("x <y and y> z"), "x <Y and y> z") << "any \"<\" opens a tag";
}

TEST(HtmlScan, TagNamesLeaveCodeAndCommentsAlone)
{
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    const Case cases[] = {
        { "<script>if (a<b) x = \"<p>\";</script><p>", "<SCRIPT>if (a<b) x = \"<p>\";</SCRIPT><P>",
            "<script>if (a<b) x = \"<p>\";</script><p>" },
        { "<Style type=x>li<a {}</STYLE>", "<STYLE type=x>li<a {}</STYLE>", "<style type=x>li<a {}</style>" },
        { "<SCRIPT\r\nsrc=x>a<B</script>", "<SCRIPT\r\nSRC=X>a<B</SCRIPT>", "<script\r\nsrc=x>a<B</script>" },
        { "<!-- <b>keep</B> --><b>x</b>", "<!-- <b>keep</B> --><B>x</B>", "<!-- <b>keep</B> --><b>x</b>" },
        { "<% If a<b Then %><i>", "<% If a<b Then %><I>", "<% If a<b Then %><i>" },
        { "<?php if ($a<$b) ?><i>", "<?php if ($a<$b) ?><I>", "<?php if ($a<$b) ?><i>" },
        { "<script src=x.js /><p>", "<SCRIPT src=x.js /><P>", "<script src=x.js /><p>" },
        { "<script>a<b", "<SCRIPT>a<b", "<script>a<b" },
        { "<!-- open <b>", "<!-- open <b>", "<!-- open <b>" },
        { "<scripts>a<b>", "<SCRIPTS>a<B>", "<scripts>a<b>" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpperTagNames(c.text), c.upper) << c.text;
        EXPECT_EQ(LowerTagNames(c.text), c.lower) << c.text;
    }
}

TEST(HtmlScan, WebColours)
{
    EXPECT_EQ(WebColorToColor("#0000FF"), 0xFF0000u) << "blue is the highest byte";
    EXPECT_EQ(WebColorToColor("#FF0000"), 0x0000FFu);
    EXPECT_EQ(WebColorToColor("#123456"), 0x563412u);
    EXPECT_EQ(WebColorToColor("#abcdef"), 0xEFCDABu);
    for (const char* bad : { "0000FF", "#0000F", "#0000FFF", "#00G0FF", "", "#", "x123456", "#-12345" })
        EXPECT_EQ(WebColorToColor(bad), 0u) << bad;

    EXPECT_EQ(ColorToWebColor(0x563412), "#123456");
    EXPECT_EQ(ColorToWebColor(0x0000FF), "#FF0000");
    EXPECT_EQ(ColorToWebColor(0), "#000000");
    EXPECT_EQ(ColorToWebColor(0xFFFFFF), "#FFFFFF");
    for (TColor c : { 0x000000u, 0x010203u, 0xABCDEFu, 0x7F80FEu })
        EXPECT_EQ(WebColorToColor(ColorToWebColor(c)), c);
}

TEST(HtmlScan, NameAndValueParts)
{
    EXPECT_EQ(NamePart("Home=%\\site=x"), "Home");
    EXPECT_EQ(ValuePart("Home=%\\site=x"), "%\\site=x");
    EXPECT_EQ(NamePart("no equals"), "no equals");
    EXPECT_EQ(ValuePart("no equals"), "no equals");
    EXPECT_EQ(NamePart("=v"), "");
    EXPECT_EQ(ValuePart("n="), "");
}

const std::string page = "<p><zip1>Hallo</zip1> <zip2>Welt</zip2></p>\r\n";

TEST(ZipBlocks, WorkedExampleExtractAndMergeInAnyOrder)
{
    EXPECT_EQ(ExtractZipBlocks(page), "<zip1>Hallo</zip1>\r\n<zip2>Welt</zip2>\r\n");
    const std::string english = "<zip2>World</zip2>\r\n<zip1>Hello</zip1>\r\n";
    EXPECT_EQ(MergeZipBlocks(page, english), "<p><zip1>Hello</zip1> <zip2>World</zip2></p>\r\n");
    EXPECT_EQ(MergeZipBlocks(page, ExtractZipBlocks(page)), page);
}

TEST(ZipBlocks, ExtractStopsAtTheFirstUnbalancedTag)
{
    struct Case {
        const char *text, *expected;
    };
    const Case cases[] = {
        { "no blocks", "" },
        { "<ZIP1>a</Zip1>", "<ZIP1>a</Zip1>\r\n" },
        { "<zip1>outer <zip2>inner</zip2></zip1><zip3>c</zip3>",
            "<zip1>outer <zip2>inner</zip2></zip1>\r\n<zip3>c</zip3>\r\n" },
        { "<zip12 lang=en>x</zip12 lang=en>", "<zip12 lang=en>x</zip12 lang=en>\r\n" },
        { "<zip1>a</zip1><zip2>open <zip3>c</zip3>", "<zip1>a</zip1>\r\n" },
        { "<zip1>a</zip1><zip2 no end", "<zip1>a</zip1>\r\n" },
        { "<zip1></zip1>", "<zip1></zip1>\r\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractZipBlocks(c.text), c.expected) << c.text;
}

TEST(ZipBlocks, MergeKeepsTheTargetsTagsAndSkipsWhatItLacks)
{
    struct Case {
        const char *name, *target, *zipper, *expected;
    };
    const Case cases[] = {
        { "capital zipper tags", "<zip1>old</zip1>", "<ZIP1>new</ZIP1>\r\n", "<zip1>new</zip1>" },
        { "stray closing tag first", "</zip1> <zip1>old</zip1>", "<zip1>new</zip1>", "</zip1> <zip1>new</zip1>" },
        { "second like-named block wins", "<zip1>old</zip1>", "<zip1>a</zip1><zip1>b</zip1>", "<zip1>b</zip1>" },
        { "first like-named target block", "<zip1>1</zip1><zip1>2</zip1>", "<zip1>n</zip1>",
            "<zip1>n</zip1><zip1>2</zip1>" },
        { "empty zipper", "<zip1>old</zip1>", "", "<zip1>old</zip1>" },
        { "block missing from target", "<zip1>old</zip1>", "<zip9>x</zip9><zip1>new</zip1>", "<zip1>new</zip1>" },
        { "target block without closing tag", "<zip1>old", "<zip1>new</zip1>", "<zip1>old" },
        { "text outside zipper blocks ignored", "<zip2>b</zip2>", "note\r\n<zip2>B</zip2>\r\nmore", "<zip2>B</zip2>" },
        { "zip1 is not zip12", "<zip12>a</zip12><zip1>b</zip1>", "<zip1>new</zip1>",
            "<zip12>a</zip12><zip1>new</zip1>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MergeZipBlocks(c.target, c.zipper), c.expected) << c.name;
}

TEST(ZipBlocks, NextZipTagFollowsTheHighestNumber)
{
    struct Case {
        const char *text, *expected;
    };
    const Case cases[] = {
        { "", "<zip1>" },
        { "<zip0>a</zip0><zip-4>", "<zip1>" },
        { "<zip1>a</zip1> <zip5>b</zip5>", "<zip6>" },
        { "<zip2>a</zip2> <Zip7>b</Zip7>", "<zip8>" },
        { "<zip>", "<zip2>" },
        { "<zip12 lang=en>", "<zip2>" },
        { "<zip9> <zip3>", "<zip10>" },
        { "<zip4", "<zip1>" },
        { "<zip99999999999999999999>", "<zip2>" },
        { "<zip2147483647>", "<zip2147483648>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextZipTag(c.text), c.expected) << c.text;
    EXPECT_EQ(ZipClosingTag("<zip12 lang=en>"), "</zip12 lang=en>");
}

} // namespace
