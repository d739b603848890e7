// Delay: echo times free and tempo-synced, the diffuser latency inside them, feedback and ping-pong,
// mix, click-free time changes, tape wander range, and a loop that stays finite and bounded.
#include "fx/Delay.h"
#include "FxTestSupport.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

namespace vesk::test
{
namespace
{
using vesk::test::rate;

// The loop's diffuser (3.1, 5.7, 8.3 and 11.9 ms stages, the last two read 14 samples early) is
// part of every echo: the read delay is the echo time minus its latency.
double diffuserLatency (double sampleRate)
{
    auto latency = 0.0;
    const float stageMs[] = { 3.1f, 5.7f, 8.3f, 11.9f };
    for (int k = 0; k < 4; ++k)
    {
        const auto length = std::max (32, (int) std::lround (sampleRate * stageMs[k] / 1000.0));
        latency += k >= 2 ? length - 14 : length;
    }
    return latency;
}

/** Where the first echo of an impulse lands for an echo time in seconds: the read delay is held
    between 5 samples and the 2.5 s ring (131072 samples at 48 kHz) less 22. */
double echoSamples (double seconds)
{
    const auto latency = diffuserLatency (rate);
    return std::clamp (rate * seconds - latency, 5.0, 131072.0 - 22.0) + latency;
}

FxSettings plainEcho()
{
    auto settings = neutralSettings();
    settings.dlyFeedback = 0.0f;
    settings.dlyMix = 1.0f;
    settings.dlyWow = 0.0f;
    settings.dlyDiffuse = 0.0f;
    settings.dlySync = false;
    return settings;
}

/** Renders an impulse at sample 0 on both sides; returns both outputs. */
std::pair<std::vector<float>, std::vector<float>> impulseResponse (const FxSettings& settings, int numSamples)
{
    Delay unit;
    auto left = impulses (numSamples, numSamples, 0), right = left;
    render (prepared (unit, settings, rate), left, right, 512);
    return { left, right };
}

double energy (const std::vector<float>& x, size_t from, size_t to)
{
    auto e = 0.0;
    for (auto i = from; i < std::min (to, x.size()); ++i)
        e += (double) x[i] * x[i];
    return e;
}
} // namespace

TEST (Delay, FreeTimesEchoAtTheirLength)
{
    struct Case
    {
        float leftMs, rightMs;
    };
    const Case cases[] = { { 350.0f, 500.0f }, { 123.4f, 77.7f }, { 1.0f, 2000.0f }, { 28.0f, 29.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.leftMs << " / " << c.rightMs << " ms");
        auto settings = plainEcho();
        settings.dlyTimeL = c.leftMs;
        settings.dlyTimeR = c.rightMs;
        const auto expectedL = echoSamples (c.leftMs / 1000.0), expectedR = echoSamples (c.rightMs / 1000.0);
        const auto [left, right] = impulseResponse (settings, (int) std::max (expectedL, expectedR) + 64);
        for (const auto& [out, expected] : { std::pair { &left, expectedL }, std::pair { &right, expectedR } })
        {
            const auto from = (size_t) expected - 8, to = (size_t) expected + 8;
            EXPECT_NEAR (sum (*out, from, to), 1.0, 1.0e-5);
            EXPECT_NEAR (centroid (*out, from, to), expected, 1.0e-3);
            EXPECT_NEAR (energy (*out, 0, from), 0.0, 1.0e-12); // nothing earlier
        }
    }
}

TEST (Delay, SyncedTimesFollowTheTempoDivisions)
{
    // Divisions "8/1" … "1/64" in quarter-note beats; the dotted ones are three quarters of the plain.
    struct Case
    {
        double bpm;
        int division;
        double beats;
    };
    const Case cases[] = {
        { 120.0, 8, 0.5 },  { 120.0, 6, 1.0 },        { 90.0, 9, 0.375 },    { 140.0, 7, 2.0 / 3.0 },
        { 120.0, 5, 1.5 },  { 100.0, 13, 1.0 / 6.0 }, { 120.0, 15, 0.0625 }, { 120.0, 99, 0.0625 },
        { 10.0, 11, 0.25 }, { 120.0, -3, 32.0 },      { 20.0, 0, 32.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " BPM, division " << c.division);
        auto settings = plainEcho();
        settings.dlySync = true;
        settings.bpm = c.bpm;
        settings.dlyDivL = c.division;
        settings.dlyDivR = 6;
        const auto expected = echoSamples (c.beats * 60.0 / std::max (c.bpm, 20.0));
        const auto [left, right] = impulseResponse (settings, (int) expected + 64);
        const auto from = (size_t) expected - 8, to = (size_t) expected + 8;
        EXPECT_NEAR (sum (left, from, to), 1.0, 1.0e-5);
        EXPECT_NEAR (centroid (left, from, to), expected, 1.0e-3);
    }
    EXPECT_DOUBLE_EQ (echoSamples (0.25), 0.25 * rate); // 120 BPM "1/8" before the latency is taken off
}

TEST (Delay, PingPongSendsEachLoopTheOtherSidesTap)
{
    // An impulse on the left only, both times 100 ms: the second echo (after two trips) shows which
    // loop the first tap fed.
    struct Case
    {
        float pingPong;
        double leftShare, rightShare; // of the second echo's amplitude, relative to no ping-pong
    };
    const Case cases[] = { { 0.0f, 1.0, 0.0 }, { 1.0f, 0.0, 1.0 }, { 0.5f, 0.5, 0.5 } };
    const auto period = (size_t) (0.1 * rate);
    double plainSecondEcho = 0.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pingPong);
        auto settings = plainEcho();
        settings.dlyTimeL = settings.dlyTimeR = 100.0f;
        settings.dlyFeedback = 0.5f;
        settings.dlyPingPong = c.pingPong;
        settings.dlyHp = 20.0f;
        settings.dlyLp = 20000.0f;
        Delay unit;
        auto left = impulses (3 * (int) period, 100000, 0);
        std::vector<float> right (left.size());
        render (prepared (unit, settings, rate), left, right, 512);
        const auto second = [&] (const std::vector<float>& x)
        { return energy (x, 2 * period - 600, 2 * period + 600); };
        if (c.pingPong == 0.0f)
            plainSecondEcho = second (left);
        EXPECT_NEAR (energy (left, period - 8, period + 8), 1.0, 1.0e-5);
        EXPECT_NEAR (energy (right, period - 8, period + 8), 0.0, 1.0e-12);
        EXPECT_NEAR (second (left), c.leftShare * c.leftShare * plainSecondEcho, 1.0e-6);
        EXPECT_NEAR (second (right), c.rightShare * c.rightShare * plainSecondEcho, 1.0e-6);
    }
    EXPECT_GT (plainSecondEcho, 0.2); // about 0.5², less what the 20 Hz and 20 kHz filters take
}

