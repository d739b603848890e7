// Tests of the reverb's processing: dry/wet mix, width and pre-delay rules, recovery from non-finite input,
// chunking, reset, line-length changes, extreme settings and the real-time rules.
#include "fx/Reverb.h"
#include "ReverbTestSupport.h"
#include "fx/FxRack.h"
#include "support/AllocationGuard.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

using namespace vesk::test::reverb;

namespace
{
using vesk::test::sampleRate;

// A reverb whose early-reflection taps have finished their glide after preparation and whose decay design has
// settled: from here on it is time-invariant apart from its line modulation.
const vesk::Reverb& settledReverb()
{
    static const auto reverb = []
    {
        auto r = preparedReverb();
        render (r, vesk::FxRack::Settings {}, silence (static_cast<size_t> (2.3 * sampleRate)));
        return r;
    }();
    return reverb;
}

vesk::FxRack::Settings wetOnly()
{
    vesk::FxRack::Settings s;
    s.revMix = 1.0f;
    return s;
}

size_t firstNonZero (const std::vector<float>& x)
{
    return static_cast<size_t> (std::find_if (x.begin(), x.end(), [] (float v) { return v != 0.0f; }) - x.begin());
}
} // namespace

// Vectors are compared with EXPECT_EQ, so at mix 0 every output sample must be bit-identical to
// its input, not merely close.
TEST (Reverb, MixZeroLeavesTheInputUntouched)
{
    auto reverb = preparedReverb();
    auto settings = vesk::FxRack::Settings {};
    settings.revMix = 0.0f;
    const auto in = noise (9600, 1);
    const auto out = render (reverb, settings, in);
    EXPECT_EQ (out.left, in.left);
    EXPECT_EQ (out.right, in.right);
}

TEST (Reverb, MixCrossfadesBetweenDryAndWet)
{
    const auto in = noise (9600, 2);
    // Each mix value gets a freshly prepared reverb and the same seeded input, so the runs differ
    // only in the mix.
    const auto renderAt = [&in] (float mix)
    {
        auto reverb = preparedReverb();
        auto settings = vesk::FxRack::Settings {};
        settings.revMix = mix;
        return render (reverb, settings, in);
    };
    const auto wet = renderAt (1.0f);
    // Samples 4800 to 9599 of the fully wet render must carry some level. A silent wet reference
    // would reduce the blend check below to a scaling of the dry signal.
    EXPECT_GT (rms (wet.left.data() + 4800, 4800), 1e-3);

    // Fully wet, an impulse leaves nothing of itself: the wet signal starts after pre-delay and reflections.
    auto reverb = preparedReverb();
    const auto response = render (reverb, wetOnly(), impulse (64));
    // Only sample 0 is checked. The impulse sits at sample 0, so any dry leak at mix 1 would show
    // up there.
    EXPECT_EQ (response.left[0], 0.0f);

    for (float mix : { 0.25f, 0.5f, 0.8f })
    {
        SCOPED_TRACE (mix);
        const auto out = renderAt (mix);
        for (size_t i = 0; i < in.size(); ++i)
        {
            // The expected blend is dry + (wet − dry)·mix. For example, with mix 0.25, dry 0.2 and
            // wet −0.2, the output is 0.2 + (−0.4)(0.25) = 0.1. The 1e-6 tolerance allows only
            // float rounding.
            ASSERT_NEAR (out.left[i], in.left[i] + (wet.left[i] - in.left[i]) * mix, 1e-6);
            ASSERT_NEAR (out.right[i], in.right[i] + (wet.right[i] - in.right[i]) * mix, 1e-6);
        }
    }
}

