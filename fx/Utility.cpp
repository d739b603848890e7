// Utility effect.
#include "fx/Utility.h"

#include <cmath>

namespace vesk
{
void Utility::prepare (double newSampleRate) noexcept
{
    // The same corner, about 38 Hz (240 / 2π), at every rate; 0.995 at 48 kHz.
    pole = (float) (1.0 - 240.0 / newSampleRate);
    dc.fill ({});
}

void Utility::process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    const auto gain = settings.utlGain <= -100.0f ? 0.0f : std::pow (10.0f, settings.utlGain / 20.0f);
    const auto pan = settings.utlPan;
    // Balance, not a pan law: the far side keeps unity and the near side fades out.
    const auto gainL = gain * (pan > 0.0f ? 1.0f - pan : 1.0f);
    const auto gainR = gain * (pan < 0.0f ? 1.0f + pan : 1.0f);
    const auto width = settings.utlWidth;
    // Sounds from before the rate-aware blocker keep the coefficient they were voiced with.
    const auto r = settings.engine10Legacy ? 0.995f : pole;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (left[i] - right[i]) * 0.5f * width;
        auto outL = (mid + side) * gainL;
        auto outR = (mid - side) * gainR;
        if (settings.utlDc)
        {
            auto block = [r] (DcMemory& m, float x)
            {
                const auto y = x - m.previousInput + r * m.previousOutput;
                m.previousInput = x;
                m.previousOutput = y;
                return y;
            };
            outL = block (dc[0], outL);
            outR = block (dc[1], outR);
        }
        left[i] = outL;
        right[i] = outR;
    }
}
} // namespace vesk
