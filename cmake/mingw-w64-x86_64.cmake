# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads:
# std::thread and std::mutex need them). The runtime is linked statically so
# the plug-in imports only system DLLs.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR AMD64)

set (TOLVEK_MINGW_TRIPLET x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${TOLVEK_MINGW_TRIPLET}-gcc-posix)
set (CMAKE_CXX_COMPILER ${TOLVEK_MINGW_TRIPLET}-g++-posix)
set (CMAKE_RC_COMPILER ${TOLVEK_MINGW_TRIPLET}-windres)
# Full paths: CMake would otherwise look for the host's ar and ranlib.
set (CMAKE_AR /usr/bin/${TOLVEK_MINGW_TRIPLET}-ar CACHE FILEPATH "")
set (CMAKE_RANLIB /usr/bin/${TOLVEK_MINGW_TRIPLET}-ranlib CACHE FILEPATH "")

# Target libraries and headers from the mingw sysroot; programs, and the JUCE
# package config with its native juceaide, from the build machine.
set (CMAKE_FIND_ROOT_PATH /usr/${TOLVEK_MINGW_TRIPLET})
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Windows programs of the build (test discovery, ctest) run under Wine in a
# prefix inside the build tree, never the user's own.
set (CMAKE_CROSSCOMPILING_EMULATOR "bash;${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh;${CMAKE_BINARY_DIR}/wine")

# In the *_INIT variables: setting CMAKE_*_LINKER_FLAGS on the command line
# replaces them and brings the runtime DLLs back.
set (TOLVEK_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set (CMAKE_EXE_LINKER_FLAGS_INIT "${TOLVEK_MINGW_STATIC_RUNTIME}")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "${TOLVEK_MINGW_STATIC_RUNTIME}")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "${TOLVEK_MINGW_STATIC_RUNTIME}")
