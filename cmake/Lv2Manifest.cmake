# Run after the framework writes the LV2 bundle's Turtle files (cmake -DBUNDLE=<folder> -P ...). With no
# maker mail address the framework declares the maker's mailbox as the empty address "<>", which hosts
# read as the bundle's own file; the line is dropped from every Turtle file of the bundle.
if(NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "no LV2 bundle at ${BUNDLE}")
endif()
file(GLOB turtleFiles "${BUNDLE}/*.ttl")
foreach(turtleFile IN LISTS turtleFiles)
    file(READ "${turtleFile}" text)
    string(REGEX REPLACE "\n[ \t]*foaf:mbox <> ;" "" cleaned "${text}")
    if(NOT cleaned STREQUAL text)
        file(WRITE "${turtleFile}" "${cleaned}")
    endif()
endforeach()
