// Measurement helpers shared by the reverb tests: responses, renders, tone levels and decay times.
#pragma once

#include "fx/Reverb.h"
#include "fx/ShelfCascade.h"
#include "support/TestConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace vesk::test::reverb
{
using vesk::test::pi;

using Cascade = corra::dsp::ShelfCascade<6>;

// Lengths of the played space, in ms, as the tuning table gives them.
constexpr std::array<float, 8> lineMs { 37.0f, 45.0f, 57.0f, 67.0f, 79.0f, 91.0f, 103.0f, 113.0f };
constexpr std::array<float, 8> allpassMs { 7.9f, 9.7f, 11.3f, 12.7f, 14.3f, 15.7f, 17.3f, 18.1f };

/** A reverb prepared at the tests' sample rate. */
inline vesk::Reverb preparedReverb (int maximumChunk = 512)
{
    vesk::Reverb reverb;
    reverb.prepare (vesk::test::sampleRate, maximumChunk);
    return reverb;
}

/** A time in ms as an odd sample count of at least 3. */
inline int roundedOdd (float ms, double sampleRate)
{
    const auto samples = static_cast<long> (std::lround (static_cast<double> (ms) * 0.001 * sampleRate)) | 1L;
    return samples < 4 ? 3 : static_cast<int> (samples);
}

inline double stagePower (const Cascade::Stage& s, double w)
{
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    const auto num = static_cast<double> (s.b0) + static_cast<double> (s.b1) * z1 + static_cast<double> (s.b2) * z2;
    const auto den = 1.0 + static_cast<double> (s.a1) * z1 + static_cast<double> (s.a2) * z2;
    return std::norm (num) / std::norm (den);
}

/** Power response in dB of a gain set at angle w, evaluated directly from the shelf coefficients. */
inline double gainSetDb (const Cascade& cascade, const Cascade::Gains& gains, double w)
{
    double db = gains[5];
    for (int k = 0; k < 5; ++k)
        db += 10.0 *
              std::log10 (stagePower (
                  Cascade::lowShelf (gains[static_cast<size_t> (k)], cascade.cornerCos (k), cascade.cornerSin (k)), w));
    return db;
}

/** Power response in dB of the coefficients a cascade currently runs, output gain included. */
inline double runningDb (const Cascade& cascade, double w)
{
    double db = 20.0 * std::log10 (static_cast<double> (cascade.getOutputGain()));
    for (int k = 0; k < 5; ++k)
        db += 10.0 * std::log10 (stagePower (cascade.stage (k), w));
    return db;
}

inline double cornerAngle (int k, double sampleRate)
{
    return 2.0 * pi * std::min (Cascade::cornerHz[static_cast<size_t> (k)], 0.45 * sampleRate) / sampleRate;
}

/** Band b runs from corner b - 1 (DC for band 0) to corner b (Nyquist for band 5), corners included. */
inline std::pair<double, double> bandEdges (int band, double sampleRate)
{
    return { band == 0 ? 0.0 : cornerAngle (band - 1, sampleRate), band == 5 ? pi : cornerAngle (band, sampleRate) };
}

/** Highest value of f over a dense sweep of band b: log-spaced, with both edges. */
template <typename Response> double sweptBandPeak (int band, double sampleRate, Response&& f, int points = 1500)
{
    const auto [from, to] = bandEdges (band, sampleRate);
    auto peak = std::max (f (from), f (to));
    const auto low = std::max (from, 1e-5);
    for (int i = 0; i <= points; ++i)
        peak = std::max (peak, f (low * std::pow (to / low, static_cast<double> (i) / points)));
    return peak;
}

struct Stereo
{
    std::vector<float> left, right;
    explicit Stereo (size_t n = 0)
        : left (n, 0.0f)
        , right (n, 0.0f)
    {
    }
    size_t size() const { return left.size(); }
};

/** Runs the input through the reverb in chunks of at most `chunk` samples. */
template <typename Unit, typename Settings>
Stereo render (Unit& reverb, const Settings& settings, Stereo signal, int chunk = 512)
{
    const auto n = static_cast<int> (signal.size());
    for (int start = 0; start < n; start += chunk)
        reverb.process (settings, signal.left.data() + start, signal.right.data() + start, std::min (chunk, n - start));
    return signal;
}

inline Stereo silence (size_t n) { return Stereo (n); }

inline Stereo impulse (size_t n, float height = 1.0f)
{
    Stereo s (n);
    s.left[0] = s.right[0] = height;
    return s;
}

inline Stereo noise (size_t n, std::uint32_t seed, float level = 0.25f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-level, level);
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = uniform (random);
        s.right[i] = uniform (random);
    }
    return s;
}

