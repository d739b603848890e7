// Band-limited wavetable (placeholder until the band-limiting lands: every level holds the input).
#include "sources/Wavetable.h"

#include <cmath>

namespace vesk
{
Wavetable Wavetable::fromFrames (const float* frames, int count, const juce::String& tableName, bool removeDc)
{
    Wavetable table;
    table.name = tableName;
    table.frameCount = juce::jlimit (1, maxFrames, count);
    table.dcRemoved = removeDc;
    for (auto& level : table.levels)
        level.assign (frames, frames + (size_t) table.frameCount * frameLength);
    return table;
}

Wavetable Wavetable::createInitSaw()
{
    std::vector<float> frame (frameLength);
    for (int i = 0; i < frameLength; ++i)
    {
        double sum = 0.0;
        for (int n = 1; n <= 1024; ++n)
            sum += std::sin (n * 2.0 * juce::MathConstants<double>::pi * i / 2048.0) / n;
        frame[(size_t) i] = (float) (sum * 0.6366197723675814);
    }
    return fromFrames (frame.data(), 1, "Init Saw", false);
}
} // namespace vesk
