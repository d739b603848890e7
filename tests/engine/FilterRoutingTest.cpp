// Filter routing of a voice (serial, parallel, split with balance) and the filter-FM factor.
#include "engine/FilterRouting.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using vesk::FilterRouting;
using vesk::FilterSlot;

// Every buffer holds 32 samples, so each test drives FilterRouting::process over a single block.
constexpr int length = 32;

// A comb without feedback halves its input: with mix m a slot becomes a plain gain 1 - m / 2,
// which makes every routing a sum that can be written down.
FilterSlot::Settings gainSlot (float mix)
{
    FilterSlot::Settings settings;
    settings.model = static_cast<int> (FilterSlot::Model::comb);
    settings.reso = 0.0f;
    settings.mix = mix;
    return settings;
}

// A voice whose two slots act as fixed gains, with six noise buses from distinct seeds. Each test
// builds a second, untouched instance as the reference for the inputs and checks the first one's
// outputs after it has run.
struct RoutedVoice
{
    FilterSlot slot1, slot2;
    FilterSlot::Settings settings1 = gainSlot (1.0f), settings2 = gainSlot (0.5f); // gains 0.5 and 0.75
    std::vector<float> bus1Left = vesk::test::noise (length, 1.0, 1), bus1Right = vesk::test::noise (length, 1.0, 2);
    std::vector<float> bus2Left = vesk::test::noise (length, 1.0, 3), bus2Right = vesk::test::noise (length, 1.0, 4);
    std::vector<float> directLeft = vesk::test::noise (length, 1.0, 5),
                       directRight = vesk::test::noise (length, 1.0, 6);
    std::vector<float> outLeft = std::vector<float> (length), outRight = std::vector<float> (length);

    RoutedVoice()
    {
        // Each slot is prepared once here, before the first update and process in run.
        slot1.prepare();
        slot2.prepare();
    }

    void run (int routing, float balance)
    {
        slot1.update (settings1, 261.63, 60.0, 48000.0);
        slot2.update (settings2, 261.63, 60.0, 48000.0);
        // The buses go in this order: bus one left and right, bus two left and right, then the
        // direct pair, which bypasses both slots.
        const FilterRouting::Buses buses{ bus1Left.data(),  bus1Right.data(),  bus2Left.data(),
                                          bus2Right.data(), directLeft.data(), directRight.data() };
        FilterRouting::process (routing, balance, slot1, settings1, slot2, settings2, buses, outLeft.data(),
                                outRight.data(), length);
    }
};

void expectSignal (const std::vector<float>& actual, const std::function<double (int)>& expected)
{
    for (int i = 0; i < length; ++i)
        ASSERT_NEAR (actual[i], expected (i), 1e-6) << i;
}
} // namespace

TEST (FilterRouting, SerialFeedsSlotOnePlusBusTwoIntoSlotTwo)
{
    for (const int routing : { 0, 7, -1 }) // values outside the three modes act as serial
    {
        SCOPED_TRACE (routing);
        RoutedVoice voice;
        const RoutedVoice input;
        voice.run (routing, 0.3f);
        // Serial worked through: with bus1Left 1, bus2Left 0.2 and directLeft 0.1, slot one gives
        // 0.5 and bus two joins for 0.7. Slot two scales that to 0.525, and the direct bus brings
        // it to 0.625. The balance of 0.3 plays no part.
        expectSignal (voice.outLeft, [&] (int i)
                      { return 0.75 * (0.5 * input.bus1Left[i] + input.bus2Left[i]) + input.directLeft[i]; });
        expectSignal (voice.outRight, [&] (int i)
                      { return 0.75 * (0.5 * input.bus1Right[i] + input.bus2Right[i]) + input.directRight[i]; });
    }
}

TEST (FilterRouting, SerialWithFilterOneOffSendsBothBusesToFilterTwo)
{
    RoutedVoice voice;
    const RoutedVoice input;
    voice.settings1.on = false;
    // A slot that is off passes its input at unit gain, so bus one reaches slot two whole rather
    // than halved.
    voice.run (0, 0.0f);
    expectSignal (voice.outLeft,
                  [&] (int i) { return 0.75 * (input.bus1Left[i] + input.bus2Left[i]) + input.directLeft[i]; });
}

TEST (FilterRouting, ParallelSumsBothSlotsAndTheDirectBus)
{
    RoutedVoice voice;
    const RoutedVoice input;
    // In parallel each bus meets only its own slot, and the balance of -0.8 must leave the sum
    // unchanged.
    voice.run (1, -0.8f);
    expectSignal (voice.outLeft,
                  [&] (int i) { return 0.5 * input.bus1Left[i] + 0.75 * input.bus2Left[i] + input.directLeft[i]; });
    expectSignal (voice.outRight,
                  [&] (int i) { return 0.5 * input.bus1Right[i] + 0.75 * input.bus2Right[i] + input.directRight[i]; });
}

TEST (FilterRouting, SplitPutsFilterOneLeftAndFilterTwoRight)
{
    for (const float balance : { -1.0f, -0.4f, 0.0f, 0.6f, 1.0f, 3.0f })
    {
        SCOPED_TRACE (balance);
        // Each side keeps its own slot at full level and takes a share of the other slot. Balance
        // -0.4 sends 0.3 of slot two left and 0.7 of slot one right, while 3 clamps the shares to
        // 1 and 0.
        const double toLeft = std::clamp (0.5 + 0.5 * balance, 0.0, 1.0),
                     toRight = std::clamp (0.5 - 0.5 * balance, 0.0, 1.0);
        RoutedVoice voice;
        const RoutedVoice input;
        voice.run (2, balance);
        expectSignal (voice.outLeft, [&] (int i)
                      { return 0.5 * input.bus1Left[i] + toLeft * 0.75 * input.bus2Left[i] + input.directLeft[i]; });
        expectSignal (voice.outRight,
                      [&] (int i) {
                          return toRight * 0.5 * input.bus1Right[i] + 0.75 * input.bus2Right[i] + input.directRight[i];
                      });
    }
}

TEST (FilterRouting, FmFactorStaysWithinThreeOctaves)
{
    struct Case
    {
        int source;
        float amount, mean;
        double expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Source 1 with amount 0.001 and mean 1 gives 2^0.004, and amount 0.5 with mean 0.25 gives √2:
    // both are 4 · amount · mean octaves. Sources 2 and 3 at full amount land on the three-octave
    // limits, 8 and 1/8, and amount 0.75 reaches 8 exactly. Sources 0, 4 and 5 and a NaN mean give
    // 1. So does amount 0.0001, although 0.0004 octaves would miss 1 by more than the 1e-6
    // tolerance.
    for (const Case c :
         { Case{ 0, 1.0f, 1.0f, 1.0 }, Case{ 4, 1.0f, 1.0f, 1.0 }, Case{ 5, 1.0f, 1.0f, 1.0 },
           Case{ 1, 0.0001f, 1.0f, 1.0 }, Case{ 1, 0.001f, 1.0f, std::exp2 (0.004) }, Case{ 2, 1.0f, 1.0f, 8.0 },
           Case{ 3, 1.0f, -1.0f, 0.125 }, Case{ 1, 0.5f, 0.25f, std::sqrt (2.0) }, Case{ 2, 0.75f, 1.0f, 8.0 },
           Case{ 1, 1.0f, nan, 1.0 } })
    {
        SCOPED_TRACE (testing::Message() << "source " << c.source << " amount " << c.amount << " mean " << c.mean);
        EXPECT_NEAR (FilterRouting::fmFactor (c.source, c.amount, c.mean), c.expected, 1e-6);
    }
}
