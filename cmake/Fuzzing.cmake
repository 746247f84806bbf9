# The fuzz tree (TOLVEK_FUZZ=ON): a clang build of its own in which every
# target, JUCE's modules included, carries libFuzzer's coverage hooks and
# AddressSanitizer. Only the fuzz targets are built there; the normal g++
# tree is untouched. scripts/test.sh configures it next to the main tree.
if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message (FATAL_ERROR "TOLVEK_FUZZ needs clang and its libFuzzer (Debian: clang, libclang-rt-14-dev)")
endif()

add_compile_options (-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer)
add_link_options (-fsanitize=address)

set (TOLVEK_BUILD_TESTS OFF)
set (TOLVEK_BUILD_BENCHMARKS OFF)
