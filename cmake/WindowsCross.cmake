# Windows x64 cross build with mingw-w64 (cmake/mingw-w64-x86_64.cmake).
# Debian's JUCE leaves zlib, libpng and libjpeg to the system; for Windows
# they come from scripts/install-windows-deps.sh, built static into a prefix
# that also holds a Windows GoogleTest.
set (TOLVEK_MINGW_PREFIX "$ENV{TOLVEK_MINGW_PREFIX}" CACHE PATH
     "Prefix with the Windows builds of libjpeg-turbo, libpng and GoogleTest")

foreach (required include/png.h include/jpeglib.h include/jpegint.h lib/libpng16.a lib/libjpeg.a)
    if (NOT EXISTS "${TOLVEK_MINGW_PREFIX}/${required}")
        message (FATAL_ERROR "TOLVEK_MINGW_PREFIX (\"${TOLVEK_MINGW_PREFIX}\") lacks ${required}: "
                             "run scripts/build-windows.sh, or pass the prefix that scripts/install-windows-deps.sh prints")
    endif()
endforeach()

# find_package (GTest) finds the Windows build there.
list (APPEND CMAKE_PREFIX_PATH "${TOLVEK_MINGW_PREFIX}")

# Every target compiling JUCE's graphics module needs them; link order: png needs z.
add_library (tolvek_windows_image_libraries INTERFACE)
target_include_directories (tolvek_windows_image_libraries SYSTEM INTERFACE "${TOLVEK_MINGW_PREFIX}/include")
target_link_libraries (tolvek_windows_image_libraries INTERFACE
    "${TOLVEK_MINGW_PREFIX}/lib/libpng16.a"
    "${TOLVEK_MINGW_PREFIX}/lib/libjpeg.a"
    z)
link_libraries (tolvek_windows_image_libraries)

# Tests are listed when ctest runs them (under Wine), not while building.
set (CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
