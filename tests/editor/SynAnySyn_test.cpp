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

TSynAnySyn loaded(const std::string& file)
{
    TSynAnySyn syn;
    syn.LoadFromText(file);
    return syn;
}

struct LexCase {
    const char* line;
    const char* kinds;
};

void expectKinds(const TSynAnySyn& syn, std::initializer_list<LexCase> cases)
{
    for (const LexCase& c : cases)
        EXPECT_EQ(kindsOf(syn, c.line), c.kinds) << c.line;
}

TEST(SynAnySyn, SingleQuotesAreASecondStringForm)
{
    const std::string php = "[CommentStyle]\nc=true\ncpp=true\nhash=true\n[Switches]\ndollarvariables=true\n"
                            "[Keywords]\nECHO\nFOR\n[String Delimiter]\nDouble Quotes=true\n";
    // Without the key, as ever: one delimiter, and the words between single quotes are code.
    expectKinds(loaded(php),
        {
            { "echo 'Thanks for us';", "kkkkwyiiiiiiwkkkwiiyy" },
            { "'#' \"a\"", "ycccccc" },
        });
    expectKinds(loaded(php + "Single Quotes=true\n"),
        {
            { "echo 'Thanks for us';", "kkkkwsssssssssssssssy" }, { "'#' \"a\"", "ssswsss" },
            { "\"it's\" 'say \"for\" // $x'", "sssssswsssssssssssssssss" },
            { "'a\\' for", "sssswkkk" }, // no escapes without their key
            { "'a", "ss" }, // an open string ends with its line
        });
    expectKinds(loaded(php + "Single Quotes=true\nBackslash Escapes=true\n"),
        {
            { "'it\\'s for' $x", "ssssssssssswvv" },
            { "\"\\\"\" for", "sssswkkk" },
            { "'a\\", "sss" },
        });
    expectKinds(loaded("[Keywords]\nFOR\n[String Delimiter]\nDouble Quotes=false\nSingle Quotes=true\n"),
        { { "'for' \"for\"", "ssssswykkky" } });

    // In a page, quotes delimit attribute values; between the tags they are
    // the reader's apostrophes and quotation marks.
    const TSynAnySyn html
        = loaded("[Switches]\nmarkup=true\n[Keywords]\nA\nTITLE\n[String Delimiter]\nDouble Quotes=true\nSingle "
                 "Quotes=true\n");
    expectKinds(html,
        {
            { "<a title='x'>don't</a>", "ykwkkkkkysssyiiiyiyyky" },
            { "<a title=\"it's\">\"No\"</a>", "ykwkkkkkyssssssyyiiyyyky" },
        });
}

TEST(SynAnySyn, RegularExpressionLiterals)
{
    const std::string js = "[CommentStyle]\nc=true\ncpp=true\n[Keywords]\nRETURN\n[String Delimiter]\n"
                           "Double Quotes=true\nSingle Quotes=true\nBackslash Escapes=true\n";
    // Without the switch a quote in a pattern opens a string to the line's end.
    expectKinds(loaded(js),
        { { "a=/'/g;b//c",
            "iyysssssss"
            "s" } });
    expectKinds(loaded(js + "[Switches]\nregexliterals=true\n"),
        {
            { "a=/'/g;b//c", "iyssssyiccc" },
            { "x=/\\/\\*/;y", "iyssssssyi" },
            { "f(/[/]\"/)", "iyssssssy" },
            { "return /x/i.t", "kkkkkkwssssyi" },
            { "s='//';t=/a/", "iyssssyiysss" },
            // Division: after an operand, a closing bracket, or without an end on the line.
            { "a/b/c", "iyiyi" },
            { "(a)/2/b", "yiyynyi" },
            { "a=/b", "iyyi" },
            { "/*c*/ /x/", "cccccwsss" },
        });
}

TEST(SynAnySyn, HexColoursAreOneToken)
{
    const std::string css = "[CommentStyle]\nc=true\n[Keywords]\nCOLOR\n";
    expectKinds(loaded(css), { { "color:#6610f2;x:#fff}", "kkkkkyynnnnnnyiyyiiiy" } });
    expectKinds(loaded(css + "[Switches]\nhexcolors=true\n"),
        {
            { "color:#6610f2;x:#fff}", "kkkkkynnnnnnnyiynnnny" },
            { "a:#12345678 #abcd", "iynnnnnnnnnwnnnnn" },
            // Ids of other lengths or with other characters stay a symbol and a name.
            { "#main,#abc.x,#fff-a,#12345{", "yiiiiyyiiiyiyyiiiiiyynnnnny" },
        });
}

TEST(SynAnySyn, CDataSectionsAreText)
{
    const TSynAnySyn xml = loaded("[Switches]\nmarkup=true\nentity=true\n[CommentStyle]\nhtml=true\n");
    EXPECT_EQ(kindsOf(xml, "<d><![CDATA[<p>a &amp;]]></d>"),
        "yoy"
        "yyyyyyyyy"
        "ssssssssss"
        "yyy"
        "yyoy");
    int state = 0;
    EXPECT_EQ(kindsOf(xml, "<d><![CDATA[<b>", state), "yoyyyyyyyyyysss");
    EXPECT_EQ(kindsOf(xml, "x</b>-->", state), "ssssssss") << "the section goes on on the next line";
    EXPECT_EQ(kindsOf(xml, "]]><e/>", state), "yyyyoyy");
    EXPECT_EQ(kindsOf(loaded("[Keywords]\nCDATA\n"), "<![CDATA[x]]>"), "yyykkkkkyiyyy") << "only in markup";
}

