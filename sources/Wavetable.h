// A band-limited wavetable: frames of one cycle, stored at 11 levels of decreasing bandwidth.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vesk
{
struct Wavetable
{
    static constexpr int frameLength = 2048;
    static constexpr int levelCount = 11;
    static constexpr int maxFrames = 256;

    juce::String name;
    int frameCount = 0; // 1..256 for a playable table; 0 for an empty, silent one
    bool dcRemoved = false;
    std::array<std::vector<float>, levelCount> levels; // level k: frameCount × 2048 samples, harmonics 1..1024 >> k

    static Wavetable fromFrames (const float* frames, int frameCount, const juce::String& name, bool removeDc);
    static Wavetable createInitSaw();
};
} // namespace vesk
