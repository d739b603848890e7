// The lens on real audio and on hand-written ring and voice data: trigger, period, trace, spectrum, names,
// settling and allocation.
#include "LensTestSupport.h"
#include "support/AllocationGuard.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
using vesk::test::frameMs;
using vesk::test::LensRig;

bool risingZeroAt (const vesk::ui::glass::LensView& lens, int k)
{
    return lens.samples[(size_t) k - 1] < 0.0f && lens.samples[(size_t) k] >= 0.0f;
}
} // namespace

TEST (LensView, HeldLowNoteShowsTwoPeriodsFromARisingZeroCrossingAndStandsStill)
{
    LensRig rig;
    rig.press ({ 57 }); // A3, 220 Hz
    ASSERT_TRUE (rig.run (20));

    // P = 48000 / 220 = 218 samples: two periods, the latest rising crossing at most a period before the end.
    EXPECT_EQ (rig.lens.lastLength, 436);
    const int s0 = 4095 - 436;
    EXPECT_GE (rig.lens.lastStart, s0 - 219);
    EXPECT_LE (rig.lens.lastStart, s0);
    EXPECT_TRUE (risingZeroAt (rig.lens, rig.lens.lastStart));
    EXPECT_EQ (rig.lens.text, "A3");

    // Frame after frame the ring holds a different phase, and the trace stays where it was.
    // Only the points beside the saw's jump, which lands between samples, may move more than a hair.
    auto previous = rig.lens.trace;
    for (int frame = 0; frame < 30; ++frame)
    {
        SCOPED_TRACE (frame);
        rig.run (1);
        EXPECT_TRUE (risingZeroAt (rig.lens, rig.lens.lastStart));
        float meanMove = 0.0f;
        int jumpy = 0;
        for (size_t i = 0; i < previous.size(); ++i)
        {
            const auto move = std::abs (rig.lens.trace[i] - previous[i]);
            meanMove += move / (float) previous.size();
            jumpy += move > 0.05f ? 1 : 0;
        }
        EXPECT_LT (meanMove, 0.01f);
        EXPECT_LE (jumpy, 4);
        previous = rig.lens.trace;
    }

    // The two halves of the trace are the same period.
    float difference = 0.0f;
    for (int i = 0; i < 110; ++i)
        difference += std::abs (rig.lens.trace[(size_t) i] - rig.lens.trace[(size_t) i + 120]);
    EXPECT_LT (difference / 110.0f, 0.08f);
    EXPECT_GT (*std::max_element (rig.lens.trace.begin(), rig.lens.trace.end()), 0.3f);
}

