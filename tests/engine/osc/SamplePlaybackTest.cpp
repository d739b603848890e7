// Sample playback: pitch from root and rates, one-shot and reverse ends, loop bounds and wraps, the crossfade
// seam, unison voices and the silent cases.
#include "engine/osc/SamplePlayback.h"
#include "support/AllocationGuard.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using vesk::SampleData;
using vesk::SamplePlayback;
using vesk::test::fs;
using vesk::test::twoPi;

// Channel 0 holds value(i) and any other channel its negation, so the right output can be told
// from the left by sign. With rootHz 480 at the engine rate, a 480 Hz note reads one frame per
// output sample.
std::unique_ptr<SampleData> sampleOf (int frames, const std::function<float (int)>& value, int channels = 1)
{
    auto data = std::make_unique<SampleData>();
    data->buffer.setSize (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            data->buffer.setSample (c, i, c == 0 ? value (i) : -value (i));
    data->sampleRate = fs;
    data->rootHz = 480.0;
    return data;
}

// A ramp: the value of each frame is its index, so the output is the read position.
std::unique_ptr<SampleData> ramp (int frames)
{
    return sampleOf (frames, [] (int i) { return (float) i; });
}

struct Played
{
    std::vector<float> left, right;
};

// Renders in calls of at most 32 samples, so the player's position must carry over between calls:
// 300 samples take ten calls, the last of 12.
Played play (SamplePlayback& player, const SampleData* sample, double noteHz, const SamplePlayback::Settings& s, int n)
{
    Played out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
    for (int start = 0; start < n; start += 32)
        player.render (out.left.data() + start, out.right.data() + start, std::min (32, n - start), sample, noteHz, fs,
                       s);
    return out;
}

// start takes a fraction of the playable range: on a 100-frame ramp, 0.5 begins at frame 48.5 in
// either direction.
SamplePlayback started (double fraction = 0.0)
{
    SamplePlayback p;
    p.start (fraction);
    return p;
}
} // namespace

TEST (SamplePlayback, PlaysAtNoteOverRootTimesFileOverEngineRate)
{
    // A 480 Hz sine recorded at 44.1 kHz with its root at 480 Hz, played at 960 Hz by a 48 kHz engine.
    auto sample = sampleOf (
        20000, [] (int i) { return (float) std::sin (twoPi * 480.0 * i / 44100.0); }, 2);
    sample->sampleRate = 44100.0;
    auto player = started();
    const auto out = play (player, sample.get(), 960.0, {}, 4000);
    // Frames per output sample = (note / root) × (file rate / engine rate) = 2 × 0.91875 = 1.8375;
    // 4000 samples read about 7350 of the 20000 frames, starting at frame 1.
    const auto step = (960.0 / 480.0) * (44100.0 / fs);
    for (int j = 0; j < 4000; ++j)
    {
        const auto expected = std::sin (twoPi * 480.0 * (1.0 + step * j) / 44100.0);
        ASSERT_NEAR (out.left[(size_t) j], expected, 1.0e-4) << j;
        ASSERT_NEAR (out.right[(size_t) j], -expected, 1.0e-4) << j;
    }
}

TEST (SamplePlayback, OneShotAndReverseStopAtTheirEnds)
{
    auto sample = ramp (100);
    const auto rootSpeed = 480.0; // one frame per sample
    for (bool reverse : { false, true })
    {
        for (double fraction : { 0.0, 0.5 })
        {
            SCOPED_TRACE (testing::Message() << reverse << " " << fraction);
            auto player = started (fraction);
            SamplePlayback::Settings s;
            s.reverse = reverse;
            const auto out = play (player, sample.get(), rootSpeed, s, 160);
            // Playable frames run from 1 up to 97: forward starts at 1 + fraction × 95, reverse at
            // 96 − fraction × 95, so fraction 0.5 starts at 48.5 both ways.
            auto pos = reverse ? 96.0 - fraction * 95.0 : 1.0 + fraction * 95.0;
            for (int j = 0; j < 160; ++j)
            {
                // Once the read position leaves [1, 97), the output is expected to be 0 and to
                // stay 0.
                const auto playing = pos < 97.0 && pos >= 1.0;
                ASSERT_NEAR (out.left[(size_t) j], playing ? pos : 0.0, 1.0e-3) << j;
                if (playing)
                    pos += reverse ? -1.0 : 1.0;
            }
            EXPECT_EQ (player.position[0], SamplePlayback::finished);
        }
    }
}

