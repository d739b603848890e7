// Effects rack: slot order and skipping, the master section's place, chunking, no allocation, and
// every effect's extremes under loud noise.
#include "fx/FxRack.h"
#include "FxTestSupport.h"
#include "support/AllocationGuard.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

namespace vesk::test
{
namespace
{
using vesk::test::rate;

/** Every effect and the whole master section on, at ordinary settings. */
FxSettings everythingOn()
{
    FxSettings s;
    // Turns on the flag of every effect kind; the lines below also switch on the whole master
    // section and give the EQ and delay non-zero settings, so each stage does audible work.
    s.enabled.fill (true);
    s.softClip = true;
    s.modern = true;
    s.bassMonoHz = 120.0f;
    s.clipOn = true;
    s.clipDrive = 3.0f;
    s.eqLowGain = 3.0f;
    s.eqHighGain = -2.0f;
    s.dlyFeedback = 0.6f;
    s.dlyDiffuse = 0.5f;
    s.dlyWow = 0.5f;
    return s;
}

/** Renders `input` through a freshly prepared rack in consecutive chunks of the given lengths. */
std::pair<std::vector<float>, std::vector<float>> renderRack (const FxSettings& settings,
                                                              const std::vector<float>& inLeft,
                                                              const std::vector<float>& inRight, int maximumBlock,
                                                              const std::vector<int>& chunkLengths)
{
    // A fresh rack for each call, so every render starts from the same empty state; the tests that
    // compare two renders depend on this.
    FxRack rack;
    rack.prepare (rate, maximumBlock);
    auto left = inLeft, right = inRight;
    size_t start = 0, next = 0;
    while (start < left.size())
    {
        // Chunk lengths cycle through the list, and the last chunk is cut to what remains. For
        // example, 24000 samples in chunks of 512 end with a 448-sample chunk, because 46 · 512 =
        // 23552.
        const auto n = std::min ((size_t) chunkLengths[next++ % chunkLengths.size()], left.size() - start);
        // The chunk wraps the vectors' own memory, so the rack processes left and right in place
        // and the returned pair holds its output.
        float* channels[] = { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> chunk (channels, 2, (int) n);
        rack.processChunk (chunk, settings);
        start += n;
    }
    return { left, right };
}

// Largest absolute sample value; 0 for an empty vector.
double peakOf (const std::vector<float>& x)
{
    auto p = 0.0;
    for (const auto v : x)
        p = std::max (p, (double) std::abs (v));
    return p;
}
} // namespace

TEST (FxRack, RunsTheEnabledEffectsInTheStoredOrder)
{
    // Crushing and a 12 dB gain do not commute: the order shows in the output.
    auto settings = neutralSettings();
    settings.enabled[(size_t) FxKind::saturation] = true;
    settings.enabled[(size_t) FxKind::utility] = true;
    // Drive 0 and quality 0 keep the saturation stage to this type's crushing curve. The utility's
    // 12 dB is a gain of about 3.98, so it matters whether crushing happens before or after it.
    settings.satType = 3;
    settings.satDrive = 0.0f;
    settings.quality = 0;
    settings.utlGain = 12.0f;
    settings.utlDc = false;
    const auto input = noise (2048, 0.5f, 41);

    // The reference path runs the two units directly in the chosen order, each freshly prepared
    // per call, so no state carries over between the two references.
    const auto throughUnits = [&] (bool saturationFirst)
    {
        Saturation saturation;
        Utility utility;
        saturation.prepare (rate, 2048);
        utility.prepare (rate);
        auto left = input, right = input;
        if (saturationFirst)
            saturation.process (settings, left.data(), right.data(), 2048);
        utility.process (settings, left.data(), right.data(), 2048);
        if (! saturationFirst)
            saturation.process (settings, left.data(), right.data(), 2048);
        return left;
    };
    for (const auto saturationFirst : { true, false })
    {
        SCOPED_TRACE (saturationFirst);
        // The first order puts kind 2 ahead of kind 8 and the second puts 8 ahead of 2; the
        // expectations pair these with saturation first and utility first. The other kinds are
        // disabled, so their places do not matter.
        settings.order =
            saturationFirst ? std::array { 2, 8, 0, 1, 3, 4, 5, 6, 7 } : std::array { 0, 1, 8, 3, 4, 5, 2, 6, 7 };
        const auto [left, right] = renderRack (settings, input, input, 512, { 512 });
        // Exact equality: with neutral settings the rack may add nothing to the two enabled units,
        // not even rounding. The EXPECT_NE below shows the two orders really differ, which is what
        // gives this check its meaning.
        EXPECT_EQ (left, throughUnits (saturationFirst));
        EXPECT_NE (left, throughUnits (! saturationFirst));
    }
}

TEST (FxRack, SkipsSlotsWithUnknownKindsOrDisabledEffects)
{
    auto settings = neutralSettings();
    settings.enabled[(size_t) FxKind::utility] = true;
    settings.utlGain = 6.0f;
    settings.utlDc = false;
    // -1, 9 and 100 name no kind and must be skipped without harm, while kind 8 still runs. A gain
    // of exactly 10^(6/20) ≈ 1.995 shows the utility ran once; running twice would give about
    // 3.98.
    settings.order = { -1, 9, 100, 8, 0, 1, 2, 3, 4 };
    const auto input = noise (1024, 0.5f, 42);
    const auto [left, right] = renderRack (settings, input, input, 256, { 256 });
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ (left[i], input[i] * std::pow (10.0f, 6.0f / 20.0f)) << i;

    // With every effect off, the output must match the input bit for bit.
    settings.enabled.fill (false);
    const auto [quietL, quietR] = renderRack (settings, input, input, 256, { 256 });
    EXPECT_EQ (quietL, input);
    EXPECT_EQ (quietR, input);
}

TEST (FxRack, MasterSectionFollowsTheSlotsWhateverTheOrder)
{
    auto settings = neutralSettings();
    settings.enabled[(size_t) FxKind::utility] = true;
    // +24 dB takes the 0.5 sine to a peak of about 7.9, so only the clipper can bring it down to
    // the 0.966 ceiling.
    settings.utlGain = 24.0f;
    settings.clipOn = true;
    const auto input = sine (440.0, rate, 4800, 0.5);
    for (const auto position : { 0, 4, 8 })
    {
        SCOPED_TRACE (position);
        // The utility's kind 8 goes into the first, middle or last slot. If the master section ran
        // before the utility, the later +24 dB would push the peak far above 0.966. The lower
        // bound of 0.9 shows the clipper really is holding near its ceiling.
        settings.order = { 0, 1, 2, 3, 4, 5, 6, 7, 7 };
        settings.order[(size_t) position] = 8;
        const auto [left, right] = renderRack (settings, input, input, 256, { 256 });
        EXPECT_LE (peakOf (left), 0.966);
        EXPECT_GT (peakOf (left), 0.9);
    }
}

TEST (FxRack, OutputDoesNotDependOnHowTheBlockIsChunked)
{
    // Everything on with fixed settings: chunks of any length, and buffers longer than the prepared
    // maximum (taken in pieces by the rack), give the same samples as whole blocks. Only the
    // framework's oversampling filters flush state values below 1e-8 once per call, which moves the
    // output by far less than that. The reverb is left out: its decay design glides a fixed share per
    // call towards a new setting, so it matches any split only once settled (its own tests show that).
    auto settings = everythingOn();
    settings.enabled[(size_t) FxKind::reverb] = false;
    const auto inLeft = noise (24000, 0.7f, 43), inRight = noise (24000, 0.7f, 44);
    const auto whole = renderRack (settings, inLeft, inRight, 512, { 512 });
    // These lengths include 1, 2 and 511 samples. None is a multiple of another, so chunk edges
    // fall at changing places in the rack's internal state.
    const auto ragged = renderRack (settings, inLeft, inRight, 512, { 1, 17, 512, 300, 64, 2, 511, 129 });
    // 1500 and 3000 exceed the prepared maximum of 512, so the rack must split them into pieces
    // itself.
    const auto oversized = renderRack (settings, inLeft, inRight, 512, { 1500, 700, 512, 3000 });
    for (const auto* other : { &ragged, &oversized })
    {
        for (size_t i = 0; i < inLeft.size(); ++i)
        {
            // A tolerance of 1e-7 allows for the filters' flushing of tiny state values, as
            // described above.
            ASSERT_NEAR (other->first[i], whole.first[i], 1.0e-7) << i;
            ASSERT_NEAR (other->second[i], whole.second[i], 1.0e-7) << i;
        }
    }
}

TEST (FxRack, ProcessingAllocatesNothing)
{
    FxRack rack;
    rack.prepare (rate, 512);
    auto settings = everythingOn();
    // The buffer holds 2048 samples while the rack is prepared for 512, so some blocks also test
    // the rack's own splitting.
    juce::AudioBuffer<float> block (2, 2048);
    const auto input = noise (2048, 0.7f, 45);
    // The guard's scope covers the whole loop, so any allocation counts, whether it comes from
    // settings changes, buffer copies, views or processing.
    AllocationGuard guard;
    for (int i = 0; i < 64; ++i)
    {
        // Settings change every block: modes, curves, qualities, times, order.
        settings.quality = i % 3;
        settings.cmpMode = i % 2;
        settings.satType = i % 4;
        settings.dlySync = i % 5 == 0;
        settings.dlyTimeL = 100.0f + 37.0f * (float) i;
        settings.modern = i % 7 != 0;
        settings.bassMonoHz = i % 2 == 0 ? 90.0f : 150.0f;
        // Rotating by one each block moves every kind through every slot once in nine blocks.
        std::rotate (settings.order.begin(), settings.order.begin() + 1, settings.order.end());
        block.copyFrom (0, 0, input.data(), 2048);
        block.copyFrom (1, 0, input.data(), 2048);
        // The view starts at sample 0 of the block's memory. Its length is 2048 every fourth block
        // and 1 + 7·i otherwise, for example 8 samples at i = 1 and 442 at i = 63.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, 0, i % 4 == 0 ? 2048 : 1 + 7 * i);
        rack.processChunk (view, settings);
    }
    EXPECT_TRUE (guard.clean()) << guard.allocations() << " allocations, " << guard.frees() << " frees";
}

TEST (FxRack, EveryEffectStaysFiniteAndBoundedAtItsExtremes)
{
    // Ten seconds of noise peaking at +12 dBFS through each effect at its most extreme settings:
    // no non-finite sample, no runaway (the last second is no louder than twice the second one).
    struct Case
    {
        const char* name;
        // The block index lets a case change its settings while the run is going: the saturation
        // type cycles, the flanger rate switches every 50 blocks, and the delay time jumps every
        // 20 blocks.
        std::function<void (FxSettings&, int block)> set;
    };
    // Settings start from neutral values in every block (see the loop below), so setting one flag
    // leaves exactly that kind enabled.
    const auto only = [] (FxSettings& s, FxKind kind) { s.enabled[(size_t) kind] = true; };
    const Case cases[] = {
        { "eq boost",
          [&] (FxSettings& s, int)
          {
              only (s, FxKind::eq);
              s.eqLowGain = s.eqMidGain = s.eqHighGain = 15.0f;
              s.eqTilt = 1.0f;
              s.eqMidFreq = 8000.0f;
          } },
        { "eq cut",
          [&] (FxSettings& s, int)
          {
              only (s, FxKind::eq);
              s.eqLowGain = s.eqMidGain = s.eqHighGain = -15.0f;
              s.eqTilt = -1.0f;
              s.eqMidFreq = 100.0f;
          } },
        { "compressor",
          [&] (FxSettings& s, int)
          {
              only (s, FxKind::compressor);
              s.cmpThreshold = -60.0f;
              s.cmpRatio = 20.0f;
              s.cmpAttack = 0.1f;
              s.cmpRelease = 5.0f;
          } },
        { "ott",
          [&] (FxSettings& s, int)
          {
              only (s, FxKind::compressor);
              s.cmpMode = 1;
              s.cmpThreshold = 0.0f;
              s.cmpUpAmt = s.cmpDownAmt = 1.0f;
              s.cmpAttack = 0.1f;
              s.cmpRelease = 5.0f;
          } },
        { "saturation",
          [&] (FxSettings& s, int block)
          {
              only (s, FxKind::saturation);
              s.satType = block % 4;
              s.quality = block % 3;
              s.satDrive = 36.0f;
              s.satTone = block % 2 == 0 ? 1.0f : -1.0f;
          } },
        { "chorus",
          [&] (FxSettings& s, int)
          {
              only (s, FxKind::chorus);
              s.choRate = 8.0f;
              s.choDepth = 1.0f;
              s.choVoices = 4;
              s.choMix = 1.0f;
          } },
        { "phaser",
          [&] (FxSettings& s, int)
          {
              only (s, FxKind::phaser);
              s.phsRate = 8.0f;
              s.phsDepth = 1.0f;
              s.phsStages = 8;
              s.phsFeedback = 0.9f;
              s.phsMix = 1.0f;
          } },
        { "flanger",
          [&] (FxSettings& s, int block)
          {
              only (s, FxKind::flanger);
              // Blocks 0 to 49 sweep at 8 Hz and blocks 50 to 99 at 0.01 Hz, so the rate swings
              // between its extremes throughout the run.
              s.flgRate = block % 100 < 50 ? 8.0f : 0.01f;
              s.flgDepth = 1.0f;
              s.flgFeedback = 0.9f;
              s.flgMix = 1.0f;
          } },
        { "delay",
          [&] (FxSettings& s, int block)
          {
              only (s, FxKind::delay);
              s.dlyFeedback = 0.98f;
              s.dlyDiffuse = 1.0f;
              s.dlyWow = 1.0f;
              s.dlyHp = 20.0f;
              s.dlyLp = 20000.0f;
              s.dlyPingPong = 1.0f;
              s.dlyMix = 1.0f;
              // The left delay time jumps between 1 ms and 2000 ms every 20 blocks while feedback
              // is at 0.98.
              s.dlyTimeL = block % 40 < 20 ? 1.0f : 2000.0f;
              s.dlyTimeR = 1.0f;
          } },
        { "utility",
          [&] (FxSettings& s, int)
          {
              only (s, FxKind::utility);
              s.utlWidth = 2.0f;
              s.utlGain = 24.0f;
              s.utlPan = -1.0f;
          } },
        { "master",
          [&] (FxSettings& s, int)
          {
              // No effect is enabled in this case, so only the master section works on the noise.
              s.bassMonoHz = 300.0f;
              s.clipOn = true;
              s.clipDrive = 24.0f;
              s.clipSoft = 0.0f;
              s.softClip = true;
              s.modern = true;
          } },
        { "everything",
          [&] (FxSettings& s, int block)
          {
              // Starts from everything on, reverb included, and then pushes the stages most likely
              // to build up to their extremes.
              s = everythingOn();
              s.eqHighGain = 15.0f;
              s.cmpMode = block % 2;
              s.satDrive = 36.0f;
              s.satType = 2;
              s.phsFeedback = s.flgFeedback = 0.9f;
              s.dlyFeedback = 0.98f;
              s.dlyDiffuse = 1.0f;
              s.utlGain = 24.0f;
              s.clipDrive = 24.0f;
          } },
    };
    const auto seconds = 10;
    // Uniform noise of amplitude 4 peaks at 20·log10(4) ≈ +12 dBFS. Different seeds make the
    // channels uncorrelated, so width and ping-pong have a difference signal to work on.
    const auto inLeft = noise (seconds * (int) rate, 4.0f, 46), inRight = noise (seconds * (int) rate, 4.0f, 47);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FxRack rack;
        rack.prepare (rate, 512);
        auto left = inLeft, right = inRight;
        for (int start = 0, block = 0; start < (int) left.size(); start += 512, ++block)
        {
            // Rebuilt from neutral values in every block, so a case's settings apply only through
            // c.set and nothing carries over from the previous block.
            auto settings = neutralSettings();
            c.set (settings, block);
            float* channels[] = { left.data() + start, right.data() + start };
            juce::AudioBuffer<float> chunk (channels, 2, std::min (512, (int) left.size() - start));
            rack.processChunk (chunk, settings);
        }
        for (const auto* out : { &left, &right })
        {
            ASSERT_TRUE (std::all_of (out->begin(), out->end(), [] (float v) { return std::isfinite (v); }));
            // The RMS of the second second of output is the reference; the last second is compared
            // with it. The 1e-6 term lets an output that is silent throughout still pass.
            const auto second = rms (*out, (size_t) rate, 2 * (size_t) rate);
            const auto last = rms (*out, out->size() - (size_t) rate, out->size());
            EXPECT_LE (last, 2.0 * second + 1.0e-6);
            EXPECT_LT (peakOf (*out), 1000.0);
        }
    }
}

TEST (FxRack, NonFiniteInputEntersAsSilence)
{
    const auto settings = everythingOn();
    auto inLeft = noise ((int) rate, 0.5f, 48), inRight = noise ((int) rate, 0.5f, 49);
    // Bad samples sit in both channels and at two different times, including one at 9000, well
    // after the first.
    inLeft[300] = std::numeric_limits<float>::quiet_NaN();
    inRight[301] = std::numeric_limits<float>::infinity();
    inLeft[9000] = -std::numeric_limits<float>::infinity();
    const auto [left, right] = renderRack (settings, inLeft, inRight, 512, { 512 });
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float v) { return std::isfinite (v); }));
    EXPECT_TRUE (std::all_of (right.begin(), right.end(), [] (float v) { return std::isfinite (v); }));
    // Real level in the last 4800 samples shows the rack keeps producing sound after the bad
    // samples; they must not silence it or lock its state.
    EXPECT_GT (rms (left, left.size() - 4800, left.size()), 0.01);
}

TEST (FxRack, LeavesAudioAloneBeforePreparationOrWithOneChannel)
{
    const auto input = noise (256, 0.5f, 50);
    {
        FxRack rack;
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.copyFrom (0, 0, input.data(), 256);
        buffer.copyFrom (1, 0, input.data(), 256);
        // Never prepared: with everything on, the buffer must still come back unchanged.
        rack.processChunk (buffer, everythingOn());
        EXPECT_EQ (std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 256), input);
    }
    {
        FxRack rack;
        rack.prepare (rate, 256);
        // Prepared, but with a one-channel buffer: the rack must leave it alone rather than
        // process it.
        juce::AudioBuffer<float> buffer (1, 256);
        buffer.copyFrom (0, 0, input.data(), 256);
        rack.processChunk (buffer, everythingOn());
        EXPECT_EQ (std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 256), input);
    }
}
} // namespace vesk::test