TEST (LensView, WindowLengthFollowsThePeriod)
{
    struct Case
    {
        const char* name;
        std::vector<vesk::test::FakeVoice> voices;
        int length;
    };
    const Case cases[] = {
        { "A3: two periods", { { 57 } }, 436 },
        { "A1: two periods", { { 33 } }, 1746 },
        { "A0: capped", { { 21 } }, 2496 },
        { "C6: a fixed stretch", { { 84 } }, 192 },
        { "no voice: 110 Hz", {}, 872 },
        { "quiet voices count as none", { { 84, 0.019f } }, 872 },
        { "the lowest voice sets it", { { 69 }, { 57, 0.3f }, { 64 } }, 436 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskAudioProcessor processor; // never prepared: the lens assumes 48 kHz
        vesk::ui::glass::LensView lens (processor);
        vesk::test::publishVoices (processor, c.voices);
        vesk::test::publishRing (processor, 100000, vesk::test::sine (440.0, 0.5f));
        lens.tick (frameMs);
        EXPECT_TRUE (lens.lastHadSignal);
        EXPECT_EQ (lens.lastLength, c.length);
    }
}

TEST (LensView, ARingWrittenLessThanOnceShowsNoSignal)
{
    VeskAudioProcessor processor;
    vesk::ui::glass::LensView lens (processor);
    vesk::test::publishRing (processor, 4095, vesk::test::sine (440.0, 0.5f));
    lens.tick (frameMs);
    EXPECT_FALSE (lens.lastHadSignal);
    vesk::test::publishRing (processor, 4096, vesk::test::sine (440.0, 0.5f));
    lens.tick (frameMs);
    EXPECT_TRUE (lens.lastHadSignal);
    // Below a ten-thousandth nothing counts as sound.
    vesk::test::publishRing (processor, 8192, vesk::test::sine (440.0, 0.00009f));
    lens.tick (frameMs);
    EXPECT_FALSE (lens.lastHadSignal);
}

TEST (LensView, QuietSoundsAreMagnifiedUpToTwelveTimesAndLoudOnesNeverShrunk)
{
    struct Case
    {
        float amplitude;
        float gain;
    };
    for (const auto& c : { Case { 0.2f, 4.0f }, Case { 0.01f, 12.0f }, Case { 0.95f, 1.0f } })
    {
        SCOPED_TRACE (c.amplitude);
        VeskAudioProcessor processor;
        vesk::ui::glass::LensView lens (processor);
        vesk::test::publishRing (processor, 100000, vesk::test::sine (440.0, c.amplitude));
        for (int i = 0; i < 200; ++i)
            lens.tick (frameMs);
        EXPECT_NEAR (lens.gain, c.gain, c.gain * 0.02f);
    }
}

TEST (LensView, SpectrumPeaksAtTheToneAndFollowsItsLevel)
{
    const auto settledBands = [] (double hz, float amplitude)
    {
        VeskAudioProcessor processor;
        vesk::ui::glass::LensView lens (processor);
        vesk::test::publishRing (processor, 100000, vesk::test::sine (hz, amplitude));
        for (int i = 0; i < 200; ++i)
            lens.tick (frameMs);
        return std::make_pair (lens.bands, vesk::test::bandNearest (lens, hz));
    };
    for (double hz : { 100.0, 1000.0, 5000.0 })
    {
        SCOPED_TRACE (hz);
        const auto [loud, band] = settledBands (hz, 1.0f);
        const auto peak = (int) (std::max_element (loud.begin(), loud.end()) - loud.begin());
        EXPECT_LE (std::abs (peak - band), 1);
        // Far from the tone the spectrum lies at the floor (Hann sidelobes fall fast).
        const auto far = band > 66 ? band - 60 : band + 60;
        EXPECT_LT (loud[(size_t) far], loud[(size_t) peak] - 50.0f);

        // Half the level reads 6 dB lower where the bands a band is smoothed over share the tone's bins; high up
        // they reach into the sidelobes, which fall to the floor.
        const auto [quiet, sameBand] = settledBands (hz, 0.5f);
        if (hz < 2000.0)
            EXPECT_NEAR (loud[(size_t) band] - quiet[(size_t) sameBand], 6.02f, 0.2f);
        else
            EXPECT_GT (loud[(size_t) band] - quiet[(size_t) sameBand], 3.0f);
    }
}

TEST (LensView, SpectrumOfAHeldSawPeaksAtItsFundamental)
{
    LensRig rig;
    rig.press ({ 57 });
    rig.run (60);
    const auto loudest = vesk::test::loudestBand (rig.lens);
    EXPECT_LT (std::abs (std::log2 (rig.lens.bandHz[(size_t) loudest] / 220.0)), 0.1);
    // The third harmonic (660 Hz) stands above the dip between it and the second.
    const auto third = vesk::test::bandNearest (rig.lens, 660.0);
    const auto between = vesk::test::bandNearest (rig.lens, 550.0);
    EXPECT_GT (rig.lens.bands[(size_t) third], rig.lens.bands[(size_t) between]);
}

TEST (LensView, NamesWhatIsHeldOnRealAudio)
{
    struct Case
    {
        std::initializer_list<int> notes;
        const char* name;
    };
    const Case cases[] = {
        { { 60 }, "C4" },          { { 60, 67 }, "C4  \xc2\xb7  G4" }, { { 60, 64, 67 }, "C" },
        { { 64, 67, 72 }, "C/E" }, { { 57, 60, 64, 67 }, "Am7" },      { { 60, 62, 64, 67, 71 }, "Cmaj9" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LensRig rig;
        rig.press (c.notes);
        rig.run (10);
        EXPECT_EQ (rig.lens.text, juce::String::fromUTF8 (c.name));
        EXPECT_GT (rig.lens.textAlpha, 0.8f);
    }
}

TEST (LensView, NamesAtMostSixteenNotesInVoiceOrder)
{
    VeskAudioProcessor processor;
    vesk::ui::glass::LensView lens (processor);
    std::vector<vesk::test::FakeVoice> voices;
    for (int i = 0; i < 16; ++i)
        voices.push_back ({ 70 + i });
    voices.push_back ({ 40 }); // the seventeenth distinct note is dropped before sorting
    voices.push_back ({ 30, 0.019f });
    vesk::test::publishVoices (processor, voices);
    lens.tick (frameMs);
    EXPECT_EQ (lens.text, "A#4");

    vesk::test::publishVoices (processor, { { 64 }, { 64 }, { 67 }, { 72 }, { 40, 0.5f, false } });
    lens.tick (frameMs);
    EXPECT_EQ (lens.text, "C/E");
}

TEST (LensView, FadesOutHoldsTheNameThenSettlesOnceAndStaysQuiet)
{
    LensRig rig;
    rig.press ({ 60, 64, 67 });
    rig.run (30);
    ASSERT_GT (rig.lens.glow, 0.9f);

    // The sound stops at once (no release tail): the picture fades and the name stays for half a second.
    auto& lens = rig.lens;
    auto& processor = *rig.harness.processor;
    vesk::test::publishRing (processor, processor.engine.scopeWriteCount.load() + 4096, [] (int) { return 0.0f; });
    vesk::test::publishVoices (processor, {});

    float ms = 0.0f;
    int settledFrames = 0;
    float settledAt = -1.0f;
    bool wasTrueOnce = false;
    for (int frame = 0; frame < 200; ++frame)
    {
        const bool moved = lens.tick (frameMs);
        ms += frameMs;
        if (std::abs (ms - 400.0f) < frameMs / 2)
        {
            EXPECT_EQ (lens.text, "C");
            EXPECT_GT (lens.textAlpha, 0.9f);
        }
        if (! lens.active && settledAt < 0.0f)
        {
            settledAt = ms;
            wasTrueOnce = moved; // the settling tick asks for one last repaint
            EXPECT_EQ (lens.glow, 0.0f);
            EXPECT_EQ (lens.textAlpha, 0.0f);
            EXPECT_EQ (*std::max_element (lens.bands.begin(), lens.bands.end()), -90.0f);
            EXPECT_EQ (*std::max_element (lens.trace.begin(), lens.trace.end()), 0.0f);
            continue;
        }
        if (settledAt >= 0.0f)
        {
            EXPECT_FALSE (moved);
            ++settledFrames;
        }
        else
        {
            EXPECT_TRUE (moved);
        }
    }
    EXPECT_TRUE (wasTrueOnce);
    // The glow is the slowest: 220 ms time constant from full brightness down to 0.004 (about 1.2 s).
    EXPECT_GT (settledAt, 1100.0f);
    EXPECT_LT (settledAt, 1400.0f);
    EXPECT_GT (settledFrames, 100);
    EXPECT_EQ (lens.text, "C"); // kept, only faded
}

TEST (LensView, FirstTickWithNothingToShowSettlesAtOnce)
{
    VeskAudioProcessor processor;
    vesk::ui::glass::LensView lens (processor);
    EXPECT_TRUE (lens.tick (frameMs));
    EXPECT_FALSE (lens.active);
    EXPECT_FALSE (lens.tick (frameMs));
    EXPECT_FALSE (lens.tick (-5.0f));
}

TEST (LensView, TicksAllocateNothingAfterTheFirstFrame)
{
    LensRig rig;
    rig.press ({ 57, 60, 64, 67 });
    rig.run (1);
    for (int frame = 0; frame < 40; ++frame)
    {
        rig.renderFrame();
        vesk::test::AllocationGuard guard;
        rig.lens.tick (frameMs);
        EXPECT_TRUE (guard.clean()) << "frame " << frame << ": " << guard.allocations() << " allocations";
    }
    EXPECT_TRUE (rig.lens.lastHadSignal);
}

// The audio thread writes a ramp, one step a sample, block after block while the lens ticks: a copy the writer
// overtook would show a break in the ramp. Run under the thread sanitizer, this is also the check that the
// hand-over orders every sample it copies.
TEST (LensView, TicksWhileAudioWritesKeepOnlyWholeRingCopies)
{
    vesk::test::ProcessorHarness harness (48000.0, 64, false);
    auto& processor = *harness.processor;
    processor.outputGain.jumpTo (1.0f);
    vesk::ui::glass::LensView lens (processor);
    constexpr int rampLength = 8192; // a power of two: each step is exact in float
    constexpr float step = 1.0f / (float) rampLength;

    std::atomic<bool> stop { false };
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (1, 64);
            std::uint64_t index = 0;
            while (! stop.load())
            {
                for (int i = 0; i < 64; ++i, ++index)
                    buffer.setSample (0, i, (float) (index % rampLength) * step);
                processor.applyOutputStage (buffer);
                std::this_thread::yield();
            }
        });

    int kept = 0, broken = 0;
    for (int tick = 0; tick < 4000 && kept < 200; ++tick)
    {
        lens.tick (frameMs);
        if (! lens.lastHadSignal)
            continue;
        ++kept;
        for (size_t k = 1; k < lens.samples.size(); ++k)
        {
            const auto rise = lens.samples[k] - lens.samples[k - 1];
            if (rise != step && rise != step - 1.0f)
            {
                ++broken;
                break;
            }
        }
    }
    stop = true;
    audio.join();
    EXPECT_EQ (broken, 0) << "of " << kept << " copies kept";
}

TEST (LensView, ContentCoversTheLensAndTakesItsClicks)
{
    VeskAudioProcessor processor;
    vesk::ui::glass::LensView lens (processor);
    lens.setBounds (0, 0, 528, 528);
    juce::Component graph, other;

    bool selfClicks = true, childClicks = true;
    lens.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_FALSE (childClicks);

    lens.setContent (&graph);
    EXPECT_EQ (graph.getParentComponent(), &lens);
    EXPECT_TRUE (graph.isVisible());
    EXPECT_EQ (graph.getBounds(), lens.getLocalBounds());
    lens.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);

    lens.setBounds (0, 0, 300, 300);
    EXPECT_EQ (graph.getBounds(), lens.getLocalBounds());

    lens.setContent (&other);
    EXPECT_EQ (graph.getParentComponent(), nullptr);
    EXPECT_EQ (other.getParentComponent(), &lens);

    other.setVisible (false);
    lens.setContent (&other); // the same content again changes nothing
    EXPECT_FALSE (other.isVisible());

    lens.setContent (nullptr);
    EXPECT_EQ (other.getParentComponent(), nullptr);
    EXPECT_EQ (lens.content, nullptr);
    lens.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (childClicks);
}
