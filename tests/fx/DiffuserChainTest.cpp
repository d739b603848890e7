// Delay diffuser: stage lengths and latency at several rates, a pure delay at gain 0, an all-pass otherwise.
#include "fx/DiffuserChain.h"
#include "FxTestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test
{
namespace
{
constexpr std::array<float, 4> stageMs { 3.1f, 5.7f, 8.3f, 11.9f };

int expectedLatency (double sampleRate)
{
    auto latency = 0;
    for (size_t k = 0; k < stageMs.size(); ++k)
    {
        const auto length = std::max (32, (int) std::lround (sampleRate * stageMs[k] / 1000.0));
        latency += k >= 2 ? length - 14 : length; // the wandering stages read 14 samples early
    }
    return latency;
}
} // namespace

TEST (DiffuserChain, AtGainZeroIsAPureDelayOfItsLatency)
{
    for (const auto sampleRate : { 48000.0, 44100.0, 8000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        dvq::DiffuserChain<4> chain;
        chain.prepare (sampleRate, stageMs);
        const auto latency = expectedLatency (sampleRate);
        EXPECT_EQ (chain.getLatency(), (double) latency);
        for (int n = 0; n < 3 * latency; ++n)
        {
            const auto y = chain.process (n == 0 ? 1.0f : 0.0f);
            ASSERT_EQ (y, n == latency ? 1.0f : 0.0f) << n;
        }
    }
    EXPECT_EQ (expectedLatency (48000.0), 149 + 274 + 384 + 557);
    EXPECT_EQ (expectedLatency (8000.0), 32 + 46 + 52 + 81);
}

TEST (DiffuserChain, WithGainPassesTheLowAndMiddleRangeAtUnity)
{
    // Schroeder all-passes: (g + z^-L) / (1 + g·z^-L) has unit magnitude. The wander of the last two
    // stages makes the chain time-varying, so the level is measured over two whole turns of its
    // 0.9 Hz rotor; their linear interpolation dulls the treble (about 1 dB at 3 kHz).
    constexpr double rate = 48000.0;
    for (const auto hz : { 50.0, 200.0, 700.0, 1500.0 })
    {
        SCOPED_TRACE (hz);
        dvq::DiffuserChain<4> chain;
        chain.prepare (rate, stageMs);
        chain.setTargetGain (0.6);
        chain.reset();
        const auto warmUp = (size_t) (0.25 * rate), turns = (size_t) (2.0 * rate / 0.9);
        auto x = sine (hz, rate, (int) (warmUp + turns));
        const auto input = x;
        for (auto& v : x)
            v = chain.process (v);
        EXPECT_NEAR (toDb (rms (x, warmUp, x.size()) / rms (input, warmUp, input.size())), 0.0, 0.05);
    }
}
} // namespace vesk::test
