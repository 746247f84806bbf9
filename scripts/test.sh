#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: natively,
# again on JUCE 8 when TOLVEK_JUCE8_ARCHIVE names its source archive, then the
# Windows x64 build under Wine (TOLVEK_WINDOWS_TESTS=0 skips that).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
FUZZ_DIR="$BUILD_DIR/fuzz-tree"
tolvek_configure_and_build -DTOLVEK_BUILD_TESTS=ON -DTOLVEK_BUILD_BENCHMARKS=ON -DTOLVEK_FUZZ_TREE="$FUZZ_DIR"
# The fuzz targets need clang's libFuzzer and JUCE built again with it: a tree
# of their own, which ctest in the main tree runs for a bounded time.
cmake -S "$TOLVEK_ROOT" -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTOLVEK_FUZZ=ON
cmake --build "$FUZZ_DIR" --parallel "$JOBS" --target tolvek_fuzz_targets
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
