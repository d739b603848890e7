// Band-limiting of wavetables: the harmonics each level keeps, frame limits, bad input and the default saw.
#include "sources/Wavetable.h"
#include "sources/WavetableTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
using vesk::Wavetable;
using vesk::test::frameSize;
using vesk::test::pi;

// Frames of a level lie back to back, frameSize samples each, so frame f starts f * frameSize
// samples in; level and frame are not range-checked and must exist in the table.
const float* frameOf (const Wavetable& table, int level, int frame)
{
    return table.levels[(size_t) level].data() + (size_t) frame * frameSize;
}

// Every harmonic from 0 to 1024 with deterministic amplitudes and phases, plus an offset.
std::vector<float> richFrames (int frames)
{
    // Each sample is 0.2 plus a draw in [0, 1) less 0.5, so samples lie in [-0.3, 0.7) and each
    // frame has a mean near 0.2 for the DC cases to keep or remove.
    std::vector<float> samples ((size_t) frames * frameSize);
    // A fixed seed gives the same noise on every run, so failures repeat exactly.
    vesk::test::ReferenceStream stream{ 99 };
    for (auto& sample : samples)
        sample = 0.2f + stream.uniform() - 0.5f;
    return samples;
}

// Samples the function at indices 0 to frameSize - 1 and rounds each to float, so a reference
// frame carries the same rounding as the input it is compared with.
std::vector<float> frameOfFunction (const std::function<double (int)>& sampleAt)
{
    std::vector<float> frame (frameSize);
    for (int i = 0; i < frameSize; ++i)
        frame[(size_t) i] = (float) sampleAt (i);
    return frame;
}

// Reads b.size() samples from a, so a must hold at least that many; the result is the largest
// absolute difference, taken in double.
double largestDifference (const float* a, const std::vector<float>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < b.size(); ++i)
        largest = std::max (largest, std::abs ((double) a[i] - b[i]));
    return largest;
}
} // namespace

TEST (Wavetable, EachLevelKeepsExactlyItsHarmonics)
{
    // Three frames, so that frames sharing a transform and a frame alone are both covered.
    const int frames = 3;
    const auto input = richFrames (frames);

    // The same input is built with DC kept and removed; only harmonic 0 should differ between the
    // two tables.
    for (bool removeDc : { false, true })
    {
        SCOPED_TRACE (removeDc ? "DC removed" : "DC kept");
        const auto table = Wavetable::fromFrames (input.data(), frames, "Rich", removeDc);
        ASSERT_EQ (table.frameCount, frames);
        EXPECT_EQ (table.dcRemoved, removeDc);

        for (int frame = 0; frame < frames; ++frame)
        {
            const auto wanted = vesk::test::harmonicsOf (input.data() + (size_t) frame * frameSize);
            for (int level = 0; level < Wavetable::levelCount; ++level)
            {
                SCOPED_TRACE (::testing::Message() << "frame " << frame << " level " << level);
                // Each level stores every frame, so its size is frames * frameSize whatever its
                // cutoff.
                ASSERT_EQ (table.levels[(size_t) level].size(), (size_t) frames * frameSize);
                // Level L keeps harmonics 1 to 1024 >> L: level 0 keeps 1024, level 3 keeps 128,
                // level 10 keeps 1; std::max keeps the count at one or more wherever the shift
                // would reach zero.
                const int kept = std::max (1, 1024 >> level);
                const auto got = vesk::test::harmonicsOf (frameOf (table, level, frame));

                // Harmonic 0 is the frame mean: zero when DC is removed, else the input's own
                // mean.
                EXPECT_NEAR (std::abs (got[0] - (removeDc ? 0.0 : wanted[0])), 0.0, 1e-7);
                double worstKept = 0.0, worstRemoved = 0.0;
                // Harmonic 1024 is included, so the top bin is checked at every level; kept
                // harmonics must match in amplitude and phase, removed ones must be near zero.
                for (int n = 1; n <= 1024; ++n)
                {
                    if (n <= kept)
                        worstKept = std::max (worstKept, std::abs (got[(size_t) n] - wanted[(size_t) n]));
                    else
                        worstRemoved = std::max (worstRemoved, std::abs (got[(size_t) n]));
                }
                // Harmonics of this frame are about 0.01; float rounding stays below 1e-7 (-140 dB full scale).
                EXPECT_LT (worstKept, 1e-7);
                EXPECT_LT (worstRemoved, 1e-7);
            }
        }
    }
}

TEST (Wavetable, LevelZeroIsTheInputLessItsMeanWhenAsked)
{
    const auto input = richFrames (2);
    const auto kept = Wavetable::fromFrames (input.data(), 2, "Rich", false);
    const auto removed = Wavetable::fromFrames (input.data(), 2, "Rich", true);

    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE (frame);
        const auto* source = input.data() + (size_t) frame * frameSize;
        const std::vector<float> frameInput (source, source + frameSize);
        double mean = 0.0;
        // Each sample is divided by frameSize before summing, in double.
        for (float sample : frameInput)
            mean += sample / (double) frameSize;
        std::vector<float> lessMean (frameInput);
        for (auto& sample : lessMean)
            sample = (float) (sample - mean);

        // Level 0 keeps every harmonic up to 1024, so it must reproduce the input, or the input
        // less its mean, within 1e-6.
        EXPECT_LT (largestDifference (frameOf (kept, 0, frame), frameInput), 1e-6);
        EXPECT_LT (largestDifference (frameOf (removed, 0, frame), lessMean), 1e-6);
    }
}

