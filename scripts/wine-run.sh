#!/usr/bin/env bash
# Runs a Windows program under Wine with a prefix and home of its own below
# SCRATCH, so nothing reads or writes the user's ~/.wine or home folders.
# Usage: wine-run.sh SCRATCH PROGRAM.exe [ARGUMENTS...]
set -euo pipefail

scratch="$(realpath -m "$1")"
shift
mkdir -p "$scratch/home"

export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_HOME="$scratch/home/.local/share"
export XDG_CACHE_HOME="$scratch/home/.cache"
export WINEPREFIX="$scratch/prefix"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Wine's programs run without address-space randomisation: with it, Wine's
# loader now and then finds the address Windows keeps for its shared user
# data already taken and gives up before the program starts ("failed to map
# the shared user data", status 1, no output: 4 of about 10,000 starts here).
no_aslr=()
if setarch "$(uname -m)" -R true 2> /dev/null; then
    no_aslr=(setarch "$(uname -m)" -R)
fi

# Wine takes the Windows user locale from the C library's locale, which falls
# back to English when the system never generated the one asked for; build
# the asked ones here (any number of tests may ask at once).
locales="$scratch/locale"
for variable in LC_ALL LC_MESSAGES LC_CTYPE LANG; do
    name="${!variable:-}"
    case "$name" in
        ""|C|C.*|POSIX) continue ;;
    esac
    if [ ! -d "$locales/$name" ]; then
        source_name="${name%%[.@]*}"
        charmap=UTF-8
        if [[ "$name" == *.* ]]; then
            charmap="${name#*.}"
            charmap="${charmap%%@*}"
        fi
        mkdir -p "$locales"
        (
            flock 8
            [ -d "$locales/$name" ] || localedef -i "$source_name" -f "$charmap" "$locales/$name" > /dev/null 2>&1 \
                || echo "wine-run.sh: cannot generate the locale $name" >&2
        ) 8> "$scratch/locale.lock"
    fi
    export LOCPATH="$locales"
done

# One X display for every program of the Wine session (its desktop process
# stays bound to the first one): TOLVEK_WINE_DISPLAY, when set, wins over a
# DISPLAY given to single tests.
if [ -n "${TOLVEK_WINE_DISPLAY:-}" ]; then
    export DISPLAY="$TOLVEK_WINE_DISPLAY"
fi

# Tests run in parallel: one of them creates the prefix, the others wait.
if [ ! -f "$WINEPREFIX/.tolvek-ready" ]; then
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.tolvek-ready" ]; then
            rm -rf "$WINEPREFIX"
            "${no_aslr[@]}" wineboot --init > /dev/null 2>&1
            # X when DISPLAY is set, else Wine's null display driver: windows
            # (JUCE's hidden message window among them, without which messages
            # posted from other threads are lost) then exist without X.
            "${no_aslr[@]}" wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11,null /f > /dev/null 2>&1
            wineserver --wait
            touch "$WINEPREFIX/.tolvek-ready"
        fi
    ) 9> "$scratch/prefix.lock"
fi

# Output goes through a file: Wine's own background processes (desktop,
# services) inherit the handles of the program that started them, and would
# hold a pipe to ctest open long after the test has ended.
log="$(mktemp "$scratch/output.XXXXXX")"
"${no_aslr[@]}" wine "$@" > "$log" 2>&1 < /dev/null &
pid=$!
trap 'kill "$pid" 2> /dev/null' TERM INT HUP
status=0
wait "$pid" || status=$?
# A signal ends the wait early; the program's own status comes after it.
if kill -0 "$pid" 2> /dev/null; then
    wait "$pid" || status=$?
fi
# Windows ends lines with CR LF, which ctest's test discovery would take into test names.
tr -d '\r' < "$log"
rm -f "$log"
exit "$status"
