// Tests of the reverb's decay design: the per-line shelf fit against the wanted level per pass, the loop gain
// bound, the spreading of redesigns over calls, and reverberation times measured on rendered impulse responses.
#include "ReverbTestSupport.h"
#include "fx/FxRack.h"
#include "fx/Reverb.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

using namespace vesk::test::reverb;

namespace
{
using vesk::test::sampleRate;

struct Decay
{
    float seconds, damp, size;
};

vesk::FxRack::Settings settingsFor (Decay d)
{
    vesk::FxRack::Settings s;
    s.revDecay = d.seconds;
    s.revDamp = d.damp;
    s.revSize = d.size;
    s.revMix = 1.0f;
    return s;
}

// Decay time of each band: lows a little shorter, highs shortened by the damping.
std::array<double, 6> bandDecays (Decay d)
{
    const double t = d.seconds, damp = d.damp;
    return { 0.85 * t, t, t, t * (1.0 - 0.35 * damp), t * (1.0 - 0.65 * damp), t * (1.0 - 0.85 * damp) };
}

// Size factor of the line lengths: the size setting, shortened so no line is longer than a quarter of the decay.
double effectiveSize (Decay d)
{
    double sum = 0.0;
    for (auto ms : lineMs)
        sum += roundedOdd (ms, sampleRate);
    const auto meanSeconds = sum / (8.0 * sampleRate);
    return std::max (
        0.35, std::min (0.5 + 1.5 * d.size, std::max (static_cast<double> (d.seconds), 0.05) / (4.0 * meanSeconds)));
}

// Level per pass (dB) that makes band b of line i decay by 60 dB in its decay time.
Cascade::Gains wantedLevels (int line, Decay d)
{
    const auto i = static_cast<size_t> (line);
    const auto loopSeconds =
        (roundedOdd (lineMs[i], sampleRate) * effectiveSize (d) + roundedOdd (allpassMs[i], sampleRate)) / sampleRate;
    const auto decays = bandDecays (d);
    Cascade::Gains levels {};
    for (size_t b = 0; b < 6; ++b)
        levels[b] = static_cast<float> (-60.0 * loopSeconds / std::max (0.05, decays[b]));
    return levels;
}

// One processing call per step: the design advances once per call, whatever its length.
void calls (vesk::Reverb& reverb, const vesk::FxRack::Settings& settings, int count)
{
    for (int i = 0; i < count; ++i)
    {
        float left = 0.0f, right = 0.0f;
        reverb.process (settings, &left, &right, 1);
    }
}

double loopPeakDb (const Cascade& cascade)
{
    auto peak = runningDb (cascade, 0.0);
    for (int i = 0; i <= 1000; ++i)
        peak = std::max (peak, runningDb (cascade, 2.0 * pi * std::pow (sampleRate / 2.0, i / 1000.0) / sampleRate));
    return peak;
}

int pendingLines (const vesk::Reverb& reverb)
{
    int count = 0;
    for (int i = 0; i < 8; ++i)
        count += reverb.tank().decayDesign().isPending (i) ? 1 : 0;
    return count;
}
} // namespace

