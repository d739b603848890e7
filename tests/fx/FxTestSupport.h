// Helpers shared by the effects tests: signals, level and spectrum measurements, a neutral settings record.
#pragma once

#include "fx/FxSettings.h"
#include "support/TestConstants.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace vesk::test
{

/** Processes a stereo span in place. */
using StereoProcess = std::function<void (float* left, float* right, int numSamples)>;

/** The unit's process over a stereo span with fixed settings; the unit must outlive the result. */
template <typename Unit> StereoProcess processing (Unit& unit, const FxSettings& settings)
{
    return [&unit, settings] (float* l, float* r, int n) { unit.process (settings, l, r, n); };
}

/** Prepares an effect (with a largest block where its preparation takes one) and returns its process. */
template <typename Unit>
StereoProcess prepared (Unit& unit, const FxSettings& settings, double atRate = rate, int maximumBlock = 512)
{
    if constexpr (requires { unit.prepare (atRate, maximumBlock); })
        unit.prepare (atRate, maximumBlock);
    else
        unit.prepare (atRate);
    return processing (unit, settings);
}

/** Every effect off and nothing in the master section: the rack passes audio through untouched. */
inline FxSettings neutralSettings()
{
    FxSettings s;
    s.softClip = false;
    return s;
}

inline std::vector<float> sine (double hz, double sampleRate, int numSamples, double amplitude = 1.0)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * hz * i / sampleRate));
    return out;
}

inline std::vector<float> noise (int numSamples, float amplitude, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> out ((size_t) numSamples);
    for (auto& x : out)
        x = uniform (random);
    return out;
}

/** Runs `process` over both channels in blocks of `blockSize`. */
inline void render (const StereoProcess& process, std::vector<float>& left, std::vector<float>& right,
                    int blockSize = 256)
{
    const auto total = (int) left.size();
    for (int start = 0; start < total; start += blockSize)
    {
        const auto n = std::min (blockSize, total - start);
        process (left.data() + start, right.data() + start, n);
    }
}

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    auto sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}

/** Steady-state amplitude gain of the left channel (right gets the same sine) at `hz`: a quarter
    second of warm-up, then whole cycles of `hz` compared by RMS. */
inline double measureGain (const StereoProcess& process, double hz, double sampleRate)
{
    const auto warmUp = (int) (0.25 * sampleRate);
    const auto cycles = std::max (1, (int) std::round (hz * 0.25));
    const auto measured = (int) std::round (cycles * sampleRate / hz);
    auto left = sine (hz, sampleRate, warmUp + measured);
    auto right = left;
    const auto input = left;
    render (process, left, right);
    return rms (left, (size_t) warmUp, left.size()) / rms (input, (size_t) warmUp, input.size());
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

/** Power of `x` in DFT bin `bin` of length `x.size()` (a periodic steady state makes bins exact). */
inline double binPower (const std::vector<float>& x, int bin)
{
    auto re = 0.0, im = 0.0;
    const auto n = (double) x.size();
    for (size_t i = 0; i < x.size(); ++i)
    {
        const auto angle = 2.0 * pi * bin * (double) i / n;
        re += x[i] * std::cos (angle);
        im -= x[i] * std::sin (angle);
    }
    return 2.0 * (re * re + im * im) / (n * n);
}

/** Share of the output's power (in dB) that lies off the harmonics of a sine of `cycles` periods per
    `period` samples, measured over one period after a warm-up: what aliasing and noise add. */
inline double inharmonicPowerDb (const StereoProcess& process, int cycles, int period, double amplitude)
{
    const auto warmUp = 4 * period;
    auto left = std::vector<float> ((size_t) (warmUp + period));
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = (float) (amplitude * std::sin (2.0 * pi * cycles * (double) i / period));
    auto right = left;
    render (process, left, right);
    const std::vector<float> steady (left.begin() + warmUp, left.end());
    auto total = 0.0;
    for (auto x : steady)
        total += (double) x * x;
    total /= (double) steady.size();
    auto harmonic = 0.0;
    for (int bin = cycles; bin < period / 2; bin += cycles)
        harmonic += binPower (steady, bin);
    return 10.0 * std::log10 (std::max (total - harmonic, 1.0e-30) / total);
}

/** Signed centre of mass of x over [from, to): the delay of a pulse that an interpolator spread over
    neighbouring samples (a cubic Lagrange read reproduces straight lines, so it keeps the first moment). */
inline double centroid (const std::vector<float>& x, size_t from, size_t to)
{
    auto weighted = 0.0, sum = 0.0;
    for (auto i = from; i < to; ++i)
    {
        weighted += (double) i * x[i];
        sum += x[i];
    }
    return weighted / sum;
}

inline double sum (const std::vector<float>& x, size_t from, size_t to)
{
    auto total = 0.0;
    for (auto i = from; i < to; ++i)
        total += x[i];
    return total;
}
/** Unit impulses every `spacing` samples from `first` on. */
inline std::vector<float> impulses (int numSamples, int spacing, int first)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = first; i < numSamples; i += spacing)
        out[(size_t) i] = 1.0f;
    return out;
}

/** The LFO phase after each sample: a float accumulator, as the effects keep it (a double
    would drift from it by a few hundredths of a sample of delay within a second). */
inline std::vector<double> lfoPhases (float rateHz, double sampleRate, int numSamples)
{
    std::vector<double> out ((size_t) numSamples);
    const auto increment = (float) (rateHz / sampleRate);
    auto phase = 0.0f;
    for (auto& p : out)
    {
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
        p = phase;
    }
    return out;
}

/** Linear interpolation of a per-sample table at a fractional time. */
inline double at (const std::vector<double>& table, double n)
{
    const auto i = std::clamp ((size_t) n, (size_t) 0, table.size() - 2);
    const auto f = n - (double) i;
    return table[i] + (table[i + 1] - table[i]) * f;
}

/** The output time n at which a read delay D(n) reaches back to the input time n0: n = n0 + D(n). */
template <typename DelayLaw> inline double arrival (double n0, DelayLaw delayAt)
{
    auto n = n0 + delayAt (n0);
    for (int i = 0; i < 20; ++i)
        n = n0 + delayAt (n);
    return n;
}
} // namespace vesk::test
