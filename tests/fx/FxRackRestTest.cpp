// The rack at rest: an idle instrument skips its effects, and nothing audible is ever lost by it.
#include "fx/FxRack.h"
#include "support/AllocationGuard.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vesk::FxKind;
using vesk::FxRack;

namespace
{
using vesk::test::rate;
constexpr int block = 512;

// Long tails: a one-second delay with feedback, a five-second reverb and a chorus.
FxRack::Settings longTails()
{
    FxRack::Settings s;
    s.enabled[(size_t) FxKind::delay] = true;
    s.enabled[(size_t) FxKind::reverb] = true;
    s.enabled[(size_t) FxKind::chorus] = true;
    s.dlySync = false;
    s.dlyTimeL = 1000.0f;
    s.dlyTimeR = 900.0f;
    s.dlyFeedback = 0.5f;
    s.dlyMix = 1.0f;
    s.revDecay = 5.0f;
    return s;
}

// Renders `seconds` of input that is an impulse, then `floor` (0, or a tiny value that keeps the rack
// awake); returns the left output.
std::vector<float> render (FxRack& rack, const FxRack::Settings& settings, double seconds, float floor,
                           bool impulse = true)
{
    const auto total = (int) (seconds * rate);
    std::vector<float> out ((size_t) total);
    juce::AudioBuffer<float> buffer (2, block);
    for (int start = 0; start < total; start += block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
                buffer.setSample (c, i, (impulse && start + i == 0) ? 0.8f : floor * ((i & 1) != 0 ? 1.0f : -1.0f));
        rack.processChunk (buffer, settings);
        for (int i = 0; i < block && start + i < total; ++i)
            out[(size_t) (start + i)] = buffer.getSample (0, i);
    }
    return out;
}
} // namespace

TEST (FxRackRest, NothingAudibleIsLostToRest)
{
    // The same render with a floor far below hearing never rests; resting may change nothing above -120 dB.
    const auto settings = longTails();
    FxRack resting, awake;
    resting.prepare (rate, block);
    awake.prepare (rate, block);
    const auto a = render (resting, settings, 32.0, 0.0f);
    const auto b = render (awake, settings, 32.0, 1.0e-12f);
    EXPECT_TRUE (resting.isResting());
    EXPECT_FALSE (awake.isResting());
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, (double) std::abs (a[i] - b[i]));
    EXPECT_LT (largest, 2.0e-6);
    // The echoes still come back seconds after the impulse.
    float lateEcho = 0.0f;
    for (size_t i = (size_t) (7.5 * rate); i < (size_t) (8.5 * rate); ++i)
        lateEcho = std::max (lateEcho, std::abs (a[i]));
    EXPECT_GT (lateEcho, 1.0e-4f);
}

TEST (FxRackRest, RestsOnceQuietAndWakesForSoundOrANewChoiceOfEffects)
{
    FxRack::Settings settings;
    settings.enabled[(size_t) FxKind::reverb] = true;
    FxRack rack;
    rack.prepare (rate, block);
    render (rack, settings, 30.0, 0.0f);
    EXPECT_TRUE (rack.isResting());

    juce::AudioBuffer<float> buffer (2, block);
    {
        vesk::test::AllocationGuard guard;
        buffer.clear();
        rack.processChunk (buffer, settings);
        EXPECT_TRUE (guard.clean());
    }
    EXPECT_EQ (buffer.getMagnitude (0, block), 0.0f);

    // Sound wakes it, and the reverb answers at once.
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 0, 0.5f);
    rack.processChunk (buffer, settings);
    EXPECT_FALSE (rack.isResting());
    buffer.clear();
    rack.processChunk (buffer, settings);
    EXPECT_GT (buffer.getMagnitude (0, block), 1.0e-4f);

    render (rack, settings, 40.0, 0.0f);
    ASSERT_TRUE (rack.isResting());
    settings.enabled[(size_t) FxKind::chorus] = true;
    buffer.clear();
    rack.processChunk (buffer, settings);
    EXPECT_FALSE (rack.isResting());
}

TEST (FxRackRest, WaitsTwiceTheLongestEchoBeforeResting)
{
    auto settings = longTails();
    settings.enabled[(size_t) FxKind::reverb] = false;
    settings.enabled[(size_t) FxKind::chorus] = false;
    settings.dlyFeedback = 0.0f;
    settings.dlyTimeL = 2000.0f;
    settings.dlyTimeR = 2000.0f;
    settings.dlyWow = 0.0f;
    FxRack rack;
    rack.prepare (rate, block);
    // One echo returns after two seconds; the rack then waits twice that much longer than the echo time
    // before it rests.
    render (rack, settings, 6.5, 0.0f);
    EXPECT_FALSE (rack.isResting());
    render (rack, settings, 1.0, 0.0f, false);
    EXPECT_TRUE (rack.isResting());
}
