#!/usr/bin/env bash
# Installs what is missing, builds Tolvek and installs the plug-in into ~/.vst3.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tolvek_configure_and_build -DTOLVEK_BUILD_TESTS=OFF -DTOLVEK_BUILD_BENCHMARKS=OFF -DTOLVEK_COPY_PLUGIN=ON
