#include "platform/editor/SynAnySyn.h"
#include "platform/editor/SynMultiSyn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One letter per kind, to write expected colourings as text.
// Comment, Identifier, Key, consTant, Object, Number, White space, String, sYmbol, Entity, Variables, Dot.
const char kLetters[] = "ciktonwsyevd";

std::string kindsOf(const TSynAnySyn& syn, const std::string& line, int& state)
{
    std::vector<std::uint8_t> kinds(line.size());
    state = syn.Lex(line.data(), line.size(), state, kinds.data());
    std::string out;
    for (auto k : kinds)
        out += kLetters[k];
    return out;
}

std::string kindsOf(const TSynAnySyn& syn, const std::string& line)
{
    int state = 0;
    return kindsOf(syn, line, state);
}

TEST(SynAnySyn, FileRulesOfItsOwn)
{
    TSynAnySyn syn;
    syn.LoadFromText("[key]\r\nstyle=bold\r\nFOREGROUND=$0000FF\r\nBackground= clNavy\r\n"
                     "[switches]\r\nMarkup=True\r\nentity=TRUE\r\ndollarvariables=yes\r\nactivedot=1\r\n"
                     "[Keywords]\r\nif=ignored\r\nthen\r\nwith[bracket\r\nafter\r\n"
                     "[Constants]\r\nnone\r\n\r\nlater\r\n");
    EXPECT_EQ(syn.attributes[TSynAnySyn::Key].style, unsigned(TSynAnySyn::Bold));
    EXPECT_EQ(syn.attributes[TSynAnySyn::Key].foreground, QColor(255, 0, 0)) << "$ numbers are blue, green, red";
    EXPECT_FALSE(syn.attributes[TSynAnySyn::Key].background.isValid()) << "values are not trimmed";
    EXPECT_TRUE(syn.markup);
    EXPECT_TRUE(syn.entity);
    EXPECT_FALSE(syn.dollarVariables);
    EXPECT_FALSE(syn.activeDot);
    EXPECT_EQ(syn.keywords, (TSynAnySyn::WordSet { "IF", "THEN" }));
    EXPECT_EQ(syn.constants, (TSynAnySyn::WordSet { "NONE" }));
}

TEST(SynAnySyn, AFileChangesOnlyWhatItSets)
{
    TSynAnySyn syn;
    syn.LoadFromText("[Comment]\nStyle=italic,bold\nForeground=clGreen\n[CommentStyle]\nvb=true\n[Keywords]\nDIM\n");
    syn.LoadFromText("[Key]\nForeground=255\n[Comment]\nStyle=\n");
    EXPECT_EQ(syn.attributes[TSynAnySyn::Comment].style, unsigned(TSynAnySyn::Bold | TSynAnySyn::Italic));
    EXPECT_EQ(syn.attributes[TSynAnySyn::Comment].foreground, QColor(0, 0x80, 0));
    EXPECT_EQ(syn.attributes[TSynAnySyn::Key].foreground, QColor(255, 0, 0));
    EXPECT_FALSE(syn.comments[TSynAnySyn::Vb]) << "comment forms are switched off before reading";
    EXPECT_TRUE(syn.keywords.empty()) << "a file without keywords leaves none";
    syn.LoadFromText("[Comment]\nStyle=normal\n");
    EXPECT_EQ(syn.attributes[TSynAnySyn::Comment].style, 0u);
}

TEST(SynAnySyn, Colours)
{
    EXPECT_EQ(TSynAnySyn::ParseColor("$FF0000"), QColor(0, 0, 255));
    EXPECT_EQ(TSynAnySyn::ParseColor("clNavy"), QColor(0, 0, 0x80));
    EXPECT_EQ(TSynAnySyn::ParseColor("CLWINDOW"), QColor(255, 255, 255));
    EXPECT_EQ(TSynAnySyn::ParseColor("cornflowerblue"), QColor(100, 149, 237));
    EXPECT_EQ(TSynAnySyn::ParseColor("65280"), QColor(0, 255, 0));
    EXPECT_FALSE(TSynAnySyn::ParseColor("clNoSuchColour"));
    EXPECT_FALSE(TSynAnySyn::ParseColor("$FFFFFFFFF"));
    EXPECT_FALSE(TSynAnySyn::ParseColor("#123456"));
}

