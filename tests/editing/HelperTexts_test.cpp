/*
 * Checks the helpertexts functions that derive editing text from a line and a caret column, and
 * the default completion and proposal lists kept under the data directory. Columns and character
 * numbers count from 1: column N puts the caret in front of the Nth character, so column size+1 is
 * the end of the line. In "Response", column 5 stands after "Resp". The data tests load the list
 * files with vopStrings::LoadLines and check their shape through WordBeforeCaret, ProposalName,
 * ProposalMembers and MembersFor.
 */
#include "base/vopStrings.h"
#include "editing/HelperTexts.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace helpertexts;

TEST(HelperTexts, WordBeforeCaretIsLettersOnly)
{
    struct Case {
        const char* line;
        int column;
        const char* word;
    };
    // Only the letters directly left of the caret count. In "a_b" at 4 the underscore stops the
    // word, leaving "b". "abc" has its end at column 4, so column 6 lies past it and gives
    // nothing.
    const Case cases[] = {
        { "x = sql", 8, "sql" },
        { "rs1", 4, "" }, // a digit ends the word, and stands in front of the caret
        { "a_b", 4, "b" },
        { "Response", 5, "Resp" },
        { "abc", 6, "" }, // beyond the end of the line
        { "", 1, "" },
        { "abc ", 5, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordBeforeCaret(c.line, c.column), c.word) << c.line << " at " << c.column;
}

TEST(HelperTexts, ClosingTagAfterAnOpeningTagOnly)
{
    struct Case {
        const char* line;
        int column;
        const char* closing;
    };
    // A closing tag comes only when the character just left of the caret is the ">" of an opening
    // tag. In the first line that ">" is character 24, so column 25 follows it, and the name runs
    // from the "<" up to the first blank: "td".
    const Case cases[] = {
        { "  <td class=\"x\" width=3>", 25, "</td>" },
        { "<br>", 5, "</br>" },
        { "<TABLE>x", 8, "</TABLE>" },
        { "<p>text", 8, "" }, // after a character other than ">"
        { "<p>", 3, "" }, // the caret in front of the ">"
        { "a > b", 4, "" }, // no "<" before the caret
        { "x> <b>", 3, "" }, // the first "<" lies after the caret
        { "</td>", 6, "" }, // after a closing tag
        { "<!-- note -->", 14, "" },
        { "<% x %>", 8, "" },
        { "<br/>", 6, "" },
        { "<>", 3, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClosingTagAt(c.line, c.column), c.closing) << c.line;
}

TEST(HelperTexts, ToggleQuotesTurnsThePairAtTheCaret)
{
    // Column 9 is the double quote after "href=" (characters "<", "a", blank, "h", "r", "e", "f",
    // "=" come first), so that quote and its partner become single quotes.
    EXPECT_EQ(ToggledQuotes("<a href=\"x y\">", 9), "<a href='x y'>");
    EXPECT_EQ(ToggledQuotes("<a href='x'>", 9), "<a href=\"x\">");
    // Column 5 is the opening quote, and its partner is the last quote, so the apostrophe in
    // between is neither a partner nor changed.
    EXPECT_EQ(ToggledQuotes("s = \"it's\"", 5), "s = 'it's'") << "the text between stays";
    // Column 8 is the "=", not a quote, so there is nothing to toggle.
    EXPECT_FALSE(ToggledQuotes("<a href=\"x\">", 8)) << "not on a quote";
    EXPECT_FALSE(ToggledQuotes("<a href=\"x>", 9)) << "no partner";
    EXPECT_FALSE(ToggledQuotes("", 1));
    EXPECT_FALSE(ToggledQuotes("\"", 3));
}

TEST(HelperTexts, IndentOutdentAndAlign)
{
    // Indenting puts two blanks in front of the line and keeps the tab that was already there.
    EXPECT_EQ(IndentedLine("\tx"), "  \tx");
    // Outdenting takes off two leading blanks; a single blank or a tab is left alone, as the next
    // two checks show.
    EXPECT_EQ(OutdentedLine("   x"), " x");
    EXPECT_EQ(OutdentedLine(" x"), " x") << "one blank stays";
    EXPECT_EQ(OutdentedLine("\tx"), "\tx");
    using V = std::vector<std::string>;
    // Every line gets the leading blanks of the first line after its own leading blanks and tabs
    // are removed; an empty line gets them too.
    EXPECT_EQ(AlignedLeft({ "    a", "\tb", "c", "" }), (V { "    a", "    b", "    c", "    " }));
    EXPECT_EQ(AlignedLeft({ "\t a", "      b" }), (V { "  a", "  b" })) << "a tab counts as one blank";
}

TEST(HelperTexts, TagAroundTheSelection)
{
    using Span = std::pair<std::size_t, std::size_t>;
    // The expected pairs fit the last "<" at or before the start and the first ">" at or after the
    // end. At 5 these are the "<" of "<p>" (1) and the ">" of "<b class=x>" (18), even though the
    // two belong to different tags.
    const std::string text = "<p>one <b class=x>two</b></p>";
    // Character numbers from 1; the pair is the "<" and the ">".
    EXPECT_EQ(TagAround(text, 10, 10), Span(8, 18)) << "caret in a tag name";
    EXPECT_EQ(TagAround(text, 5, 5), Span(1, 18)) << "caret in text";
    // From 22, the first ">" is the one that ends "</b>", at 25.
    EXPECT_EQ(TagAround(text, 20, 22), Span(8, 25)) << "a selection";
    // Both of these cases lack one side: the first has no "<" before the caret, the second no ">"
    // after it.
    EXPECT_FALSE(TagAround("no tags > here", 3, 3));
    EXPECT_FALSE(TagAround("<a", 3, 3));
}

TEST(HelperTexts, CopyFromAboveTakesAWordAndItsBlank)
{
    // Each call takes the next word of the line above plus its following blank from the column
    // where typing stands: 1 gives "one ", 5 gives "two ", 9 gives "three". Three calls rebuild
    // the line.
    const std::string above = "one two three";
    std::string typed;
    for (int i = 0; i < 3; ++i)
        typed += TextFromAbove(above, int(typed.size()) + 1);
    EXPECT_EQ(typed, above);
    // Column 3 is the end of "ab", so there is nothing left to copy; columns past the end give
    // nothing as well.
    EXPECT_EQ(TextFromAbove("ab", 3), "");
    EXPECT_EQ(TextFromAbove("ab", 9), "");
}

TEST(HelperTexts, SortIgnoresLetterCaseAndKeepsBytes)
{
    // The lines are sorted without regard to letter case under an English locale; the empty line
    // sorts first.
    std::vector<std::string> lines = { "beta", "Alpha", "", "gamma", "alpha2", "B\xFF" };
    SortLinesNoCase(lines, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Alpha");
    EXPECT_EQ(lines[2], "alpha2");
    EXPECT_EQ(lines[5], "gamma");
    // The line that holds a byte above 127 must come back byte for byte. Its place relative to
    // "beta" is left open, so either order passes.
    EXPECT_TRUE((lines[3] == "beta" && lines[4] == "B\xFF") || (lines[3] == "B\xFF" && lines[4] == "beta"))
        << "the bytes of a line come back unchanged";
}

TEST(HelperTexts, DateAndTimeTexts)
{
    // The date is day-month-year with the month name taken from the locale, zero-padded days, and
    // a trailing blank.
    EXPECT_EQ(DateText(QDate(2024, 12, 9), QLocale(QLocale::English, QLocale::UnitedKingdom)), "09-Dec-2024 ");
    EXPECT_EQ(DateText(QDate(2024, 3, 1), QLocale(QLocale::German, QLocale::Germany)), "01-M\xC3\xA4rz-2024 ");
    // The time is on a 24-hour clock with each field zero-padded to two digits, followed by a
    // blank.
    EXPECT_EQ(TimeText(QTime(14, 5, 9)), "14:05:09 ");
    EXPECT_EQ(TimeText(QTime(0, 0, 0)), "00:00:00 ");
}

TEST(HelperTexts, MembersComeFromTheObjectOrItsFirstAlias)
{
    // A proposal line is a name, "=", and comma-separated members; a quoted member may hold
    // blanks. "noequals" has no "=" and so yields no members.
    const std::vector<std::string> proposals
        = { "Response=Write,End, \"Add Header\"", "Server=CreateObject", "response=Ignored", "noequals" };
    using V = std::vector<std::string>;
    // The object name matches its line without regard to case. The first matching line wins, so
    // the later "response=Ignored" is never used.
    EXPECT_EQ(MembersFor("RESPONSE", proposals, {}), (V { "Write", "End", "Add Header" }));
    // "rs" is not itself a proposal, so its first alias, "server", is looked up and matches
    // "Server=CreateObject"; the second alias is not consulted.
    EXPECT_EQ(MembersFor("rs", proposals, { "rs=server", "rs=Response" }), V { "CreateObject" });
    // An alias that names no proposal gives no result rather than an empty list.
    EXPECT_FALSE(MembersFor("rs", proposals, { "rs=nothing" }));
    EXPECT_FALSE(MembersFor("noequals", proposals, {}));
    // An empty name finds nothing, even with an alias whose left side is empty.
    EXPECT_FALSE(MembersFor("", proposals, { "=Response" }));
}

} // namespace

namespace data {

// Reads a list file from the "user" folder under QUORVEL_DATA_DIR, one string per line.
std::vector<std::string> lines(const std::string& name)
{
    return vopStrings::LoadLines(std::string(QUORVEL_DATA_DIR) + "/user/" + name);
}

// What a new user starts with: every keyword can be typed as one token and
// has a template marking where the caret goes; every object has members.
TEST(DefaultLists, TemplatesAndProposalsAreWellFormed)
{
    // A template file lists a keyword line followed by body lines that begin with "=". Exactly one
    // "|" across the body marks where the caret goes.
    for (const char* ext : { "html", "htm", "asp", "vbs", "js" }) {
        const std::vector<std::string> templates = lines(std::string("complete_") + ext + ".txt");
        ASSERT_FALSE(templates.empty()) << ext;
        std::size_t keywords = 0;
        for (std::size_t i = 0; i < templates.size(); ++i) {
            const std::string& line = templates[i];
            // Empty lines and body lines are skipped here; each remaining line starts a template.
            if (line.empty() || line.front() == '=')
                continue;
            ++keywords;
            // A keyword must be a single token: no blank, tab, bracket, parenthesis or dot.
            EXPECT_EQ(line.find_first_of(" \t()[]."), std::string::npos) << ext << ": " << line;
            std::size_t marks = 0, body = 0;
            // The body runs until the first line that does not start with "=", and the marks are
            // counted over all of it.
            for (std::size_t j = i + 1; j < templates.size() && templates[j].starts_with("="); ++j, ++body)
                marks += std::size_t(std::count(templates[j].begin(), templates[j].end(), '|'));
            EXPECT_GT(body, 0u) << ext << ": " << line;
            EXPECT_EQ(marks, 1u) << ext << ": " << line;
        }
        // Each extension must offer at least five keywords.
        EXPECT_GE(keywords, 5u) << ext;

        const std::vector<std::string> proposals = lines(std::string("propose_") + ext + ".txt");
        ASSERT_FALSE(proposals.empty()) << ext;
        for (const std::string& line : proposals) {
            // WordBeforeCaret at the end of the name returns only the trailing run of letters, so
            // it equals the whole name only when the name is made of letters alone.
            EXPECT_EQ(WordBeforeCaret(ProposalName(line), int(ProposalName(line).size()) + 1), ProposalName(line))
                << "a name of letters only: " << line;
            EXPECT_FALSE(ProposalMembers(line).empty()) << line;
        }
    }
}

TEST(DefaultLists, ScriptsGetEveryMemberOfTheEditorObject)
{
    // The members listed for "editor" in the VBScript proposals are compared with the editor
    // object described in zaRada.txt.
    const auto members = MembersFor("editor", lines("propose_vbs.txt"), {});
    ASSERT_TRUE(members);
    std::size_t listed = 0;
    for (const std::string& line : vopStrings::LoadLines(std::string(QUORVEL_DATA_DIR) + "/models/zaRada.txt")) {
        // Only lines indented by two tabs describe a member there.
        if (!line.starts_with("\t\t"))
            continue;
        // The name starts after the two tabs and stops before "(", which is why the length is the
        // position of "(" minus 2. Without a "(", it runs to the end of the line.
        const std::string name
            = line.substr(2, line.find('(') == std::string::npos ? std::string::npos : line.find('(') - 2);
        EXPECT_NE(std::find(members->begin(), members->end(), name), members->end()) << name;
        ++listed;
    }
    // Each listed member was found above; equal counts mean the proposals hold no more members
    // than the model lists.
    EXPECT_EQ(members->size(), listed);
}

} // namespace data