TEST (Delay, MixZeroLeavesTheInputUntouchedWhileTheLoopRuns)
{
    auto settings = plainEcho();
    settings.dlyTimeL = settings.dlyTimeR = 50.0f;
    settings.dlyFeedback = 0.5f;
    settings.dlyMix = 0.0f;
    Delay unit;
    unit.prepare (rate);
    const auto period = (int) (0.05 * rate);
    auto left = impulses (period + period / 2, 100000, 0), right = left;
    const auto input = left;
    unit.process (settings, left.data(), right.data(), (int) left.size());
    EXPECT_EQ (left, input);
    // The loop kept running: switched to wet, the second echo arrives on time.
    settings.dlyMix = 1.0f;
    std::vector<float> laterL ((size_t) period), laterR ((size_t) period);
    unit.process (settings, laterL.data(), laterR.data(), period);
    const auto second = (size_t) (2 * period - (int) left.size());
    EXPECT_GT (energy (laterL, second - 600, second + 600), 0.05); // 0.5², less what the loop's filters take
}

TEST (Delay, TimeChangeDoesNotClick)
{
    // A steady sine through the delay; the time jumps at a block boundary. Equal-power crossfading
    // keeps every step between samples within that of a sine of at most √2 the amplitude.
    auto settings = plainEcho();
    settings.dlyTimeL = settings.dlyTimeR = 300.0f;
    Delay unit;
    unit.prepare (rate);
    constexpr double hz = 220.0;
    auto left = sine (hz, rate, (int) rate), right = left;
    const auto half = (int) (rate / 2);
    unit.process (settings, left.data(), right.data(), half);
    settings.dlyTimeL = settings.dlyTimeR = 317.0f;
    unit.process (settings, left.data() + half, right.data() + half, half);
    auto largestStep = 0.0;
    for (auto i = (size_t) (0.3 * rate) + 16; i < left.size(); ++i)
        largestStep = std::max (largestStep, (double) std::abs (left[i] - left[i - 1]));
    EXPECT_LT (largestStep, std::sqrt (2.0) * 2.0 * pi * hz / rate * 1.01);
}

