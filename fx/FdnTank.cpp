// Eight-line feedback delay network of the reverb.
#include "fx/FdnTank.h"

#include <algorithm>
#include <cmath>

namespace corra::dsp
{
namespace
{
    constexpr float twoPiF = 6.2831855f;
    // Each output sums all eight lines with ±1 weights, using different sign patterns for left and
    // right.
    constexpr std::array<float, FdnTank::numLines> tapLeft{ 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f };
    constexpr std::array<float, FdnTank::numLines> tapRight{ 1.0f, 1.0f, -1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f };
    // The shimmer signal enters every line with alternating signs.
    constexpr std::array<float, FdnTank::numLines> regenInjection{ 0.35f, -0.35f, 0.35f, -0.35f,
                                                                   0.35f, -0.35f, 0.35f, -0.35f };
    constexpr float allpassGainLimit = 0.61f;
    constexpr std::array<float, 2> diffuserGains{ 0.54f, -0.5f };
    // The two shares sum to 1, so each side feeds the lines a blend of its dry input and the
    // shared diffused mono signal.
    constexpr float diffusedShare = 0.425f;
    constexpr float undiffusedShare = 0.575f;
    constexpr float lineOutputWeight = 0.975f;
    constexpr float injectionWeight = 0.35f;
    // Length changes up to this many samples slew; larger ones crossfade between the old and the new read.
    constexpr float slewableLengthChange = 32.0f;
    constexpr float lengthSlewPerSample = 0.02f;
    // Line writes smaller than this are stored as exact zero.
    constexpr float flushBelow = 1.0e-20f;
} // namespace

float FdnTank::SineModulator::next() noexcept
{
    phase += increment;
    // The phase stays in [0, 1), so the output is one sine cycle per 1/increment samples.
    if (phase >= 1.0f)
        phase -= 1.0f;
    return std::sin (twoPiF * phase);
}

void FdnTank::RandomWalk::setRate (float rateHz, double sampleRateHz) noexcept
{
    const auto rate = std::max (0.01, static_cast<double> (rateHz));
    // The rate is floored at 0.01 Hz. A new random target is drawn every `period` samples, and a
    // one-pole glide with its corner at twice the rate follows it. At 1 Hz and 48 kHz, for
    // example, the period is 48000 and the coefficient about 2.6e-4.
    period = std::max (1, static_cast<int> (std::floor (sampleRateHz / rate)));
    coefficient = static_cast<float> (1.0 - std::exp (-4.0 * 3.141592653589793 * rate / sampleRateHz));
}

float FdnTank::RandomWalk::next() noexcept
{
    // A countdown that was 1 or less triggers a new target and a reload, so a new target comes
    // every `period` samples.
    if (countdown-- < 2)
    {
        countdown = period;
        state = xorshift32 (state);
        target = bipolarFromHash (state);
    }
    value += (target - value) * coefficient;
    return value;
}

void FdnTank::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // The line ring is sized for 0.746 s plus a rate-scaled margin and 36 fixed samples.
    const auto lineRing =
        oddLength (0.746, sampleRate) + static_cast<int> (std::ceil (24.0 * sampleRate / 48000.0)) + 36;
    const auto allpassRing = oddLength (0.0826, sampleRate) + 20;
    for (size_t i = 0; i < numLines; ++i)
    {
        lines[i].ring.allocate (lineRing);
        lines[i].allpassRing.allocate (allpassRing);
        cascades[i].prepare (sampleRate);
    }
    const std::array<double, 2> diffuserSeconds{ 0.0095, 0.0137 };
    for (size_t d = 0; d < diffusers.size(); ++d)
    {
        diffusers[d].length = oddLength (diffuserSeconds[d], sampleRate);
        diffusers[d].ring.allocate (diffusers[d].length + 12);
        diffusers[d].gain = diffuserGains[d];
    }
    shifter.prepare (sampleRate);
    // A length crossfade lasts 60 ms.
    crossfadeStep = static_cast<float> (1.0 / (0.06 * sampleRate));
    geometry.sampleRate = sampleRate;
}

void FdnTank::reset() noexcept
{
    shifter.reset();
    for (auto& line : lines)
    {
        line.ring.rewind();
        line.allpassRing.rewind();
    }
    for (auto& diffuser : diffusers)
        diffuser.ring.rewind();
    clear();
}

