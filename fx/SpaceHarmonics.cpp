// Tape harmonics generator.
#include "fx/SpaceHarmonics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brask::dsp
{
namespace
{
    // A rational approximation of tanh, exact at 0 and reaching 1 at 3; clamped beyond.
    float saturate (float v) noexcept
    {
        const auto z = std::clamp (v, -4.97f, 4.97f);
        const auto zz = z * z;
        return std::clamp (z * (zz + 27.0f) / (9.0f * zz + 27.0f), -1.0f, 1.0f);
    }
} // namespace

void SpaceHarmonics::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    const auto omega = [this] (double hz) { return 2.0 * std::numbers::pi * hz / sampleRate; };
    // Butterworth orders as cascades: the section qualities are 1 / (2 sin((2k - 1) π / 2n)).
    constexpr std::array<double, 3> sixthOrderQ{ 0.5176, 0.7071, 1.9319 };
    constexpr std::array<double, 2> fourthOrderQ{ 0.5412, 1.3066 };
    for (size_t k = 0; k < 3; ++k)
    {
        sections[k] = vesk::cookbook::lowPass (omega (300.0), sixthOrderQ[k]);
        sections[3 + k] = vesk::cookbook::highPass (omega (1350.0), sixthOrderQ[k]);
    }
    for (size_t k = 0; k < 2; ++k)
        sections[6 + k] = vesk::cookbook::lowPass (omega (5500.0), fourthOrderQ[k]);

    const auto t = std::tan (std::numbers::pi * 10.0 / sampleRate);
    offsetGain = (float) (t / (1.0 + t));
    for (auto& channel : states)
        for (auto& s : channel)
            s.reset();
    offsetState.fill (0.0f);
}

float SpaceHarmonics::processSample (int channel, float x, float) noexcept
{
    auto& st = states[(size_t) channel];
    auto low = x;
    for (size_t k = 0; k < 3; ++k)
        low = st[k].process (sections[k], low);
    auto presence = x;
    for (size_t k = 3; k < 8; ++k)
        presence = st[k].process (sections[k], presence);

    const auto a = 2.2f * low;
    const auto e0 = a * saturate (a);
    const auto even = (1.0f - 0.35f * evenBlend) * e0 + 0.35f * evenBlend * e0 * e0;

    // a · sat(a) is never negative: its offset moves with level, so the 10 Hz high-pass takes it out.
    auto& s = offsetState[(size_t) channel];
    const auto v = (even - s) * offsetGain;
    const auto lp = s + v;
    s = lp + v;
    const auto h = even - lp;

    const auto b = 2.6f * presence;
    const auto odd = (1.0f - 0.5f * presenceDriveBlend) * (saturate (b) - b) +
                     0.5f * presenceDriveBlend * 0.35f * (saturate (1.7f * b) - 1.7f * b);

    return x + 0.8f * (0.02f * lowAmount * h + 0.03f * presenceAmount * odd);
}
} // namespace brask::dsp
