#pragma once
// What the type-library fuzzer does with one input: reads arbitrary bytes as a
// library or a PE file, then walks everything a viewer or the member lister
// would ask of it and formats every member as a declaration. A TypeLibError is
// the expected answer to bad input; anything else is a finding.
#include "mirtle/Zembrix.h"
#include "platform/typelib/TypeLibInfo.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzztypelib {

using namespace typelib;

inline void walk(const std::shared_ptr<TypeLibrary>& lib)
{
    for (const TypeInfo& t : lib->types) {
        for (const ImplType& i : t.impls) {
            try {
                lib->Resolve(i.hreftype);
            } catch (const TypeLibError&) {
            }
        }
        try {
            ResolvedAliasType({ lib, &t, false });
        } catch (const TypeLibError&) {
        }
    }
    TypeLibInfo info(lib);
    info.setTypeFilter(512, 0, true);
    info.setMemberFilters(1025, 1152);
    for (const SearchItem& type : info.searchTypes(111 | tliStUnions, true)) {
        try {
            for (const SearchItem& m : info.members(type.searchData, true)) {
                (void)mirtle::FormatDeclaration(info, type.searchData, m.invokeKinds, -1, m.name);
                MemberInfo mi = info.memberInfo(type.searchData, m.invokeKinds, -1, m.name);
                for (const ParameterInfo& p : mi.params) {
                    try {
                        p.type.typeInfo();
                        p.type.externalLibraryName();
                    } catch (const TypeLibError&) {
                    }
                    (void)p.defaultValue.text();
                }
                if (mi.value)
                    (void)mi.value->text();
            }
        } catch (const TypeLibError&) {
        }
    }
}

inline void readOnce(const uint8_t* data, size_t size)
{
    try {
        walk(TypeLibrary::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz"));
    } catch (const TypeLibError&) {
    }
}

} // namespace fuzztypelib
