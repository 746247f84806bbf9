#!/usr/bin/env bash
# Installs every Debian package needed to build Tolvek and run its tests.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

packages=(
    # compiler and build
    g++ cmake make pkg-config ccache
    # JUCE and the libraries its modules link
    juce-modules-source juce-modules-source-data
    libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev
    # tests and benchmarks
    libgtest-dev libbenchmark-dev libebur128-dev
    clang libclang-rt-14-dev
    xvfb xauth imagemagick valgrind libxtst-dev
)
# A real DAW for end-to-end tests; recommends would pull a desktop.
lean_packages=(ardour)

missing=()
for p in "${packages[@]}" "${lean_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
source "$(dirname "${BASH_SOURCE[0]}")/apt-wait.sh"
apt_get_as_root update -q
apt_get_as_root install -y -q "${packages[@]}"
apt_get_as_root install -y -q --no-install-recommends "${lean_packages[@]}"
