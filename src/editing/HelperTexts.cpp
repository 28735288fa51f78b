/*
 * Works out, on plain byte strings, the texts that the HTML and typing helpers insert or change:
 * the word and closing tag before a column, swapped quotes, indentation steps, tag bounds, text
 * copied from the line above, case-blind sorting, date and time stamps and member proposals.
 * Columns go through indexOfColumn, which maps a column counted from 1 to a byte index and refuses
 * columns before the line or more than one past its end. Searches over whole texts go to
 * vopStrings, whose positions are used as counts from 1, with 0 taken as nothing found. MembersFor
 * looks a word up among the proposal lines and falls back to one step through the alias lines.
 */
#include "editing/HelperTexts.h"

#include "base/vopStrings.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace helpertexts {

namespace {

// The step that IndentedLine adds and OutdentedLine removes.
constexpr std::string_view kIndent = "  ";

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isBlankOrControl(char c)
{
    // Compared unsigned, so bytes from 0x80 up (UTF-8 lead and continuation bytes) are not blanks,
    // while tabs and every other control byte are.
    return static_cast<unsigned char>(c) <= ' ';
}

std::size_t leadingBlanks(std::string_view line)
{
    std::size_t n = 0;
    while (n < line.size() && isBlankOrControl(line[n]))
        ++n;
    return n;
}

// The byte index in front of which column `column` stands, when it lies inside
// the line or right after its end.
std::optional<std::size_t> indexOfColumn(std::string_view line, int column)
{
    // On "abc" columns 1 to 4 pass, and column 4 is the index right after the last byte; column 0
    // or 5 gives nothing.
    if (column < 1 || std::size_t(column - 1) > line.size())
        return std::nullopt;
    return std::size_t(column - 1);
}

// A tag whose closing tag makes sense: it names an element and is not closed
// already. "</td>", "<!-- -->", "<!DOCTYPE>", "<?xml ?>", "<% %>" and "<br/>" are not.
bool takesClosingTag(std::string_view tag, std::string_view name)
{
    // The first-letter test drops names that FirstTagName takes from "</", "<!", "<?" or "<%"
    // tags.
    return !name.empty() && isAsciiLetter(name.front()) && !tag.ends_with("/>");
}

} // namespace

std::string WordBeforeCaret(std::string_view line, int column)
{
    const auto end = indexOfColumn(line, column);
    if (!end)
        return {};
    // Walks back over letters only: on "foo bar" column 8 gives end 7 and start 4, so "bar"; on
    // "h1" column 3 the digit stops the walk at once and the word is empty.
    std::size_t start = *end;
    while (start > 0 && isAsciiLetter(line[start - 1]))
        --start;
    return std::string(line.substr(start, *end - start));
}

std::string ClosingTagAt(std::string_view line, int column)
{
    const auto caret = indexOfColumn(line, column);
    const std::size_t firstOpen = line.find('<');
    // Once these hold, the byte before the caret is '>' and some '<' lies before it, so close is
    // at least 1 and close - 1 cannot wrap.
    if (!caret || *caret == 0 || firstOpen == std::string_view::npos || firstOpen >= *caret || line[*caret - 1] != '>')
        return {};
    const std::size_t close = *caret - 1;
    const std::size_t open = line.rfind('<', close - 1);
    if (open == std::string_view::npos)
        return {};
    // For "<td class=x>" at column 13: caret 12, close 11, open 0, so the tag is the whole text,
    // its name is "td" and the result is "</td>".
    const std::string_view tag = line.substr(open, close - open + 1);
    const std::string name = vopStrings::FirstTagName(tag);
    if (!takesClosingTag(tag, name))
        return {};
    return "</" + name + ">";
}

std::optional<std::string> ToggledQuotes(std::string_view line, int column)
{
    const auto at = indexOfColumn(line, column);
    // A column right after the line's end has no byte to test.
    if (!at || *at >= line.size())
        return std::nullopt;
    const char quote = line[*at];
    if (quote != '"' && quote != '\'')
        return std::nullopt;
    // The partner is searched only after the quote: on a="x" column 3 gives at 2 and partner 4, so
    // the result is a='x'; at column 5 no like quote follows and nothing is returned.
    const std::size_t partner = line.find(quote, *at + 1);
    if (partner == std::string_view::npos)
        return std::nullopt;
    const char other = quote == '"' ? '\'' : '"';
    std::string toggled(line);
    toggled[*at] = toggled[partner] = other;
    return toggled;
}

