# The race tree (TOLVEK_TSAN=ON): a clang build of its own in which every
# target, JUCE's modules included, carries ThreadSanitizer, which reports two
# threads touching the same memory without ordering even when they happen not
# to collide in that run. Only the state race program is built there.
if (NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message (FATAL_ERROR "TOLVEK_TSAN needs clang")
endif()

add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
add_link_options (-fsanitize=thread)

set (TOLVEK_BUILD_TESTS OFF)
set (TOLVEK_BUILD_BENCHMARKS OFF)
