# The JUCE configuration the plug-in and the host tool share, as one interface
# target: each of them compiles JUCE's modules with these settings.
add_library (tolvek_juce_options INTERFACE)

target_compile_definitions (tolvek_juce_options INTERFACE
    JUCE_WEB_BROWSER=0            # no gtk/webkit
    JUCE_USE_CURL=0               # plug-ins link with --no-undefined
    JUCE_USE_FLAC=0               # Debian strips JUCE's bundled codecs
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1) # the tests pump the message loop

# JUCE 8 has no splash screen and warns about the flag.
if (JUCE_VERSION VERSION_LESS 8)
    target_compile_definitions (tolvek_juce_options INTERFACE JUCE_DISPLAY_SPLASH_SCREEN=0)
endif()

target_link_libraries (tolvek_juce_options INTERFACE juce::juce_recommended_config_flags)

if (CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 reports false dangling pointers inside juce_ListenerList.h; JUCE 8's
    # VST3 SDK uses four-character constants (JUCE's own warning flags allow them).
    target_compile_options (tolvek_juce_options INTERFACE -Wno-dangling-pointer -Wno-multichar)
endif()
