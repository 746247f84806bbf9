#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tolvek_configure_and_build -DTOLVEK_BUILD_TESTS=ON -DTOLVEK_BUILD_BENCHMARKS=ON
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$JOBS" "$@"