TEST (ReverbDecay, EveryLineDecaysAtItsWantedRateWithinTheAllowedTolerance)
{
    struct Case
    {
        Decay decay;
        bool isWithinQuickReach; // every wanted level within the +-30 dB the quick fit may use
    };
    for (auto c : { Case { { 2.2f, 0.4f, 0.5f }, true }, Case { { 20.0f, 0.0f, 1.0f }, true },
                    Case { { 20.0f, 1.0f, 1.0f }, true }, Case { { 1.2f, 0.6f, 0.0f }, true },
                    Case { { 5.0f, 0.7f, 0.3f }, true }, Case { { 0.1f, 0.4f, 0.5f }, false },
                    Case { { 0.3f, 1.0f, 1.0f }, false } })
    {
        const auto d = c.decay;
        SCOPED_TRACE (testing::Message() << d.seconds << " s, damp " << d.damp << ", size " << d.size);
        auto reverb = preparedReverb();
        calls (reverb, settingsFor (d), 60);
        EXPECT_NEAR (reverb.tank().effectiveSize(), effectiveSize (d), 1e-6);
        for (int line = 0; line < 8; ++line)
        {
            SCOPED_TRACE (line);
            const auto& cascade = reverb.tank().cascade (line);
            const auto wanted = wantedLevels (line, d);
            const auto slowest = static_cast<double> (*std::max_element (wanted.begin(), wanted.end()));
            for (int band = 0; band < 6; ++band)
            {
                SCOPED_TRACE (testing::Message() << "band " << band);
                const auto q = static_cast<double> (wanted[static_cast<size_t> (band)]);
                // A band may keep up to two thirds of its wanted loss per pass (or the slowest band's loss), so
                // it never rings more than 1.5 times longer than wanted; a design never reaches 0 dB.
                const auto allowed = std::min (-0.001, std::max (q / 1.5, slowest));
                const auto peak = sweptBandPeak (
                    band, sampleRate, [&] (double w) { return runningDb (cascade, w); }, 300);
                EXPECT_LE (peak, allowed + 1e-3);

                // Within reach the fit meets the wanted level at each band's probe; beyond it, the best fit found
                // may decay faster in some bands, but never slower than allowed.
                if (c.isWithinQuickReach)
                {
                    const auto w = 2.0 * pi *
                                   std::min (Cascade::probeHz[static_cast<size_t> (band)], 0.47 * sampleRate) /
                                   sampleRate;
                    EXPECT_NEAR (runningDb (cascade, w), q, 0.1 + 0.02 * std::abs (q));
                }
            }
        }
    }
}

TEST (ReverbDecay, LoopGainOfEveryLineStaysBelowUnityThroughChanges)
{
    // Jumps between extremes, some interrupted before the applied gains have finished gliding.
    std::vector<Decay> steps { { 2.2f, 0.4f, 0.5f },  { 20.0f, 0.0f, 1.0f }, { 0.1f, 1.0f, 0.0f },
                               { 20.0f, 1.0f, 1.0f }, { 0.1f, 0.0f, 1.0f },  { 8.0f, 0.5f, 0.2f } };
    std::mt19937 random (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int i = 0; i < 24; ++i)
        steps.push_back ({ 0.1f * std::pow (200.0f, unit (random)), unit (random), unit (random) });

    auto reverb = preparedReverb();
    auto worst = -1000.0;
    for (size_t step = 0; step < steps.size(); ++step)
    {
        const auto& d = steps[step];
        const auto numCalls = step < 6 ? 12 : 3;
        for (int call = 0; call < numCalls; ++call)
        {
            calls (reverb, settingsFor (d), 1);
            for (int line = 0; line < 8; ++line)
            {
                const auto peak = loopPeakDb (reverb.tank().cascade (line));
                worst = std::max (worst, peak);
                ASSERT_LT (peak, 0.0) << d.seconds << " s, call " << call << ", line " << line;
            }
        }
    }
    // The long decays bring the loops close to unity, so the test is not vacuous.
    EXPECT_GT (worst, -0.3);
}

TEST (ReverbDecay, FirstCallAfterPreparationAppliesAThirdOfTheDesign)
{
    auto reverb = preparedReverb();
    calls (reverb, settingsFor ({ 2.2f, 0.4f, 0.5f }), 1);
    const auto& design = reverb.tank().decayDesign();
    for (int line = 0; line < 8; ++line)
    {
        EXPECT_LT (design.targetGains (line)[5], -1.0f);
        for (size_t b = 0; b < 6; ++b)
            EXPECT_FLOAT_EQ (design.appliedGains (line)[b], 0.35f * design.targetGains (line)[b]);
    }
}

