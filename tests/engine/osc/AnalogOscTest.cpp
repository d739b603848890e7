// Analog oscillator model: the shapes' harmonic series, the alias level of a saw swept across the keyboard, slave
// and hard sync, and the SIMD lanes against the scalar path.
#include "OscTestSupport.h"
#include "engine/osc/OscLanes.h"
#include "engine/osc/Unison.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>

namespace
{
using vesk::AnalogOsc;
using vesk::OscLinks;
using Settings = vesk::AnalogOsc::Settings;

AnalogOsc preparedOsc()
{
    AnalogOsc osc;
    osc.tables = &vesk::test::analogTables();
    osc.noteOn (1, 0);
    return osc;
}

Settings shaped (float shape, float pulseWidth = 0.5f)
{
    Settings s;
    s.anaShape = shape;
    s.pulseWidth = pulseWidth;
    return s;
}

std::vector<float> renderLeft (AnalogOsc& osc, int n, double increment, const Settings& s, const OscLinks& links = {})
{
    return vesk::test::renderChunked (n, 32,
                                      [&] (float* l, float* r, int len, int start)
                                      {
                                          auto piece = links;
                                          if (links.fm != nullptr)
                                              piece.fm = links.fm + start;
                                          osc.render (l, r, len, increment, s, piece);
                                      })
        .left;
}

// Amplitudes of harmonics 1..count of a tone that completes `cycles` whole cycles in the block.
std::vector<double> harmonics (const std::vector<float>& x, int cycles, int count)
{
    const auto power = vesk::test::powerSpectrum (x);
    std::vector<double> amplitude ((size_t) count + 1);
    for (int k = 1; k <= count; ++k)
        amplitude[(size_t) k] = std::sqrt (power[(size_t) (k * cycles)]);
    return amplitude;
}

// Energy in every bin that is not a harmonic of a tone of `cycles` cycles, against its fundamental, in dB.
double aliasDb (const std::vector<float>& x, int cycles)
{
    const auto power = vesk::test::powerSpectrum (x);
    double aliased = 0.0;
    for (size_t bin = 1; bin < power.size(); ++bin)
        if (bin % (size_t) cycles != 0)
            aliased += power[bin];
    return 10.0 * std::log10 (aliased / power[(size_t) cycles]);
}
} // namespace

TEST (AnalogOsc, ShapesFollowTheirHarmonicSeries)
{
    constexpr int length = 4096, cycles = 5;
    const auto inc = (double) cycles / length;
    struct Case
    {
        float shape, width;
        std::function<double (int)> relative; // harmonic k against the fundamental
    };
    const auto pulse = [] (double width)
    {
        return [=] (int k)
        {
            return std::abs (std::sin (vesk::test::twoPi * 0.5 * k * width)) /
                   (k * std::sin (vesk::test::twoPi * 0.5 * width));
        };
    };
    const Case cases[] = {
        { 0.0f, 0.5f, [] (int k) { return k == 1 ? 1.0 : 0.0; } },
        { 1.0f / 3.0f, 0.5f, [] (int k) { return k % 2 == 0 ? 0.0 : 1.0 / (k * k); } },
        { 2.0f / 3.0f, 0.5f, [] (int k) { return 1.0 / k; } },
        { 1.0f, 0.5f, pulse (0.5) },
        { 1.0f, 0.2f, pulse (0.2) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.shape << " width " << c.width);
        auto osc = preparedOsc();
        const auto amplitude = harmonics (renderLeft (osc, length, inc, shaped (c.shape, c.width)), cycles, 9);
        for (int k = 2; k <= 9; ++k)
            EXPECT_NEAR (amplitude[(size_t) k] / amplitude[1], c.relative (k), 2.0e-3) << k;
    }
}

TEST (AnalogOsc, SweptSawAliasesBelowMinus80DbAtTopQuality)
{
    // Tones of an odd number of cycles in the block land on bins, their harmonics on multiples of it and every
    // alias elsewhere; rectangular window, nothing leaks.
    constexpr int length = 16384;
    double worstUltra = 0.0, worstStandard = -200.0, worstHz = 0.0;
    for (double cyclesWanted = 7.0; cyclesWanted < 3414.0; cyclesWanted *= 1.19)
    {
        const auto cycles = (int) cyclesWanted | 1;
        const auto hz = cycles * vesk::test::oscRate / length;
        SCOPED_TRACE (hz);
        for (bool ultra : { true, false })
        {
            auto osc = preparedOsc();
            auto s = shaped (2.0f / 3.0f);
            s.ultra = ultra;
            const auto db = aliasDb (renderLeft (osc, length, (double) cycles / length, s), cycles);
            if (ultra)
            {
                EXPECT_LT (db, -80.0);
                if (db > worstUltra || worstUltra == 0.0)
                {
                    worstUltra = db;
                    worstHz = hz;
                }
            }
            else
                worstStandard = std::max (worstStandard, db);
        }
    }
    std::printf ("[ alias    ] saw 20 Hz..10 kHz: worst %.1f dB at %.1f Hz (Ultra), %.1f dB (Standard)\n", worstUltra,
                 worstHz, worstStandard);
}

