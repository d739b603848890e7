# Puts copies of the built VST3 and LV2 bundles, without their artwork, into a home folder's plug-in folders, as a
# user who installed an older build has them: a host check that loaded one of those instead of the build's own would
# find no artwork beside it. Run with -DHOME_DIR=... -DVST3_BUNDLE=... -DLV2_BUNDLE=...
foreach(kind vst3 lv2)
    string(TOUPPER "${kind}" upper)
    set(bundle "${${upper}_BUNDLE}")
    get_filename_component(name "${bundle}" NAME)
    set(copy "${HOME_DIR}/.${kind}/${name}")
    file(REMOVE_RECURSE "${copy}")
    file(COPY "${bundle}" DESTINATION "${HOME_DIR}/.${kind}" PATTERN "Resources" EXCLUDE)
endforeach()