inline bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

inline double rms (const float* x, size_t n)
{
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (std::max<size_t> (n, 1)));
}

/** Hann-windowed DFT magnitude of one frequency. */
inline double toneLevel (const float* x, size_t n, double hz, double sampleRate)
{
    std::complex<double> sum {};
    const auto step = std::polar (1.0, -2.0 * pi * hz / sampleRate);
    std::complex<double> rotor { 1.0, 0.0 };
    for (size_t i = 0; i < n; ++i)
    {
        const auto window = 0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (n));
        sum += window * static_cast<double> (x[i]) * rotor;
        rotor *= step;
        if ((i & 1023) == 0)
            rotor /= std::abs (rotor);
    }
    return std::abs (sum);
}

/** Frequency of the strongest tone between lowHz and highHz: a 2 Hz scan (finer than the main lobe of the
    window over a quarter second or more), then golden-section refinement. */
inline double strongestTone (const float* x, size_t n, double sampleRate, double lowHz, double highHz)
{
    double best = lowHz, bestLevel = -1.0;
    for (double hz = lowHz; hz <= highHz; hz += 2.0)
    {
        const auto level = toneLevel (x, n, hz, sampleRate);
        if (level > bestLevel)
        {
            bestLevel = level;
            best = hz;
        }
    }
    double a = best - 2.0, b = best + 2.0;
    for (int i = 0; i < 24; ++i)
    {
        const auto c = b - 0.618 * (b - a), d = a + 0.618 * (b - a);
        if (toneLevel (x, n, c, sampleRate) > toneLevel (x, n, d, sampleRate))
            b = d;
        else
            a = c;
    }
    return 0.5 * (a + b);
}

/** Two cascaded audio-EQ-cookbook band-passes (constant 0 dB peak gain). */
inline std::vector<float> bandPass (const std::vector<float>& x, double centreHz, double q, double sampleRate)
{
    const auto w = 2.0 * pi * centreHz / sampleRate;
    const auto alpha = std::sin (w) / (2.0 * q);
    const auto a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;
    std::vector<double> y (x.begin(), x.end());
    for (int pass = 0; pass < 2; ++pass)
    {
        double z1 = 0.0, z2 = 0.0;
        for (auto& v : y)
        {
            const auto in = v;
            const auto out = b0 * in + z1;
            z1 = -a1 * out + z2;
            z2 = b2 * in - a2 * out;
            v = out;
        }
    }
    return { y.begin(), y.end() };
}

/** Reverberation time from Schroeder backward integration: the slope of the energy decay curve between
    fromDb and toDb (both below 0), extrapolated to 60 dB. */
inline double schroederT60 (const std::vector<float>& ir, double sampleRate, double fromDb = -5.0, double toDb = -25.0)
{
    std::vector<double> curve (ir.size());
    double energy = 0.0;
    for (size_t i = ir.size(); i-- > 0;)
    {
        energy += static_cast<double> (ir[i]) * ir[i];
        curve[i] = energy;
    }
    const auto total = curve[0];
    // Least-squares line through the curve in dB between the two levels.
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    double count = 0.0;
    for (size_t i = 0; i < curve.size(); ++i)
    {
        const auto db = 10.0 * std::log10 (curve[i] / total);
        if (db > fromDb)
            continue;
        if (db < toDb)
            break;
        const auto t = static_cast<double> (i) / sampleRate;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        count += 1.0;
    }
    const auto slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}
} // namespace vesk::test::reverb