// Splits a saw chirped from 20 Hz to 10 kHz into what it should hold and its images. A table read at phase φ,
// with t the position between two frame samples, turns harmonic k into c_k e^{i2πkφ} R_k(t), R_k the read's
// weights as seen by that harmonic; R_k is periodic in t, so its mean carries the harmonic and the rest lands at
// (k + 2048 m) times the fundamental, which the output's rate folds anywhere: the aliases. The expected signal
// is the table's harmonics times the mean response of the read each chunk uses; what the oscillator adds beside
// it is aliased.
class ChirpReference
{
public:
    using Read = std::function<float (const float* frame, int index, int fractionStep)>;
    static constexpr int frameLength = vesk::Wavetable::frameLength;
    static constexpr int fractionSteps = 2048; // positions between two frame samples at which the read is averaged

    ChirpReference()
    {
        for (int i = 0; i < frameLength; ++i)
            twiddle[(size_t) i] = std::polar (1.0, -vesk::test::twoPi * i / frameLength);
        const auto& saw = vesk::test::analogTables().saw;
        for (int level = 0; level < vesk::Wavetable::levelCount; ++level)
        {
            const auto* frame = saw.levels[(size_t) level].data();
            auto& c = coefficients[(size_t) level];
            c.assign ((size_t) (vesk::Wavetable::harmonicLimit (level) + 1), {});
            for (size_t k = 0; k < c.size(); ++k)
            {
                std::complex<double> sum;
                for (int i = 0; i < frameLength; ++i)
                    sum += (double) frame[i] * twiddle[(k * (size_t) i) % frameLength];
                c[k] = sum * (k == 0 ? 1.0 : 2.0) / (double) frameLength;
            }
        }
    }

    /** The mean response of a read to each harmonic up to 1024, from its weights: an impulse in the frame read
        at every tap distance and position. */
    static std::vector<std::complex<double>> meanResponse (const Read& read)
    {
        std::vector<float> impulse ((size_t) frameLength);
        constexpr int centre = frameLength / 2;
        impulse[centre] = 1.0f;
        std::vector<std::complex<double>> response ((size_t) frameLength / 2 + 1);
        for (int d = -8; d <= 8; ++d)
            for (int m = 0; m < fractionSteps; ++m)
            {
                const double w = read (impulse.data(), centre - d, m);
                if (w == 0.0)
                    continue;
                const auto t = (double) m / fractionSteps;
                const auto step = std::polar (1.0, vesk::test::twoPi * (d - t) / frameLength);
                std::complex<double> rotation = w;
                for (auto& r : response)
                {
                    r += rotation;
                    rotation *= step;
                }
            }
        for (auto& r : response)
            r /= (double) fractionSteps;
        return response;
    }

    /** What a read of level `level` with this mean response should give at phase φ. */
    double expected (int level, const std::vector<std::complex<double>>& response, double phi) const
    {
        const auto& c = coefficients[(size_t) level];
        const auto z = std::polar (1.0, vesk::test::twoPi * phi);
        auto zk = z;
        auto sum = c[0].real();
        for (size_t k = 1; k < c.size(); ++k)
        {
            sum += (c[k] * response[k] * zk).real();
            zk *= z;
        }
        return sum;
    }

    double fundamentalPower (int level, const std::vector<std::complex<double>>& response) const
    {
        return 0.5 * std::norm (coefficients[(size_t) level][1] * response[1]);
    }

private:
    std::array<std::complex<double>, frameLength> twiddle;
    std::array<std::vector<std::complex<double>>, vesk::Wavetable::levelCount> coefficients;
};

