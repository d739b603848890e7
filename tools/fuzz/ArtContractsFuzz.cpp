// libFuzzer entry for the art contract reader: any bytes, read as a contract file, must give contracts whose
// numbers are all finite, or none, within the reader's size and depth limits, without a crash or a sanitizer
// report. Run with the dictionary of the contract keys, e.g.
//   VESK_FUZZ_SEEDS=corpus vesk_fuzz_art_contracts -dict=tools/fuzz/art-contracts.dict -max_len=8192 corpus
#include "ui/art/Contract.h"

#include "tools/fuzz/FuzzTarget.h"
#include <cmath>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
void check (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "check failed: %s\n", what);
    __builtin_trap();
}

bool isFinite (float v) { return std::isfinite (v); }

bool isFinite (const std::optional<juce::Rectangle<float>>& r) { return ! r || r->isFinite(); }

// Seeds that reach every row of the key table.
const char* const seeds[] = {
    R"({"assets": {"knob": {"kind": "knob", "frames": 64, "frame1xPx": 96, "knobPx": 72, "anchor": [0.5, 0.52],
        "masters": {"x2": {"px": [192, 192]}}, "rotaryRangeDeg": [-135, 135], "skirtRadiusFrac": 0.4}}})",
    R"({"key": {"size_1x": [40, 40], "margin1xPx": 6, "cutRect1xPx": [6, 6, 28, 28], "slice_1x": [4, 8, 4, 8],
        "rect_1x": [0, 0, 40, 40], "angle_range": [-90, 90], "baseCentreFrac": [0.5, 0.8]}})",
    R"({"dial": {"outerDiameter1xPx": 30, "size_1x": [40, 44], "content_frac": "0.8", "slitRect1xPx": [1, 2, 3, 4],
        "rockerRect1xPx": [1, 1, 2, 2], "thumbRect1xPx": [2, 2, 3, 3]}, "_note": {}})",
};
} // namespace

// With VESK_FUZZ_SEEDS naming a folder, fills it with contract files to start the corpus from.
namespace
{
void writeSeeds (const juce::File& folder)
{
    int index = 0;
    for (const auto* seed : seeds)
        folder.getChildFile ("contracts-" + juce::String (index++) + ".json").replaceWithText (seed);
}

void run (const std::uint8_t* data, std::size_t size)
{
    std::map<juce::String, vesk::ui::art::Contract> contracts;
    vesk::ui::art::addContractFile (data, size, contracts);
    for (const auto& [name, c] : contracts)
    {
        check (name.isNotEmpty() && ! name.startsWith ("_"), "piece name");
        check (isFinite (c.anchor.x) && isFinite (c.anchor.y) && isFinite (c.contentFrac) && isFinite (c.margin1x) &&
                   isFinite (c.angleRange.x) && isFinite (c.angleRange.y),
               "finite numbers");
        check (! c.size1x || (isFinite (c.size1x->width) && isFinite (c.size1x->height)), "finite size");
        check (isFinite (c.rect1x) && isFinite (c.innerRect1x), "finite rectangles");
        if (c.slice1x)
            for (const auto v : *c.slice1x)
                check (isFinite (v), "finite slices");
    }
}
} // namespace

namespace vesk::fuzz
{
extern const Target artContractsTarget { "art-contracts", [] {}, run, writeSeeds };
} // namespace vesk::fuzz