TEST(SynAnySyn, Tokens)
{
    TSynAnySyn vb;
    vb.LoadFromText("[CommentStyle]\nvb=true\n[Switches]\nactivedot=true\n[String Delimiter]\nDouble Quotes=true\n"
                    "[Keywords]\nDIM\n[Constants]\nTRUE\n[Objects]\nEDITOR\n");
    EXPECT_EQ(kindsOf(vb, "dim x = True ' note"), "kkkwiwywttttwcccccc");
    EXPECT_EQ(kindsOf(vb, "editor.Text = \"a'b\" 12"), "oooooodddddwywssssswnn");

    TSynAnySyn html;
    html.LoadFromText("[Switches]\nmarkup=true\nentity=true\n[CommentStyle]\nhtml=true\n[Keywords]\nP\nCLASS\n");
    EXPECT_EQ(kindsOf(html, "<p class='x'>p &amp; q</p>"), "ykwkkkkkysssyiweeeeewiyyky");
    int state = 0;
    EXPECT_EQ(kindsOf(html, "a <!-- b", state), "iwcccccc");
    EXPECT_EQ(kindsOf(html, "c --> <p", state), "cccccwyk") << "the comment goes on on the next line";
    EXPECT_EQ(kindsOf(html, "class>", state), "kkkkky") << "so does the tag";
    // Names the file does not list are still names inside a tag; numbers count
    // only there, not in the page's text.
    EXPECT_EQ(kindsOf(html, "<item id=2>12 km</item>"),
        "yoooowooyny"
        "iiwiiyyoooo"
        "y");

    TSynAnySyn php;
    php.LoadFromText("[CommentStyle]\nc=true\ncpp=true\n[Switches]\ndollarvariables=true\n");
    state = 0;
    EXPECT_EQ(kindsOf(php, "$a /* x", state), "vvwcccc");
    EXPECT_EQ(kindsOf(php, "*/ $b // c", state), "ccwvvwcccc");
}

TEST(SynMultiSyn, InnerHighlighterBetweenMarkers)
{
    TSynAnySyn outer, inner;
    outer.LoadFromText("[Switches]\nmarkup=true\n[Keywords]\nP\n");
    inner.LoadFromText("[Keywords]\nDIM\n");
    TSynMultiSyn multi(outer, inner);
    multi.setScheme("<%", "%>");
    ASSERT_TRUE(multi.hasScheme());
    auto lex = [&](const std::string& line, int& state) {
        std::vector<std::uint8_t> styles(line.size());
        state = multi.lexLine(line.data(), line.size(), state, styles.data());
        std::string out;
        for (auto s : styles)
            out += s == TSynMultiSyn::kMarkerStyle ? '!'
                : s >= TSynMultiSyn::kInnerBase    ? char(std::toupper(kLetters[s - TSynMultiSyn::kInnerBase]))
                                                   : kLetters[s];
        return out;
    };
    int state = 0;
    EXPECT_EQ(lex("<p><% dim x %>p", state), "yky!!WKKKWIW!!i");
    // A start without an end: the inner highlighter runs on over the next lines.
    EXPECT_EQ(lex("<% dim", state), "!!WKKK");
    EXPECT_EQ(lex("dim", state), "KKK");

    // A pattern that does not compile leaves the outer highlighter alone.
    multi.setScheme("(", "%>");
    EXPECT_FALSE(multi.hasScheme());
    EXPECT_FALSE(multi.schemeError().empty());
    state = 0;
    EXPECT_EQ(lex("<p>dim", state), "ykyiii");
    // Patterns that match nothing at all must not stall.
    multi.setScheme("x*", "y*");
    state = 0;
    EXPECT_EQ(lex("ab", state).size(), 2u);
}

} // namespace
