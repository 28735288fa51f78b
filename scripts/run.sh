#!/usr/bin/env bash
# Installs what is missing, builds Quorvel 6 and starts it from build/app/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quorvel6 appdata
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here. Start the editor in a virtual one with:"
  echo "  xvfb-run -a -s '-screen 0 1280x800x24' build/app/quorvel6"
  exit 0
fi
exec build/app/quorvel6 "$@"
