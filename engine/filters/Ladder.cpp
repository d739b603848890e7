// Ladder coefficients and its anti-aliased pre-drive.
#include "engine/filters/Ladder.h"

#include "engine/filters/FilterMath.h"

#include <algorithm>

namespace vesk
{
void Ladder::setCoefficients (float cutoffHz, float reso, float driveDb, bool antiAliased, double sampleRate) noexcept
{
    g = prewarpedGain (cutoffHz, 0.45, sampleRate);
    bigG = g / (g + 1.0f);
    g2 = bigG * bigG;
    g3 = g2 * bigG;
    g4 = g2 * g2;
    oneMinusG = 1.0f - bigG;
    k = 4.3f * clampUnit (reso);
    // The input stage solves the zero-delay feedback loop: u = x - k (G^4 u + S).
    inputScale = 1.0f / (k * g4 + 1.0f);

    // Above the parameter's 24 dB the gain would only approach a hard clip; the limit keeps a
    // stray value from overflowing the gain.
    const float newGain = driveDb > -100.0f ? std::pow (10.0f, 0.05f * std::min (driveDb, 24.0f)) : 0.0f;
    if (newGain != driveGain || antiAliased != antiAliasedDrive)
        hasPreviousLogCosh = false;
    driveGain = newGain;
    antiAliasedDrive = antiAliased;
}

void Ladder::clear() noexcept
{
    z1 = z2 = z3 = z4 = 0.0f;
    previousInput = 0.0;
    hasPreviousLogCosh = false;
}

double Ladder::logCosh (double u) const noexcept
{
    // log cosh(a) = |a| + log(1 + exp(-2|a|)) - ln 2: no overflow however hard the drive. The
    // antiderivative step needs L to a small absolute error, which log(1 + e) gives without log1p's
    // cost; past |a| = 20 the correction is below the rounding of |a| itself.
    const double a = std::abs (static_cast<double> (driveGain) * u);
    const double correction = a < 20.0 ? std::log (1.0 + std::exp (-2.0 * a)) : 0.0;
    return a + correction - 0.6931471805599453;
}

float Ladder::antiAliasedPreDrive (float x) noexcept
{
    const double input = x;
    const double gain = driveGain;
    const double difference = input - previousInput;
    float shaped;
    if (std::abs (difference) > 1e-5)
    {
        // First-order antiderivative anti-aliasing of tanh(gain u) / gain, whose antiderivative is
        // log cosh(gain u) / gain^2.
        const double before = hasPreviousLogCosh ? previousLogCosh : logCosh (previousInput);
        const double now = logCosh (input);
        shaped = static_cast<float> ((now - before) / (gain * gain * difference));
        previousLogCosh = now;
        hasPreviousLogCosh = true;
    }
    else
    {
        // Two inputs this close would divide rounding noise: the value at their midpoint instead.
        shaped = tanhApprox (static_cast<float> (0.5 * gain * (input + previousInput))) / driveGain;
        hasPreviousLogCosh = false;
    }
    previousInput = input;
    return shaped;
}
} // namespace vesk