TEST (Reverb, WidthScalesOnlyTheSideOfTheWetSignal)
{
    const auto in = noise (9600, 3);
    const auto renderAt = [&in] (float width)
    {
        auto reverb = preparedReverb();
        auto settings = wetOnly();
        settings.revWidth = width;
        return render (reverb, settings, in);
    };
    // At width 0 the wet output must collapse to mono.
    const auto mono = renderAt (0.0f);

    const auto normal = renderAt (1.0f);
    const auto wide = renderAt (1.5f);
    double sideNormal = 0.0, sideWide = 0.0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        // These checks are in mid/side terms: L+R must not change with width, and L−R must scale
        // by it. For example, normal L=0.3 and R=0.1 become L=0.35 and R=0.05 at width 1.5: the
        // sum stays 0.4 and the difference goes from 0.2 to 0.3.
        ASSERT_NEAR (wide.left[i] + wide.right[i], normal.left[i] + normal.right[i], 1e-6);
        ASSERT_NEAR (wide.left[i] - wide.right[i], 1.5f * (normal.left[i] - normal.right[i]), 1e-6);
        ASSERT_NEAR (mono.left[i], mono.right[i], 1e-6);
        // At width 0 each channel must equal half of the normal L+R, which is the mid.
        ASSERT_NEAR (mono.left[i], 0.5f * (normal.left[i] + normal.right[i]), 1e-6);
        sideNormal += std::abs (normal.left[i] - normal.right[i]);
        sideWide += std::abs (wide.left[i] - wide.right[i]);
    }
    EXPECT_GT (sideNormal, 1.0); // the wet signal is stereo to begin with
    // The ratio of the summed absolute sides must reach 1.5 within 1e-4. This checks the scaling
    // over the whole render, not just sample by sample.
    EXPECT_NEAR (sideWide / sideNormal, 1.5, 1e-4);
}

TEST (Reverb, PreDelayPostponesTheWetSignal)
{
    const auto arrival = [] (float preDelayMs)
    {
        // Each arrival is measured on a copy of the settled reverb, so the tap glide after
        // preparation cannot shift the first nonzero sample.
        auto reverb = settledReverb();
        auto settings = wetOnly();
        settings.revPreDelay = preDelayMs;
        // firstNonZero returns 16384, the render length, when nothing arrives within the render.
        return firstNonZero (render (reverb, settings, impulse (16384)).left);
    };
    // Under four samples of setting the pre-delay stays at its shortest, three samples.
    const auto shortest = arrival (0.0f);
    // The shortest setting must produce a real arrival inside the render, not the 16384 "nothing
    // found" value.
    EXPECT_LT (shortest, 16384u);
    struct Case
    {
        float ms;
        size_t samples;
    };
    // Each case is checked as a difference from the shortest arrival. The network's fixed latency
    // cancels, leaving c.samples − 3 as the delay added beyond the three-sample minimum.
    for (auto c : { Case { 0.05f, 3 }, Case { 1.0f, 47 }, Case { 12.0f, 575 }, Case { 200.0f, 9599 },
                    Case { 300.0f, 11519 } }) // beyond the range the ring keeps 0.24 s
    {
        SCOPED_TRACE (c.ms);
        EXPECT_EQ (arrival (c.ms) - shortest, c.samples - 3);
    }
}

TEST (Reverb, OneNonFiniteInputSampleDoesNotSilenceTheReverbForGood)
{
    const auto reference = []()
    {
        auto reverb = preparedReverb();
        return render (reverb, vesk::FxRack::Settings {}, noise (72000, 9));
    }();
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        auto reverb = preparedReverb();
        auto settings = vesk::FxRack::Settings {};
        settings.revPreDelay = 200.0f; // the bad sample waits longer in the pre-delay than one chunk lasts
        auto in = noise (72000, 9);
        // The bad value goes into the left channel only, at index 24100. With 512-sample chunks
        // this lies inside the chunk that starts at 24064.
        in.left[24000 + 100] = bad;
        const auto out = render (reverb, settings, in);

        // Once the network has been cleared the reverb works again on what follows.
        const auto tail = static_cast<size_t> (48000);
        // Only samples 48000 to 71999 are judged, 24000 samples in each channel.
        std::vector<float> late (out.left.begin() + tail, out.left.end());
        EXPECT_TRUE (allFinite (late));
        std::vector<float> lateRight (out.right.begin() + tail, out.right.end());
        // The right channel is checked as well, although only the left input held the bad value.
        EXPECT_TRUE (allFinite (lateRight));
        const auto wet = rms (out.left.data() + tail, late.size()),
                   expected = rms (reference.left.data() + tail, late.size());
        // The recovered tail must reach at least half the reference's RMS over the same span. A
        // reverb that produced finite output but stayed muted would fail here.
        EXPECT_GT (wet, 0.5 * expected);
    }
}

