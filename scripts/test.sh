#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: natively,
# again on JUCE 8 when TOLVEK_JUCE8_ARCHIVE names its source archive, then the
# Windows x64 build under Wine (TOLVEK_WINDOWS_TESTS=0 skips that).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
FUZZ_DIR="$BUILD_DIR/fuzz-tree"
TSAN_DIR="$BUILD_DIR/tsan-tree"
DEBUG_DIR="$BUILD_DIR/debug-plugin"
tolvek_configure_and_build -DTOLVEK_BUILD_TESTS=ON -DTOLVEK_BUILD_BENCHMARKS=ON \
    -DTOLVEK_FUZZ_TREE="$FUZZ_DIR" -DTOLVEK_TSAN_TREE="$TSAN_DIR" -DTOLVEK_DEBUG_PLUGIN_TREE="$DEBUG_DIR"

# Trees of their own, JUCE built again in each, whose programs ctest in the
# main tree runs: the fuzz targets with clang's libFuzzer and
# AddressSanitizer, the state race with ThreadSanitizer, and the plug-in
# built for debugging, whose assertions the host tests watch.
build_tree() {
    local dir="$1" type="$2" target="$3"
    shift 3
    cmake -S "$TOLVEK_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@"
    cmake --build "$dir" --parallel "$JOBS" --target "$target"
}
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
build_tree "$FUZZ_DIR" RelWithDebInfo tolvek_fuzz_targets "${clang[@]}" -DTOLVEK_FUZZ=ON
build_tree "$TSAN_DIR" RelWithDebInfo tolvek_state_save_race "${clang[@]}" -DTOLVEK_TSAN=ON
build_tree "$DEBUG_DIR" Debug Tolvek_VST3 -DTOLVEK_BUILD_TESTS=OFF -DTOLVEK_BUILD_BENCHMARKS=OFF
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" "$@" || status=$?

# Given a JUCE 8 source archive (TOLVEK_JUCE8_ARCHIVE), the plug-in and its
# native tests once more on that JUCE, in a tree of its own.
if [ -n "${TOLVEK_JUCE8_ARCHIVE:-}" ]; then
    JUCE8_BUILD_DIR="$BUILD_DIR/juce8"
    juce8_dir="$(bash "$TOLVEK_ROOT/scripts/install-juce.sh" "$TOLVEK_JUCE8_ARCHIVE" "$BUILD_DIR/juce8-install")"
    cmake -S "$TOLVEK_ROOT" -B "$JUCE8_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DJUCE_DIR="$juce8_dir" \
        -DTOLVEK_BUILD_TESTS=ON -DTOLVEK_BUILD_BENCHMARKS=OFF
    cmake --build "$JUCE8_BUILD_DIR" --parallel "$JOBS"
    ctest --test-dir "$JUCE8_BUILD_DIR" --output-on-failure --parallel "$JOBS" \
        -L '^(dsp|plugin|host)$' -LE '^valgrind$' "$@" || status=$?
fi

if [ "${TOLVEK_WINDOWS_TESTS:-1}" != 0 ]; then
    bash "$TOLVEK_ROOT/scripts/test-windows.sh" "$@" || status=$?
fi

exit "$status"
