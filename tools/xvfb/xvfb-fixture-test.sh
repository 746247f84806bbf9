#!/usr/bin/env bash
# Checks that the Xvfb fixture survives the ways a start can go wrong, on a
# display of its own (never the one the display tests share):
#   xvfb-fixture-test.sh <fixture script> <display number>
# Each case leaves the state a real run could leave, then expects the next
# start or stop to end with exactly what it should.
set -uo pipefail

fixture="${1:?fixture script}"
number="${2:?display number}"

# Taken displays are skipped, so a server of someone else's is never touched.
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tolvek-xvfb-test.XXXXXX")"
state="$scratch/state"
failures=0

servers() { pgrep -x -f "(.*/)?Xvfb :$number .*" || true; }
server_count() { servers | grep -c . || true; }

# Ends whatever a case left on the display, so each case starts clean.
end_servers() {
    local pid
    for pid in $(servers); do kill "$pid" 2>/dev/null || true; done
    for _ in $(seq 50); do
        [ -z "$(servers)" ] && break
        sleep 0.1
    done
    for pid in $(servers); do kill -9 "$pid" 2>/dev/null || true; done
    rm -f "$state/xvfb.pid"
}

cleanup() {
    end_servers
    [ -n "${foreign:-}" ] && kill "$foreign" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

check() {
    local what="$1"; shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}

fixture_start() { bash "$fixture" start "$number" "$state"; }
fixture_stop() { bash "$fixture" stop "$number" "$state"; }
one_server() { [ "$(server_count)" -eq 1 ]; }
no_server() { [ "$(server_count)" -eq 0 ]; }

# A root window property outlives the client that set it only on a server
# that does not reset when its last client leaves. Without xprop, the
# server's command line must ask for that.
survives_last_client() {
    if command -v xprop > /dev/null; then
        DISPLAY=":$number" xprop -root -f _TOLVEK_PROBE 8s -set _TOLVEK_PROBE kept \
            && DISPLAY=":$number" xprop -root _TOLVEK_PROBE | grep -q '"kept"'
    else
        echo "(xprop missing: checking the command line only)"
        tr '\0' ' ' < "/proc/$(servers)/cmdline" | grep -q -- " -noreset "
    fi
}

echo "== a plain start and stop"
check "start succeeds" fixture_start
check "one server runs" one_server
check "the server does not reset when its last client leaves" survives_last_client
check "stop succeeds" fixture_stop
check "no server is left" no_server

end_servers
echo "== a server is left running with no record of it"
# As a failed start left it: the server up, no pid file (older versions of
# the fixture kept one).
fixture_start > /dev/null
rm -f "$state/xvfb.pid"
check "the next start succeeds" fixture_start
check "it replaced the old server" one_server
rm -f "$state/xvfb.pid"
check "stop succeeds" fixture_stop
check "stop ends the server" no_server

end_servers
echo "== the child is slow to exec the server"
# An Xvfb on PATH that waits before becoming the real one; meanwhile its
# command line is not the server's.
mkdir -p "$scratch/bin"
cat > "$scratch/bin/Xvfb" << WRAPPER
#!/usr/bin/env bash
exec -a slow-start bash -c 'sleep 1; exec -a Xvfb $(command -v Xvfb) "\$@"' slow-start "\$@"
WRAPPER
chmod +x "$scratch/bin/Xvfb"
check "start waits for the server" env PATH="$scratch/bin:$PATH" bash "$fixture" start "$number" "$state"
sleep 1.5  # a server a failed start left behind would be up by now
check "one server runs" one_server
check "stop succeeds" fixture_stop
check "no server is left" no_server

end_servers
echo "== another build tree's server holds the display"
bash "$fixture" start "$number" "$scratch/other" > /dev/null
check "start fails" bash -c "! bash '$fixture' start '$number' '$state'"
check "stop succeeds" fixture_stop
check "the other server is left alone" one_server
bash "$fixture" stop "$number" "$scratch/other" > /dev/null
check "its own stop ends it" no_server

end_servers
echo "== another program holds the display"
sleep 300 &
foreign=$!
echo "$foreign" > "/tmp/.X$number-lock"
check "start refuses the display" bash -c "! bash '$fixture' start '$number' '$state'"
check "the holder is left alone" kill -0 "$foreign"
rm -f "/tmp/.X$number-lock"
check "no server is left" no_server

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"
