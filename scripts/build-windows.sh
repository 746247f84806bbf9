#!/usr/bin/env bash
# Installs what is missing, then cross-builds the 64-bit Windows plug-in:
# build-win/Tolvek_artefacts/Release/VST3/Tolvek.vst3 (copy the whole folder
# into C:\Program Files\Common Files\VST3 on the Windows machine).
source "$(dirname "${BASH_SOURCE[0]}")/windows-common.sh"
tolvek_windows_configure_and_build -DTOLVEK_BUILD_TESTS=OFF
tolvek_windows_check_imports
echo "Windows plug-in: $(dirname "$(dirname "$(dirname "$(tolvek_windows_module)")")")"
