// The library's type inspection and arrays.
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

// ---- inspection ----

Variant fnIsArray(Frame&, Variant* a, int)
{
    return Variant::boolean(a[0].isArray());
}
Variant fnIsEmpty(Frame&, Variant* a, int)
{
    return Variant::boolean(a[0].isEmpty());
}
Variant fnIsNull(Frame&, Variant* a, int)
{
    return Variant::boolean(a[0].isNull());
}
Variant fnIsObject(Frame&, Variant* a, int)
{
    return Variant::boolean(a[0].isObject());
}
Variant fnIsNumeric(Frame&, Variant* a, int)
{
    const Variant& v = a[0];
    switch (v.type()) {
    case vtEmpty:
    case vtBoolean:
    case vtByte:
    case vtInteger:
    case vtLong:
    case vtSingle:
    case vtDouble:
    case vtCurrency:
        return Variant::boolean(true);
    case vtString: {
        double d;
        return Variant::boolean(parseNumber(v.asString(), d));
    }
    case vtObject:
        if (!v.asObject())
            return Variant::boolean(false);
        try {
            Variant x = defaultValue(v);
            Variant arg[1] = { x };
            Frame f;
            return fnIsNumeric(f, arg, 1);
        } catch (const Error&) {
            return Variant::boolean(false);
        }
    default:
        return Variant::boolean(false);
    }
}
Variant fnIsDate(Frame&, Variant* a, int)
{
    const Variant& v = a[0];
    if (v.type() == vtDate)
        return Variant::boolean(true);
    if (v.isString()) {
        double d;
        return Variant::boolean(parseDate(v.asString(), d));
    }
    return Variant::boolean(false);
}
Variant fnVarType(Frame&, Variant* a, int)
{
    return Variant::integer(int16_t(varTypeOf(a[0])));
}
Variant fnTypeName(Frame&, Variant* a, int)
{
    return ret(typeNameOf(a[0]));
}

Variant fnArray(Frame&, Variant* a, int n)
{
    Variant arr = Variant::newArray({ n - 1 });
    ArrayRep* r = arr.mutableArray();
    for (int i = 0; i < n; ++i)
        r->data[size_t(i)] = a[i];
    return arr;
}

Variant bound(Variant* a, int n, bool upper)
{
    // An object gives the array its default member returns.
    Variant arr = a[0];
    if (arr.isObject()) {
        if (!arr.asObject())
            raise(VbsError::ObjectVariableNotSet);
        arr = defaultValue(arr);
    }
    if (!arr.isArray())
        raise(VbsError::TypeMismatch);
    const ArrayRep* r = arr.asArray();
    long dim = has(a, n, 1) ? lng(a[1]) : 1;
    if (dim < 1 || size_t(dim) > r->dims())
        raise(VbsError::SubscriptOutOfRange);
    size_t d = size_t(dim - 1);
    return Variant::longv(upper ? r->lbound[d] + r->count[d] - 1 : r->lbound[d]);
}
Variant fnLBound(Frame&, Variant* a, int n)
{
    return bound(a, n, false);
}
Variant fnUBound(Frame&, Variant* a, int n)
{
    return bound(a, n, true);
}

Variant fnRGB(Frame&, Variant* a, int)
{
    auto c = [&](int i) {
        long v = lng(a[i]);
        if (v < 0)
            raise(VbsError::InvalidProcedureCall);
        return v > 255 ? 255 : v;
    };
    return Variant::longv(int32_t(c(0) + c(1) * 256 + c(2) * 65536));
}

Variant fnScriptEngine(Frame&, Variant*, int)
{
    return ret("VBScript");
}
Variant fnMajor(Frame&, Variant*, int)
{
    return Variant::longv(5);
}
Variant fnMinor(Frame&, Variant*, int)
{
    return Variant::longv(8);
}
Variant fnBuild(Frame&, Variant*, int)
{
    return Variant::longv(16384);
}

} // namespace vbs::library