TEST(SynAnySyn, TheDefaultHighlightersKnowTheirLanguages)
{
    struct Case {
        const char* highlighter;
        const char* line;
        std::string kinds;
    };
    const std::string s27(27, 's');
    const Case cases[] = {
        { "php", "echo 'Thanks for contacting us.';", "kkkkw" + s27 + "y" },
        { "php", "$a = 'it\\'s' . $b;", "vvwyw" + std::string(7, 's') + "wywvvy" },
        { "javascript", "a=/'/g;b//c", "iyssssyiccc" },
        { "javascript", "s='\"'+\"'\"", "iysssysss" },
        { "css", "a{color:#e83e8c;content:'\\''}", "oykkkkkynnnnnnnykkkkkkkyssssy" },
        { "python", "x = 'for' # c", "iwywssssswcc" + std::string(1, 'c') },
        { "sql", "'it''s' \"x\"", "ssssssswsss" },
        { "html", "<a title='x'>don't</a>", "ykwkkkkkysssyiiiyiyyky" },
        { "xml", "<d><![CDATA[<p>]]></d>", "yoy" + std::string(9, 'y') + "sss" + "yyy" + "yyoy" },
        { "xsl", "<x a='1'/>", "yowoysssyy" },
    };
    for (const Case& c : cases) {
        TSynAnySyn syn;
        syn.LoadFromFile(std::string(QUORVEL_DATA_DIR) + "/highlighters/" + c.highlighter + ".ini");
        EXPECT_EQ(kindsOf(syn, c.line), c.kinds) << c.highlighter << ": " << c.line;
    }
}

// The outer highlighter's kinds in small letters, the inner one's in capitals,
// the second inner one's as digits from "0", markers as "!".
std::string stylesOf(const TSynMultiSyn& multi, const std::string& line, int& state)
{
    std::vector<std::uint8_t> styles(line.size());
    state = multi.lexLine(line.data(), line.size(), state, styles.data());
    std::string out;
    for (auto s : styles)
        out += s == TSynMultiSyn::kMarkerStyle    ? '!'
            : s >= TSynMultiSyn::kSecondInnerBase ? char('0' + s - TSynMultiSyn::kSecondInnerBase)
            : s >= TSynMultiSyn::kInnerBase       ? char(std::toupper(kLetters[s - TSynMultiSyn::kInnerBase]))
                                                  : kLetters[s];
    return out;
}

TEST(SynMultiSyn, InnerHighlighterBetweenMarkers)
{
    TSynAnySyn outer, inner;
    outer.LoadFromText("[Switches]\nmarkup=true\n[Keywords]\nP\n");
    inner.LoadFromText("[Keywords]\nDIM\n");
    TSynMultiSyn multi(outer, inner);
    multi.setScheme("<%", "%>");
    ASSERT_TRUE(multi.hasScheme());
    auto lex = [&](const std::string& line, int& state) { return stylesOf(multi, line, state); };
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

TEST(SynMultiSyn, ASecondInnerHighlighter)
{
    TSynAnySyn outer, script, style;
    outer.LoadFromText("[Switches]\nmarkup=true\n[Keywords]\nP\n");
    script.LoadFromText("[CommentStyle]\nc=true\n[Keywords]\nVAR\n");
    style.LoadFromText("[Switches]\nhexcolors=true\n[Keywords]\nCOLOR\n");
    TSynMultiSyn multi(outer, script, style);
    multi.setScheme("<script>", "</script>");
    multi.setSecondScheme("<style>", "</style>");
    ASSERT_TRUE(multi.hasSecondScheme());
    int state = 0;
    // Each inner part is coloured by its own highlighter, whichever comes first,
    // and a comment left open in one is not carried into the other.
    EXPECT_EQ(stylesOf(multi, "<style>p{color:#fff}</style><script>var /*</script><p>", state),
        "!!!!!!!"
        "1822222855558"
        "!!!!!!!!"
        "!!!!!!!!"
        "KKKWCC"
        "!!!!!!!!!"
        "yky");
    EXPECT_EQ(stylesOf(multi, "<style>p</style><script>*/</script><style>", state),
        "!!!!!!!1!!!!!!!!!!!!!!!!CC!!!!!!!!!!!!!!!!")
        << "each inner highlighter keeps its own state";
    EXPECT_EQ(stylesOf(multi, "color", state), "22222") << "the second inner part runs on";
    EXPECT_EQ(multi.highlighterOf(TSynMultiSyn::kSecondInnerBase + TSynAnySyn::Key), &style);
    EXPECT_TRUE(TSynMultiSyn::isCommentOrString(TSynMultiSyn::kSecondInnerBase + TSynAnySyn::String));

    // Setting the first scheme alone drops the second; a second pattern that
    // does not compile leaves the first scheme working.
    multi.setScheme("<script>", "</script>");
    EXPECT_FALSE(multi.hasSecondScheme());
    multi.setSecondScheme("(", "</style>");
    EXPECT_TRUE(multi.hasScheme());
    EXPECT_FALSE(multi.hasSecondScheme());
    state = 0;
    EXPECT_EQ(stylesOf(multi, "<style>var", state), "yoooooyiii");
}

} // namespace
