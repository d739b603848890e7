// Test signals and measurements shared by the filter and drive tests: sines, noise, sine fits, steps.
#pragma once

#include "support/TestConstants.h"
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace vesk::test
{

inline std::vector<float> sine (double hz, double sampleRate, int length, double amplitude)
{
    std::vector<float> signal (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        signal[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * pi * hz * i / sampleRate));
    return signal;
}

// Uniform white noise in -amplitude..amplitude from a fixed-seed SplitMix64.
inline std::vector<float> noise (int length, double amplitude, std::uint64_t seed)
{
    std::vector<float> signal (static_cast<size_t> (length));
    for (auto& sample : signal)
    {
        seed += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        const double u = static_cast<double> (z >> 11) * 0x1.0p-53;
        sample = static_cast<float> (amplitude * (2.0 * u - 1.0));
    }
    return signal;
}

// Least-squares fit of y[start .. start + count) to p cos(w n) + q sin(w n); returns the complex
// amplitude C = p - j q, so that y[n] = Re(C e^(j w n)).
inline std::complex<double> fitTone (const std::vector<float>& y, int start, int count, double hz, double sampleRate)
{
    const double w = 2.0 * pi * hz / sampleRate;
    double cc = 0, ss = 0, cs = 0, yc = 0, ys = 0;
    for (int n = start; n < start + count; ++n)
    {
        const double c = std::cos (w * n), s = std::sin (w * n);
        cc += c * c;
        ss += s * s;
        cs += c * s;
        yc += y[static_cast<size_t> (n)] * c;
        ys += y[static_cast<size_t> (n)] * s;
    }
    const double det = cc * ss - cs * cs;
    const double p = (yc * ss - ys * cs) / det;
    const double q = (ys * cc - yc * cs) / det;
    return { p, -q };
}

// |sum y[n] e^(-j w n)| over y[start .. start + count), by the Goertzel recursion.
inline double spectrumMagnitude (const std::vector<float>& y, int start, int count, double hz, double sampleRate)
{
    const double w = 2.0 * pi * hz / sampleRate;
    const double coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int n = start; n < start + count; ++n)
    {
        const double s0 = y[static_cast<size_t> (n)] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt (s1 * s1 + s2 * s2 - coefficient * s1 * s2);
}

// The alias level of a driven sine in dB: what is left of y[start ..] after removing every harmonic
// below Nyquist, relative to the whole. The window must hold whole cycles of the fundamental.
inline double aliasLevelDb (const std::vector<float>& y, double hz, int start, double sampleRate)
{
    const int count = static_cast<int> (y.size()) - start;
    std::vector<double> residual (y.begin() + start, y.end());
    for (int h = 1; h * hz < sampleRate / 2; ++h)
    {
        const std::complex<double> c = fitTone (y, start, count, h * hz, sampleRate);
        for (int n = 0; n < count; ++n)
            residual[static_cast<size_t> (n)] -=
                std::real (c * std::polar (1.0, 2.0 * pi * h * hz * (n + start) / sampleRate));
    }
    double rest = 0.0, all = 0.0;
    for (int n = 0; n < count; ++n)
    {
        rest += residual[static_cast<size_t> (n)] * residual[static_cast<size_t> (n)];
        all += static_cast<double> (y[static_cast<size_t> (n + start)]) * y[static_cast<size_t> (n + start)];
    }
    return 10.0 * std::log10 (rest / all);
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

inline double largestStep (const std::vector<float>& y, int from, int to)
{
    double step = 0.0;
    for (int i = std::max (from, 1); i < to; ++i)
        step = std::max (step,
                         static_cast<double> (std::abs (y[static_cast<size_t> (i)] - y[static_cast<size_t> (i - 1)])));
    return step;
}

inline double rms (const std::vector<float>& y, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += static_cast<double> (y[static_cast<size_t> (i)]) * y[static_cast<size_t> (i)];
    return std::sqrt (sum / std::max (1, to - from));
}
} // namespace vesk::test
