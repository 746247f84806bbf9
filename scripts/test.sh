#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
FUZZ_DIR="$BUILD_DIR/fuzz-tree"
tolvek_configure_and_build -DTOLVEK_BUILD_TESTS=ON -DTOLVEK_BUILD_BENCHMARKS=ON -DTOLVEK_FUZZ_TREE="$FUZZ_DIR"
# The fuzz targets need clang's libFuzzer and JUCE built again with it: a tree
# of their own, which ctest in the main tree runs for a bounded time.
cmake -S "$TOLVEK_ROOT" -B "$FUZZ_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTOLVEK_FUZZ=ON
cmake --build "$FUZZ_DIR" --parallel "$JOBS" --target tolvek_fuzz_targets
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" "$@"
