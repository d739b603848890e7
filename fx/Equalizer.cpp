// Three-band equaliser with tilt.
#include "fx/Equalizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk
{
namespace
{
    constexpr double shelfQ = 0.71, peakQ = 0.9;

    double amplitudeOf (double gainDb) noexcept
    {
        // Gives the square root of the linear gain, that is 10^(dB/40). For example, 6 dB gives
        // 1.995 linear and 1.413 here. At -100 dB or below the gain is zero, then floored at 1e-15
        // so the amplitude never reaches zero.
        const auto linear = gainDb <= -100.0 ? 0.0 : std::pow (10.0, gainDb / 20.0);
        return std::sqrt (std::max (linear, 1.0e-15));
    }
} // namespace

void Equalizer::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    sections.fill ({});
    for (auto& s : leftStates)
        s.reset();
    for (auto& s : rightStates)
        s.reset();
    hasSmoothed = false;
}

void Equalizer::process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept
{
    const Controls target{ settings.eqLowGain, settings.eqMidGain, settings.eqMidFreq, settings.eqHighGain,
                           settings.eqTilt };
    // The first call after prepare takes the controls as they are, with no glide from the
    // defaults.
    if (!hasSmoothed)
    {
        smoothed = target;
        hasSmoothed = true;
    }
    else
    {
        // A 60 ms time constant stepped once per call, so a chunk of any length glides by its own share.
        const auto a = (float) (1.0 - std::exp (-numSamples / (0.06 * sampleRate)));
        smoothed.lowDb += (target.lowDb - smoothed.lowDb) * a;
        smoothed.midDb += (target.midDb - smoothed.midDb) * a;
        smoothed.midHz += (target.midHz - smoothed.midHz) * a;
        smoothed.highDb += (target.highDb - smoothed.highDb) * a;
        smoothed.tilt += (target.tilt - smoothed.tilt) * a;
    }
    // Coefficients are rebuilt on every call, whether or not the controls moved.
    design();

    for (int i = 0; i < numSamples; ++i)
    {
        auto l = left[i], r = right[i];
        // The three sections run in series. Both channels share one set of coefficients but keep
        // their own states.
        for (size_t k = 0; k < sections.size(); ++k)
        {
            l = leftStates[k].process (sections[k], l);
            r = rightStates[k].process (sections[k], r);
        }
        left[i] = l;
        right[i] = r;
    }
}

void Equalizer::design() noexcept
{
    const auto maxHz = 0.475 * sampleRate; // 0.95 of Nyquist
    const auto omega = [this] (double hz) { return 2.0 * std::numbers::pi * hz / sampleRate; };
    // The shelf corners are fixed at 120 Hz and 6 kHz but are pulled below 0.475 of the rate. At 8
    // kHz, for example, the high shelf moves to 3800 Hz.
    const auto lowHz = std::max (std::min (120.0, maxHz), 2.0);
    const auto highHz = std::max (std::min (6000.0, maxHz), 2.0);
    auto midHz = std::min ((double) smoothed.midHz, maxHz);
    if (midHz < 10.0)
        midHz = 10.0;

    // Tilt moves the shelves in opposite directions. A tilt of +1 cuts the low shelf by 3 dB and
    // lifts the high shelf by 3 dB.
    sections[0] = cookbook::lowShelf (omega (lowHz), amplitudeOf (smoothed.lowDb - 3.0 * smoothed.tilt), shelfQ);
    sections[1] = cookbook::peak (omega (midHz), amplitudeOf (smoothed.midDb), peakQ);
    sections[2] = cookbook::highShelf (omega (highHz), amplitudeOf (smoothed.highDb + 3.0 * smoothed.tilt), shelfQ);
}
} // namespace vesk