void FdnTank::setSpace (int space) noexcept
{
    tuning = spaceTunings[static_cast<size_t> (std::clamp (space, 0, 7))];
    for (size_t i = 0; i < numLines; ++i)
    {
        auto& line = lines[i];
        line.allpassLength = oddLengthMs (tuning.allpassMs[i], sampleRate);
        line.allpassCurrent = line.allpassTarget = static_cast<float> (line.allpassLength);
        const auto length = static_cast<float> (oddLengthMs (tuning.lineMs[i], sampleRate));
        // All length states agree and the crossfade is complete, so the first update starts with
        // no crossfade.
        line.baseLength = line.currentLength = line.targetLength = line.previousLength = length;
        line.crossfade = 1.0f;

        // Each line's modulation rate is 11% higher per index, with phases offset by an eighth, so
        // no two lines modulate alike.
        const auto rateHz = tuning.modRateHz * (1.0f + 0.11f * static_cast<float> (i));
        line.sine.phase = static_cast<float> (i) * 0.125f;
        line.sine.increment = static_cast<float> (static_cast<double> (rateHz) / sampleRate);

        std::uint32_t state = tuning.seed + static_cast<std::uint32_t> (i) * 0x68E31DA4u;
        // A zero xorshift state would stay zero forever.
        if (state == 0)
            state = 0x9E3779B9u;
        line.walk.state = xorshift32 (state);
        line.walk.value = line.walk.target = bipolarFromHash (line.walk.state);
        line.walk.setRate (rateHz, sampleRate);
        line.walk.countdown = line.walk.period;

        geometry.baseLength[i] = line.baseLength;
        geometry.allpassLength[i] = line.allpassLength;
    }
    modulationDepth = static_cast<float> (static_cast<double> (tuning.modDepth) * sampleRate / 48000.0);
    // Resetting the design makes the next update design every line at once. clear then silences
    // the rings and filter states.
    design.reset();
    clear();
}

void FdnTank::clear() noexcept
{
    for (auto& line : lines)
    {
        line.ring.clear();
        line.allpassRing.clear();
    }
    for (auto& cascade : cascades)
        cascade.clearState();
    for (auto& diffuser : diffusers)
        diffuser.ring.clear();
    shifter.clear();
    previousLineMean = 0.0f;
}

bool FdnTank::hasFiniteState() const noexcept
{
    // Only the feedback mean, the shifter output and the cascade states are checked, not the
    // rings.
    if (!std::isfinite (previousLineMean) || !std::isfinite (shifter.previousOutput()))
        return false;
    return std::all_of (cascades.begin(), cascades.end(), [] (const auto& c) { return c.hasFiniteState(); });
}

void FdnTank::update (const TankParameters& newParameters) noexcept
{
    parameters = newParameters;
    const auto decay = std::max (static_cast<double> (parameters.decaySeconds), 0.05);

    // A line is kept shorter than a quarter of the decay time so short decays still sound dense.
    double lengthSum = 0.0;
    for (const auto& line : lines)
        lengthSum += static_cast<double> (line.baseLength);
    const auto meanSeconds = lengthSum / (numLines * sampleRate);
    // The size is capped at decay / (4 × mean line seconds) and floored at 0.35. For example, with
    // 0.1 s mean lines a 1 s decay allows up to 2.5, while a 0.2 s decay caps the size at 0.5.
    sizeInUse = static_cast<float> (std::max (
        0.35, std::min (static_cast<double> (parameters.sizeScale), decay / (4.0 * std::max (0.001, meanSeconds)))));

    for (size_t i = 0; i < numLines; ++i)
    {
        auto& line = lines[i];
        // A new length is only taken once any crossfade has finished. During a crossfade the
        // request waits for a later update.
        if (line.crossfade >= 1.0f)
        {
            const auto wanted = std::max (4.0f, line.baseLength * sizeInUse);
            // Changes of 0.25 samples or less are ignored. Changes up to 32 samples glide in
            // process, and larger ones jump and crossfade from the old read position.
            if (std::abs (wanted - line.targetLength) > 0.25f)
            {
                line.targetLength = wanted;
                if (std::abs (wanted - line.currentLength) > slewableLengthChange)
                {
                    line.previousLength = line.currentLength;
                    line.currentLength = wanted;
                    line.crossfade = 0.0f;
                }
            }
        }

        // Each allpass decays by 60 dB within a quarter of the decay time.
        const auto seconds = static_cast<double> (line.allpassLength) / sampleRate;
        // After decay/4 seconds the allpass has made (decay/4)/s passes, each scaling by this
        // gain, for -60 dB in total. For example, a 0.01 s allpass with a 0.2 s decay gives
        // 10^-0.6 ≈ 0.25. With a 2 s decay it gives 0.87, which is capped at 0.61.
        const auto gain =
            std::min (static_cast<double> (allpassGainLimit), std::pow (10.0, -3.0 * seconds / (decay / 4.0)));
        line.allpassGain = static_cast<float> (i % 2 == 0 ? gain : -gain);

        const auto rateHz = tuning.modRateHz * (1.0f + 0.11f * static_cast<float> (i));
        line.sine.increment = static_cast<float> (static_cast<double> (rateHz) / sampleRate);
        line.walk.setRate (rateHz, sampleRate);
    }
    for (size_t d = 0; d < diffusers.size(); ++d)
        diffusers[d].gain = diffuserGains[d];
    modulationDepth = static_cast<float> (static_cast<double> (tuning.modDepth) * sampleRate / 48000.0);

    // The shelf design gets the size in use, so the band decays follow the actual loop lengths.
    design.update (parameters.bandDecaySeconds, sizeInUse, geometry, cascades);
    shifter.setup (parameters.isShimmerOn, parameters.shimmerAmount, parameters.shimmerInterval);
}