TEST (Delay, WowMovesEchoesWithinTheWanderRange)
{
    // Full wow: ±0.18 % wow at 0.9 Hz and ±0.06 % flutter at 6.3 and 9.7 Hz, integrated into delay
    // swings of depth · sr / (2π f) samples.
    auto settings = plainEcho();
    settings.dlyWow = 1.0f;
    settings.dlyTimeL = settings.dlyTimeR = 300.0f;
    const auto twoPi = 2.0 * pi;
    const auto range =
        0.0018 * rate / (twoPi * 0.9) + 0.0006 * (0.4 * rate / (twoPi * 9.7) + 0.6 * rate / (twoPi * 6.3));
    Delay unit;
    const auto spacing = (int) (0.4 * rate);
    auto left = impulses (6 * (int) rate, spacing, 0), right = left;
    render (prepared (unit, settings, rate), left, right, 512);
    const auto nominal = echoSamples (0.3);
    auto widest = 0.0;
    for (int n0 = 0; n0 + spacing < (int) left.size(); n0 += spacing)
    {
        SCOPED_TRACE (n0);
        const auto from = (size_t) (n0 + nominal - range - 8), to = (size_t) (n0 + nominal + range + 8);
        const auto deviation = centroid (left, from, to) - n0 - nominal;
        EXPECT_LE (std::abs (deviation), range + 0.1);
        widest = std::max (widest, std::abs (deviation));
    }
    EXPECT_GT (widest, 0.5 * range);
}

TEST (Delay, NonFiniteInputNeverEntersTheLoop)
{
    auto settings = plainEcho();
    settings.dlyTimeL = settings.dlyTimeR = 100.0f;
    settings.dlyFeedback = 0.9f;
    settings.dlyDiffuse = 1.0f;
    Delay unit;
    auto left = noise ((int) rate, 0.5f, 11), right = left;
    left[1000] = std::numeric_limits<float>::quiet_NaN();
    right[1000] = std::numeric_limits<float>::infinity();
    left[2000] = -std::numeric_limits<float>::infinity();
    render (prepared (unit, settings, rate), left, right, 512);
    for (size_t i = 0; i < left.size(); ++i)
    {
        if (i == 1000 || i == 2000)
            continue; // the output at a non-finite input sample is that input, mixed
        ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << i;
    }
    EXPECT_GT (rms (left, left.size() - 4800, left.size()), 0.05); // the loop still sounds
}

TEST (Delay, LoopStaysBoundedAtFullFeedbackAndDiffusion)
{
    // The loop holds at most 2.5; a tap reads it with four Lagrange weights whose magnitudes add up
    // to at most 1.25.
    auto settings = plainEcho();
    settings.dlyTimeL = 30.0f;
    settings.dlyTimeR = 31.0f;
    settings.dlyFeedback = 0.98f;
    settings.dlyDiffuse = 1.0f;
    settings.dlyHp = 20.0f;
    settings.dlyLp = 20000.0f;
    settings.dlyWow = 1.0f;
    Delay unit;
    auto left = noise (3 * (int) rate, 4.0f, 12), right = noise (3 * (int) rate, 4.0f, 13);
    render (prepared (unit, settings, rate), left, right, 512);
    auto peak = 0.0f;
    for (size_t i = 0; i < left.size(); ++i)
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
    EXPECT_LE (peak, 2.5f * 1.25f);
}
} // namespace vesk::test
