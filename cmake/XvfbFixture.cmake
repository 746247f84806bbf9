# One virtual X server (Xvfb) for every test that needs a display: the ctest
# fixture "xvfb" starts it before the first such test and stops it after the
# last. Tests that need it take TOLVEK_XVFB_TEST_PROPERTIES; they also share
# the lock "xvfb_screen", so windows of two tests never overlap on the screen
# that screenshots read. Included by every folder with such tests; the two
# fixture tests are added once.

# The number is fixed at configure time, since a test's environment is. It
# comes from the build folder's path, so build trees of one machine (and CI's
# fresh clone) do not meet on one display; -DTOLVEK_XVFB_DISPLAY=n overrides.
if (NOT TOLVEK_XVFB_DISPLAY)
    string (MD5 tolvek_build_hash "${CMAKE_BINARY_DIR}")
    string (SUBSTRING "${tolvek_build_hash}" 0 4 tolvek_build_hash)
    math (EXPR tolvek_display "0x${tolvek_build_hash} % 20000 + 1000")

    while (EXISTS "/tmp/.X11-unix/X${tolvek_display}" OR EXISTS "/tmp/.X${tolvek_display}-lock")
        math (EXPR tolvek_display "${tolvek_display} + 1")
    endwhile()

    set (TOLVEK_XVFB_DISPLAY "${tolvek_display}" CACHE STRING "Display number of the tests' Xvfb server")
endif()

set (TOLVEK_XVFB_STATE "${CMAKE_BINARY_DIR}/xvfb")
set (TOLVEK_XVFB_SCRIPT "${PROJECT_SOURCE_DIR}/tools/xvfb/xvfb-fixture.sh")

# Each value here is a single item: gtest_discover_tests flattens lists.
set (TOLVEK_XVFB_TEST_PROPERTIES
    FIXTURES_REQUIRED xvfb
    RESOURCE_LOCK xvfb_screen
    ENVIRONMENT "DISPLAY=:${TOLVEK_XVFB_DISPLAY}")

get_property (tolvek_xvfb_added GLOBAL PROPERTY TOLVEK_XVFB_FIXTURE_ADDED)
if (tolvek_xvfb_added)
    return()
endif()
set_property (GLOBAL PROPERTY TOLVEK_XVFB_FIXTURE_ADDED TRUE)

add_test (NAME xvfb.start
    COMMAND bash "${TOLVEK_XVFB_SCRIPT}" start "${TOLVEK_XVFB_DISPLAY}" "${TOLVEK_XVFB_STATE}")
set_tests_properties (xvfb.start PROPERTIES FIXTURES_SETUP xvfb LABELS xvfb TIMEOUT 30)

add_test (NAME xvfb.stop
    COMMAND bash "${TOLVEK_XVFB_SCRIPT}" stop "${TOLVEK_XVFB_DISPLAY}" "${TOLVEK_XVFB_STATE}")
set_tests_properties (xvfb.stop PROPERTIES FIXTURES_CLEANUP xvfb LABELS xvfb TIMEOUT 30)

# The fixture script's own test, on a display of its own; once, natively.
if (NOT CMAKE_CROSSCOMPILING)
    math (EXPR tolvek_xvfb_test_display "${TOLVEK_XVFB_DISPLAY} + 20000")
    add_test (NAME xvfb.fixture
        COMMAND bash "${PROJECT_SOURCE_DIR}/tools/xvfb/xvfb-fixture-test.sh"
                "${TOLVEK_XVFB_SCRIPT}" "${tolvek_xvfb_test_display}")
    set_tests_properties (xvfb.fixture PROPERTIES LABELS xvfb TIMEOUT 120)
endif()
