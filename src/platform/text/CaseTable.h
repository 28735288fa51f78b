#pragma once
// The fixed upper- and lower-case mappings of code page 1251 (ASCII and
// Cyrillic letters): case-insensitive comparisons never depend on the locale.
#include <string>
#include <string_view>
#include <vector>

namespace textcase {

unsigned char UpCase(unsigned char c);
unsigned char LowCase(unsigned char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);

// A text as its lines: a line ends at CR, LF or CR LF.
std::vector<std::string> SplitLines(std::string_view text);

} // namespace textcase
