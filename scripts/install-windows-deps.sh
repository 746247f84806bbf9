#!/usr/bin/env bash
# Installs what the Windows x64 cross build needs: the mingw-w64 toolchain and
# Wine from Debian, then the Windows builds of libjpeg-turbo, libpng and
# GoogleTest, made from Debian's own sources (Debian's patches applied) into a
# cache folder that later runs reuse. Idempotent.
# Prints nothing on stdout but the cache prefix, which the caller reads.
set -euo pipefail

TOLVEK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TOLVEK_MINGW_CACHE="${TOLVEK_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tolvek-mingw}"
TRIPLET=x86_64-w64-mingw32
# Raise when the build steps below change: the cached prefix is then rebuilt.
RECIPE=1
source "$TOLVEK_ROOT/scripts/apt-wait.sh"

packages=(
    cmake make ccache dpkg-dev
    juce-modules-source juce-modules-source-data
    mingw-w64 gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
    libz-mingw-w64-dev
    wine wine64 xvfb xauth
    # localedef and its sources: the tests' Windows locales come from them
    locales
    # the versions of these pick the sources built below
    libjpeg62-turbo-dev libpng-dev googletest
)

install_packages() {
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}" >&2
    apt_get_as_root update -q >&2
    apt_get_as_root install -y -q "${packages[@]}" >&2
}

# "source-name version" of the source package behind an installed binary package.
source_of() {
    dpkg-query -W -f='${source:Package} ${source:Version}' "$1"
}

