// Tables and renders shared by the oscillator tests: sine and constant-frame tables, chunked renders, spectra.
#pragma once

#include "engine/Voice.h"
#include "engine/osc/AnalogOsc.h"
#include "engine/osc/WavetableOsc.h"
#include "support/TestConstants.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace vesk::test
{
constexpr double oscRate = 48000.0;

// One frame of sin (2π i / 2048): every level holds the same sine, so a read is sin (2π φ).
inline const Wavetable& sineTable()
{
    static const auto table = []
    {
        std::vector<float> frame (Wavetable::frameLength);
        for (int i = 0; i < Wavetable::frameLength; ++i)
            frame[(size_t) i] = (float) std::sin (twoPi * i / Wavetable::frameLength);
        return Wavetable::fromFrames (frame.data(), 1, "Sine", false);
    }();
    return table;
}

// Frames that each hold one constant: band-limiting keeps a constant exact, so a read gives the frame's value.
inline Wavetable constantTable (const std::vector<float>& values)
{
    std::vector<float> frames;
    for (auto v : values)
        frames.insert (frames.end(), Wavetable::frameLength, v);
    return Wavetable::fromFrames (frames.data(), (int) values.size(), "Constant", false);
}

// Eight frames of a few harmonics each, different from frame to frame.
inline const Wavetable& morphTable()
{
    static const auto table = []
    {
        constexpr int frames = 8;
        std::vector<float> data ((size_t) frames * Wavetable::frameLength);
        for (int f = 0; f < frames; ++f)
            for (int i = 0; i < Wavetable::frameLength; ++i)
            {
                double sum = 0.0;
                for (int h = 1; h <= 24; ++h)
                    sum += std::sin (twoPi * h * i / Wavetable::frameLength + 0.3 * f * h) / (h + f);
                data[(size_t) (f * Wavetable::frameLength + i)] = (float) (0.5 * sum);
            }
        return Wavetable::fromFrames (data.data(), frames, "Morph", false);
    }();
    return table;
}

inline const AnalogTables& analogTables()
{
    static const auto tables = []
    {
        AnalogTables t;
        t.build();
        return t;
    }();
    return tables;
}

// A modulator for FM and the FM Sibling warp: two sines, with one sample exactly 0 (where FM Sibling falls back to
// the voice's own sine).
/** A voice prepared at the tests' rate with the Init Saw table and the analog tables. */
inline std::unique_ptr<Voice> preparedVoice()
{
    static const auto saw = Wavetable::createInitSaw();
    auto voice = std::make_unique<Voice>();
    voice->prepare (fs, &saw, &analogTables());
    return voice;
}

inline const std::vector<float>& fmSource()
{
    static const auto source = []
    {
        std::vector<float> x (200);
        for (size_t j = 0; j < x.size(); ++j)
            x[j] = (float) (0.8 * std::sin (0.05 * (double) j) + 0.3 * std::sin (0.31 * (double) j));
        x[17] = 0.0f;
        return x;
    }();
    return source;
}

struct Stereo
{
    std::vector<float> left, right;
};

// Renders n samples in calls of at most `chunk` samples, as the voice does.
inline Stereo renderChunked (int n, int chunk, const std::function<void (float*, float*, int, int)>& render)
{
    Stereo out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int start = 0; start < n; start += chunk)
        render (out.left.data() + start, out.right.data() + start, std::min (chunk, n - start), start);
    return out;
}

inline double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max (d, (double) std::abs (a[i] - b[i]));
    return d;
}

inline double peak (const std::vector<float>& x)
{
    double p = 0.0;
    for (auto v : x)
        p = std::max (p, (double) std::abs (v));
    return p;
}

// Power spectrum of a block whose length is a power of two, by the framework's FFT (rectangular window).
inline std::vector<double> powerSpectrum (const std::vector<float>& x)
{
    const auto order = (int) std::lround (std::log2 ((double) x.size()));
    juce::dsp::FFT fft (order);
    std::vector<std::complex<float>> in (x.size()), out (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        in[i] = x[i];
    fft.perform (in.data(), out.data(), false);
    std::vector<double> power (x.size() / 2);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (std::complex<double> (out[k].real(), out[k].imag()));
    return power;
}
} // namespace vesk::test