TEST (Wavetable, SimpleFramesKeepTheirShapeWhereTheirHarmonicsFit)
{
    struct Case
    {
        const char* label;
        std::function<double (int)> sampleAt;
        bool removeDc;
        int lastLevelKept; // levels above it hold silence
        bool isConstant;
    };
    // A constant has only harmonic 0, so it stays through level 10 when kept and is gone at every
    // level (-1) when removed; a cosine at harmonic 3 stays while 1024 >> level is at least 3, so
    // level 8 (keeps 4) is the last and level 9 (keeps 2) is silent. Its mean over the frame is
    // zero, so removing DC leaves it unchanged.
    const Case cases[] = {
        { "constant", [] (int) { return 0.375; }, false, 10, true },
        { "constant, DC removed", [] (int) { return 0.375; }, true, -1, true },
        { "cosine at harmonic 3", [] (int i) { return 0.8 * std::cos (2.0 * pi * 3 * i / frameSize); }, false, 8,
          false },
        { "cosine at harmonic 3, DC removed", [] (int i) { return 0.8 * std::cos (2.0 * pi * 3 * i / frameSize); },
          true, 8, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto input = frameOfFunction (c.sampleAt);
        const auto table = Wavetable::fromFrames (input.data(), 1, c.label, c.removeDc);
        const std::vector<float> silence (frameSize, 0.0f);
        for (int level = 0; level < Wavetable::levelCount; ++level)
        {
            SCOPED_TRACE (level);
            const bool isKept = level <= c.lastLevelKept;
            EXPECT_LT (largestDifference (frameOf (table, level, 0), isKept ? input : silence), 1e-6);
        }
    }
}

TEST (Wavetable, ReadsNothingForAFrameCountBelowOneOrNoFrames)
{
    // A null pointer proves nothing is read: any read would fault.
    struct Case
    {
        int count;
        bool removeDc;
    };
    // Zero, negative and INT_MIN counts, and a positive count with a null pointer, must all give
    // the same empty result.
    for (const auto& c : { Case{ 0, false }, Case{ -1, true }, Case{ INT_MIN, false }, Case{ 4, true } })
    {
        SCOPED_TRACE (c.count);
        const auto table = Wavetable::fromFrames (nullptr, c.count, "Nothing", c.removeDc);
        EXPECT_EQ (table.name, "Nothing");
        EXPECT_EQ (table.dcRemoved, c.removeDc);
        // Even with no input the table holds one frame: every level has exactly frameSize samples,
        // all zero, while name and dcRemoved still take the given values.
        ASSERT_EQ (table.frameCount, 1);
        for (const auto& level : table.levels)
        {
            ASSERT_EQ (level.size(), (size_t) frameSize);
            EXPECT_TRUE (std::all_of (level.begin(), level.end(), [] (float sample) { return sample == 0.0f; }));
        }
    }
}

TEST (Wavetable, KeepsOnlyTheFirst256Frames)
{
    // Frame f holds the constant (f + 1) / 512, so every level shows which input frame it came from.
    const int given = 300;
    std::vector<float> input ((size_t) given * frameSize);
    for (int frame = 0; frame < given; ++frame)
        std::fill_n (input.begin() + frame * frameSize, frameSize, (float) (frame + 1) / 512.0f);

    const auto table = Wavetable::fromFrames (input.data(), given, "Steps", false);
    // Of 300 frames given, frameCount is clamped to maxFrames and every level is sized to match.
    ASSERT_EQ (table.frameCount, Wavetable::maxFrames);
    for (const auto& level : table.levels)
        ASSERT_EQ (level.size(), (size_t) Wavetable::maxFrames * frameSize);

    // A constant frame has only harmonic 0, which levels 0, 5 and 10 all keep, so each frame at
    // each level must equal the constant of the same index: frames 0 to 255 in order, ending at
    // 256 / 512 = 0.5.
    for (int level : { 0, 5, 10 })
    {
        SCOPED_TRACE (level);
        double worst = 0.0;
        for (int frame = 0; frame < Wavetable::maxFrames; ++frame)
        {
            const std::vector<float> expected (frameSize, (float) (frame + 1) / 512.0f);
            worst = std::max (worst, largestDifference (frameOf (table, level, frame), expected));
        }
        EXPECT_LT (worst, 1e-6);
    }
}

TEST (Wavetable, InitSawIsTheBandLimitedSawtooth)
{
    const auto table = Wavetable::createInitSaw();
    EXPECT_EQ (table.name, "Init Saw");
    EXPECT_EQ (table.frameCount, 1);
    EXPECT_FALSE (table.dcRemoved);

    // Harmonics 1 to 1024, each a sine of amplitude 2 / (pi n), summed in double.
    const auto saw = frameOfFunction (
        [] (int i)
        {
            double sum = 0.0;
            for (int n = 1; n <= 1024; ++n)
                sum += std::sin (n * 2.0 * pi * i / frameSize) / n;
            return sum * 2.0 / pi;
        });
    EXPECT_LT (largestDifference (frameOf (table, 0, 0), saw), 1e-6);
    // Index 0 is a zero of every sine term, so the first sample must be 0.
    EXPECT_NEAR (frameOf (table, 0, 0)[0], 0.0f, 1e-6);

    // Level 10 keeps harmonic 1 alone, leaving a sine at amplitude 2 / pi.
    const auto fundamental = frameOfFunction ([] (int i) { return 2.0 / pi * std::sin (2.0 * pi * i / frameSize); });
    EXPECT_LT (largestDifference (frameOf (table, 10, 0), fundamental), 1e-6);
}