TEST (Reverb, ProcessingNeitherAllocatesNorFrees)
{
    auto reverb = preparedReverb();
    auto in = noise (512, 4);
    vesk::FxRack::Settings settings;
    // The guard is created after the reverb is prepared and the input built, so those allocations
    // fall outside its scope.
    vesk::test::AllocationGuard guard;
    for (int block = 0; block < 40; ++block)
    {
        // Settings change on every block. Decay drops to 0.1 at blocks 5, 15, 25 and 35 and
        // otherwise climbs from 2.2 to 4.15 at block 39. Size cycles through 0, 0.5 and 1. Damp
        // cycles through 0, 0.3, 0.6 and 0.9. Shimmer turns on at 0.7 on even blocks. Pre-delay
        // rises from 0 to 195 ms.
        settings.revDecay = block % 10 == 5 ? 0.1f : 2.2f + 0.05f * static_cast<float> (block);
        settings.revSize = static_cast<float> (block % 3) * 0.5f;
        settings.revDamp = static_cast<float> (block % 4) * 0.3f;
        settings.revShimmer = block % 2 == 0 ? 0.7f : 0.0f;
        settings.revShimmerInt = block % 3;
        settings.revPreDelay = static_cast<float> (block) * 5.0f;
        // Block lengths are 1 + (37·block) mod 512: block 0 gives 1, block 1 gives 38, block 14
        // gives 7. Every length stays within 1 to 512, the maximum chunk the reverb was prepared
        // for.
        reverb.process (settings, in.left.data(), in.right.data(), 1 + (block * 37) % 512);
    }
    EXPECT_TRUE (guard.clean());
}

TEST (Reverb, OutputDoesNotDependOnHowTheCallerSplitsBlocks)
{
    auto whole = settledReverb();
    auto pieces = settledReverb();
    const auto in = noise (24000, 5);
    // The reference run uses fixed 512-sample chunks.
    const auto expected = render (whole, vesk::FxRack::Settings {}, in, 512);

    std::mt19937 random (8);
    // The other run uses seeded random lengths from 1 to 512, with the last piece clipped to what
    // remains.
    std::uniform_int_distribution<int> length (1, 512);
    auto out = in;
    for (size_t start = 0; start < out.size();)
    {
        const auto n = std::min (static_cast<size_t> (length (random)), out.size() - start);
        pieces.process (vesk::FxRack::Settings {}, out.left.data() + start, out.right.data() + start,
                        static_cast<int> (n));
        start += n;
    }
    // Equality is exact, so splitting the input differently must not change a single output
    // sample.
    EXPECT_EQ (out.left, expected.left);
    EXPECT_EQ (out.right, expected.right);
}

TEST (Reverb, ChunksLongerThanPreparedAreProcessedInPieces)
{
    // This reverb is prepared for 64-sample chunks yet fed 512-sample ones. Its output must equal,
    // bit for bit, that of a reverb prepared for 512.
    auto small = preparedReverb (64);
    auto large = preparedReverb (512);
    const auto in = noise (4096, 6);
    EXPECT_EQ (render (small, vesk::FxRack::Settings {}, in, 512).left,
               render (large, vesk::FxRack::Settings {}, in, 512).left);
}

TEST (Reverb, ResetReproducesARender)
{
    auto reverb = preparedReverb();
    auto settings = vesk::FxRack::Settings {};
    // Shimmer is on, so its state must also be cleared by reset for the repeat to match.
    settings.revShimmer = 0.5f;
    const auto in = noise (24000, 7);
    const auto first = render (reverb, settings, in);
    // A different decay and a different input leave other content and another design in the
    // reverb. Reset must undo both.
    settings.revDecay = 8.0f;
    render (reverb, settings, noise (24000, 8));
    reverb.reset();
    settings.revDecay = 2.2f;
    const auto again = render (reverb, settings, in);
    EXPECT_EQ (again.left, first.left);
    EXPECT_EQ (again.right, first.right);
}

