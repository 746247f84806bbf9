#!/usr/bin/env bash
# Cross-builds the Windows plug-in, its tests and the headless host, then
# runs them under Wine in a fresh prefix inside the build tree, on one
# virtual X display. Arguments go to ctest.
source "$(dirname "${BASH_SOURCE[0]}")/windows-common.sh"
tolvek_windows_configure_and_build -DTOLVEK_BUILD_TESTS=ON
tolvek_windows_check_imports

# A fresh prefix (and home) for every run; wine-run.sh makes it on first use.
scratch="$WINDOWS_BUILD_DIR/wine"
rm -rf "$scratch"

# Checked natively only, each for a way Wine differs from Windows:
wine_differences=(
    # Under Wine, JUCE 7.0.5 asks for "Bitstream Vera Sans" instead of Verdana
    # and Wine substitutes Liberation Sans, whose narrower space brings the
    # "t" of "Init" into the span where the test measures the menu mark.
    'MenuMarkButton\.DrawsTheMarkAsATrianglePointingDown$'
)
exclude="$(IFS='|'; echo "${wine_differences[*]}")"

export WINDOWS_BUILD_DIR JOBS scratch exclude
xvfb-run -a -s "-screen 0 1280x960x24" bash -c '
    export TOLVEK_WINE_DISPLAY="$DISPLAY"
    status=0
    ctest --test-dir "$WINDOWS_BUILD_DIR" --output-on-failure --parallel "$JOBS" --timeout 300 -E "$exclude" "$@" || status=$?
    # Whatever Wine left running in the prefix ends with the run.
    [ -d "$scratch/prefix" ] && WINEPREFIX="$scratch/prefix" wineserver -k 2> /dev/null || true
    exit $status' bash "$@"
