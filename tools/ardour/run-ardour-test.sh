#!/usr/bin/env bash
# Tolvek in a real DAW: Ardour's headless Lua session tool with the dummy
# audio backend loads the built bundle on a stereo track, compresses the
# backend's test sine, saves the session and reopens it in a second process
# (closing and reopening inside one process hangs).
# Usage: run-ardour-test.sh <path/to/Tolvek.vst3> <scratch directory>
# ARDOUR_LUA_SESSION may name the Lua session tool (default: ardour7-lua).
set -euo pipefail

die() { echo "FAIL: $*" >&2; exit 1; }

[ $# -eq 2 ] || die "usage: $0 <Tolvek.vst3> <scratch directory>"
bundle="$1"
work="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

lua_session="${ARDOUR_LUA_SESSION:-$(command -v ardour7-lua || true)}"
[ -n "$lua_session" ] && [ -x "$lua_session" ] || die "Ardour's Lua session tool (ardour7-lua) is not installed"
[ -d "$bundle" ] || die "no VST3 bundle at $bundle"

scanner="$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1 || true)"
[ -n "$scanner" ] || die "ardour-vst3-scanner not found under /usr/lib/ardour*"

# Everything Ardour writes (config, plug-in cache, session) stays in here.
rm -rf "$work"
mkdir -p "$work/home/.vst3"
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export TOLVEK_ARDOUR_WORK="$work"

cp -R "$bundle" "$HOME/.vst3/"
plugin="$HOME/.vst3/$(basename "$bundle")"

# Ardour trusts a scan only while its cache file is newer than the module,
# and the scanner stamps the cache in whole seconds: a module copied within
# the same second would look newer. Age the copy instead of sleeping.
find "$plugin" -exec touch -h -d '2000-01-01 00:00:00' {} +

if ! LD_LIBRARY_PATH="$(dirname "$scanner")" timeout 60 "$scanner" -v "$plugin" > "$work/scan.log" 2>&1; then
    cat "$work/scan.log" >&2
    die "the VST3 scan of $plugin failed"
fi
ls "$XDG_CACHE_HOME"/ardour*/vst/*.v3i > /dev/null 2>&1 || { cat "$work/scan.log" >&2; die "the scan wrote no cache file"; }

# Runs one Lua script (common helpers prepended) with a time limit; shows
# its checks, and its whole log when it fails.
run_step() {
    local name="$1" script="$work/$1.lua" log="$work/$1.log" status=0
    cat "$here/common.lua" "$here/$name.lua" > "$script"
    echo "== $name"
    timeout --kill-after=10 90 "$lua_session" "$script" > "$log" 2>&1 || status=$?
    grep -E '^(ok|FAIL|bypassed|heavy|reloaded):' "$log" || true

    if [ "$status" -ne 0 ]; then
        echo "---- full log of $name (exit status $status$([ "$status" -eq 124 ] && echo ', timed out')) ----" >&2
        cat "$log" >&2
        die "$name failed"
    fi
}

run_step create_session
run_step reload_session
echo "Ardour session test passed"
