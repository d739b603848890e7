// Utility: width, balance and gain against their mid/side formulas; the DC blocker's pole.
#include "fx/Utility.h"
#include "FxTestSupport.h"

#include <gtest/gtest.h>

namespace vesk::test
{
TEST (Utility, WidthBalanceAndGainFollowMidSideFormulas)
{
    struct Case
    {
        float width, pan, gainDb;
    };
    // Width 0 leaves only the mid and width 2 doubles the side. Pan 1 silences the left and pan
    // -0.5 halves the right. A gain of -120 dB is at or below the -100 dB floor, so the expected
    // output is exactly zero. The last case combines all three settings.
    const Case cases[] = { { 0.0f, 0.0f, 0.0f },   { 2.0f, 0.0f, 0.0f },    { 1.0f, 1.0f, 0.0f }, { 1.0f, -0.5f, 0.0f },
                           { 1.0f, 0.0f, -24.0f }, { 1.0f, 0.0f, -120.0f }, { 0.5f, 0.3f, 6.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "width " << c.width << " pan " << c.pan << " gain " << c.gainDb);
        auto settings = neutralSettings();
        settings.utlWidth = c.width;
        settings.utlPan = c.pan;
        settings.utlGain = c.gainDb;
        // The DC blocker is off, so each output sample depends only on its own input pair. With
        // the high-pass left on, every sample would also carry the filter's memory of earlier
        // samples and miss the formulas.
        settings.utlDc = false;
        Utility unit;
        unit.prepare (48000.0);
        // Different seeds (21 and 22) make the channels differ, so the side signal is non-zero.
        // The copies are kept because process overwrites the buffers in place.
        auto left = noise (1000, 1.0f, 21), right = noise (1000, 1.0f, 22);
        const auto inLeft = left, inRight = right;
        unit.process (settings, left.data(), right.data(), (int) left.size());
        // Converts dB to linear gain and treats anything at or below -100 dB as silence; for
        // example, -24 dB gives 10^(-1.2) ≈ 0.0631.
        const auto g = c.gainDb <= -100.0f ? 0.0 : std::pow (10.0, c.gainDb / 20.0);
        // Balance attenuates only the channel it pans away from: pan 0.3 gives left 0.7·g and
        // right g, while pan -0.5 gives left g and right 0.5·g.
        const auto gainL = g * (c.pan > 0.0f ? 1.0 - c.pan : 1.0), gainR = g * (c.pan < 0.0f ? 1.0 + c.pan : 1.0);
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Width scales only the side signal; for example, width 0.5 with L = 1 and R = 0 gives
            // mid 0.5 and side 0.25, so L' = 0.75·gainL and R' = 0.25·gainR.
            const auto mid = (inLeft[i] + inRight[i]) * 0.5, side = (inLeft[i] - inRight[i]) * 0.5 * c.width;
            ASSERT_NEAR (left[i], (mid + side) * gainL, 1.0e-6) << i;
            ASSERT_NEAR (right[i], (mid - side) * gainR, 1.0e-6) << i;
        }
    }
}

TEST (Utility, DcBlockerPoleKeepsItsCornerAtEveryRateUnlessLegacy)
{
    // A step through y = x - x' + r·y' decays as r^n: r = 1 - 240 / sr, or 0.995 for legacy sounds.
    struct Case
    {
        double sampleRate;
        bool isLegacy;
        double pole;
    };
    // At 48 kHz, 1 - 240/48000 is exactly 0.995, so legacy and current agree there. At 96 kHz the
    // current pole is 0.9975, while the legacy case keeps 0.995.
    const Case cases[] = { { 48000.0, false, 0.995 },
                           { 96000.0, false, 1.0 - 240.0 / 96000.0 },
                           { 96000.0, true, 0.995 },
                           { 44100.0, false, 1.0 - 240.0 / 44100.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << (c.isLegacy ? " legacy" : ""));
        auto settings = neutralSettings();
        settings.engine10Legacy = c.isLegacy;
        Utility unit;
        unit.prepare (c.sampleRate);
        // A constant input of 1 is a step from rest. The first output is 1 - 0 = 1, and after that
        // x - x' is zero, so each output is r times the one before.
        std::vector<float> left (2000, 1.0f), right (2000, 1.0f);
        unit.process (settings, left.data(), right.data(), 2000);
        // n = 0 checks the initial 1 and the later indices follow the decay; for example,
        // 0.995^200 ≈ 0.367.
        for (const auto n : { 0, 1, 10, 200, 1999 })
        {
            SCOPED_TRACE (n);
            EXPECT_NEAR (left[(size_t) n], std::pow (c.pole, n), 1.0e-4);
            EXPECT_NEAR (right[(size_t) n], std::pow (c.pole, n), 1.0e-4);
        }
    }
}
} // namespace vesk::test
