// Unison layout: positions, detune curve and stacking, blend gains and the four spread modes.
#include "engine/osc/Unison.h"
#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
void Unison::startPhases (std::array<double, maxVoices>& phases, int mode, std::uint64_t seed) noexcept
{
    // Salt bytes CE 11 05 of the random start phases.
    constexpr std::uint64_t randomPhaseSalt = 0x0511CE;
    // Mode 0, and any other value, leaves the phases as they are.
    if (mode == 1)
        phases.fill (0.0);
    else if (mode == 2)
    {
        // Hashing the note seed with this salt gives the same phases for the same seed in every
        // engine.
        SplitMix64 generator { hashSeed (seed, randomPhaseSalt, 0) };
        for (auto& p : phases)
            p = (double) generator.nextUniform();
    }
}

float Unison::position (int i, int n) noexcept
{
    if (n <= 1)
        return 0.0f;
    // i = 0 gives step 0, i = 1 and 2 give 1, and i = 3 and 4 give 2. Odd i go up and even i go
    // down.
    const auto step = (i + 1) / 2;
    const auto signedStep = (i % 2 == 1) ? step : -step;
    // For n = 5 the positions are 0, +0.5, -0.5, +1, -1. For n = 4 they are 0, +0.5, -0.5, +1.
    return std::clamp ((float) signedStep / (float) (n / 2), -1.0f, 1.0f);
}

double Unison::cents (int i, int n, const Settings& settings) noexcept
{
    const auto pos = position (i, n);
    // Curve 0 is linear. Any other curve uses pos·|pos|, which keeps the sign and squares the
    // size: 0.5 becomes 0.25.
    const auto detunePosition = settings.curve == 0 ? pos : pos * std::abs (pos);
    auto dt = (double) detunePosition * (double) settings.detune;
    // Voices 1, 4, 7 and so on are raised by an octave (1200 cents) or a fifth (700 cents).
    if (i % 3 == 1)
    {
        if (settings.stack == 1)
            dt += 1200.0;
        else if (settings.stack == 2)
            dt += 700.0;
    }
    return dt;
}

int Unison::layout (const Settings& settings, Voices& voices, bool stereoOnly) noexcept
{
    // Clamps the count to 1..16.
    const auto n = count (settings.count);
    const auto mode = stereoOnly ? (int) stereoSpread : settings.spreadMode;
    const auto sp = settings.spread;
    // Dividing by √n keeps the summed power of the voices near level: with 4 voices each one gets
    // level/2.
    const auto norm = settings.level / std::sqrt ((float) n);
    for (int i = 0; i < n; ++i)
    {
        auto& v = voices[(size_t) i];
        const auto pos = position (i, n);
        // 1200 cents gives a ratio of 2 and 700 cents about 1.498.
        v.ratio = std::exp2 (cents (i, n, settings) / 1200.0);
        // The centre voice plays at full gain; the others are scaled by blend.
        const auto g = (i == 0 ? 1.0f : settings.blend) * norm;
        v.gainLeft = v.gainRight = g;
        // Cleared first so that only the chosen mode sets its own field.
        v.phaseOffset = v.tableOffset = v.formant = 0.0f;
        switch (mode)
        {
        case stereoSpread:
        {
            const auto s = pos * sp;
            // A positive s lowers only the left gain: s = 0.5 gives left 0.5g and right g.
            v.gainLeft = (s > 0.0f ? 1.0f - s : 1.0f) * g;
            v.gainRight = (s < 0.0f ? 1.0f + s : 1.0f) * g;
            break;
        }
        case phaseSpread:
            v.phaseOffset = pos * sp * 0.5f;
            break;
        case tableSpread:
            v.tableOffset = pos * sp * 0.5f;
            break;
        case formantSpread:
            v.formant = pos * sp * 0.12f;
            break;
        // Unknown modes keep equal gains and no offsets.
        default:
            break;
        }
    }
    return n;
}
} // namespace vesk
