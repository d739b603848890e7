// The audio features on synthetic signals whose answers follow from the signal: tones, notes, noise, silence.
#include "anneal/Features.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
using vesk::analysis::computeFeatures;
using vesk::analysis::Features;
namespace idx = vesk::analysis;

constexpr double twoPi = 2.0 * juce::MathConstants<double>::pi;

std::vector<float> sine (double hz, int count, double sampleRate, double amplitude = 0.5)
{
    std::vector<float> x ((size_t) count);
    for (int i = 0; i < count; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (twoPi * hz * i / sampleRate));
    return x;
}

std::vector<float> whiteNoise (int count, unsigned seed)
{
    std::mt19937 engine (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<float> x ((size_t) count);
    for (auto& sample : x)
        sample = uniform (engine);
    return x;
}

Features of (const std::vector<float>& x, double sampleRate = 48000.0)
{
    return computeFeatures (x.data(), (int) x.size(), sampleRate);
}

float level (const Features& f, int segment, int band) { return f.values[(size_t) (segment * 16 + band)]; }

double pitchHz (const Features& f) { return 35.0 * std::pow (2000.0 / 35.0, (double) f.values[idx::pitch]); }

double cents (double hz, double reference) { return 1200.0 * std::log2 (hz / reference); }

double attackValueForMs (double ms) { return std::clamp (std::log10 (ms + 1.0) / 3.3, 0.0, 1.0); }

TEST (Features, TooShortOrUnusableInputGivesNothing)
{
    const auto x = sine (440.0, 4096, 48000.0);
    struct Case
    {
        const char* name;
        const float* samples;
        int count;
        double rate;
    } cases[] = {
        { "4,095 samples", x.data(), 4095, 48000.0 },  { "no samples", nullptr, 4096, 48000.0 },
        { "negative count", x.data(), -1, 48000.0 },   { "rate 0", x.data(), 4096, 0.0 },
        { "rate NaN", x.data(), 4096, std::nan ("") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto f = computeFeatures (c.samples, c.count, c.rate);
        EXPECT_FALSE (f.valid);
        for (auto value : f.values)
            EXPECT_EQ (value, 0.0f);
    }
    EXPECT_TRUE (computeFeatures (x.data(), 4096, 48000.0).valid);
}

TEST (Features, ShortestInputHasNoLateSegment)
{
    // 4,096 samples: two frames, one early and one middle; the late levels come from an empty segment.
    const auto f = of (sine (440.0, 4096, 48000.0));
    ASSERT_TRUE (f.valid);
    EXPECT_GT (level (f, 0, 6), 0.99f);
    EXPECT_GT (level (f, 1, 6), 0.99f);
    for (int band = 0; band < 16; ++band)
        EXPECT_EQ (level (f, 2, band), 0.0f) << band;
}

TEST (Features, DigitalSilenceReadsZeroEverywhere)
{
    const std::vector<float> silence (26400, 0.0f);
    const auto f = of (silence);
    EXPECT_TRUE (f.valid);
    for (size_t i = 0; i < f.values.size(); ++i)
        EXPECT_EQ (f.values[i], 0.0f) << i;
}

TEST (Features, SteadySineHasItsCentroidPitchAndFullSustain)
{
    struct Case
    {
        double hz, rate;
    } cases[] = { { 440.0, 48000.0 }, { 55.0, 48000.0 },   { 110.0, 48000.0 }, { 220.0, 44100.0 },
                  { 880.0, 48000.0 }, { 1760.0, 96000.0 }, { 261.63, 22050.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz at " + juce::String (c.rate));
        const auto f = of (sine (c.hz, (int) (0.55 * c.rate), c.rate), c.rate);
        ASSERT_TRUE (f.valid);
        // The pitch reads the period itself, not a whole multiple of it.
        EXPECT_NEAR (cents (pitchHz (f), c.hz), 0.0, 3.0);
        EXPECT_GT (f.values[idx::periodicity], 0.99f);
        EXPECT_GT (f.values[idx::sustain], 0.99f);
        // A windowed sine's magnitude-weighted centroid sits within a few per cent above the tone (the side lobes
        // reach higher bins); 5 % is 0.008 on the 40 Hz .. 16 kHz scale.
        const auto centroidHz = 40.0 * std::pow (400.0, (double) f.values[idx::centroid]);
        if (c.hz > 100.0)
        {
            EXPECT_NEAR (centroidHz / c.hz, 1.0, 0.05);
        }
    }
}

TEST (Features, SineAttackIsTheFirstSampleAtFourFifthsOfThePeak)
{
    const double hz = 440.0, rate = 48000.0;
    const auto x = sine (hz, 26400, rate);
    // The sine starts at phase 0 and first reaches 0.8 of its amplitude at asin (0.8) / (2π f).
    const auto first = (int) std::ceil (std::asin (0.8) / (twoPi * hz / rate));
    EXPECT_NEAR (of (x).values[idx::attack], attackValueForMs (first * 1000.0 / rate), 2.0e-3);
}

TEST (Features, SineLevelsPeakInItsBandAndFallAwayFromIt)
{
    // 440 Hz lies in band 6 (378 to 550 Hz); Hann side lobes are 60 dB down within a dozen bins.
    const auto f = of (sine (440.0, 26400, 48000.0));
    for (int segment = 0; segment < 3; ++segment)
    {
        SCOPED_TRACE (segment);
        EXPECT_NEAR (level (f, segment, 6), 1.0f, 1.0e-5f);
        for (int band : { 0, 1, 2, 3, 10, 11, 12, 13, 14, 15 })
            EXPECT_EQ (level (f, segment, band), 0.0f) << band;
        EXPECT_LT (level (f, segment, 5), 0.7f);
        EXPECT_LT (level (f, segment, 7), 0.7f);
    }
}

TEST (Features, BandEdgesFollowTheLogarithmicSplit)
{
    // A sine centred on bin k puts its energy in bins k - 1 .. k + 1, the most in k: the band holding bin k is
    // the loudest. The edges at 48 kHz are bins 1, 2, 3, 5, 7, 11, 16, 23, 34, 49, 72, 104, 152, 221, 322, 469, 682.
    struct Case
    {
        int bin, band;
    } cases[] = { { 1, 0 },    { 2, 1 },    { 3, 2 },    { 6, 3 },    { 9, 4 },    { 13, 5 },
                  { 19, 6 },   { 28, 7 },   { 40, 8 },   { 60, 9 },   { 88, 10 },  { 128, 11 },
                  { 186, 12 }, { 270, 13 }, { 400, 14 }, { 575, 15 }, { 681, 15 }, { 682, -1 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("bin " + juce::String (c.bin));
        const auto f = of (sine (c.bin * 48000.0 / 2048.0, 26400, 48000.0));
        int loudest = -1;
        for (int band = 0; band < 16; ++band)
            if (level (f, 1, band) == 1.0f)
                loudest = band;
        // Above the last edge no band holds the tone, only band 15 its leakage.
        EXPECT_EQ (loudest, c.band >= 0 ? c.band : 15);
    }
}

TEST (Features, WhiteNoiseHasFlatPowerPerBinAndItsExpectedFlux)
{
    // White noise has the same power in every bin, so a band's level follows its number of bins. A segment
    // averages about 60 frames: a one-bin band's level then varies by about 0.7 dB (0.012), wider bands less.
    const auto x = whiteNoise (4 * 48000, 11);
    const auto f = of (x);
    const int edges[] = { 1, 2, 3, 5, 7, 11, 16, 23, 34, 49, 72, 104, 152, 221, 322, 469, 682 };
    const double widest = 682 - 469;
    for (int band = 0; band < 16; ++band)
    {
        SCOPED_TRACE (band);
        const auto expected =
            std::clamp (1.0 + 10.0 * std::log10 ((edges[band + 1] - edges[band]) / widest) / 60.0, 0.0, 1.0);
        const auto tolerance = 0.01 + 0.05 / std::sqrt (edges[band + 1] - edges[band]);
        for (int segment = 0; segment < 3; ++segment)
            EXPECT_NEAR (level (f, segment, band), expected, tolerance);
    }

    // Flux: consecutive frames overlap by half, so each bin's complex value in one frame correlates with the next
    // by ρ = Σ w[n] w[n + 1024] / Σ w[n]². The mean |m1 - m2| / mean m of two such Rayleigh magnitudes comes from
    // a simulation of correlated complex Gaussians; the first frame adds its whole magnitude.
    double overlap = 0.0, energy = 0.0;
    for (int n = 0; n < 2048; ++n)
    {
        const auto w = 0.5 - 0.5 * std::cos (twoPi * n / 2047.0);
        const auto later = n + 1024 < 2048 ? 0.5 - 0.5 * std::cos (twoPi * (n + 1024) / 2047.0) : 0.0;
        overlap += w * later;
        energy += w * w;
    }
    const auto rho = overlap / energy;
    std::mt19937 engine (5);
    std::normal_distribution<double> gauss;
    double change = 0.0, magnitude = 0.0;
    const int trials = 400000;
    for (int t = 0; t < trials; ++t)
    {
        const std::complex<double> a (gauss (engine), gauss (engine));
        const std::complex<double> fresh (gauss (engine), gauss (engine));
        const auto b = rho * a + std::sqrt (1.0 - rho * rho) * fresh;
        change += std::abs (std::abs (a) - std::abs (b));
        magnitude += std::abs (a);
    }
    const auto ratio = change / magnitude;
    const int frames = (int) (x.size() - 2048) / 1024;
    const auto expectedFlux = ((frames - 1) * ratio + 1.0) / frames;
    EXPECT_NEAR (f.values[idx::flux], expectedFlux, 0.01);

    // A steady tone changes little from frame to frame.
    EXPECT_LT (of (sine (440.0, 26400, 48000.0)).values[idx::flux], 0.06f);
}

TEST (Features, AtEightKilohertzTheTopBandsAreEmpty)
{
    const auto f = of (whiteNoise (4 * 8000, 3), 8000.0);
    ASSERT_TRUE (f.valid);
    for (int segment = 0; segment < 3; ++segment)
    {
        for (int band : { 13, 14, 15 })
            EXPECT_EQ (level (f, segment, band), 0.0f) << segment << " " << band;
        EXPECT_GT (level (f, segment, 12), 0.9f) << segment; // bins 915 .. 1,022 hold the top of the spectrum
    }
}

TEST (Features, DecayingNoteHasItsAttackAndSustain)
{
    // A linear rise over A ms, then an exponential decay with time constant τ: the envelope first reaches 0.8 of
    // its peak at 0.8 A (within one period of the carrier), and the RMS of the second half over that of the first
    // follows from the integrals of the squared envelope (the carrier's mean square is the same in both).
    const double rate = 48000.0, hz = 440.0;
    struct Case
    {
        double attackMs, tau;
        int count;
    } cases[] = { { 100.0, 0.5, 96000 }, { 10.0, 0.2, 26400 }, { 300.0, 2.0, 192000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attackMs);
        std::vector<float> x ((size_t) c.count);
        const auto rise = c.attackMs / 1000.0;
        for (int i = 0; i < c.count; ++i)
        {
            const auto t = i / rate;
            const auto envelope = t < rise ? t / rise : std::exp (-(t - rise) / c.tau);
            x[(size_t) i] = (float) (envelope * std::sin (twoPi * hz * t));
        }
        const auto f = of (x);
        EXPECT_GE (f.values[idx::attack], attackValueForMs (0.8 * c.attackMs - 1000.0 / hz));
        EXPECT_LE (f.values[idx::attack], attackValueForMs (0.8 * c.attackMs + 1000.0 / hz));

        const auto half = (c.count / 2) / rate;
        // ∫ e^(-2(t - rise)/τ) dt from a to b, and ∫ (t / rise)² dt over the rise.
        const auto decay = [&] (double a, double b)
        { return c.tau / 2.0 * (std::exp (-2.0 * (a - rise) / c.tau) - std::exp (-2.0 * (b - rise) / c.tau)); };
        const auto firstHalf = rise / 3.0 + decay (rise, half);
        const auto secondHalf = decay (half, 2.0 * half);
        const auto expected = std::sqrt (secondHalf / firstHalf);
        EXPECT_NEAR (f.values[idx::sustain], expected, 0.01 * expected);
    }
}

TEST (Features, EnvelopeExtremes)
{
    const double rate = 48000.0;
    // The loudest sample first: no attack at all.
    auto decaying = sine (440.0, 26400, rate);
    decaying[0] = 1.0f;
    EXPECT_EQ (of (decaying).values[idx::attack], 0.0f);

    // A swell at the very end of a two-second file: the longest attack.
    std::vector<float> swell ((size_t) (2 * rate), 0.001f);
    swell.back() = 1.0f;
    EXPECT_GT (of (swell).values[idx::attack], 0.99f);

    // Silent first half, loud second half: sustain capped at 1.
    auto late = sine (440.0, 26400, rate);
    std::fill (late.begin(), late.begin() + 13200, 0.0f);
    EXPECT_EQ (of (late).values[idx::sustain], 1.0f);
}

TEST (Features, RichTonesReadTheirFundamental)
{
    // A sawtooth and a square wave (odd harmonics) at a few fundamentals, and a tone whose second harmonic is as
    // loud as its fundamental.
    const double rate = 48000.0;
    for (double hz : { 65.41, 110.0, 329.63, 987.77 })
    {
        SCOPED_TRACE (hz);
        std::vector<float> saw (26400), square (26400), octave (26400);
        for (int i = 0; i < 26400; ++i)
        {
            const auto phase = std::fmod (hz * i / rate, 1.0);
            saw[(size_t) i] = (float) (phase - 0.5);
            square[(size_t) i] = phase < 0.5 ? 0.4f : -0.4f;
            octave[(size_t) i] =
                (float) (0.3 * std::sin (twoPi * hz * i / rate) + 0.3 * std::sin (2.0 * twoPi * hz * i / rate));
        }
        EXPECT_NEAR (cents (pitchHz (of (saw)), hz), 0.0, 10.0);
        EXPECT_NEAR (cents (pitchHz (of (square)), hz), 0.0, 10.0);
        EXPECT_NEAR (cents (pitchHz (of (octave)), hz), 0.0, 10.0);
    }
}

TEST (Features, NoiseHasLittlePeriodicity)
{
    const auto f = of (whiteNoise (26400, 9));
    EXPECT_LT (f.values[idx::periodicity], 0.2f);
}
} // namespace

namespace
{
// The features straight from their definitions: a plain DFT of every windowed frame and the correlation summed lag by
// lag, all in double precision. The analysis takes faster routes (a radix-2 transform, every lag's sum from one
// transform); on these signals its values must agree to rounding.
Features reference (const std::vector<float>& x, double rate)
{
    Features f;
    const int count = (int) x.size();
    const int frames = (count - 2048) / 1024;
    const int segLen = std::max (1, (count - 2048) / 3072);
    std::array<int, 17> edges {};
    for (int k = 0; k <= 16; ++k)
        edges[(size_t) k] =
            (int) std::clamp (std::floor (40.0 * std::pow (400.0, k / 16.0) / rate * 2048), 1.0, 1023.0);
    std::vector<double> cosine (2048), sineTable (2048), previous (1024, 0.0);
    for (int i = 0; i < 2048; ++i)
    {
        cosine[(size_t) i] = std::cos (twoPi * i / 2048);
        sineTable[(size_t) i] = std::sin (twoPi * i / 2048);
    }
    double energy[3][16] = {}, numerator = 0, magnitudeSum = 0, fluxSum = 0;
    int inSegment[3] = {};
    std::vector<double> frame (2048);
    for (int j = 0; j < frames; ++j)
    {
        for (int i = 0; i < 2048; ++i)
            frame[(size_t) i] = x[(size_t) (1024 * j + i)] * (0.5 - 0.5 * std::cos (twoPi * i / 2047));
        const int s = std::min (j / segLen, 2);
        ++inSegment[s];
        std::vector<double> power (1024);
        for (int k = 1; k < 1024; ++k)
        {
            double re = 0, im = 0;
            for (int i = 0; i < 2048; ++i)
            {
                re += frame[(size_t) i] * cosine[(size_t) ((k * i) % 2048)];
                im -= frame[(size_t) i] * sineTable[(size_t) ((k * i) % 2048)];
            }
            power[(size_t) k] = re * re + im * im;
            const auto magnitude = std::sqrt (power[(size_t) k]);
            numerator += k * magnitude;
            magnitudeSum += magnitude;
            fluxSum += std::abs (magnitude - previous[(size_t) k]);
            previous[(size_t) k] = magnitude;
        }
        for (int b = 0; b < 16; ++b)
            for (int k = edges[(size_t) b]; k < edges[(size_t) b + 1]; ++k)
                energy[s][b] += power[(size_t) k];
    }
    double levels[48], loudest = 1e-12;
    for (int i = 0; i < 48; ++i)
    {
        levels[i] = 10.0 * std::log10 (energy[i / 16][i % 16] / std::max (1, inSegment[i / 16]) + 1e-12);
        loudest = std::max (loudest, levels[i]);
    }
    for (int i = 0; i < 48; ++i)
        f.values[(size_t) i] = (float) std::clamp ((levels[i] - (loudest - 60.0)) / 60.0, 0.0, 1.0);
    if (magnitudeSum > 1e-9)
        f.values[idx::centroid] =
            (float) std::clamp (std::log (numerator / magnitudeSum * rate / 2048 / 40) / std::log (400.0), 0.0, 1.0);
    f.values[idx::flux] = (float) std::clamp ((fluxSum / frames) / (magnitudeSum / frames + 1e-9), 0.0, 1.0);

    const int half = count / 2, length = std::min (half, 8192), q = count / 4;
    const int minLag = (int) (rate / 2000), maxLag = std::min ((int) (rate / 35), length - 1);
    double best = 0;
    for (int lag = minLag; lag < maxLag; ++lag)
    {
        double ab = 0, aa = 0, bb = 0;
        for (int i = 0; i < length - lag; i += 2)
        {
            const double a = x[(size_t) (q + i)], b = x[(size_t) (q + lag + i)];
            ab += a * b;
            aa += a * a;
            bb += b * b;
        }
        best = std::max (best, ab / (std::sqrt (aa * bb) + 1e-12));
    }
    f.values[idx::periodicity] = (float) std::clamp (best, 0.0, 1.0);
    f.valid = true;
    return f;
}

TEST (Features, FastTransformsAgreeWithTheDefinitions)
{
    const double rate = 48000.0;
    const int count = 26400;
    std::vector<float> pluck ((size_t) count), chord ((size_t) count), cut ((size_t) count);
    const auto noise = whiteNoise (count, 3);
    for (int i = 0; i < count; ++i)
    {
        const auto t = i / rate;
        pluck[(size_t) i] =
            (float) (std::exp (-6.0 * t) * (std::fmod (220.0 * t, 1.0) - 0.5)) + 0.02f * noise[(size_t) i];
        chord[(size_t) i] = (float) (0.2 * std::sin (twoPi * 261.63 * t) + 0.2 * std::sin (twoPi * 329.63 * t) +
                                     0.2 * std::sin (twoPi * 392.0 * t));
        // Exact silence from the middle of the correlation window on.
        cut[(size_t) i] = i < 10000 ? (float) (0.5 * std::sin (twoPi * 97.0 * t)) : 0.0f;
    }
    const std::pair<const char*, const std::vector<float>*> signals[] = {
        { "pluck", &pluck }, { "chord", &chord }, { "cut", &cut }, { "noise", &noise }
    };
    for (const auto& [name, signal] : signals)
    {
        SCOPED_TRACE (name);
        const auto fast = of (*signal, rate);
        const auto slow = reference (*signal, rate);
        for (int i = 0; i <= idx::periodicity; ++i)
            EXPECT_NEAR (fast.values[(size_t) i], slow.values[(size_t) i], 2.0e-5f) << i;
    }
}
} // namespace
