// Output files of the render tool: checks before any work, replacement only once complete, streaming WAV
// writing, and the quiet end of an open render left out.
#include "ToolTestSupport.h"
#include "tools/render/OutputFile.h"
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

using vesk::render::ReplacingFile;
using vesk::render::TailTrimmer;
using vesk::render::WavStream;
using vesk::test::ScratchFolder;

// Each target below must be refused twice, by ReplacingFile and by WavStream, and the closing
// checks prove that neither refusal created, removed or changed anything: the folder and its file
// survive, and the scratch folder holds only what the test made.
TEST (RenderOutput, RefusesWhatCannotBecomeARegularFileAndLeavesItAlone)
{
    ScratchFolder scratch;
    const auto folder = scratch / "folder";
    ASSERT_TRUE (folder.createDirectory());
    scratch.write ("folder/inside.txt", "kept");
    const auto dangling = scratch / "dangling.wav";
    // The link points into a folder that does not exist, so it dangles; it must be reported like
    // the missing folder, as "does not exist", and not be replaced by a regular file.
    ASSERT_EQ (
        ::symlink ((scratch / "nowhere/x.wav").getFullPathName().toRawUTF8(), dangling.getFullPathName().toRawUTF8()),
        0);

    // Each case pairs a target with a phrase its error message must contain.
    const struct
    {
        juce::File target;
        const char* reason;
    } cases[] = {
        { folder, "is a folder" },
        { juce::File ("/dev/null"), "is not a regular file" },
        { scratch / "missing/out.wav", "does not exist" },
        { dangling, "does not exist" },
        { juce::File ("/proc/vesk-render-test.wav"), "cannot create" },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.target.getFullPathName());
        // Construction alone runs the checks, so a refusal shows in error() before any stream is
        // opened.
        const ReplacingFile file (item.target);
        EXPECT_TRUE (file.error().contains (item.reason)) << file.error();
        // A message must be a single line, because the tool prints refusals as one line.
        EXPECT_FALSE (file.error().containsChar ('\n'));
        // WavStream is only required to report some error; its wording is not checked here.
        const WavStream wav (item.target, 48000.0);
        EXPECT_FALSE (wav.error().isEmpty());
    }
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ ((scratch / "folder/inside.txt").loadFileAsString(), "kept");
    // Exactly these two names must remain, so no temporary file was left behind by either kind of
    // object.
    EXPECT_EQ (scratch.entries(), (juce::StringArray { "dangling.wav", "folder" }));
}

// Writing goes to a hidden file, and the target changes only when putInPlace() is called;
// destroying the object without that call must discard what was written.
TEST (RenderOutput, ReplacesAFileOnlyWhenComplete)
{
    ScratchFolder scratch;
    const auto target = scratch.write ("out.wav", "old");
    {
        ReplacingFile file (target);
        ASSERT_TRUE (file.error().isEmpty()) << file.error();
        file.openStream()->writeText ("half", false, false, nullptr);
        // The stream is still open, yet the target still reads "old", so nothing has been written
        // to it directly.
        EXPECT_EQ (target.loadFileAsString(), "old");
    } // abandoned: the hidden file goes, the old file stays
    // Only out.wav is left, so the destructor removed the hidden file.
    EXPECT_EQ (scratch.entries(), (juce::StringArray { "out.wav" }));

    // Through a link the file it names is replaced, and the link stays.
    const auto link = scratch / "link.wav";
    ASSERT_EQ (::symlink ("out.wav", link.getFullPathName().toRawUTF8()), 0);
    ReplacingFile file (link);
    ASSERT_TRUE (file.error().isEmpty()) << file.error();
    // target() gives the file the link names, not the link itself.
    EXPECT_EQ (file.target(), target);
    file.openStream()->writeText ("new", false, false, nullptr);
    ASSERT_TRUE (file.putInPlace().wasOk());
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_TRUE (link.isSymbolicLink());
    // Two entries mean the hidden file was renamed into place and the link was not turned into a
    // regular file.
    EXPECT_EQ (scratch.entries(), (juce::StringArray { "link.wav", "out.wav" }));
}