TEST (ReverbDecay, DecayChangesBelowTwoPerMilleAreIgnored)
{
    auto reverb = preparedReverb();
    auto settings = settingsFor ({ 2.2f, 0.4f, 0.5f });
    calls (reverb, settings, 40);
    std::array<Cascade::Gains, 8> before {};
    for (int line = 0; line < 8; ++line)
        before[static_cast<size_t> (line)] = reverb.tank().decayDesign().targetGains (line);

    settings.revDecay = 2.2f * 1.0015f;
    calls (reverb, settings, 1);
    for (int line = 0; line < 8; ++line)
        EXPECT_EQ (reverb.tank().decayDesign().targetGains (line), before[static_cast<size_t> (line)]);

    settings.revDecay = 2.2f * 1.01f;
    calls (reverb, settings, 1);
    EXPECT_NE (reverb.tank().decayDesign().targetGains (0), before[0]);
}

TEST (ReverbDecay, LinesBeyondTheQuickFitGetOneFullDesignPerCall)
{
    auto reverb = preparedReverb();
    calls (reverb, settingsFor ({ 2.2f, 0.4f, 0.5f }), 20);

    const Decay shortDecay { 0.1f, 0.4f, 0.5f };
    EXPECT_NEAR (effectiveSize (shortDecay), 0.35, 1e-12);
    std::vector<int> ringing;
    for (int line = 0; line < 8; ++line)
    {
        const auto& cascade = reverb.tank().cascade (line);
        const auto wanted = wantedLevels (line, shortDecay);
        if (cascade.ringsTooLong (wanted, corra::dsp::DecayDesign::quickDesign (cascade, wanted)))
            ringing.push_back (line);
    }
    // The longest line needs more than 30 dB of loss per pass, beyond what the quick fit may use.
    ASSERT_GE (ringing.size(), 2u);
    EXPECT_EQ (ringing.back(), 7);

    const auto settings = settingsFor (shortDecay);
    for (auto left = static_cast<int> (ringing.size()); left > 0; --left)
    {
        calls (reverb, settings, 1);
        EXPECT_EQ (pendingLines (reverb), left - 1);
    }

    for (auto line : ringing)
    {
        SCOPED_TRACE (line);
        const auto wanted = wantedLevels (line, shortDecay);
        const auto ceiling = std::min (-0.001f, *std::max_element (wanted.begin(), wanted.end()));
        Cascade::Gains peaks {};
        reverb.tank().cascade (line).bandPeaksDb (reverb.tank().decayDesign().targetGains (line), peaks);
        for (auto peak : peaks)
            EXPECT_LE (peak, ceiling + 1e-3f);
    }
}

TEST (ReverbDecay, MeasuredReverberationTimesFollowDecayAndDamping)
{
    // Band centres inside the six decay bands; the top one stays below where the cubic line reads lose level.
    constexpr std::array<double, 6> centresHz { 80.0, 245.0, 693.0, 2049.0, 5292.0, 10000.0 };
    // Modal beating and the frequency-dependent delay of the line allpasses scatter the decay of single bands.
    constexpr double tolerance = 0.15;
    for (auto d : { Decay { 2.2f, 0.4f, 0.5f }, Decay { 1.2f, 0.6f, 0.5f }, Decay { 1.5f, 0.8f, 0.0f } })
    {
        SCOPED_TRACE (testing::Message() << d.seconds << " s, damp " << d.damp << ", size " << d.size);
        auto reverb = preparedReverb();
        auto settings = settingsFor (d);
        settings.revPreDelay = 0.0f;
        render (reverb, settings, silence (64 * 40), 64); // let the design settle
        const auto ir = render (reverb, settings, impulse (static_cast<size_t> (1.6 * d.seconds * sampleRate)));

        const auto wanted = bandDecays (d);
        for (size_t b = 0; b < 6; ++b)
        {
            const auto left = bandPass (ir.left, centresHz[b], 1.4, sampleRate);
            const auto right = bandPass (ir.right, centresHz[b], 1.4, sampleRate);
            std::vector<float> both (left.size());
            for (size_t i = 0; i < both.size(); ++i)
                both[i] = std::hypot (left[i], right[i]);
            const auto measured = schroederT60 (both, sampleRate, -10.0, -35.0);
            EXPECT_NEAR (measured / wanted[b], 1.0, tolerance) << "band " << b << ": " << measured << " s";
        }
    }
}