std::string IndentedLine(std::string_view line)
{
    return std::string(kIndent) + std::string(line);
}

std::string OutdentedLine(std::string_view line)
{
    // Only two leading spaces are taken; a line starting with one space or a tab comes back
    // unchanged.
    return std::string(line.starts_with(kIndent) ? line.substr(kIndent.size()) : line);
}

std::vector<std::string> AlignedLeft(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return {};
    // Every blank or control byte of the first line's lead turns into one space, and each line
    // loses its own lead before it gets this one.
    const std::string indentation(leadingBlanks(lines.front()), ' ');
    std::vector<std::string> aligned;
    aligned.reserve(lines.size());
    for (const std::string& line : lines)
        aligned.push_back(indentation + line.substr(leadingBlanks(line)));
    return aligned;
}

std::optional<std::pair<std::size_t, std::size_t>> TagAround(
    std::string_view text, std::size_t selStart, std::size_t selEnd)
{
    const std::size_t open = vopStrings::FindLastBefore("<", text, selStart);
    const std::size_t close = vopStrings::FindFromNoCase(">", text, selEnd);
    // An unmatched "<" before the start or ">" after the end gives no tag.
    if (open == 0 || close == 0)
        return std::nullopt;
    return std::pair { open, close };
}

std::string TextFromAbove(std::string_view above, int column)
{
    // A column below 1 counts as 1; from is a character number counted from 1.
    const auto from = std::size_t(std::max(column, 1));
    if (from > above.size())
        return {};
    const std::size_t blank = vopStrings::FindFrom(" ", above, from);
    const std::size_t to = blank == 0 ? above.size() : blank;
    // With FindFrom's position counted from 1, "ab cd" at column 1 gives blank 3, so the
    // characters 1 to 3, "ab " with its blank; with no blank after the column the rest of the line
    // is taken.
    return std::string(above.substr(from - 1, to - from + 1));
}

void SortLinesNoCase(std::vector<std::string>& lines, const QLocale& locale)
{
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One key a line, and the lines' bytes moved unchanged into their new order.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(lines.size());
    for (const std::string& line : lines)
        // Folded first: without a language (the C locale) the collator compares
        // code points whatever it is told about letter case.
        keys.push_back(collator.sortKey(QString::fromUtf8(line.data(), qsizetype(line.size())).toCaseFolded()));
    std::vector<std::size_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    // Sorting indices with a stable sort keeps lines whose keys are equal in their input order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(lines[i]));
    lines = std::move(sorted);
}

std::string DateText(const QDate& date, const QLocale& locale)
{
    const QString month = locale.monthName(date.month(), QLocale::ShortFormat);
    // Day and year are zero-padded to 2 and 4 digits, so 5 March 987 gives "05-Mar-0987 ";
    // toStdString hands a localised month name on as UTF-8.
    return QStringLiteral("%1-%2-%3 ")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(month)
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .toStdString();
}

std::string TimeText(const QTime& time)
{
    // HH is the 24-hour clock.
    return time.toString(QStringLiteral("HH:mm:ss ")).toStdString();
}

std::string ProposalName(std::string_view line)
{
    // The first "=" splits the line: "a=b=c" has name "a" and value "b=c"; a line without "=" has
    // an empty name.
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string() : std::string(line.substr(0, eq));
}

std::string_view ProposalValue(std::string_view line)
{
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

std::vector<std::string> ProposalMembers(std::string_view line)
{
    return vopStrings::SplitCommaText(ProposalValue(line));
}

std::optional<std::size_t> LineNamed(std::string_view name, const std::vector<std::string>& lines)
{
    // An empty word would otherwise meet every line without "=".
    if (name.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (vopStrings::SameText(ProposalName(lines[i]), name))
            return i;
    return std::nullopt;
}

std::optional<std::vector<std::string>> MembersFor(
    std::string_view word, const std::vector<std::string>& proposals, const std::vector<std::string>& aliases)
{
    auto line = LineNamed(word, proposals);
    if (!line) {
        // The alias is followed one step only: with "doc=document" among the aliases and
        // "document=open,close" among the proposals, "doc" gives "open" and "close", but an alias
        // naming another alias finds nothing.
        if (const auto alias = LineNamed(word, aliases))
            line = LineNamed(ProposalValue(aliases[*alias]), proposals);
    }
    if (!line)
        return std::nullopt;
    return ProposalMembers(proposals[*line]);
}

} // namespace helpertexts
