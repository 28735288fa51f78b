#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking need.
# Quick and quiet when everything is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-webengine-dev qt6-webengine-dev-tools
  libqscintilla2-qt6-dev
  libpcre2-dev libxml2-dev libxslt1-dev libxml2-utils
  libpng-dev libjpeg62-turbo-dev libgif-dev zlib1g-dev libwmf-dev
  libgtest-dev libgmock-dev
  xvfb xauth imagemagick tango-icon-theme fonts-dejavu-core fonts-liberation2
  qt6-image-formats-plugins qt6-qpa-plugins
  lua5.4 ripgrep poppler-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run this script as root to install them." >&2
    exit 1
  fi
else
  SUDO=
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
