#pragma once
// The program's own text and file routines. Texts are byte strings, positions
// count from 1 and 0 means "not found". Nothing here converts character sets.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vopStrings {

// The fixed upper- and lower-case mappings of code page 1251 (ASCII and
// Cyrillic letters); they do not depend on the locale.
unsigned char UpCase(unsigned char c);
unsigned char LowCase(unsigned char c);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);

std::size_t FindFrom(std::string_view sought, std::string_view text, std::size_t start);
std::size_t FindFromNoCase(std::string_view sought, std::string_view text, std::size_t start);
std::size_t FindLast(std::string_view sought, std::string_view text);
std::size_t FindLastNoCase(std::string_view sought, std::string_view text);
// The last case-insensitive occurrence that ends before `position`.
std::size_t FindLastBefore(std::string_view sought, std::string_view text, std::size_t position);

// The whole file, unchanged. Throws QuorvelError "Cannot open file <path>".
std::string ReadFileText(const std::string& path);
// Replaces the file's contents by exactly these bytes. The old contents survive a
// failed write. Throws QuorvelError "Cannot create file <path>".
void WriteFileText(const std::string& path, std::string_view text);
// The absolute path of an existing file; empty when there is no such file.
std::string LongPathOf(const std::string& path);

// A text file as its lines: a line ends at CR, LF or CR LF.
std::vector<std::string> SplitLines(std::string_view text);
// Lines joined with CR LF after every line, the last one included.
std::string JoinLines(const std::vector<std::string>& lines);
// The lines of a file; a missing file gives no lines (throws when it exists but cannot be read).
std::vector<std::string> LoadLines(const std::string& path);
void SaveLines(const std::string& path, const std::vector<std::string>& lines);

} // namespace vopStrings
