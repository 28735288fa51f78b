#pragma once
// What the type library viewer shows of a library, as an outline of (level,
// text) nodes in tree order: the library's attributes, then its types filed
// under "Enum", "Dispatch", "Interface", "CoClass" and "Unknown". No widgets.
#include "platform/typelib/TypeLib.h"

#include <string>
#include <utility>
#include <vector>

namespace typeinfo {

using Outline = std::vector<std::pair<int, std::string>>;

// The name of a declaration's variant type number: "long", "BSTR", "BOOL" ...,
// or the number in brackets ("[26]") for one without a name.
std::string TypeName(int vt);

// Appends the library's outline to `out`. A reference that cannot be resolved
// throws TypeLibError; what was appended before stays.
void AppendOutline(const typelib::TypeLibrary& lib, Outline& out);

} // namespace typeinfo
