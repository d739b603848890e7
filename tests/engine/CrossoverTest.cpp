// The drive's inline crossover against the framework's Linkwitz-Riley filter it stands in for.
#include "engine/drive/Crossover.h"

#include "SignalMeasure.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

TEST (Crossover, MatchesTheFrameworkLinkwitzRileyFilterSampleForSample)
{
    // The same 4096 noise samples drive every rate and cutoff pair.
    const auto input = vesk::test::noise (4096, 1.0, 41);
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const float cutoff : { 20.0f, 120.0f, 400.0f })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz rate, cutoff " << cutoff);
            juce::dsp::LinkwitzRileyFilter<float> reference;
            reference.prepare ({ rate, 32, 2 });
            reference.setCutoffFrequency (cutoff);
            // One instance per half, each fed every sample of both channels, so each keeps its own
            // filter state alongside the reference's.
            vesk::Crossover lowHalf, highHalf;
            lowHalf.setCutoff (cutoff, rate);
            highHalf.setCutoff (cutoff, rate);
            for (size_t i = 0; i < input.size(); ++i)
                for (int channel = 0; channel < 2; ++channel)
                {
                    // The second channel gets a scaled, inverted copy, so mixing up per-channel
                    // state would show as a mismatch.
                    const float x = channel == 0 ? input[i] : -0.5f * input[i];
                    float low = 0.0f, high = 0.0f;
                    reference.processSample (channel, x, low, high);
                    ASSERT_EQ (lowHalf.low (channel, x), low) << i;
                    ASSERT_EQ (highHalf.high (channel, x), high) << i;
                }
        }
}
