#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: natively,
# then the Windows x64 build under Wine (TOLVEK_WINDOWS_TESTS=0 skips that).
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

if [ "${TOLVEK_WINDOWS_TESTS:-1}" != 0 ]; then
    bash "$TOLVEK_ROOT/scripts/test-windows.sh" "$@" || status=$?
fi

exit "$status"
