#!/usr/bin/env bash
# scripts/apt-wait.sh against a stand-in apt-get on PATH: every call carries
# the dpkg lock timeout, a run refused for a lock apt does not wait for is
# tried again every 5 s until it gets through or the time limit has passed,
# and any other failure ends at once. The machine speaks German, as apt then
# does. A stand-in sleep records the waits instead of taking them. The real
# package database is never touched.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stand-in-path.sh"

german=(LANG=de_DE.UTF-8 LANGUAGE=de)
failures=0

# case_ NAME FAILURES ERROR LIMIT STATUS CALLS SLEPT [LOCALE...]
# The stand-in fails FAILURES times with ERROR (lock, fetch); apt_get must
# end with STATUS after CALLS calls and SLEPT seconds of waiting in all.
# LOCALE: the locale variables set instead of the German LANG and LANGUAGE.
case_() {
    local name="$1" status=0 locale=("${@:8}")
    [ ${#locale[@]} -gt 0 ] || locale=("${german[@]}")
    export STUB_CALLS="$work/$name.calls" STUB_SLEEPS="$work/$name.sleeps"
    export STUB_FAILURES="$2" STUB_ERROR="$3"
    : > "$STUB_CALLS"
    : > "$STUB_SLEEPS"
    env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE "${locale[@]}" \
        PATH="$work/bin:$PATH" TOLVEK_APT_LOCK_TIMEOUT="$4" \
        bash -c 'set -euo pipefail; source "$1/scripts/apt-wait.sh"; apt_get update -q' _ "$root" \
        > /dev/null 2> "$work/$name.err" || status=$?

    local calls slept=0 s
    calls=$(wc -l < "$STUB_CALLS")
    for s in $(cat "$STUB_SLEEPS"); do slept=$((slept + s)); done
    if [ "$status" -ne "$5" ] || [ "$calls" -ne "$6" ] || [ "$slept" -ne "$7" ]; then
        echo "FAIL $name: status $status (want $5), $calls calls (want $6), slept $slept s (want $7)"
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

#     NAME                 FAILURES ERROR LIMIT STATUS CALLS SLEPT
case_ free                 0        ""    600   0      1     0
case_ lock-then-free       1        lock  600   0      2     5
# Tried at 0, 5 and 10 s: a limit of 10 s allows three calls.
case_ lock-until-limit     9        lock  10    100    3     10
case_ lock-beyond-limit    9        lock  5     100    2     5
case_ other-error-no-retry 9        fetch 600   100    1     0

# German from each of the variables gettext reads.
case_ lock-lc-all          1        lock  600   0      2     5 LC_ALL=de_DE.UTF-8 LANGUAGE=de
case_ lock-lc-messages     1        lock  600   0      2     5 LC_MESSAGES=de_DE.UTF-8 LANG=en_US.UTF-8
case_ lock-language        1        lock  600   0      2     5 LANG=en_US.UTF-8 LANGUAGE=de

[ "$failures" -eq 0 ]
