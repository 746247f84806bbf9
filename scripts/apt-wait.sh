# Sourced by the install scripts: apt-get that waits while another package
# manager runs (a fresh machine often upgrades itself right after boot)
# instead of failing at once. apt itself waits for the dpkg lock, for up to
# TOLVEK_APT_LOCK_TIMEOUT seconds; it gives up at once on the package lists'
# and the download cache's locks, so a run that fails on a lock is tried
# again until the same limit has passed. apt runs under the C locale, so a
# held lock is recognised by its English message, and asks no questions.
TOLVEK_APT_LOCK_TIMEOUT="${TOLVEK_APT_LOCK_TIMEOUT:-600}"

# apt_get ARGS...: apt-get ARGS... as the current user.
apt_get() {
    local errors waited=0 status
    errors="$(mktemp)"
    while :; do
        status=0
        # Set inside the runner: sudo drops DEBIAN_FRONTEND, and may take
        # the locale from the system's.
        "${apt_get_runner[@]}" env -u LANGUAGE LC_ALL=C DEBIAN_FRONTEND=noninteractive \
            apt-get -o "DPkg::Lock::Timeout=$TOLVEK_APT_LOCK_TIMEOUT" "$@" 2> "$errors" || status=$?
        cat "$errors" >&2
        if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" "$errors" \
            || [ "$waited" -ge "$TOLVEK_APT_LOCK_TIMEOUT" ]; then
            rm -f "$errors"
            return "$status"
        fi
        echo "apt-get: another package manager is running; trying again in 5 s" >&2
        sleep 5
        waited=$((waited + 5))
    done
}

# apt_get_as_root ARGS...: the same through sudo unless already root.
apt_get_as_root() {
    local apt_get_runner=()
    [ "$(id -u)" -eq 0 ] || apt_get_runner=(sudo)
    apt_get "$@"
}
apt_get_runner=()
