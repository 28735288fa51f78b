#include "typeinfo/TypeLibraryOutline.h"

#include "base/vopStrings.h"

#include <algorithm>

namespace typeinfo {

using namespace typelib;

std::string TypeName(int vt)
{
    switch (vt) {
    case 0:
        return "EMPTY";
    case 1:
        return "NULL";
    case 2:
        return "int";
    case 3:
        return "long";
    case 4:
        return "float";
    case 5:
        return "double";
    case 6:
        return "CURRENCY";
    case 7:
        return "DATE";
    case 8:
        return "BSTR";
    case 9:
        return "DISPATCH";
    case 10:
        return "ERROR";
    case 11:
        return "BOOL";
    case 12:
        return "VARIANT";
    case 13:
        return "UNKNOWN";
    case 17:
        return "UI1";
    default:
        return "[" + std::to_string(vt) + "]";
    }
}

namespace {

std::string version(uint16_t major, uint16_t minor)
{
    return "Version " + std::to_string(major) + "." + std::to_string(minor);
}

void helpItems(Outline& out, int level, const std::string& helpString, uint32_t helpContext)
{
    if (!helpString.empty())
        out.emplace_back(level, "Help string: " + helpString);
    if (helpContext != 0)
        out.emplace_back(level, "Help context: " + std::to_string(helpContext));
}

// Each property once, typed by whichever of its read or write comes first.
class PropertyNames {
public:
    bool add(const std::string& name)
    {
        std::string key = vopStrings::LowerCase(name);
        if (std::find(seen_.begin(), seen_.end(), key) != seen_.end())
            return false;
        seen_.push_back(std::move(key));
        return true;
    }

private:
    std::vector<std::string> seen_;
};

void appendInterface(const TypeInfo& t, Outline& out)
{
    out.emplace_back(2, t.name);
    out.emplace_back(3, t.guid.text());
    out.emplace_back(3, version(t.majorVersion, t.minorVersion));
    helpItems(out, 3, t.helpString, t.helpContext);
    Outline methods, properties;
    PropertyNames seenProperties;
    for (const FuncDesc& f : t.funcs) {
        switch (f.invKind) {
        case INVOKE_FUNC:
            methods.emplace_back(4, f.name);
            if (f.result.vt != VT_VOID)
                methods.emplace_back(5, "Result:" + TypeName(f.result.vt));
            helpItems(methods, 5, f.helpString, f.helpContext);
            if (!f.params.empty()) {
                methods.emplace_back(5, "Parameters");
                for (const Param& p : f.params)
                    methods.emplace_back(6, p.name + ": " + TypeName(p.type.vt));
            }
            break;
        case INVOKE_PROPERTYGET:
            if (seenProperties.add(f.name))
                properties.emplace_back(4, f.name + ": " + TypeName(f.result.vt));
            break;
        case INVOKE_PROPERTYPUT:
            if (!f.params.empty() && seenProperties.add(f.name))
                properties.emplace_back(4, f.name + ": " + TypeName(f.params.back().type.vt));
            break;
        default:
            break;
        }
    }
    // A dispatch interface may declare properties as variables; they are
    // properties all the same.
    for (const VarDesc& v : t.vars)
        if (seenProperties.add(v.name))
            properties.emplace_back(4, v.name + ": " + TypeName(v.type.vt));
    out.emplace_back(3, "Methods");
    out.insert(out.end(), methods.begin(), methods.end());
    out.emplace_back(3, "Properties");
    out.insert(out.end(), properties.begin(), properties.end());
}

} // namespace

void AppendOutline(const TypeLibrary& lib, Outline& out)
{
    out.emplace_back(0, lib.name);
    out.emplace_back(1, lib.guid.text());
    out.emplace_back(1, version(lib.majorVersion, lib.minorVersion));
    out.emplace_back(1, "LCID: " + std::to_string(lib.lcid));
    helpItems(out, 1, lib.helpString, lib.helpContext);
    if (!lib.helpFile.empty())
        out.emplace_back(1, "Help file: " + lib.helpFile);

    // Each group gathers its types in library order; the groups follow each other.
    enum Group { Enums, Dispatches, Interfaces, Classes, Unknowns, GroupCount };
    const char* const names[GroupCount] = { "Enum", "Dispatch", "Interface", "CoClass", "Unknown" };
    Outline groups[GroupCount];
    auto appendGroups = [&] {
        for (int k = 0; k < GroupCount; ++k) {
            out.emplace_back(1, names[k]);
            out.insert(out.end(), groups[k].begin(), groups[k].end());
        }
    };
    try {
        for (const TypeInfo& t : lib.types) {
            switch (t.kind) {
            case TypeKind::Enum: {
                Outline& g = groups[Enums];
                g.emplace_back(2, t.name);
                g.emplace_back(3, version(t.majorVersion, t.minorVersion));
                helpItems(g, 3, t.helpString, t.helpContext);
                g.emplace_back(3, "Values");
                for (const VarDesc& v : t.vars) {
                    g.emplace_back(4, v.name + ": " + (v.value ? v.value->text() : std::string()));
                    helpItems(g, 5, v.helpString, v.helpContext);
                }
                break;
            }
            case TypeKind::Dispatch:
                appendInterface(t, groups[Dispatches]);
                break;
            case TypeKind::Interface:
                appendInterface(t, groups[Interfaces]);
                break;
            case TypeKind::CoClass: {
                Outline& g = groups[Classes];
                g.emplace_back(2, t.name);
                g.emplace_back(3, t.guid.text());
                helpItems(g, 3, t.helpString, t.helpContext);
                g.emplace_back(3, "Implements");
                for (const ImplType& impl : t.impls)
                    g.emplace_back(4, lib.Resolve(impl.hreftype).info->name);
                break;
            }
            default:
                groups[Unknowns].emplace_back(2, "Unrecognized type: " + std::to_string(int(t.kind)));
                break;
            }
        }
    } catch (...) {
        appendGroups();
        throw;
    }
    appendGroups();
}

} // namespace typeinfo
