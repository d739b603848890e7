// One side of the four-pole ladder low-pass with its tanh pre-drive and saturating feedback.
#pragma once

#include "engine/FastMath.h"

#include <cmath>

namespace vesk
{
class Ladder
{
public:
    // reso 0..1 maps to feedback 0..4.3 (self-oscillation starts at 4); driveDb is the pre-drive.
    void setCoefficients (float cutoffHz, float reso, float driveDb, bool antiAliased, double sampleRate) noexcept;

    void clear() noexcept;

    float processSample (float x) noexcept
    {
        const float driven = preDrive (x);
        const float feedbackEstimate = oneMinusG * (g3 * z1 + g2 * z2 + bigG * z3 + z4);
        float v = tanhApprox ((driven - k * feedbackEstimate) * inputScale);
        v = onePole (v, z1);
        v = onePole (v, z2);
        v = onePole (v, z3);
        return onePole (v, z4);
    }

private:
    float onePole (float in, float& z) const noexcept
    {
        const float v = bigG * (in - z);
        const float y = z + v;
        z = y + v;
        return y;
    }

    float preDrive (float x) noexcept
    {
        if (driveGain <= 1.001f)
        {
            if (antiAliasedDrive)
            {
                previousInput = x;
                hasPreviousLogCosh = false;
            }
            return x;
        }
        if (!antiAliasedDrive)
            return tanhApprox (driveGain * x) / driveGain;
        return antiAliasedPreDrive (x);
    }

    float antiAliasedPreDrive (float x) noexcept;
    double logCosh (double u) const noexcept;

    float g = 0.0f, bigG = 0.0f, g2 = 0.0f, g3 = 0.0f, g4 = 0.0f, oneMinusG = 1.0f;
    float k = 0.0f, inputScale = 1.0f;
    float driveGain = 1.0f;
    bool antiAliasedDrive = false;
    double previousInput = 0.0;
    // log cosh of the previous input: each antiderivative step needs it, and it was computed one
    // sample earlier with the same gain.
    double previousLogCosh = 0.0;
    bool hasPreviousLogCosh = false;
    float z1 = 0.0f, z2 = 0.0f, z3 = 0.0f, z4 = 0.0f;
};
} // namespace vesk
