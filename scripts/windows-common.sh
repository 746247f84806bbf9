# Shared by build-windows.sh and test-windows.sh: configure and build the
# Windows x64 tree with mingw-w64 (default: build-win/ in the checkout, or
# $BUILD_DIR-win when BUILD_DIR is set; WINDOWS_BUILD_DIR overrides).
set -euo pipefail

TOLVEK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WINDOWS_BUILD_DIR="${WINDOWS_BUILD_DIR:-${BUILD_DIR:-$TOLVEK_ROOT/build}-win}"
JOBS="${JOBS:-$(nproc)}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"
# Paths below the checkout count as relative, so a clone elsewhere hits the cache too.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$TOLVEK_ROOT}"

# The DLLs a 64-bit Windows system has; the plug-in may import nothing else
# (no mingw runtime DLLs: the runtime is linked in).
TOLVEK_WINDOWS_SYSTEM_DLLS="advapi32 comctl32 comdlg32 crypt32 d2d1 dwrite dxgi gdi32 imm32 kernel32 msvcrt
    ole32 oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi user32 uuid version winhttp wininet winmm ws2_32 wsock32"

tolvek_windows_configure_and_build() {
    local prefix
    prefix="$(bash "$TOLVEK_ROOT/scripts/install-windows-deps.sh")"
    cmake -S "$TOLVEK_ROOT" -B "$WINDOWS_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$TOLVEK_ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
        -DTOLVEK_MINGW_PREFIX="$prefix" \
        -DTOLVEK_BUILD_BENCHMARKS=OFF "$@"
    cmake --build "$WINDOWS_BUILD_DIR" --parallel "$JOBS"
}

# The module inside the bundle: Tolvek.vst3/Contents/x86_64-win/Tolvek.vst3.
tolvek_windows_module() {
    echo "$WINDOWS_BUILD_DIR/Tolvek_artefacts/Release/VST3/Tolvek.vst3/Contents/x86_64-win/Tolvek.vst3"
}

tolvek_windows_check_imports() {
    local module headers dll symbol bad=()
    module="$(tolvek_windows_module)"
    [ -f "$module" ] || { echo "no Windows module at $module" >&2; return 1; }
    headers="$(x86_64-w64-mingw32-objdump -p "$module")"

    while read -r dll; do
        dll="${dll,,}"
        [[ " $(echo $TOLVEK_WINDOWS_SYSTEM_DLLS) " == *" ${dll%.dll} "* ]] || bad+=("$dll")
    done < <(awk '/DLL Name:/ { print $3 }' <<< "$headers")

    if [ ${#bad[@]} -gt 0 ]; then
        echo "$module imports DLLs a Windows system does not have: ${bad[*]}" >&2
        return 1
    fi

    for symbol in GetPluginFactory InitDll ExitDll; do
        grep -qE "^\s+\[ *[0-9]+\] $symbol\$" <<< "$headers" \
            || { echo "$module does not export $symbol" >&2; return 1; }
    done
}
