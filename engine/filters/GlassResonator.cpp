// Glass resonator: mode series, decays, shimmer and the resonator bank.
#include "engine/filters/GlassResonator.h"
#include "sources/SeedHash.h"

#include "engine/FastMath.h"
#include "engine/filters/FilterMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vesk
{
namespace
{
// Partial series of mode n = 1..64: n^1.68 (bell), n^1.05 (nearly harmonic) and the stiff series
// (1 + 0.0035 n) n^1.32. Built once, so per-chunk updates need no power function.
struct PartialSeries
{
    std::array<double, GlassResonator::maxModes> bell {}, harmonic {}, stiff {};

    PartialSeries()
    {
        for (int j = 0; j < GlassResonator::maxModes; ++j)
        {
            const double n = j + 1;
            bell[j] = std::pow (n, 1.68);
            harmonic[j] = std::pow (n, 1.05);
            stiff[j] = (1.0 + 0.0035 * n) * std::pow (n, 1.32);
        }
    }
};

const PartialSeries& partialSeries()
{
    static const PartialSeries series;
    return series;
}

constexpr double twoPi = 6.283185307179586;
// ln(1000): a pole radius of exp(-ln(1000) / (T fs)) decays by 60 dB in T seconds.
constexpr double sixtyDecibels = 6.907755;
} // namespace

GlassResonator::GlassResonator()
{
    partialSeries(); // built here, on the thread that constructs voices, never on the audio thread
}

void GlassResonator::seedPhases (std::uint64_t state) noexcept
{
    SplitMix64 stream { state };
    for (auto& phase : phases)
        phase = stream.nextUniform();
}

void GlassResonator::clear() noexcept
{
    for (int group = 0; group < maxGroups; ++group)
        leftY1[group] = leftY2[group] = rightY1[group] = rightY2[group] = Lanes {};
}

void GlassResonator::updateDecays (double newDecayBase, double dampingFactor, double sampleRate) noexcept
{
    const double key = newDecayBase * dampingFactor;
    if (key == cachedDecayKey && sampleRate == cachedRate)
        return;
    cachedDecayKey = key;
    cachedRate = sampleRate;

    // Mode j decays in T_j = max(T H / (1 + 0.08 j), 0.01) s, so its radius exp(-c (1 + 0.08 j)) with
    // c = ln(1000) / (T H fs) is a geometric series in j until the 10 ms floor takes over.
    const double floorRadius = std::exp (-sixtyDecibels / (0.01 * sampleRate));
    if (! (key > 0.0))
    {
        std::fill (std::begin (radii), std::end (radii), floorRadius);
        return;
    }
    const double c = sixtyDecibels / (key * sampleRate);
    double radius = std::exp (-c);
    const double ratio = std::exp (-0.08 * c);
    for (int j = 0; j < maxModes; ++j)
    {
        radii[j] = key / (1.0 + 0.08 * j) >= 0.01 ? radius : floorRadius;
        radius *= ratio;
    }
}

void GlassResonator::updateExcitation (double position) noexcept
{
    // sin(n pi pos) for n = 1..64 by the Chebyshev recurrence sin((n+1)a) = 2 cos a sin(na) - sin((n-1)a),
    // which stays within 1e-12 of the direct value over 64 steps in double precision.
    const double angle = 3.141592653589793 * position;
    const double twoCos = 2.0 * std::cos (angle);
    double previous = 0.0;
    double current = std::sin (angle);
    for (int j = 0; j < maxModes; ++j)
    {
        excitation[j] = 2.0 * current / (1.0 + 0.25 * j);
        const double next = twoCos * current - previous;
        previous = current;
        current = next;
    }
}

void GlassResonator::setCoefficients (const Parameters& parameters, double noteHz, double sampleRate) noexcept
{
    modeCount = std::clamp (parameters.modes, 4, maxModes);
    groupCount = (modeCount + 3) / 4;
    const float size = clampUnit (parameters.size);
    const float material = clampUnit (parameters.material);
    const float position = clampUnit (parameters.position);

    // One update per 32 samples: a wobble of 0.35 to 0.65 Hz.
    const float step = static_cast<float> (32.0 / sampleRate) * 0.5f;
    for (int i = 0; i < modeCount; ++i)
    {
        phases[i] += (0.7f + 0.15f * static_cast<float> (i % 5)) * step;
        if (phases[i] >= 1.0f)
            phases[i] -= 1.0f;
    }

    const double base = parameters.followsNote ? noteHz : 55.0 * std::exp2 (3.0 * (1.0 - size));
    const double stretch = (1.0 - size) * 0.3 + 0.85;
    const double wobbleDepth = clampUnit (parameters.shimmer) * 0.006;
    const double dampingFactor = 1.05 - clampUnit (parameters.damping);

    const auto& series = partialSeries();
    if (material != cachedMaterial)
    {
        cachedMaterial = material;
        const double m = material;
        if (m > 0.5)
        {
            const double q = (m - 0.5) * 2.0;
            for (int j = 0; j < maxModes; ++j)
                ratios[j] = series.bell[j] + (series.harmonic[j] - series.bell[j]) * q;
            decayBase = 4.0 - 3.4 * q;
        }
        else
        {
            const double q = 2.0 * m;
            for (int j = 0; j < maxModes; ++j)
                ratios[j] = series.stiff[j] + (series.bell[j] - series.stiff[j]) * q;
            decayBase = 2.5 + 1.5 * q;
        }
    }
    updateDecays (decayBase, dampingFactor, sampleRate);
    if (position != cachedPosition)
    {
        cachedPosition = position;
        updateExcitation (position);
    }

    // Mode angles, then their cosines, then the coefficients: separate passes without branches, so
    // the compiler runs several modes per instruction.
    const double ceiling = 0.45 * sampleRate;
    const double radiansPerHz = twoPi / sampleRate;
    const double scale = stretch * base;
    double cosines[maxModes];
    if (wobbleDepth > 0.0)
        for (int j = 0; j < modeCount; ++j)
            cosines[j] = ratios[j] * scale * (1.0 + wobbleDepth * sinUnitTurn (phases[j]));
    else
        for (int j = 0; j < modeCount; ++j)
            cosines[j] = ratios[j] * scale;
    for (int j = 0; j < modeCount; ++j)
    {
        const double hz = cosines[j];
        cosines[j] = cosHalfTurn (radiansPerHz * (hz >= 20.0 ? std::min (ceiling, hz) : 20.0));
    }
    for (int j = 0; j < modeCount; ++j)
    {
        const double r = radii[j];
        float feedback1 = static_cast<float> (2.0 * r * cosines[j]);
        const float feedback2 = static_cast<float> (-r * r);
        // Rounding to float can lift a1 onto the edge of the stability triangle |a1| < 1 - a2 for
        // slow decays of very low modes at high rates; keep it one step inside.
        const float edge = 1.0f - feedback2;
        if (std::abs (feedback1) >= edge)
            feedback1 = std::copysign (std::nextafter (edge, 0.0f), feedback1);
        a1[j / 4][j % 4] = feedback1;
        a2[j / 4][j % 4] = feedback2;
        gain[j / 4][j % 4] = static_cast<float> ((1.0 - r) * excitation[j]);
    }
    // Padding modes stay silent; their states are cleared by running with zero coefficients.
    for (int j = modeCount; j < groupCount * 4; ++j)
        a1[j / 4][j % 4] = a2[j / 4][j % 4] = gain[j / 4][j % 4] = 0.0f;

    normaliser = 2.2f / std::sqrt (static_cast<float> (modeCount));
    wetMix = parameters.mix;
}

void GlassResonator::process (float* left, float* right, int numSamples) noexcept
{
    if (right == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float xl = left[i];
            Lanes sumLeft {};
            for (int group = 0; group < groupCount; ++group)
            {
                const Lanes yl = gain[group] * xl + a1[group] * leftY1[group] + a2[group] * leftY2[group];
                leftY2[group] = leftY1[group];
                leftY1[group] = yl;
                sumLeft += yl;
            }
            const float wetLeft = normaliser * ((sumLeft[0] + sumLeft[1]) + (sumLeft[2] + sumLeft[3]));
            left[i] = xl + (wetLeft - xl) * wetMix;
        }
        return;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        const float xl = left[i];
        const float xr = right[i];
        Lanes sumLeft {}, sumRight {};
        for (int group = 0; group < groupCount; ++group)
        {
            const Lanes yl = gain[group] * xl + a1[group] * leftY1[group] + a2[group] * leftY2[group];
            leftY2[group] = leftY1[group];
            leftY1[group] = yl;
            sumLeft += yl;
            const Lanes yr = gain[group] * xr + a1[group] * rightY1[group] + a2[group] * rightY2[group];
            rightY2[group] = rightY1[group];
            rightY1[group] = yr;
            sumRight += yr;
        }
        const float wetLeft = normaliser * ((sumLeft[0] + sumLeft[1]) + (sumLeft[2] + sumLeft[3]));
        const float wetRight = normaliser * ((sumRight[0] + sumRight[1]) + (sumRight[2] + sumRight[3]));
        left[i] = xl + (wetLeft - xl) * wetMix;
        right[i] = xr + (wetRight - xr) * wetMix;
    }
}
} // namespace vesk
