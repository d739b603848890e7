# The plug-in: juce_add_plugin makes `Vesk` the shared-code static library that every product
# source joins (the framework compiles once) plus one thin wrapper target per format.
set(VESK_LV2URI "https://tolmar.audio/plugins/vesk-synthesizer")
# Also written into the generated UpdateEndpoint.h, for code that is compiled outside the format wrappers.
set(VESK_MAKER_WEBSITE "https://tolmar.audio")

set(VESK_FORMATS VST3 LV2 Standalone)
if(APPLE)
    list(APPEND VESK_FORMATS AU)
endif()

juce_add_plugin(Vesk
    COMPANY_NAME "Tolmar Audio"
    COMPANY_WEBSITE "${VESK_MAKER_WEBSITE}"
    PLUGIN_MANUFACTURER_CODE Tolm
    PLUGIN_CODE Vesk
    PRODUCT_NAME "Vesk Synthesizer"
    AU_EXPORT_PREFIX Vesk_Synthesizer
    AU_MAIN_TYPE kAudioUnitType_MusicDevice
    LV2URI "${VESK_LV2URI}"
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    VST3_CATEGORIES Instrument Synth
    FORMATS ${VESK_FORMATS})

# The framework writes the LV2 bundle's Turtle files after the link; they are cleaned up after that.
add_custom_command(TARGET Vesk_LV2 POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=$<TARGET_FILE_DIR:Vesk_LV2>" -P "${CMAKE_SOURCE_DIR}/cmake/Lv2Manifest.cmake"
    VERBATIM)

# Product sources: every .cpp of the subsystem folders joins the shared code.
set(VESK_SOURCE_DIRS processor engine sources fx presets ui anneal)
set(VESK_SOURCES)
foreach(dir IN LISTS VESK_SOURCE_DIRS)
    file(GLOB_RECURSE dirSources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND VESK_SOURCES ${dirSources})
endforeach()
target_sources(Vesk PRIVATE ${VESK_SOURCES})
# Warnings are errors on our own files only: the framework's sources warn under g++ 12.
set_source_files_properties(${VESK_SOURCES} PROPERTIES COMPILE_OPTIONS "${VESK_OWN_COMPILE_OPTIONS}")

target_compile_definitions(Vesk PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # Debian's framework defines the LV2 URI as the bare plug-in name before the generated
    # defines are read, which leaves hosts unable to find the plug-in; this definition wins.
    JucePlugin_LV2URI="${VESK_LV2URI}")

target_include_directories(Vesk PUBLIC ${CMAKE_SOURCE_DIR})

# The update service's address is a setting of the build, written into a generated header so that changing it
# recompiles only the code that reads it. Empty by default: no build asks the network unless told to.
set(VESK_UPDATE_URL "" CACHE STRING "Address of the update service (https, path /api/updates); empty: no update checks")
if(VESK_UPDATE_URL AND NOT VESK_UPDATE_URL MATCHES "^(https://[^/\"\\ ]+|http://(127\\.[0-9.]+|localhost|\\[::1\\])(:[0-9]+)?)(/[^\"\\ ]*)?$")
    message(FATAL_ERROR "VESK_UPDATE_URL must be an https address (or a loopback http one for tests): ${VESK_UPDATE_URL}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/UpdateEndpoint.h.in ${CMAKE_BINARY_DIR}/generated/UpdateEndpoint.h @ONLY)
target_include_directories(Vesk PUBLIC ${CMAKE_BINARY_DIR}/generated)

target_link_libraries(Vesk
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_dsp
    PUBLIC
        VeskData
        PkgConfig::AUDIO_CODECS
        PkgConfig::EXPAT
        ${CMAKE_DL_LIBS}
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# The in-house UI library and update checker: a library of its own that knows nothing of the
# synthesizer. It compiles against the framework headers with the plug-in's settings, and its objects
# join the shared code, so the framework itself still compiles once and every consumer links it there.
file(GLOB_RECURSE VESK_TOOLKIT_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/toolkit/*.cpp")
if(VESK_TOOLKIT_SOURCES)
    add_library(tessel2 OBJECT ${VESK_TOOLKIT_SOURCES})
    target_include_directories(tessel2 PRIVATE "${CMAKE_SOURCE_DIR}")
    vesk_use_framework_headers(tessel2)
    target_compile_definitions(tessel2 PRIVATE $<TARGET_PROPERTY:Vesk,COMPILE_DEFINITIONS>)
    target_compile_options(tessel2 PRIVATE ${VESK_OWN_COMPILE_OPTIONS})
    target_link_libraries(tessel2 PRIVATE juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
    set_target_properties(tessel2 PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
    target_sources(Vesk PRIVATE $<TARGET_OBJECTS:tessel2>)
endif()

# Link-time optimisation makes every link re-optimise the whole framework: off by default.
option(VESK_LTO "Link-time optimisation" OFF)
if(VESK_LTO)
    target_link_libraries(Vesk PUBLIC juce::juce_recommended_lto_flags)
endif()

# Executables of ours that link the shared code borrow its include path: the framework modules
# are linked privately, so their include folders do not propagate by themselves.
function(vesk_link_shared_code target)
    vesk_use_framework_headers(${target})
    target_link_libraries(${target} PRIVATE Vesk)
endfunction()

vesk_mark_framework_headers_as_system()
