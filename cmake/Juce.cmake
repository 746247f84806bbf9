# JUCE 7.0.5 or later: an installed JUCE found by find_package (Debian's by
# default; JUCE_DIR=<prefix>/lib/cmake/JUCE-<version> picks another), or a
# JUCE source tree added as a subdirectory (TOLVEK_JUCE_SOURCE_DIR).
set (TOLVEK_JUCE_SOURCE_DIR "" CACHE PATH "A JUCE source tree to build against instead of an installed JUCE")

if (TOLVEK_JUCE_SOURCE_DIR)
    add_subdirectory ("${TOLVEK_JUCE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE")
    get_directory_property (JUCE_VERSION DIRECTORY "${TOLVEK_JUCE_SOURCE_DIR}" DEFINITION JUCE_VERSION)
else()
    # No version asked: JUCE's version file accepts only its own exact version.
    find_package (JUCE CONFIG REQUIRED)
endif()

if (JUCE_VERSION VERSION_LESS 7.0.5)
    message (FATAL_ERROR "Tolvek needs JUCE 7.0.5 or later, found ${JUCE_VERSION}")
endif()

message (STATUS "JUCE ${JUCE_VERSION}")
