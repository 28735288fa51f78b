#!/usr/bin/env python3
"""Writes big.idl: 300 dual interfaces of 50 members each, with enumerations,
for the type-library benchmark. Compile it with rebuild_big.sh."""
N_INTERFACES, N_MEMBERS = 300, 50
out = ['import "oaidl.idl";',
       '[uuid(5C0E0000-0000-4000-8000-000000000000), version(1.0), helpstring("Benchmark library")]',
       'library QuvBig', '{', '    importlib("stdole2.tlb");']
for e in range(20):
    out.append('    [uuid(5C0E%04X-0001-4000-8000-000000000000)] typedef enum Kind%d {' % (e, e))
    out.append(',\n'.join('        k%d_%d = %d' % (e, v, v * 3 - 7) for v in range(30)))
    out.append('    } Kind%d;' % e)
for i in range(N_INTERFACES):
    out.append('    [object, uuid(5C0E%04X-0002-4000-8000-000000000000), dual, oleautomation, helpstring("Interface %d")]' % (i, i))
    out.append('    interface IBig%d : IDispatch {' % i)
    for m in range(N_MEMBERS):
        kind = m % 5
        if kind == 0:
            out.append('        [propget, id(%d), helpstring("Value %d")] HRESULT Value%d([out, retval] long* v);' % (m + 1, m, m))
        elif kind == 1:
            out.append('        [propput, id(%d)] HRESULT Value%d([in] long v);' % (m, m - 1))
        elif kind == 2:
            out.append('        [id(%d)] HRESULT Call%d([in] BSTR text, [in] double amount, [in, optional, defaultvalue(k%d_2)] Kind%d kind, [out, retval] BSTR* result);' % (m + 1, m, i % 20, i % 20))
        elif kind == 3:
            out.append('        [id(%d)] HRESULT Do%d([in] VARIANT_BOOL flag, [in, optional] VARIANT extra);' % (m + 1, m))
        else:
            out.append('        [id(%d), helpstring("Next of %d")] HRESULT Next%d([in, optional, defaultvalue("none")] BSTR name, [out, retval] IDispatch** next);' % (m + 1, m, m))
    out.append('    };')
for c in range(0, N_INTERFACES, 10):
    out.append('    [uuid(5C0E%04X-0003-4000-8000-000000000000)] coclass Big%d { [default] interface IBig%d; };' % (c, c, c))
out.append('};')
open('big.idl', 'w').write('\n'.join(out) + '\n')
