#pragma once
// The member lister's own logic: which types and members a listing asks the
// type-library services for, and how each member is written as one line of a
// Basic declaration, its help string and a hidden marker, separated by tabs.
// No widgets and nothing of the automation layer.
#include "platform/typelib/TypeLibInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mirtle {

// The top 8 bits of a search datum, from 0 to 255.
int SearchCodeOf(int32_t searchData);

// The text of a parameter's default value; `info` is the parameter's resolved
// type (none for an intrinsic type).
std::string FormatDefaultValue(const typelib::Variant& value, const typelib::TypeRef* info);

// The member line of the member of that name and those invoke kinds.
// Throws typelib::TypeLibError when the member cannot be read.
std::string FormatDeclaration(const typelib::TypeLibInfo& library, int32_t searchData, int invokeKinds,
    int32_t memberId, const std::string& name);

// The member lines of the library's types of the search code, only those that
// begin with `prefix` when it is not empty, and only for the type named `obj`
// (compared without regard to case) when that is not empty. Throws
// typelib::TypeLibError when the file holds no type library.
std::vector<std::string> ListMembers(
    const std::string& module, int code, const std::string& prefix, const std::string& obj);
// The names of the library's classes; none when the file holds no type library.
// A library of a format that cannot be read throws typelib::UnsupportedFormatError.
std::vector<std::string> GetCoClasses(const std::string& module);
// The names of the types found by the default search; none when the file holds
// no type library.
std::vector<std::string> GetToplevel(const std::string& module);

// The listing methods of the class: dispatch identifier, name, search code, prefix.
struct ListingMethod {
    int32_t dispId;
    const char* name;
    int code;
    const char* prefix;
};
extern const ListingMethod kListingMethods[9];
constexpr int32_t kDispGetCoClasses = 0x60030009;
constexpr int32_t kDispGetToplevel = 0x6003000A;
constexpr int32_t kDispAbout = 0x60030013;

// What the information window says.
extern const char* const kAboutText;

} // namespace mirtle
