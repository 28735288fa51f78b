// The library's SetLocale and GetLocale.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "platform/automation/Creation.h"
#include "platform/vbscript/Library.h"
#include "platform/vbscript/Nodes.h"
#include "platform/vbscript/Text.h"

namespace vbs::library {

// Locales a script may set, by id and name. A run starts in en-US,
// whatever the machine's.
struct LocaleDef {
    int32_t id;
    const char* name;
};
constexpr LocaleDef kLocales[] = {
    { 1033, "en-us" },
    { 2057, "en-gb" },
    { 1031, "de-de" },
    { 1036, "fr-fr" },
    { 3082, "es-es" },
    { 1034, "es-es_tradnl" },
    { 1040, "it-it" },
    { 1043, "nl-nl" },
    { 1041, "ja-jp" },
    { 3081, "en-au" },
    { 4105, "en-ca" },
    { 2055, "de-ch" },
    { 3079, "de-at" },
    { 2060, "fr-be" },
    { 3084, "fr-ca" },
    { 1046, "pt-br" },
    { 2070, "pt-pt" },
    { 1049, "ru-ru" },
    { 1045, "pl-pl" },
    { 1053, "sv-se" },
    { 1030, "da-dk" },
    { 1044, "nb-no" },
    { 1035, "fi-fi" },
    { 1029, "cs-cz" },
    { 1038, "hu-hu" },
    { 1055, "tr-tr" },
    { 1032, "el-gr" },
    { 2052, "zh-cn" },
    { 1028, "zh-tw" },
    { 1042, "ko-kr" },
};
constexpr int32_t kDefaultLocale = 1033;

// The locale id an argument of SetLocale names: an id, its text or a name.
int32_t localeOf(const Variant& arg)
{
    Variant v = val(arg);
    if (v.isNull())
        raise(VbsError::InvalidUseOfNull);
    int32_t id = -1;
    double d;
    if (!v.isString() || parseNumber(v.asString(), d)) {
        id = v.toLong();
    } else {
        std::string name = lowerAscii(v.asString());
        for (const LocaleDef& l : kLocales)
            if (name == l.name)
                id = l.id;
    }
    for (const LocaleDef& l : kLocales)
        if (l.id == id)
            return id;
    raise(VbsError::LocaleNotSupported);
}

Variant fnGetLocale(Frame& f, Variant*, int)
{
    return Variant::longv(f.rt->locale);
}
Variant fnSetLocale(Frame& f, Variant* a, int n)
{
    int32_t previous = f.rt->locale;
    f.rt->locale = has(a, n, 0) ? localeOf(a[0]) : kDefaultLocale;
    return Variant::longv(previous);
}

} // namespace vbs::library