void FdnTank::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                       int numSamples) noexcept
{
    // Mode 1 uses the sine modulators; any other mode uses the random walks.
    const auto isSine = tuning.modMode == 1;
    std::array<float, numLines> y{};

    for (int n = 0; n < numSamples; ++n)
    {
        const auto inL = inLeft[n];
        const auto inR = inRight[n];

        auto diffused = 0.5f * (inL + inR);
        for (auto& diffuser : diffusers)
            diffused = diffuser.ring.allpass (diffused, diffuser.length, diffuser.gain);
        const auto lineInL = undiffusedShare * inL + diffusedShare * diffused;
        const auto lineInR = undiffusedShare * inR + diffusedShare * diffused;
        const std::array<float, numLines> injection{ lineInL, -lineInL, lineInL,  -lineInL,
                                                     lineInR, lineInR,  -lineInR, -lineInR };

        // The shimmer is driven by the previous sample's mean line output, a one-sample-late
        // feedback path.
        const auto shimmer = shifter.step (previousLineMean);

        float sum = 0.0f, tankL = 0.0f, tankR = 0.0f;
        for (size_t i = 0; i < numLines; ++i)
        {
            auto& line = lines[i];
            const auto swing = modulationDepth * (isSine ? line.sine.next() : line.walk.next());
            if (line.crossfade >= 1.0f)
            {
                line.currentLength +=
                    std::clamp (line.targetLength - line.currentLength, -lengthSlewPerSample, lengthSlewPerSample);
                y[i] = line.ring.readCubic (std::max (1.0f, line.currentLength + swing));
            }
            else
            {
                const auto x = line.crossfade;
                line.crossfade = std::min (1.0f, x + crossfadeStep);
                const auto fresh = line.ring.readCubic (std::max (1.0f, line.currentLength + swing));
                const auto old = line.ring.readCubic (std::max (1.0f, line.previousLength + swing));
                // Smoothstep crossfade using x from before the increment. It starts at the old
                // read, x = 0.5 gives an even blend, and it reaches the new read at 1.
                y[i] = old + (fresh - old) * (3.0f - 2.0f * x) * x * x;
            }
            sum += y[i];
            tankL += tapLeft[i] * y[i];
            tankR += tapRight[i] * y[i];
        }
        previousLineMean = sum / static_cast<float> (numLines);

        // Hadamard feedback in Sylvester order: three butterfly stages, scaled to stay orthonormal.
        auto h = y;
        // The butterflies raise the vector's norm by √8, and the 0.35355339 = 1/√8 below restores
        // it, keeping the feedback matrix orthonormal.
        for (size_t half = 1; half < numLines; half <<= 1)
            for (size_t start = 0; start < numLines; start += 2 * half)
                for (size_t k = start; k < start + half; ++k)
                {
                    const auto a = h[k];
                    const auto b = h[k + half];
                    h[k] = a + b;
                    h[k + half] = a - b;
                }

        std::array<float, numLines> filtered{};
        for (size_t i = 0; i < numLines; ++i)
        {
            auto& line = lines[i];
            const auto u = regenInjection[i] * shimmer + injectionWeight * injection[i] + 0.35355339f * h[i];
            // The fast whole-sample path is used only when the allpass sits exactly at its integer
            // length and is not gliding.
            if (line.allpassCurrent == line.allpassTarget &&
                line.allpassCurrent == static_cast<float> (line.allpassLength))
            {
                // At its whole length the interpolated read is exactly one sample.
                filtered[i] = line.allpassRing.allpass (u, line.allpassLength, line.allpassGain);
            }
            else
            {
                line.allpassCurrent +=
                    std::clamp (line.allpassTarget - line.allpassCurrent, -lengthSlewPerSample, lengthSlewPerSample);
                filtered[i] = line.allpassRing.allpass (u, line.allpassCurrent, line.allpassGain);
            }
        }
        // The per-line shelf cascades apply the band decay gains to all eight lines in place,
        // before the results are written back to the rings.
        DecayDesign::Cascade::processBank (cascades, filtered);
        for (size_t i = 0; i < numLines; ++i)
            lines[i].ring.write (std::abs (filtered[i]) < flushBelow ? 0.0f : filtered[i]);

        // The tank output uses this sample's line reads, taken before the feedback write.
        outLeft[n] = lineOutputWeight * tankL;
        outRight[n] = lineOutputWeight * tankR;
    }
}
} // namespace corra::dsp
