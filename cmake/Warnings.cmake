# Warnings for the project's own targets (never applied to JUCE's sources).
# No -ffast-math anywhere: the DSP relies on IEEE arithmetic and NaN tests.
add_library (tolvek_warnings INTERFACE)

if (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options (tolvek_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Woverloaded-virtual -Wcast-align -Wunused -Wnull-dereference)
elseif (MSVC)
    target_compile_options (tolvek_warnings INTERFACE /W4)
endif()
