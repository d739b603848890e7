# The artwork folder ("ui") that each format carries beside its binary, where the plug-in's art search looks
# first: "Vesk Synthesizer.vst3/Contents/Resources/ui", "Vesk Synthesizer.lv2/Resources/ui" (an LV2 bundle
# has no Contents folder) and "Resources/ui" beside the Standalone program.
#
# VESK_ART_DIR is the folder copied. By default it is the set vesk-artgen draws from tools/artgen/art.json into
# the build folder, with the two typefaces and their licence that scripts/install-deps fetched into
# VESK_FONT_DIR. Another folder (such as the small fixture set in tests/data/art) can be named instead; a
# generator of its own lists its target or output files in VESK_ART_DEPENDS, so the copy runs after it.
set(VESK_GENERATED_ART_DIR "${CMAKE_BINARY_DIR}/art/ui")
set(VESK_ART_DIR "${VESK_GENERATED_ART_DIR}" CACHE PATH "Artwork folder copied into every plug-in format")
set(VESK_ART_DEPENDS "" CACHE STRING "Targets or files the artwork copy waits for")
set(VESK_FONT_DIR "${CMAKE_SOURCE_DIR}/external/archivo" CACHE PATH "Where scripts/install-deps puts the typefaces")

if(VESK_ART_DIR STREQUAL VESK_GENERATED_ART_DIR)
    # The generator runs when its source or its own code changes, not when the shared code it links does:
    # naming the tool in COMMAND orders the build without making the art depend on the binary's date.
    file(GLOB veskArtgenSources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/artgen/*")
    set(veskFontCopies)
    set(veskFonts)
    foreach(pair "Archivo_400Regular.ttf|type_archivo_regular.ttf" "Archivo_300Light.ttf|type_archivo_light.ttf"
                 "LICENSE_FONT|type_archivo_OFL.txt")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 from)
        list(GET pair 1 to)
        if(EXISTS "${VESK_FONT_DIR}/${from}")
            list(APPEND veskFonts "${VESK_FONT_DIR}/${from}")
            list(APPEND veskFontCopies COMMAND "${CMAKE_COMMAND}" -E copy "${VESK_FONT_DIR}/${from}"
                                                   "${VESK_GENERATED_ART_DIR}/${to}")
        endif()
    endforeach()
    if(NOT veskFonts)
        message(STATUS "No typefaces in ${VESK_FONT_DIR} (scripts/install-deps fetches them): the art ships none")
    endif()
    set(veskArtgenStamp "${CMAKE_BINARY_DIR}/art/ui.stamp")
    add_custom_command(OUTPUT "${veskArtgenStamp}"
        COMMAND vesk-artgen --source "${CMAKE_SOURCE_DIR}/tools/artgen/art.json" --out "${VESK_GENERATED_ART_DIR}"
                --jobs 2
        ${veskFontCopies}
        COMMAND "${CMAKE_COMMAND}" -E touch "${veskArtgenStamp}"
        DEPENDS ${veskArtgenSources} ${veskFonts}
        COMMENT "Drawing the artwork"
        VERBATIM)
    list(APPEND VESK_ART_DEPENDS "${veskArtgenStamp}")
endif()

# Paths built from the shared code's output folder rather than from the format targets' files, so that the
# copy does not depend on the formats it is copied into.
get_target_property(veskArtefacts Vesk LIBRARY_OUTPUT_DIRECTORY)
set(VESK_ART_VST3_DIR "${veskArtefacts}/VST3/Vesk Synthesizer.vst3/Contents/Resources/ui")
set(VESK_ART_LV2_DIR "${veskArtefacts}/LV2/Vesk Synthesizer.lv2/Resources/ui")
set(VESK_ART_STANDALONE_DIR "${veskArtefacts}/Standalone/Resources/ui")
if(APPLE)
    # There the Standalone program is a bundle with a Contents folder of its own.
    set(VESK_ART_STANDALONE_DIR "${veskArtefacts}/Standalone/Vesk Synthesizer.app/Contents/Resources/ui")
endif()
set(veskArtDirs "${VESK_ART_VST3_DIR}" "${VESK_ART_LV2_DIR}" "${VESK_ART_STANDALONE_DIR}")
if(APPLE)
    list(APPEND veskArtDirs "${veskArtefacts}/AU/Vesk Synthesizer.component/Contents/Resources/ui")
endif()

set(veskArtCopies)
foreach(dir IN LISTS veskArtDirs)
    list(APPEND veskArtCopies COMMAND "${CMAKE_COMMAND}" -E copy_directory "${VESK_ART_DIR}" "${dir}")
endforeach()
set(veskArtFiles)
if(NOT VESK_ART_DIR STREQUAL VESK_GENERATED_ART_DIR)
    # A folder of the checkout: a changed file copies again. (The generated folder changes only with its stamp.)
    file(GLOB veskArtFiles CONFIGURE_DEPENDS "${VESK_ART_DIR}/*")
endif()
set(veskArtStamp "${CMAKE_BINARY_DIR}/vesk-art-$<CONFIG>.stamp")
# The old copies are removed first, so a file taken out of the art folder leaves the formats too.
add_custom_command(OUTPUT "${veskArtStamp}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf ${veskArtDirs}
    ${veskArtCopies}
    COMMAND "${CMAKE_COMMAND}" -E touch "${veskArtStamp}"
    DEPENDS ${veskArtFiles} ${VESK_ART_DEPENDS}
    COMMENT "Copying the artwork folder into every plug-in format"
    VERBATIM)
add_custom_target(VeskArt DEPENDS "${veskArtStamp}")
foreach(format IN LISTS VESK_FORMATS)
    add_dependencies(Vesk_${format} VeskArt)
endforeach()
