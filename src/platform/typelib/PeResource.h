#pragma once
// Resources of PE files (.exe, .dll, .ocx), 32 and 64 bits, read from bytes.
#include <string_view>

namespace typelib {

// Whether the bytes start like a PE file ("MZ").
bool IsPeFile(std::string_view bytes);
// The data of the resource of the named type and number (first language).
// Throws TypeLibError with what was wrong; the view points into `bytes`.
std::string_view FindPeResource(std::string_view bytes, std::string_view type, int id);

} // namespace typelib
