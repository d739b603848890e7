# Embedded files reached by resource name: the factory banks, the catalogue and the maker's logo (drawn by
# vesk-artgen --logo; a test checks that it still matches what the generator draws).
juce_add_binary_data(VeskData
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES
        ${CMAKE_SOURCE_DIR}/resources/factory-bank.xml
        ${CMAKE_SOURCE_DIR}/resources/factory-additions.xml
        ${CMAKE_SOURCE_DIR}/resources/catalog.json
        ${CMAKE_SOURCE_DIR}/resources/tolmar_logo.png)
# The plug-in shared objects need position-independent code; hidden visibility keeps the
# resources out of every plug-in's exported symbols.
set_target_properties(VeskData PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)
