#!/usr/bin/env bash
# Starts or stops the virtual X server that the display tests share.
#   xvfb-fixture.sh start <display number> <state folder>
#   xvfb-fixture.sh stop  <display number> <state folder>
# ctest runs "start" as a fixture setup and "stop" as its cleanup. The server
# detaches from the test that started it; "stop" (or the next "start", after
# an interrupted run or a failed start) finds it again among the running
# processes: an Xvfb with our arguments that writes to our log file.
set -euo pipefail

action="${1:?start or stop}"
number="${2:?display number}"
state="${3:?state folder}"

ready_file="$state/xvfb.ready"
log_file="$state/xvfb.log"
# Big enough for two 900 x 640 editors side by side and one at 1.5 times.
screen="1920x1280x24"
# -displayfd: the server writes the display number once it accepts clients.
# With it, Xvfb writes no lock file for the display.
# -noreset: otherwise the server resets whenever its last client leaves, and
# a test that connects meanwhile cannot open the display.
server_arguments=(":$number" -screen 0 "$screen" -nolisten tcp -noreset -displayfd 3)

# True while the process exists and has not exited (a zombie has).
is_alive() {
    local status
    status="$(ps -o stat= -p "$1" 2>/dev/null)" || return 1
    [ -n "$status" ] && [[ "$status" != Z* ]]
}

# Pids of the live Xvfb servers this script started for our display and
# state folder, whatever became of earlier runs.
our_servers() {
    local pid log
    log="$(readlink -f "$log_file" 2>/dev/null)" || return 0
    for pid in $(pgrep -x -f "Xvfb ${server_arguments[*]}" || true); do
        [ "$(readlink "/proc/$pid/fd/1" 2>/dev/null)" = "$log" ] && echo "$pid"
    done
}

# Ends the process, forcibly if it does not end within 5 s.
end_process() {
    local pid="$1"
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 50); do
        is_alive "$pid" || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}

stop_ours() {
    local pid
    for pid in $(our_servers); do
        end_process "$pid"
    done
    rm -f "$ready_file"
}

case "$action" in
start)
    command -v Xvfb > /dev/null || { echo "Xvfb is missing: run scripts/install-deps.sh" >&2; exit 1; }
    mkdir -p "$state"
    stop_ours  # left over from an interrupted run or a failed start

    lock="/tmp/.X$number-lock"
    if [ -f "$lock" ]; then
        owner="$(tr -d ' ' < "$lock")"
        if [ -n "$owner" ] && [ -d "/proc/$owner" ]; then
            echo "display :$number is taken by process $owner;" \
                 "configure with -DTOLVEK_XVFB_DISPLAY=<another number>" >&2
            exit 1
        fi
    fi

    : > "$ready_file"
    setsid Xvfb "${server_arguments[@]}" < /dev/null > "$log_file" 2>&1 3> "$ready_file" &
    server=$!

    # Until it execs, the child still shows this script's command line: only
    # its exit means the server failed.
    for _ in $(seq 100); do
        if [ -s "$ready_file" ]; then
            echo "Xvfb :$number ready (pid $server, screen $screen)"
            exit 0
        fi
        is_alive "$server" || break
        sleep 0.1
    done

    echo "Xvfb :$number did not start; its log:" >&2
    cat "$log_file" >&2 || true
    end_process "$server"
    rm -f "$ready_file"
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
