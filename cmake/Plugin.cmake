# The VST3 plug-in: processor and editor on top of the DSP library. JUCE's
# modules are compiled once, into the shared-code target Tolvek, which the
# plug-in tests and benchmarks link as well.

include (JuceOptions)

option (TOLVEK_COPY_PLUGIN "Copy the built VST3 bundle into the user's VST3 folder" OFF)

juce_add_plugin (Tolvek
    COMPANY_NAME "Vesterhollow"
    PRODUCT_NAME "Tolvek"
    VERSION "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE Vshw
    PLUGIN_CODE Tlvk
    FORMATS VST3
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    COPY_PLUGIN_AFTER_BUILD ${TOLVEK_COPY_PLUGIN})

file (GLOB TOLVEK_PLUGIN_SOURCES CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/processor/*.cpp"
    "${PROJECT_SOURCE_DIR}/editor/*.cpp"
    "${PROJECT_SOURCE_DIR}/editor/components/*.cpp"
    "${PROJECT_SOURCE_DIR}/editor/look/*.cpp"
    "${PROJECT_SOURCE_DIR}/resources/*.cpp")

target_sources (Tolvek PRIVATE ${TOLVEK_PLUGIN_SOURCES})

# The header emblem, compiled into the plug-in's constant data (BinaryData::Emblem_svg).
juce_add_binary_data (TolvekBinaryData SOURCES "${PROJECT_SOURCE_DIR}/resources/Emblem.svg")

# Our own headers are found from the checkout's root ("processor/...", "editor/...").
target_include_directories (Tolvek PUBLIC "${PROJECT_SOURCE_DIR}")

target_compile_definitions (Tolvek PUBLIC
    JUCE_VST3_CAN_REPLACE_VST2=0) # fixes the VST3 class id: never change it

target_link_libraries (Tolvek
    PRIVATE
        tolvek_dsp
        TolvekBinaryData
        juce::juce_audio_utils
        juce::juce_recommended_warning_flags
    PUBLIC
        tolvek_juce_options)

# The project's stricter warnings for our sources only, never for JUCE's.
set_source_files_properties (${TOLVEK_PLUGIN_SOURCES} PROPERTIES
    COMPILE_OPTIONS "$<TARGET_PROPERTY:tolvek_warnings,INTERFACE_COMPILE_OPTIONS>")
