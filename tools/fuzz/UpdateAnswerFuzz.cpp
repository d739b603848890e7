// libFuzzer entry for the update answer reader: any bytes, as the body of an update answer.
//   Needs toolkit/updates/UpdateAnswer.cpp, toolkit/updates/WebAddress.cpp and juce_core; run e.g. with
//   -dict=tools/fuzz/update-answer.dict -max_len=17408
#include "UpdateAnswerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return tolmar::updates::fuzz::checkUpdateAnswer (data, size);
}