TEST (SamplePlayback, LoopsWrapBetweenTheirBounds)
{
    auto sample = ramp (200);
    sample->loopStart = 50;
    sample->loopEnd = 150;
    for (bool reverse : { false, true })
    {
        SCOPED_TRACE (reverse);
        auto player = started();
        SamplePlayback::Settings s;
        s.loopMode = 1;
        s.reverse = reverse;
        // At 1.5 frames per sample, 600 samples cover 900 frames, so the 100-frame loop wraps many
        // times.
        const auto out = play (player, sample.get(), 480.0 * 1.5, s, 600);
        // Reverse starts at 196, four frames below the end as in the one-shot case, passes the
        // loop end and then wraps each time it drops below 50.
        auto pos = reverse ? 196.0 : 1.0;
        for (int j = 0; j < 600; ++j)
        {
            if (! reverse && pos >= 150.0)
                pos -= 100.0;
            if (reverse && pos < 50.0)
                pos += 100.0;
            ASSERT_NEAR (out.left[(size_t) j], pos, 1.0e-3) << j;
            pos += reverse ? -1.5 : 1.5;
        }
    }
}

TEST (SamplePlayback, BoundsFollowTheLoopRules)
{
    struct Case
    {
        int frames, loopStart, loopEnd, mode;
        float crossfade;
        int start, end, fade;
    };
    // Columns: frames, loop start and end, mode, crossfade share, then the expected start, end and
    // fade. Worked: 990..995 keeps 995 − 16 = 979; the sixth case fades 0.5 × 990 = 495 and its
    // start becomes 1 + 495 = 496; the last fades 0.25 × 1000 = 250.
    const Case cases[] = {
        { 1000, 0, 0, 1, 0.1f, 1, 997, 0 },           // no loop: the whole sample
        { 1000, 300, 2000, 1, 0.1f, 300, 997, 0 },    // an end past the last frame is limited
        { 1000, 990, 995, 1, 0.1f, 979, 995, 0 },     // a start too near the end keeps 16 frames
        { 1000, 5, 10, 1, 0.1f, 1, 997, 0 },          // still shorter than 16 frames: the whole sample
        { 1000, 100, 120, 2, 0.1f, 100, 120, 16 },    // a short crossfade loop fades over 16 frames
        { 2000, 10, 1000, 2, 0.5f, 496, 1000, 495 },  // a start inside the fade moves later
        { 2000, 400, 1400, 2, 0.25f, 400, 1400, 250 } // the fade is the wanted share of the loop
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.loopStart << ".." << c.loopEnd);
        auto sample = ramp (c.frames);
        sample->loopStart = c.loopStart;
        sample->loopEnd = c.loopEnd;
        const auto b = SamplePlayback::bounds (*sample, c.mode, c.crossfade);
        EXPECT_EQ (b.loopStart, c.start);
        EXPECT_EQ (b.loopEnd, c.end);
        EXPECT_EQ (b.crossfade, c.fade);
        // In every case last is frames − 3, the end a loop-less sample plays to (997 for 1000
        // frames).
        EXPECT_EQ (b.last, c.frames - 3);
    }
}