TEST (Reverb, LargeSizeChangesCrossfadeAndSmallOnesSlew)
{
    auto reverb = settledReverb();
    // The reference stays bound to this reverb and reflects every later render.
    const auto& tank = reverb.tank();
    auto settings = vesk::FxRack::Settings {}; // size 0.5: lines at 1.25 times their base length
    const auto crossfadeSamples = static_cast<int> (0.06 * sampleRate);

    // The factors in these comments fit 0.5 + 1.5·size: size 1 gives 2.0, size 0.5 gives 1.25,
    // size 0 gives 0.5 and size 0.01 gives 0.515.
    settings.revSize = 1.0f; // 2.0 times: hundreds of samples longer
    // A single 64-sample block is enough: all eight lines start crossfading and report the 2.0
    // length at once.
    render (reverb, settings, silence (64), 64);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (tank.isCrossfading (i));
        EXPECT_FLOAT_EQ (tank.currentLineLength (i), static_cast<float> (tank.lineLength (i)) * 2.0f);
    }

    // Further changes wait until the crossfade has ended.
    settings.revSize = 0.0f;
    render (reverb, settings, silence (static_cast<size_t> (crossfadeSamples - 128)), 64);
    EXPECT_TRUE (tank.isCrossfading (0));
    EXPECT_FLOAT_EQ (tank.currentLineLength (0), static_cast<float> (tank.lineLength (0)) * 2.0f);
    // These 128 samples finish the first crossfade. The following block starts the pending change
    // to 0.5, which is again a crossfade.
    render (reverb, settings, silence (128), 64);
    render (reverb, settings, silence (64), 64);
    EXPECT_TRUE (tank.isCrossfading (0));
    EXPECT_FLOAT_EQ (tank.currentLineLength (0), static_cast<float> (tank.lineLength (0)) * 0.5f);

    // A change of a few samples glides at 0.02 samples per sample instead.
    render (reverb, settings, silence (static_cast<size_t> (crossfadeSamples + 64)), 64);
    ASSERT_FALSE (tank.isCrossfading (0));
    settings.revSize = 0.01f; // size factor 0.515: line 0 grows by about 27 samples
    const auto before = tank.currentLineLength (0);
    render (reverb, settings, silence (512), 512);
    EXPECT_FALSE (tank.isCrossfading (0));
    // At 0.02 samples per sample, 512 samples move the length by 10.24. That is short of the
    // roughly 27 the target needs, so the glide is still under way.
    EXPECT_NEAR (tank.currentLineLength (0) - before, 512 * 0.02f, 0.05f); // steps rounded at this magnitude
}

TEST (Reverb, ExtremeSettingsStayFiniteAndBounded)
{
    struct Case
    {
        float size, decay, damp, shimmer;
        int interval;
    };
    // The cases combine extremes: largest size and longest decay with no damping and full shimmer
    // at intervals 0 and 2; smallest size with shortest decay and full damping; full damping with
    // no shimmer; and smallest size with a long decay and a trace of shimmer.
    for (auto c :
         { Case { 1.0f, 20.0f, 0.0f, 1.0f, 0 }, Case { 1.0f, 20.0f, 0.0f, 1.0f, 2 }, Case { 0.0f, 0.1f, 1.0f, 1.0f, 1 },
           Case { 1.0f, 20.0f, 1.0f, 0.0f, 0 }, Case { 0.0f, 20.0f, 0.0f, 0.002f, 0 } })
    {
        SCOPED_TRACE (testing::Message() << c.size << " " << c.decay << " " << c.damp << " " << c.shimmer);
        auto reverb = preparedReverb();
        auto settings = wetOnly();
        settings.revSize = c.size;
        settings.revDecay = c.decay;
        settings.revDamp = c.damp;
        settings.revShimmer = c.shimmer;
        settings.revShimmerInt = c.interval;
        settings.revWidth = 1.5f;
        settings.revPreDelay = 200.0f;
        const auto out = render (reverb, settings, noise (96000, 10, 0.5f));
        EXPECT_TRUE (allFinite (out.left));
        EXPECT_TRUE (allFinite (out.right));
        // The peak is the absolute peak of the left channel only. The right channel is checked for
        // finiteness only.
        const auto peak = std::max (*std::max_element (out.left.begin(), out.left.end()),
                                    -*std::min_element (out.left.begin(), out.left.end()));
        // 8 is a loose ceiling. It catches runaway feedback without pinning down a level.
        EXPECT_LT (peak, 8.0f);
    }
}