TEST (AnalogOsc, ChirpedSawAliasesBelowMinus80DbAtTopQuality)
{
    constexpr int length = 1 << 16, chunk = 32, window = 2048;
    const ChirpReference reference;
    // Both reads at a fixed-point phase: frame index in the top 11 bits, position between samples below.
    const auto cubic = ChirpReference::meanResponse (
        [] (const float* frame, int index, int m)
        {
            return vesk::WavetableOsc::cubicRead (frame,
                                                  (index + (double) m / ChirpReference::fractionSteps) / (double) 2048);
        });
    const auto sinc = ChirpReference::meanResponse (
        [] (const float* frame, int index, int m)
        { return AnalogOsc::sincRead (frame, ((std::uint32_t) (index & 2047) << 21) | ((std::uint32_t) m << 10)); });

    for (bool ultra : { true, false })
    {
        SCOPED_TRACE (ultra ? "Ultra" : "Standard");
        auto osc = preparedOsc();
        auto s = shaped (2.0f / 3.0f);
        s.ultra = ultra;
        std::vector<float> left ((size_t) chunk), right ((size_t) chunk);
        double phase = 0.0, aliased = 0.0, fundamental = 0.0, worst = -200.0, worstHz = 0.0;
        for (int start = 0; start < length; start += chunk)
        {
            const auto hz = 20.0 * std::pow (500.0, (double) start / length);
            const auto increment = hz / vesk::test::oscRate;
            std::fill (left.begin(), left.end(), 0.0f);
            osc.render (left.data(), right.data(), chunk, increment, s, {});

            // The top quality reads the two lowest levels it uses through the sinc kernel and never level 0.
            auto level = vesk::WavetableOsc::levelFor (increment);
            if (ultra)
                level = std::max (level, 1);
            const auto& response = ultra && level <= 2 ? sinc : cubic;
            for (int j = 0; j < chunk; ++j)
            {
                const auto phi = phase + j * increment;
                const auto e = (double) left[(size_t) j] - reference.expected (level, response, phi - std::floor (phi));
                aliased += e * e;
                fundamental += reference.fundamentalPower (level, response);
            }
            phase += chunk * increment;
            phase -= std::floor (phase);
            if ((start + chunk) % window == 0)
            {
                const auto db = 10.0 * std::log10 (aliased / fundamental);
                if (db > worst)
                {
                    worst = db;
                    worstHz = hz;
                }
                aliased = fundamental = 0.0;
            }
        }
        if (ultra)
        {
            EXPECT_LT (worst, -80.0) << "near " << worstHz << " Hz";
        }
        std::printf ("[ alias    ] saw chirped 20 Hz..10 kHz, %s: worst %.1f dB in the 43 ms up to %.1f Hz\n",
                     ultra ? "Ultra" : "Standard", worst, worstHz);
    }
}

TEST (AnalogOsc, SincReadFollowsTheTable)
{
    const auto& sine = vesk::test::sineTable();
    for (std::uint32_t bits : { 0u, 1234567u, 0x7fffffffu, 0xfff00000u, 0xffffffffu })
    {
        const auto phi = bits * 0x1.0p-32;
        EXPECT_NEAR (AnalogOsc::sincRead (sine.levels[1].data(), bits), std::sin (vesk::test::twoPi * phi), 1.0e-5)
            << bits;
    }
}

TEST (AnalogOsc, SlaveSyncRepeatsWithItsMaster)
{
    constexpr int period = 256;
    for (double master : { 0.0, 1.0 / 64.0 })
    {
        SCOPED_TRACE (master);
        auto osc = preparedOsc();
        auto s = shaped (2.0f / 3.0f);
        s.anaSync = 7.0f;
        OscLinks links;
        links.syncIncrement = master; // the next oscillator as master, else the voice's own pitch
        const auto out = renderLeft (osc, 4 * period, 1.0 / period, s, links);
        const auto repeat = master > 0.0 ? 64 : period;
        for (int j = repeat; j < 4 * period; ++j)
            ASSERT_EQ (out[(size_t) j], out[(size_t) (j - repeat)]) << j;
        // A slave 7 semitones up on its own would not repeat within one master cycle.
        const auto slave = std::exp2 (7.0 / 12.0) / period;
        EXPECT_NEAR (out[10],
                     vesk::WavetableOsc::cubicRead (
                         vesk::test::analogTables().saw.levels[(size_t) vesk::WavetableOsc::levelFor (slave)].data(),
                         10 * slave),
                     1.0e-5);
    }
}

TEST (AnalogOsc, FreeRetriggerKeepsPhasesButRestartsSync)
{
    auto osc = preparedOsc();
    osc.phase.fill (0.4);
    osc.syncPhase.fill (0.7);
    osc.noteOn (0, 5);
    EXPECT_EQ (osc.phase[3], 0.4);
    EXPECT_EQ (osc.syncPhase[3], 0.0);
}