TEST (SamplePlayback, CrossfadeLoopSeamIsContinuous)
{
    // A sine that does not fit its loop a whole number of times: a plain loop jumps at the seam.
    const auto period = 37.3;
    // maxStep is the largest change between neighbouring samples of a unit sine read one frame per
    // sample: 2π / 37.3 ≈ 0.168.
    const auto maxStep = twoPi / period;
    struct Case
    {
        int loopStart, loopEnd;
        float crossfade;
    };
    // In the second loop, 0.5 × 1490 = 745 frames of fade exceed the 10-frame start, the case
    // where bounds moves the start later; only its crossfade run is checked.
    for (const auto& c : { Case { 1000, 3000, 0.1f }, Case { 10, 1500, 0.5f } })
    {
        SCOPED_TRACE (c.loopStart);
        auto sample = sampleOf (4000, [&] (int i) { return (float) std::sin (twoPi * i / period); });
        sample->loopStart = c.loopStart;
        sample->loopEnd = c.loopEnd;
        for (int mode : { 2, 1 })
        {
            auto player = started();
            SamplePlayback::Settings s;
            s.loopMode = mode;
            // At 480 Hz the read moves one frame per sample, so 7000 samples cross the seam of the
            // loop more than once.
            const auto out = play (player, sample.get(), 480.0, s, 7000);
            double step = 0.0;
            for (size_t j = 1; j < out.left.size(); ++j)
                step = std::max (step, (double) std::abs (out.left[j] - out.left[j - 1]));
            if (mode == 2)
            {
                // With crossfade, the largest step may exceed a clean sine's by at most 5%.
                EXPECT_LT (step, maxStep * 1.05);
            }
            else if (c.loopStart == 1000) // the seam joins phases 0.43 and 0.81 of a cycle
            {
                EXPECT_GT (step, maxStep * 1.5);
            }
        }
    }
}

TEST (SamplePlayback, UnisonVoicesDetunePanAndEndOnTheirOwn)
{
    auto sample = ramp (400);
    auto player = started();
    SamplePlayback::Settings s;
    s.uniCount = 2;
    s.uniStack = 1; // voice 1 an octave up
    s.uniSpread = 1.0f;
    s.uniBlend = 0.5f;
    const auto out = play (player, sample.get(), 480.0, s, 300);
    // Expected mix: the left holds only the centre voice and the right the centre plus half the
    // octave voice, both scaled by g = 1/√2.
    const auto g = 1.0 / std::sqrt (2.0);
    for (int j = 0; j < 300; ++j)
    {
        const auto centre = 1.0 + j;
        const auto upper = 1.0 + 2.0 * j;
        // The octave voice reads two frames per sample from frame 1 and stops once it reaches 397,
        // the last frame of a 400-frame ramp, at j = 198, while the centre voice plays on.
        const auto upperPlays = upper < 397.0;
        ASSERT_NEAR (out.left[(size_t) j], centre * g, 1.0e-3) << j;
        ASSERT_NEAR (out.right[(size_t) j], (centre + (upperPlays ? 0.5 * upper : 0.0)) * g, 1.0e-3) << j;
    }
    EXPECT_EQ (player.position[1], SamplePlayback::finished);
    // The centre voice started at 1 and moved one frame for each of the 300 samples.
    EXPECT_NEAR (player.position[0], 301.0, 1.0e-9);
}

TEST (SamplePlayback, SilentWithoutAPlayableSample)
{
    auto shortSample = ramp (15);
    auto noRoot = ramp (100);
    noRoot->rootHz = 0.0;
    auto badRate = ramp (100);
    badRate->sampleRate = std::numeric_limits<double>::infinity();
    auto good = ramp (100);
    // Null, 15 frames, a zero root and an infinite file rate must stay silent even though started;
    // the good sample is silent only because it is never started.
    const std::vector<std::pair<const SampleData*, bool>> cases { { nullptr, true },
                                                                  { shortSample.get(), true },
                                                                  { noRoot.get(), true },
                                                                  { badRate.get(), true },
                                                                  { good.get(), false } };
    for (const auto& [sample, active] : cases)
    {
        SamplePlayback player;
        if (active)
            player.start (0.0);
        const auto out = play (player, sample, 480.0, {}, 64);
        for (auto v : out.left)
            ASSERT_EQ (v, 0.0f);
    }
}

TEST (SamplePlayback, RenderNeverAllocates)
{
    auto sample = ramp (5000);
    sample->loopStart = 100;
    sample->loopEnd = 4000;
    auto player = started (0.3);
    SamplePlayback::Settings s;
    s.uniCount = 16;
    s.loopMode = 2;
    std::vector<float> left (256), right (256);
    // The guard is made after the buffers, so only render is counted, here with 16 unison voices,
    // crossfade loop mode and a start at 0.3.
    vesk::test::AllocationGuard guard;
    player.render (left.data(), right.data(), 256, sample.get(), 1000.0, fs, s);
    EXPECT_TRUE (guard.clean());
}