# A private apt setup that knows the deb-src twins of the system's Debian
# entries, so `apt-get source` works without touching /etc/apt.
apt_private=()
prepare_source_apt() {
    local dir="$TOLVEK_MINGW_CACHE/apt"
    local codename
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    rm -rf "$dir"
    mkdir -p "$dir/parts" "$dir/lists/partial" "$dir/cache/archives/partial"

    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # deb822: copy every enabled stanza for this release as deb-src.
        awk -v rel="$codename" '
            BEGIN { RS = ""; FS = "\n" }
            {
                keep = 0; deb = 0; out = ""
                for (i = 1; i <= NF; i++) {
                    line = $i
                    if (line ~ /^#/) continue
                    if (line ~ /^Types:/ && line ~ /[ \t]deb([ \t]|$)/) { deb = 1; line = "Types: deb-src" }
                    if (line ~ /^Enabled:/ && line ~ /no/) { deb = 0 }
                    if (line ~ /^Suites:/) {
                        n = split(substr(line, 8), s, /[ \t]+/)
                        for (j = 1; j <= n; j++)
                            if (s[j] == rel || s[j] == rel "-updates" || s[j] == rel "-security") keep = 1
                    }
                    out = out line "\n"
                }
                if (deb && keep) printf "%s\n", out
            }' "$f" > "$dir/parts/$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v rel="$codename" '
            $1 == "deb" {
                for (i = 2; i <= NF; i++) if ($i == rel || $i == rel "-updates" || $i == rel "-security") {
                    $1 = "deb-src"; print; break
                }
            }' "$f" >> "$dir/parts/system.list"
    done

    apt_private=(
        -o "Dir::Etc::SourceList=/dev/null"
        -o "Dir::Etc::SourceParts=$dir/parts"
        -o "Dir::State::Lists=$dir/lists"
        -o "Dir::Cache=$dir/cache"
        -o "APT::Sandbox::User=root"
    )
    apt_get "${apt_private[@]}" update -q >&2
}

fetch_source() { # source-name version destination
    local name="$1" wanted="$2" dest="$3" work="$3.src" version tree
    # The installed binaries' own version first; when an archive no longer
    # serves those sources, the newest version it does serve.
    local candidates
    mapfile -t candidates < <( { echo "$wanted"; apt-cache "${apt_private[@]}" madison "$name" \
        | awk -F'|' '$3 ~ /Sources/ { gsub(/ /, "", $2); print $2 }' | sort -r -V; } | awk '!seen[$0]++')
    for version in "${candidates[@]}"; do
        rm -rf "$work" && mkdir -p "$work"
        if (cd "$work" && apt_get "${apt_private[@]}" source -q "$name=$version" >&2); then
            tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
            if [ -n "$tree" ]; then
                [ "$version" = "$wanted" ] || echo "warning: $name $wanted sources unavailable, built $version" >&2
                echo "$name $version" >> "$PREFIX/versions.txt"
                rm -rf "$dest" && mv "$tree" "$dest" && rm -rf "$work"
                return 0
            fi
        fi
    done
    echo "apt-get source $name: no version could be fetched" >&2
    exit 1
}

cross_cmake() { # source build prefix [options...]
    local src="$1" build="$2" prefix="$3"
    shift 3
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$TOLVEK_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >&2
    cmake --build "$build" --parallel "$(nproc)" >&2
    cmake --install "$build" >&2
}

build_libraries() {
    local jpeg png gtest gcc_version key
    jpeg="$(source_of libjpeg62-turbo-dev)"
    png="$(source_of libpng-dev)"
    gtest="$(source_of googletest)"
    gcc_version="$($TRIPLET-g++-posix -dumpfullversion)"
    # One prefix per set of versions: a Debian update or a new compiler makes a new one.
    key="$(printf '%s|%s|%s|%s|%s|%s' "$jpeg" "$png" "$gtest" "$gcc_version" "$RECIPE" \
        "$(sha1sum < "$TOLVEK_ROOT/cmake/mingw-w64-x86_64.cmake")" | sha1sum | cut -c1-16)"
    PREFIX="$TOLVEK_MINGW_CACHE/prefix-$key"
    [ -f "$PREFIX/.complete" ] && return 0

    echo "Building the Windows image libraries and GoogleTest into $PREFIX" >&2
    local work="$TOLVEK_MINGW_CACHE/work-$key"
    # Older prefixes belong to versions no longer installed; work folders to failed runs.
    find "$TOLVEK_MINGW_CACHE" -mindepth 1 -maxdepth 1 ! -name .lock -exec rm -rf {} +
    mkdir -p "$work" "$PREFIX"
    prepare_source_apt

    # libjpeg-turbo: static, no SIMD (its assembler is not part of this
    # toolchain); its libdir must be absolute, it takes a relative one from the
    # working directory.
    fetch_source ${jpeg} "$work/jpeg"
    cross_cmake "$work/jpeg" "$work/jpeg-build" "$PREFIX" -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    # JUCE's loader defines JPEG_INTERNALS and so includes jpegint.h.
    cp "$work/jpeg/jpegint.h" "$PREFIX/include/"
    # jconfig.h skips its own `boolean` when rpcndr.h was seen; C++ needs it anyway.
    sed -i 's/^#ifndef __RPCNDR_H__/#if !defined(__RPCNDR_H__) || defined(__cplusplus)/' "$PREFIX/include/jconfig.h"
    grep -q 'defined(__cplusplus)' "$PREFIX/include/jconfig.h" \
        || { echo "jconfig.h: the boolean guard was not found" >&2; exit 1; }

    # libpng: static, against the mingw zlib from Debian.
    fetch_source ${png} "$work/png"
    cross_cmake "$work/png" "$work/png-build" "$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF \
        -DZLIB_INCLUDE_DIR=/usr/$TRIPLET/include -DZLIB_LIBRARY=/usr/$TRIPLET/lib/libz.a

    # GoogleTest from the sources Debian ships (the googletest package).
    cross_cmake /usr/src/googletest "$work/gtest-build" "$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
        -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

    rm -rf "$work" "$TOLVEK_MINGW_CACHE/apt"
    touch "$PREFIX/.complete"
}

install_packages
mkdir -p "$TOLVEK_MINGW_CACHE"
# One builder at a time per cache.
exec 9> "$TOLVEK_MINGW_CACHE/.lock"
flock 9
build_libraries
echo "$PREFIX"
