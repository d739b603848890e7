// Effects rack (placeholder until the effects land: audio passes through).
#include "fx/FxRack.h"

namespace vesk
{
void FxRack::prepare (double newSampleRate, int maximumBlock)
{
    sampleRate = newSampleRate;
    maximumBlockSize = maximumBlock;
}

void FxRack::processChunk (juce::AudioBuffer<float>&, const Settings&) noexcept {}
} // namespace vesk
