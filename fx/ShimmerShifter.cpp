// Granular shimmer shifter of the reverb loop.
#include "fx/ShimmerShifter.h"

#include <algorithm>
#include <cmath>

namespace corra::dsp
{
namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr float twoPiF = 6.2831855f;

    enum class Pass
    {
        low,
        high
    };

    // Audio-EQ-cookbook second-order low- or high-pass with Q = 1/sqrt 2.
    template <typename Biquad> void designPass (Biquad& f, Pass pass, double cutoffHz, double sampleRate)
    {
        // Normalised angular frequency; prepare passes a cutoff of at most 0.49 times the rate, so
        // w stays below pi.
        const auto w = twoPi * cutoffHz / sampleRate;
        const auto cosW = std::cos (w);
        const auto alpha = std::sin (w) / (2.0 * 0.7071067811865476);
        const auto a0 = 1.0 + alpha;
        // The numerator is (1 - cos w) / 2 for the low-pass and (1 + cos w) / 2 for the high-pass;
        // b1 is twice it, negated for the high-pass.
        const auto side = pass == Pass::low ? (1.0 - cosW) / 2.0 : (1.0 + cosW) / 2.0;
        f.b0 = static_cast<float> (side / a0);
        f.b1 = static_cast<float> ((pass == Pass::low ? 2.0 * side : -2.0 * side) / a0);
        f.b2 = static_cast<float> (side / a0);
        f.a1 = static_cast<float> (-2.0 * cosW / a0);
        f.a2 = static_cast<float> ((1.0 - alpha) / a0);
    }
} // namespace

void ShimmerShifter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Grains last 80 ms, 3840 samples at 48 kHz.
    grainLength = static_cast<float> (0.08 * sampleRate);
    // The longest read is about grainLength - 4 samples back, so the ring has room for it and the
    // cubic taps.
    ring.allocate (static_cast<int> (grainLength) + 12);
    designPass (highPass, Pass::high, std::min (180.0, 0.49 * sampleRate), sampleRate);
    designPass (lowPass, Pass::low, std::min (9000.0, 0.49 * sampleRate), sampleRate);
    // The DC blocker's pole gives a corner near 20 Hz; at 48 kHz it is about 0.9974.
    dcCoefficient = static_cast<float> (1.0 - twoPi * 20.0 / sampleRate);
    reset();
}

void ShimmerShifter::reset() noexcept
{
    ratios = { 2.0f, 3.0f };
    activeShifters = 1;
    feed = 0.0f;
    selfFeedback = 0.0f;
    ring.rewind();
    clear();
}

void ShimmerShifter::clear() noexcept
{
    ring.clear();
    for (auto& shifter : phases)
        shifter = { 0.0f, 0.25f, 0.5f, 0.75f };
    highPass.z1 = highPass.z2 = 0.0f;
    lowPass.z1 = lowPass.z2 = 0.0f;
    dcInput = dcOutput = 0.0f;
    lastOutput = 0.0f;
}

void ShimmerShifter::setup (bool isOn, float amount, int interval) noexcept
{
    // Only the amounts drop to zero; isRunning then turns false and step returns 0, while the ring
    // keeps its contents.
    if (!isOn)
    {
        feed = 0.0f;
        selfFeedback = 0.0f;
        return;
    }
    switch (interval)
    {
    case 1:
        ratios[0] = 1.5f;
        activeShifters = 1;
        break;
    case 2:
        ratios = { 2.0f, 3.0f };
        activeShifters = 2;
        break;
    default:
        ratios[0] = 2.0f;
        activeShifters = 1;
        break;
    }
    // amount 0.5 gives feed 0.354 and selfFeedback 0.234.
    feed = std::pow (amount, 1.5f);
    selfFeedback = 0.85f * 0.55f * amount;
}

float ShimmerShifter::step (float previousLineMean) noexcept
{
    if (!isRunning())
        return 0.0f;

    ring.write (feed * previousLineMean + selfFeedback * lastOutput);

    float sum = 0.0f;
    for (size_t s = 0; s < static_cast<size_t> (activeShifters); ++s)
    {
        // A ratio of 2 gives -1/grainLength per sample, so the delay shrinks by almost one sample
        // per sample and the read pointer runs at nearly twice speed.
        const auto phaseStep = (1.0f - ratios[s]) / grainLength;
        float shifted = 0.0f;
        for (auto& phase : phases[s])
        {
            phase += phaseStep;
            phase -= std::floor (phase);
            const auto window = 0.5f - 0.5f * std::cos (twoPiF * phase);
            const auto delay = std::max (1.0f, 2.0f + phase * (grainLength - 6.0f));
            shifted += window * ring.readCubic (delay);
        }
        sum += 0.5f * shifted;
    }
    sum /= static_cast<float> (activeShifters);

    const auto filtered = lowPass.process (highPass.process (sum));
    auto y = filtered - dcInput + dcCoefficient * dcOutput;
    // Tiny values are flushed to zero so the feedback loop does not decay into denormals.
    if (std::abs (y) < 1.0e-20f)
        y = 0.0f;
    dcInput = filtered;
    dcOutput = y;
    // The unscaled output is kept for the self-feedback term; only the returned value carries the
    // 0.7.
    lastOutput = y;
    return 0.7f * y;
}
} // namespace corra::dsp
