# The artwork folder ("ui") that each format carries beside its binary, where the plug-in's art search looks
# first: "Vesk Synthesizer.vst3/Contents/Resources/ui", "Vesk Synthesizer.lv2/Resources/ui" (an LV2 bundle
# has no Contents folder) and "Resources/ui" beside the Standalone program.
#
# VESK_ART_DIR is the folder copied. Until the artwork generator supplies the real set it is a small fixture
# set; a generator that makes the folder during the build points VESK_ART_DIR at its output and lists its
# target or output files in VESK_ART_DEPENDS, so the copy runs after it.
set(VESK_ART_DIR "${CMAKE_SOURCE_DIR}/tests/data/art" CACHE PATH "Artwork folder copied into every plug-in format")
set(VESK_ART_DEPENDS "" CACHE STRING "Targets or files the artwork copy waits for")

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
file(GLOB veskArtFiles CONFIGURE_DEPENDS "${VESK_ART_DIR}/*")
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
