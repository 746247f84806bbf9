#!/usr/bin/env bash
# The install scripts on a German machine that lacks packages, while another
# package manager holds apt's lists lock for the first call: every apt-get
# they run goes through scripts/apt-wait.sh (the lock timeout, the C locale
# and no questions asked, the locked call tried again), through sudo unless
# already root. Stand-ins on PATH for dpkg-query, apt-get, sudo, id and
# sleep; the real package database is never touched. install-windows-deps.sh
# is stopped where it takes its cache lock, before it builds anything.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/stand-in-path.sh"

# Every package installed or none, as $STUB_INSTALLED says.
cat > "$work/bin/dpkg-query" << 'STUB'
#!/usr/bin/env bash
[ "$STUB_INSTALLED" = yes ] || { echo "dpkg-query: no packages found matching ${!#}" >&2; exit 1; }
printf 'install ok installed'
STUB
# The user is $STUB_UID.
cat > "$work/bin/id" << 'STUB'
#!/usr/bin/env bash
[ "$*" = -u ] || { echo "id $*: not expected" >&2; exit 2; }
echo "$STUB_UID"
STUB
# Records the command it runs as root and runs it in the environment Debian's
# sudo gives it by default (env_reset; measured with sudo 1.9.13): none of
# the caller's variables but the few it keeps as they are, and the locale and
# terminal ones that pass its safety check (no "/" or "%" in the value); so
# DEBIAN_FRONTEND does not get through, LC_ALL and LANGUAGE do. PATH stays
# the caller's so that the stand-ins are found (sudo's secure_path finds the
# real programs); STUB_* are the stand-ins' own settings.
cat > "$work/bin/sudo" << 'STUB'
#!/usr/bin/env bash
echo "$*" >> "$STUB_SUDO"
kept=()
for name in $(compgen -e); do
    case "$name" in
    PATH | COLORS | DISPLAY | DPKG_COLORS | HOSTNAME | KRB5CCNAME | LS_COLORS | PS1 | PS2 \
        | XAUTHORITY | XAUTHORIZATION | XDG_CURRENT_DESKTOP | STUB_*) ;;
    TZ | TERM | LINGUAS | LC_* | LANGUAGE | LANG | COLORTERM) [[ "${!name}" != *[/%]* ]] || continue ;;
    *) continue ;;
    esac
    kept+=("$name=${!name}")
done
exec env -i "${kept[@]}" HOME=/root USER=root LOGNAME=root SHELL=/bin/bash MAIL=/var/mail/root \
    SUDO_COMMAND="$*" "$@"
STUB
# install-windows-deps.sh takes its cache lock right after installing.
cat > "$work/bin/flock" << 'STUB'
#!/usr/bin/env bash
touch "$STUB_STOPPED"
exit 1
STUB
chmod +x "$work/bin/"*

failures=0
fail() {
    echo "FAIL $name: $*"
    failures=$((failures + 1))
}

# case_ SCRIPT UID INSTALLED STATUS CALLS
# STATUS: the script's exit status, or "stopped" at its cache lock. CALLS:
# the apt-get subcommands run, in order.
case_() {
    local script="$1" uid="$2" installed="$3" name="$1 uid $2 installed $3" status=0
    local case_dir="$work/${script%.sh}-$uid-$installed"
    mkdir "$case_dir"
    export STUB_CALLS="$case_dir/calls" STUB_LANGUAGES="$case_dir/languages" STUB_SLEEPS="$case_dir/sleeps"
    export STUB_ENVIRONMENT="$case_dir/environment"
    export STUB_SUDO="$case_dir/sudo" STUB_STOPPED="$case_dir/stopped"
    export STUB_FAILURES=1 STUB_ERROR=lock STUB_UID="$uid" STUB_INSTALLED="$installed"
    touch "$STUB_CALLS" "$STUB_LANGUAGES" "$STUB_ENVIRONMENT" "$STUB_SLEEPS" "$STUB_SUDO"
    env -u LC_MESSAGES -u LANG -u DEBIAN_FRONTEND LC_ALL=de_DE.UTF-8 LANGUAGE=de \
        PATH="$work/bin:$PATH" TOLVEK_APT_LOCK_TIMEOUT=30 TOLVEK_MINGW_CACHE="$case_dir/cache" \
        bash "$root/scripts/$script" > "$case_dir/out" 2> "$case_dir/err" || status=$?
    [ -e "$STUB_STOPPED" ] && status=stopped

    local calls before=$failures
    # The first word of each call that is neither an option nor the value of -o.
    calls="$(awk '{ for (i = 1; i <= NF; i++) { if ($i == "-o") i++; else if ($i !~ /^-/) { print $i; break } } }' \
        "$STUB_CALLS" | paste -s -d ' ')"
    if [ "$status" != "$4" ] || [ "$calls" != "$5" ]; then
        fail "status $status (want $4), calls \"$calls\" (want \"$5\")"
        cat "$case_dir/err"
        return
    fi
    grep -v -q -- "^-o DPkg::Lock::Timeout=30 " "$STUB_CALLS" \
        && fail "a call without the lock timeout: $(cat "$STUB_CALLS")"
    grep -v -q -x C "$STUB_LANGUAGES" \
        && fail "a call not under the C locale: $(paste -s -d ' ' "$STUB_LANGUAGES")"
    grep -v -q -x "LC_ALL=C DEBIAN_FRONTEND=noninteractive" "$STUB_ENVIRONMENT" \
        && fail "apt-get saw: $(sort -u "$STUB_ENVIRONMENT" | paste -s -d ';')"
    local slept=0 s
    for s in $(cat "$STUB_SLEEPS"); do slept=$((slept + s)); done
    [ "$slept" -eq "$([ -n "$calls" ] && echo 5 || echo 0)" ] || fail "waited $slept s for the one lock"
    local through_sudo
    through_sudo="$(grep -c -w apt-get "$STUB_SUDO" || true)"
    if [ "$uid" -eq 0 ]; then
        [ "$through_sudo" -eq 0 ] || fail "sudo used as root"
    else
        [ "$through_sudo" -eq "$(wc -l < "$STUB_CALLS")" ] || fail "$through_sudo calls through sudo of $(wc -l < "$STUB_CALLS")"
    fi
    # install-windows-deps.sh prints nothing but the cache prefix.
    [ "$script" = install-deps.sh ] || [ ! -s "$case_dir/out" ] \
        || fail "apt's output on standard output: $(cat "$case_dir/out")"
    [ "$failures" -ne "$before" ] || echo "ok   $name"
}

#     SCRIPT                   UID   INSTALLED STATUS  CALLS
case_ install-deps.sh          1000  no        0       "update update install install"
case_ install-deps.sh          0     no        0       "update update install install"
case_ install-deps.sh          1000  yes       0       ""
case_ install-windows-deps.sh  1000  no        stopped "update update install"
case_ install-windows-deps.sh  1000  yes       stopped ""

[ "$failures" -eq 0 ]
