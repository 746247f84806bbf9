#!/usr/bin/env bash
# scripts/apt-wait.sh against a stand-in apt-get on PATH: every call carries
# the dpkg lock timeout, a run refused for a lock apt does not wait for is
# tried again until it gets through or the time limit has passed, and any
# other failure ends at once. The real package database is never touched.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# The stand-in: records its arguments, then fails with the line from
# $STUB_ERROR as long as fewer than $STUB_FAILURES calls were made.
cat > "$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >> "$STUB_CALLS"
calls=$(wc -l < "$STUB_CALLS")
if [ "$calls" -le "$STUB_FAILURES" ]; then
    echo "$STUB_ERROR" >&2
    exit 100
fi
STUB
chmod +x "$work/bin/apt-get"

lists_lock="E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)"
failures=0

# case NAME FAILURES ERROR LIMIT EXPECTED_STATUS EXPECTED_CALLS
case_() {
    local name="$1" status=0
    export STUB_CALLS="$work/$name.calls" STUB_FAILURES="$2" STUB_ERROR="$3"
    : > "$STUB_CALLS"
    PATH="$work/bin:$PATH" TOLVEK_APT_LOCK_TIMEOUT="$4" \
        bash -c 'set -euo pipefail; source "$1/scripts/apt-wait.sh"; apt_get update -q' _ "$root" \
        2> "$work/$name.err" || status=$?

    local calls
    calls=$(wc -l < "$STUB_CALLS")
    if [ "$status" -ne "$5" ] || [ "$calls" -ne "$6" ]; then
        echo "FAIL $name: status $status (want $5), $calls calls (want $6)"
        cat "$work/$name.err"
        failures=$((failures + 1))
    elif grep -v -q -- "^-o DPkg::Lock::Timeout=$4 update -q\$" "$STUB_CALLS"; then
        echo "FAIL $name: a call without the lock timeout:"
        cat "$STUB_CALLS"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

case_ free                 0 ""                        600 0   1
case_ lock-then-free       1 "$lists_lock"             600 0   2
case_ lock-beyond-limit    9 "$lists_lock"             5   100 2
case_ other-error-no-retry 9 "E: Unable to fetch some archives" 600 100 1

[ "$failures" -eq 0 ]
