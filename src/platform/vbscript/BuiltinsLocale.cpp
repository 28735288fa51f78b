// The library's SetLocale and GetLocale.
#include "platform/automation/Locale.h"
#include "platform/vbscript/Library.h"
#include "platform/vbscript/Nodes.h"
#include "platform/vbscript/Text.h"

namespace vbs::library {

// The locale an argument of SetLocale names: an id, its text or a name.
const automation::LocaleDef& localeOf(const Variant& arg)
{
    Variant v = val(arg);
    if (v.isNull())
        raise(VbsError::InvalidUseOfNull);
    double d;
    const automation::LocaleDef* found = !v.isString() || parseNumber(v.asString(), d)
        ? automation::findLocale(v.toLong())
        : automation::findLocale(v.asString());
    if (!found)
        raise(VbsError::LocaleNotSupported);
    return *found;
}

Variant fnGetLocale(Frame& f, Variant*, int)
{
    return Variant::longv(f.rt->locale->id);
}
Variant fnSetLocale(Frame& f, Variant* a, int n)
{
    const int32_t previous = f.rt->locale->id;
    f.rt->locale = has(a, n, 0) ? &localeOf(a[0]) : automation::findLocale(automation::kEnglishUs);
    automation::setCurrentLocale(*f.rt->locale->formats);
    return Variant::longv(previous);
}

} // namespace vbs::library