TEST (AnalogOsc, SimdLanesMatchTheScalarPath)
{
    static const std::vector<float> source = []
    {
        std::vector<float> x (200);
        for (size_t j = 0; j < x.size(); ++j)
            x[j] = (float) std::sin (0.07 * (double) j);
        return x;
    }();
    struct Case
    {
        const char* name;
        double increment;
        std::function<void (Settings&, OscLinks&)> set;
    };
    const Case cases[] = {
        { "sine", 0.01, [] (Settings& s, OscLinks&) { s.anaShape = 0.0f; } },
        { "sine to triangle", 0.01, [] (Settings& s, OscLinks&) { s.anaShape = 0.2f; } },
        { "triangle to saw", 0.003, [] (Settings& s, OscLinks&) { s.anaShape = 0.5f; } },
        { "saw to pulse", 0.02,
          [] (Settings& s, OscLinks&)
          {
              s.anaShape = 0.9f;
              s.pulseWidth = 0.3f;
          } },
        { "sixteen stereo", 0.005,
          [] (Settings& s, OscLinks&)
          {
              s.uniCount = 16;
              s.uniSpread = 0.7f;
          } },
        { "formant spread", 0.004,
          [] (Settings& s, OscLinks&)
          {
              s.uniCount = 9;
              s.uniSpreadMode = vesk::Unison::formantSpread;
              s.uniSpread = 1.0f;
          } },
        { "phase spread", 0.004,
          [] (Settings& s, OscLinks&)
          {
              s.uniCount = 4;
              s.uniSpreadMode = vesk::Unison::phaseSpread;
              s.uniSpread = 1.0f;
          } },
        { "slave sync", 0.006,
          [] (Settings& s, OscLinks&)
          {
              s.uniCount = 5;
              s.anaSync = 19.0f;
          } },
        { "hard sync", 0.006,
          [] (Settings& s, OscLinks& links)
          {
              s.uniCount = 3;
              links.syncIncrement = 0.0041;
          } },
        { "fm", 0.006,
          [] (Settings& s, OscLinks& links)
          {
              s.uniCount = 6;
              links.fm = source.data();
              links.fmIndex = 1.3f;
          } },
        { "ultra low", 0.0009,
          [] (Settings& s, OscLinks&)
          {
              s.uniCount = 7;
              s.uniStack = 1;
              s.ultra = true;
          } },
        { "ultra pulse", 0.0012,
          [] (Settings& s, OscLinks&)
          {
              s.uniCount = 5;
              s.anaShape = 1.0f;
              s.pulseWidth = 0.1f;
              s.ultra = true;
          } },
    };
    // Both lane widths this processor runs, each against the scalar path.
    for (const auto& c : cases)
    {
        for (bool wide : { false, true })
        {
            SCOPED_TRACE (testing::Message() << c.name << (wide ? " on the widest lanes" : " on four lanes"));
            vesk::OscLanes::allowWide (wide);
            Settings s = shaped (0.66f);
            s.level = 0.8f;
            s.uniDetune = 25.0f;
            s.uniBlend = 0.5f;
            s.phase = 0.2f;
            OscLinks links;
            c.set (s, links);

            auto lanes = preparedOsc();
            lanes.noteOn (2, 77);
            auto scalar = lanes;
            int done = 0;
            for (int len : { 32, 32, 5, 32, 32 })
            {
                std::vector<float> l1 ((size_t) len), r1 ((size_t) len), l2 ((size_t) len), r2 ((size_t) len);
                auto piece = links;
                if (links.fm != nullptr)
                    piece.fm = links.fm + done;
                lanes.render (l1.data(), r1.data(), len, c.increment, s, piece);
                scalar.renderReference (l2.data(), r2.data(), len, c.increment, s, piece);
                EXPECT_LT (vesk::test::largestDifference (l1, l2), 1.0e-5) << "at " << done;
                EXPECT_LT (vesk::test::largestDifference (r1, r2), 1.0e-5) << "at " << done;
                done += len;
            }
            for (size_t i = 0; i < 16; ++i)
            {
                EXPECT_NEAR (lanes.phase[i], scalar.phase[i], 1.0e-9) << i;
                EXPECT_NEAR (lanes.syncPhase[i], scalar.syncPhase[i], 1.0e-9) << i;
            }
        }
    }
    vesk::OscLanes::allowWide (true);
}

TEST (AnalogOsc, RenderNeverAllocates)
{
    auto osc = preparedOsc();
    auto s = shaped (0.9f, 0.3f);
    s.uniCount = 16;
    s.anaSync = 5.0f;
    s.ultra = true;
    std::vector<float> left (100), right (100);
    vesk::test::AllocationGuard guard;
    osc.render (left.data(), right.data(), 100, 0.001, s, {});
    EXPECT_TRUE (guard.clean());
}
