// libFuzzer entry for the update answer reader: any bytes, as the body of an update answer.
//   Needs toolkit/updates/UpdateAnswer.cpp, toolkit/updates/WebAddress.cpp and juce_core; run e.g. with
//   -dict=tools/fuzz/update-answer.dict -max_len=17408
#include "UpdateAnswerFuzz.h"
#include "tools/fuzz/FuzzTarget.h"

namespace
{
void run (const std::uint8_t* data, std::size_t size) { tolmar::updates::fuzz::checkUpdateAnswer (data, size); }

void writeSeeds (const juce::File& folder)
{
    folder.getChildFile ("answer.json")
        .replaceWithText (R"({"latestVersion": "1.2.0", "download": {"linux": "https://tolmar.audio/d"}})");
}
} // namespace

namespace vesk::fuzz
{
extern const Target updateAnswerTarget { "update-answer", [] {}, run, writeSeeds };
} // namespace vesk::fuzz
