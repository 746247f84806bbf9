#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time; a crash, a hang (10 s on one
# input), a leak or more than 2 GB of memory fails the run, and the input is
# kept in WORK_DIR/artifacts.
#   run-fuzzer.sh BINARY WORK_DIR SECONDS SEED_DIR...
set -euo pipefail

binary="$1" work="$2" seconds="$3"
shift 3

if [ ! -x "$binary" ]; then
    echo "fuzz target not built: $binary (scripts/test.sh builds the fuzz tree with clang)" >&2
    exit 1
fi

mkdir -p "$work/corpus" "$work/generated" "$work/artifacts"

seeds=()
for dir in "$@"; do
    [ -d "$dir" ] && seeds+=("$dir")
done

# The target writes valid states of the current format here before it starts.
export TOLVEK_FUZZ_SEEDS="$work/generated"

exec "$binary" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$work/generated" "${seeds[@]}"
