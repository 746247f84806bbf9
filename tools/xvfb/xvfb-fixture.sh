#!/usr/bin/env bash
# Starts or stops the virtual X server that the display tests share.
#   xvfb-fixture.sh start <display number> <state folder>
#   xvfb-fixture.sh stop  <display number> <state folder>
# ctest runs "start" as a fixture setup and "stop" as its cleanup. The server
# detaches from the test that started it; its pid file in the state folder is
# how "stop" (or the next "start", after an interrupted run) finds it again.
set -euo pipefail

action="${1:?start or stop}"
number="${2:?display number}"
state="${3:?state folder}"

pid_file="$state/xvfb.pid"
ready_file="$state/xvfb.ready"
log_file="$state/xvfb.log"
# Big enough for two 900 x 640 editors side by side and one at 1.5 times.
screen="1920x1280x24"

# True when the pid file names a live Xvfb serving our display.
ours_running() {
    [ -f "$pid_file" ] || return 1
    local pid
    pid="$(cat "$pid_file")"
    [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] || return 1
    tr '\0' ' ' < "/proc/$pid/cmdline" | grep -q "Xvfb :$number "
}

stop_ours() {
    if ours_running; then
        local pid
        pid="$(cat "$pid_file")"
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            [ -d "/proc/$pid" ] || break
            sleep 0.1
        done
        [ -d "/proc/$pid" ] && kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$pid_file" "$ready_file"
}

case "$action" in
start)
    command -v Xvfb > /dev/null || { echo "Xvfb is missing: run scripts/install-deps.sh" >&2; exit 1; }
    mkdir -p "$state"
    stop_ours  # left over from an interrupted run

    lock="/tmp/.X$number-lock"
    if [ -f "$lock" ]; then
        owner="$(tr -d ' ' < "$lock")"
        if [ -n "$owner" ] && [ -d "/proc/$owner" ]; then
            echo "display :$number is taken by process $owner;" \
                 "configure with -DTOLVEK_XVFB_DISPLAY=<another number>" >&2
            exit 1
        fi
    fi

    # -displayfd: the server writes the display number once it accepts clients.
    : > "$ready_file"
    setsid Xvfb ":$number" -screen 0 "$screen" -nolisten tcp -displayfd 3 \
        < /dev/null > "$log_file" 2>&1 3> "$ready_file" &
    echo $! > "$pid_file"

    for _ in $(seq 100); do
        if [ -s "$ready_file" ]; then
            echo "Xvfb :$number ready (pid $(cat "$pid_file"), screen $screen)"
            exit 0
        fi
        ours_running || break
        sleep 0.1
    done

    echo "Xvfb :$number did not start; its log:" >&2
    cat "$log_file" >&2 || true
    stop_ours
    exit 1
    ;;
stop)
    stop_ours
    echo "Xvfb :$number stopped"
    ;;
*)
    echo "unknown action: $action" >&2
    exit 2
    ;;
esac
