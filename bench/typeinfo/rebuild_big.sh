#!/usr/bin/env bash
# Regenerates big.tlb.gz, the benchmark's library (needs wine's widl, Debian
# wine64-tools and libwine-dev); the benchmark itself reads the committed file.
set -euo pipefail
cd "$(dirname "$0")"
WIDL=${WIDL:-$(command -v widl || echo /usr/lib/wine/widl)}
python3 make_big_idl.py
"$WIDL" -m64 -I"${IDLDIR:-/usr/include/wine/wine/windows}" -t -o big.tlb big.idl
gzip -9 -n -f big.tlb
rm -f big.idl