// Seven blocks of 100 frames go in, but only 50 frames of each are written: frames 0 to 49 of
// blocks 0 to 5, then frames 50 to 99 of block 6, so 7 × 50 = 350 frames in all.
TEST (RenderOutput, WavStreamWritesFloatSamplesBlockByBlock)
{
    ScratchFolder scratch;
    const auto target = scratch / "tone.wav";
    juce::AudioBuffer<float> block (2, 100);
    {
        WavStream wav (target, 44100.0);
        ASSERT_TRUE (wav.error().isEmpty()) << wav.error();
        for (int b = 0; b < 7; ++b)
        {
            for (int i = 0; i < 100; ++i)
            {
                block.setSample (0, i, (float) (b * 100 + i) / 1024.0f);
                block.setSample (1, i, -1.0f / (float) (1 + b * 100 + i));
            }
            ASSERT_TRUE (wav.write (block, b == 6 ? 50 : 0, 50)); // the second half of the last block
        }
        // Until finish() the target does not exist, because samples are written under another
        // name.
        EXPECT_FALSE (target.exists());
        ASSERT_TRUE (wav.finish().wasOk());
    }
    const auto contents = vesk::test::readWav (target);
    ASSERT_TRUE (contents.has_value());
    EXPECT_EQ (contents->sampleRate, 44100.0);
    EXPECT_EQ (contents->bitsPerSample, 32u);
    EXPECT_TRUE (contents->isFloat);
    ASSERT_EQ (contents->audio.getNumChannels(), 2);
    ASSERT_EQ (contents->audio.getNumSamples(), 350);
    // Frame 49 of the file is frame 49 of block 0: (0 × 100 + 49) / 1024.
    EXPECT_EQ (contents->audio.getSample (0, 49), 49.0f / 1024.0f);
    EXPECT_EQ (contents->audio.getSample (1, 349), -1.0f / 700.0f); // sample 99 of block 6
    EXPECT_EQ (scratch.entries(), (juce::StringArray { "tone.wav" }));
}

namespace
{
// Records channel 0 only, so the recorded samples can be compared directly with each case's
// signal.
struct MemorySink : vesk::render::AudioSink
{
    bool write (const juce::AudioBuffer<float>& audio, int start, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
            samples.push_back (audio.getSample (0, start + i));
        return true;
    }
    std::vector<float> samples;
};
} // namespace

// Traced cases: in the first, the last sample at or above 0.5 is at index 4 (0.7), so 5 samples
// are kept. In the echo case, the gap of 5 quiet samples between indices 0 and 6 is shorter than
// the window, so the output runs through index 6, giving 7. A last event at 9 keeps samples 0 to 8
// even though they are quiet. An all-zero signal keeps nothing.
TEST (RenderOutput, OpenEndsStopOnceQuietAndLeaveTheQuietOut)
{
    // Blocks of 4 samples; levels at or above 0.5 count as sound; a quiet window of 6 samples.
    struct Case
    {
        const char* what;
        std::vector<float> signal;
        // Sample position of the last event; quiet samples before it are never trimmed.
        std::int64_t lastEvent;
        size_t expectedLength;
        // Whether the trimmer should report that it has ended before the signal runs out.
        bool ends;
    };
    const std::vector<float> echo { 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    const Case cases[] = {
        { "sound, then quiet", { 1, 1, 1, 0.9f, 0.7f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, 0, 5, true },
        { "an echo after a gap shorter than the window", echo, 0, 7, true },
        { "quiet up to the last event is kept",
          { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
          9,
          9,
          true },
        { "never quiet: everything", std::vector<float> (12, 1.0f), 0, 12, false },
        { "nothing at all", std::vector<float> (12, 0.0f), 0, 0, true },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.what);
        MemorySink sink;
        TailTrimmer trimmer (sink, item.lastEvent, 6, 4, 0.5f);
        // Channel 1 is the negation of channel 0, so the level test sees negative samples too.
        juce::AudioBuffer<float> block (2, 4);
        // Feeding stops as soon as the trimmer reports it has ended, as a render would stop.
        for (size_t start = 0; start < item.signal.size() && ! trimmer.hasEnded(); start += 4)
        {
            for (int i = 0; i < 4; ++i)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, item.signal[start + (size_t) i] * (c == 0 ? 1.0f : -1.0f));
            ASSERT_TRUE (trimmer.write (block, 4));
        }
        EXPECT_EQ (trimmer.hasEnded(), item.ends);
        // Lengths are checked only after finish(), so any samples the trimmer held back must be
        // written or dropped by then.
        ASSERT_TRUE (trimmer.finish());
        EXPECT_EQ (sink.samples.size(), item.expectedLength);
        EXPECT_EQ (trimmer.samplesWritten(), (std::int64_t) item.expectedLength);
        for (size_t i = 0; i < sink.samples.size(); ++i)
            EXPECT_EQ (sink.samples[i], item.signal[i]) << i;
    }
}
