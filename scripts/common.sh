# Shared by the build and test scripts: configure and build one tree.
# BUILD_DIR picks the tree (default: build/ in the checkout).
set -euo pipefail

TOLVEK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$TOLVEK_ROOT/build}"
JOBS="${JOBS:-$(nproc)}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}"

tolvek_configure_and_build() {
    bash "$TOLVEK_ROOT/scripts/install-deps.sh"
    cmake -S "$TOLVEK_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "$@"
    cmake --build "$BUILD_DIR" --parallel "$JOBS"
}
