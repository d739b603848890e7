# The fuzz targets' names and sources, shared by the libFuzzer binary (tools/fuzz/CMakeLists.txt) and the seed
# replay that every test build runs.
set(VESK_FUZZ_TARGETS state sampleio scala bank userpreset favourites catalogue settings update-answer
    art-contracts art-image)
set(VESK_FUZZ_TARGET_SOURCES
    FuzzMain.cpp StateFuzz.cpp SampleIoFuzz.cpp ScalaFuzz.cpp BankFuzz.cpp UserPresetFuzz.cpp
    FavouritesFuzz.cpp CatalogueFuzz.cpp SettingsCheckFuzz.cpp UpdateAnswerFuzz.cpp ArtContractsFuzz.cpp
    ArtImageFuzz.cpp)
list(TRANSFORM VESK_FUZZ_TARGET_SOURCES PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
