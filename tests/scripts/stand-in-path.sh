# Sourced by the script tests. Sets $root (the checkout) and $work (a scratch
# folder, removed on exit), and fills $work/bin, to be put first on PATH,
# with the shared stand-ins for apt-get and sleep.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in apt-get sleep; do
    printf '#!/usr/bin/env bash\nexec bash %q "$@"\n' "$root/tests/scripts/stand-ins/$tool" > "$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
