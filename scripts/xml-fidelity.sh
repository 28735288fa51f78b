#!/usr/bin/env bash
# Opens, saves and transforms every XML file under the folders given (the
# system's shared data when none is given) as the XML editor does, and
# compares with the canonical form xmllint --c14n makes and the words of the
# page xsltproc makes, for the two style sheets of the test fixtures and any
# given with --xsl FILE. Prints each file that differs and a summary line;
# the exit code is 1 when any differs.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target xml_fidelity >/dev/null
fixtures=tests/xmldom/fixtures
args=(--xsl "$fixtures/words.xsl" --xsl "$fixtures/strip.xsl")
places=()
while [ $# -gt 0 ]; do
  if [ "$1" = --xsl ] && [ $# -gt 1 ]; then
    args+=(--xsl "$2")
    shift 2
  else
    places+=("$1")
    shift
  fi
done
[ ${#places[@]} -gt 0 ] || places=(/usr/share)
exec build/bench/xml_fidelity "${args[@]}" "${places[@]}" 2>/dev/null
