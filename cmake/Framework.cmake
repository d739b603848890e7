# The framework as system code: its headers reach every target of ours as system headers and its own
# sources compile without warnings, so a build shows the warnings of our code and nothing else.

# Every framework target's include folders become system folders for whatever links it (the shared
# code, the host check, the format wrappers). Run after the plug-in is added: juce_add_plugin adds
# targets of its own.
function(vesk_mark_framework_headers_as_system)
    get_property(targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        if(NOT target MATCHES "^(juce_|pkgconfig_)")
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            continue()
        endif()
        get_target_property(folders ${target} INTERFACE_INCLUDE_DIRECTORIES)
        if(folders)
            set_property(TARGET ${target} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${folders})
        endif()
    endforeach()
endfunction()

# Targets of ours that link the shared code borrow its include path (the framework modules are linked
# to it privately, so their folders do not propagate): as system folders, without our own source
# folder, which the shared code passes on as an ordinary include folder.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" VESK_SOURCE_DIR_PATTERN "${CMAKE_SOURCE_DIR}")
function(vesk_use_framework_headers target)
    target_include_directories(${target} SYSTEM PRIVATE
        "$<FILTER:$<TARGET_PROPERTY:Vesk,INCLUDE_DIRECTORIES>,EXCLUDE,^${VESK_SOURCE_DIR_PATTERN}/?$>")
endfunction()

# The framework's module sources compile inside our targets; their warnings are the framework's own
# (g++ 12 finds dangling-pointer false positives in its listener lists) and are switched off. Call once
# every folder with targets is added: source properties belong to a folder.
function(vesk_quiet_framework_sources)
    file(GLOB frameworkSources
        "${JUCE_MODULES_DIR}/*/*.cpp"
        "${JUCE_MODULES_DIR}/*/*.mm"
        "${JUCE_MODULES_DIR}/juce_audio_plugin_client/*/*.cpp")
    set(folders "${CMAKE_SOURCE_DIR}")
    get_property(pending DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
    while(pending)
        list(POP_FRONT pending folder)
        list(APPEND folders "${folder}")
        get_property(children DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
        list(APPEND pending ${children})
    endwhile()
    set_source_files_properties(${frameworkSources} DIRECTORY ${folders} PROPERTIES COMPILE_OPTIONS -w)
    # Outside input is read through the framework's modules: text (catalogues, contracts, presets, state) by
    # its JSON, number and tree readers, audio files and pictures by its decoders. A sanitized build
    # instruments the shared code's copies of those modules too, so input of ours that trips undefined
    # behaviour inside them fails the tests and the fuzz seeds' replay, as it does under the fuzzer.
    if(VESK_SANITIZE AND NOT VESK_SANITIZE MATCHES "thread")
        set(readers juce_core juce_data_structures juce_audio_formats juce_graphics)
        list(TRANSFORM readers REPLACE "(.+)" "${JUCE_MODULES_DIR}/\\1/\\1.cpp")
        set_property(SOURCE ${readers} DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND
            PROPERTY COMPILE_OPTIONS -fsanitize=${VESK_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    endif()
endfunction()
