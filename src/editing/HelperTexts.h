#pragma once
// The texts the HTML and typing helpers make, worked out apart from the
// editor: lines are byte strings without their break, columns count from 1
// (column c stands in front of the c-th byte of the line).
#include <QDate>
#include <QLocale>
#include <QTime>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace helpertexts {

// The ASCII letters that end right in front of the column; empty when the
// byte there is no letter or the column lies beyond the line's end.
std::string WordBeforeCaret(std::string_view line, int column);

// The closing tag for the tag that ends right in front of the column ("</td>"
// after "<td class=x>"); empty after anything else. Closing tags, comments,
// declarations, script blocks and self-closed tags get none.
std::string ClosingTagAt(std::string_view line, int column);

// The line with the quote at the column and the next like quote turned into
// the other kind; nothing when the column holds no quote or it has no partner.
std::optional<std::string> ToggledQuotes(std::string_view line, int column);

// Two blanks more, or two blanks less where the line starts with two.
std::string IndentedLine(std::string_view line);
std::string OutdentedLine(std::string_view line);
// Every line given the first line's indentation, each tab of it counted as
// one blank.
std::vector<std::string> AlignedLeft(const std::vector<std::string>& lines);

// The first and last character numbers (from 1) of the tag around a selection
// of the text given as numbers from 1: the last "<" before the start up to the
// first ">" at or after the end.
std::optional<std::pair<std::size_t, std::size_t>> TagAround(
    std::string_view text, std::size_t selStart, std::size_t selEnd);

// What "Copy From Above" takes of the line above: from the column up to and
// including the next blank, or to the end.
std::string TextFromAbove(std::string_view above, int column);

// The lines in the locale's order, letter case ignored.
void SortLinesNoCase(std::vector<std::string>& lines, const QLocale& locale);

// "09-Dec-2024 " with the locale's short month name; "14:05:09 ".
std::string DateText(const QDate& date, const QLocale& locale);
std::string TimeText(const QTime& time);

// A proposal line "object=member,member": the object's name, and its members
// split as comma text.
std::string ProposalName(std::string_view line);
// The text after the "=" of a line; empty when it has none.
std::string_view ProposalValue(std::string_view line);
std::vector<std::string> ProposalMembers(std::string_view line);
// The position of the first line named `name` (letter case ignored).
std::optional<std::size_t> LineNamed(std::string_view name, const std::vector<std::string>& lines);
// The members proposed for a word: those of the first line that names it
// (letter case ignored), or else of the first line naming the object that the
// first alias line ("alias=object") for the word names.
std::optional<std::vector<std::string>> MembersFor(
    std::string_view word, const std::vector<std::string>& proposals, const std::vector<std::string>& aliases);

} // namespace helpertexts
