#!/usr/bin/env bash
# Installs JUCE from a source archive (a release unpacking into one folder)
# into a cache folder that later runs reuse, one prefix per archive checksum.
# The archive is unpacked and built in the given work folder.
# Prints nothing on stdout but the folder to pass as JUCE_DIR.
# Usage: install-juce.sh <archive.tar.gz> <work folder>
set -euo pipefail

archive="$(realpath "$1")"
work="$2"
TOLVEK_JUCE_CACHE="${TOLVEK_JUCE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvek-juce}"
JOBS="${JOBS:-$(nproc)}"

prefix="$TOLVEK_JUCE_CACHE/$(sha256sum "$archive" | cut -d ' ' -f 1)"

if [ ! -d "$prefix" ]; then
    echo "Installing JUCE from $archive into $prefix" >&2
    rm -rf "$work"
    mkdir -p "$work/source" "$TOLVEK_JUCE_CACHE"
    tar -xzf "$archive" -C "$work/source" --strip-components 1
    # Installed beside the final prefix and renamed, so a cut-off run leaves no
    # half prefix (JUCE's installed config finds its files relative to itself).
    staging="$(mktemp -d "$prefix.XXXXXX")"
    cmake -S "$work/source" -B "$work/build" -DCMAKE_INSTALL_PREFIX="$staging" >&2
    cmake --build "$work/build" --target install --parallel "$JOBS" >&2
    mv -T "$staging" "$prefix" 2> /dev/null || rm -rf "$staging"  # another run may have won
fi

config=("$prefix"/lib/cmake/JUCE-*)
[ -f "${config[0]}/JUCEConfig.cmake" ] || { echo "no JUCE config in $prefix" >&2; exit 1; }
echo "${config[0]}"
