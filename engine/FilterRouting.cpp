// Filter routing of a voice and filter FM.
#include "engine/FilterRouting.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
float FilterRouting::fmFactor (int oscFmSource, float oscFmAmt, float sourceMean) noexcept
{
    if (oscFmSource < 1 || oscFmSource > 3 || !(oscFmAmt > 0.0001f))
        return 1.0f;
    const float factor = std::exp2 (4.0f * oscFmAmt * sourceMean);
    if (std::isnan (factor))
        return 1.0f; // an oscillator gone bad must not take the cutoff with it
    return std::clamp (factor, 0.125f, 8.0f);
}

void FilterRouting::process (int routing, float balance, FilterSlot& slot1, const FilterSlot::Settings& settings1,
                             FilterSlot& slot2, const FilterSlot::Settings& settings2, const Buses& buses,
                             float* outLeft, float* outRight, int numSamples) noexcept
{
    slot1.processBlock (buses.filter1Left, buses.filter1Right, numSamples, settings1);

    if (routing == static_cast<int> (Mode::parallel) || routing == static_cast<int> (Mode::split))
    {
        slot2.processBlock (buses.filter2Left, buses.filter2Right, numSamples, settings2);
        if (routing == static_cast<int> (Mode::parallel))
        {
            for (int i = 0; i < numSamples; ++i)
            {
                outLeft[i] = buses.filter1Left[i] + buses.filter2Left[i] + buses.directLeft[i];
                outRight[i] = buses.filter1Right[i] + buses.filter2Right[i] + buses.directRight[i];
            }
            return;
        }
        // Filter 1 sits on the left and filter 2 on the right; turning left spreads filter 1 into
        // the right side, turning right spreads filter 2 into the left.
        const float toLeft = std::clamp (0.5f + 0.5f * balance, 0.0f, 1.0f);
        const float toRight = std::clamp (0.5f - 0.5f * balance, 0.0f, 1.0f);
        for (int i = 0; i < numSamples; ++i)
        {
            outLeft[i] = buses.filter1Left[i] + toLeft * buses.filter2Left[i] + buses.directLeft[i];
            outRight[i] = toRight * buses.filter1Right[i] + buses.filter2Right[i] + buses.directRight[i];
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        buses.filter2Left[i] += buses.filter1Left[i];
        buses.filter2Right[i] += buses.filter1Right[i];
    }
    slot2.processBlock (buses.filter2Left, buses.filter2Right, numSamples, settings2);
    for (int i = 0; i < numSamples; ++i)
    {
        outLeft[i] = buses.filter2Left[i] + buses.directLeft[i];
        outRight[i] = buses.filter2Right[i] + buses.directRight[i];
    }
}
} // namespace vesk
