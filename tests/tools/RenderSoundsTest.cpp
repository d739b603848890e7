// The render tool's work in the test process: the library's sounds in a temporary home, open-ended
// lengths, the CPU governor's share of a render, and the restore path it shares with hosts.
#include "ToolTestSupport.h"
#include "presets/PresetStore.h"
#include "presets/TempHome.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/render/RenderTool.h"
#include "tools/render/Renderer.h"

#include <gtest/gtest.h>

#include <sstream>

using vesk::test::ScratchFolder;
using vesk::test::TempHome;

namespace
{
// exitCode stays -1 unless a run sets it; out and err are kept apart, unlike a spawned run.
struct ToolResult
{
    int exitCode = -1;
    juce::String out, err;
};

// Runs the tool's parser and runTool inside the test process. A parse failure returns exit code 2
// with the parser's message as err, the same code the tool uses for refusals.
ToolResult runInProcess (const juce::StringArray& arguments)
{
    const auto parsed = vesk::render::parseOptions (arguments);
    if (! parsed.options)
        return { 2, {}, parsed.error };
    std::ostringstream out, err;
    const auto code = vesk::render::runTool (*parsed.options, out, err);
    return { code, juce::String (out.str()), juce::String (err.str()) };
}

// A home with one pack of two sounds and one user sound.
struct LibraryHome
{
    // The pack file holds two sounds, and only Pack Lead sets flt1Cutoff (900). The user sound
    // "Mine" of type Keys is saved from a processor whose flt1Cutoff has the normalised value
    // 0.25, so each sound can be recognised by that one parameter after a load.
    LibraryHome()
    {
        TempHome::write (home.expansions().getChildFile ("pack.xml"),
                         vesk::test::packText ("test.pack", "Test Pack", "1.0",
                                               R"(<VESKPRESET presetName="Pack Lead" presetType="Lead">
                                                    <P id="flt1Cutoff" v="900"/></VESKPRESET>
                                                  <VESKPRESET presetName="Pack Pad" presetType="Pad"/>)"));
        VeskAudioProcessor processor;
        processor.parameterTree.getParameter ("flt1Cutoff")->setValueNotifyingHost (0.25f);
        EXPECT_TRUE (vesk::ui::PresetStore::save (processor, "Mine", "Keys").wasOk());
    }
    // Members are built before the constructor body runs, so the temporary home already exists
    // when the sounds are written into it.
    TempHome home;
};

// Takes the largest magnitude over every channel within the range start to start + length.
float largestOf (const juce::AudioBuffer<float>& audio, int start, int length)
{
    float largest = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        largest = std::max (largest, audio.getMagnitude (c, start, length));
    return largest;
}
} // namespace

// Each line is tab-separated: name, kind and type, and for pack sounds also the pack name. Every
// line needs at least three fields, and at least one must be a factory sound.
TEST (RenderSounds, ListsEverySoundOfTheLibraryWithItsKindAndType)
{
    LibraryHome library;
    const auto run = runInProcess ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto lines = vesk::test::linesOf (run.out);
    EXPECT_TRUE (lines.contains ("Mine\tuser\tKeys")) << run.out;
    EXPECT_TRUE (lines.contains ("Pack Lead\tpack\tLead\tTest Pack")) << run.out;
    EXPECT_TRUE (lines.contains ("Pack Pad\tpack\tPad\tTest Pack")) << run.out;
    int factory = 0;
    for (const auto& line : lines)
    {
        EXPECT_GE (juce::StringArray::fromTokens (line, "\t", "").size(), 3) << line;
        factory += line.contains ("\tfactory\t") ? 1 : 0;
    }
    EXPECT_GT (factory, 0);
    EXPECT_TRUE (run.out.contains ("Slow Pour\tfactory\t"));
}

// Each name is rendered for zero seconds with --save; loading the saved state back shows which
// sound reached the processor. Pack Lead is checked by its raw value, Mine by its normalised
// value, and Slow Pour only by loading.
TEST (RenderSounds, PresetNamesReachPackAndUserSounds)
{
    LibraryHome library;
    ScratchFolder scratch;
    for (const auto* name : { "Pack Lead", "Mine", "Slow Pour" })
    {
        SCOPED_TRACE (name);
        const auto saved = scratch / "saved.veskpreset";
        // The file is deleted before each run, so a file left by the previous name cannot make the
        // load pass.
        saved.deleteFile();
        const auto run = runInProcess ({ "--preset", name, "--seconds", "0", "--save", saved.getFullPathName(), "--out",
                                         (scratch / "out.wav").getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        VeskAudioProcessor check;
        ASSERT_TRUE (vesk::ui::PresetStore::load (check, saved).wasOk());
        if (juce::String (name) == "Pack Lead")
        {
            EXPECT_NEAR (check.parameterTree.getRawParameterValue ("flt1Cutoff")->load(), 900.0f, 0.01f);
        }
        if (juce::String (name) == "Mine")
        {
            EXPECT_NEAR (check.parameterTree.getParameter ("flt1Cutoff")->getValue(), 0.25f, 1.0e-6f);
        }
    }
    // An unknown name is a refusal (exit code 2) whose message points the user to --list-presets.
    const auto missing = runInProcess ({ "--preset", "Nobody", "--out", (scratch / "out.wav").getFullPathName() });
    EXPECT_EQ (missing.exitCode, 2);
    EXPECT_TRUE (missing.err.contains ("--list-presets")) << missing.err;
}

TEST (RenderSounds, OpenEndedRendersLastUntilTheSoundHasDiedAway)
{
    TempHome home;
    ScratchFolder scratch;
    // A MIDI file whose last event, a note-off, is at 0.75 s.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    // 0.75 × 960 = 720 ticks. At 960 ticks per quarter note and 1,000,000 µs per quarter note,
    // that is 0.75 s.
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 0.75 * 960.0);
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (960);
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 0.0); // one beat, 960 ticks, a second
    // Links the note-on to its note-off within the track.
    track.updateMatchedPairs();
    midiFile.addTrack (track);
    const auto midi = scratch / "song.mid";
    {
        juce::FileOutputStream stream (midi);
        ASSERT_TRUE (midiFile.writeTo (stream));
    }

    // The same note is given twice, once as a MIDI file and once as --notes with --hold. Neither
    // case passes --seconds, so the length is left open.
    const juce::StringArray cases[] = {
        { "--init", "--set", "env1Release=0.3", "--midi", midi.getFullPathName() },
        { "--init", "--set", "env1Release=0.3", "--notes", "60", "--hold", "0.75" },
    };
    for (const auto& arguments : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        auto withOut = arguments;
        withOut.addArray ({ "--offline", "--out", (scratch / "open.wav").getFullPathName() });
        const auto run = runInProcess (withOut);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        const auto contents = vesk::test::readWav (scratch / "open.wav");
        ASSERT_TRUE (contents.has_value());
        const auto& audio = contents->audio;
        const auto length = audio.getNumSamples();
        // The 0.3 s release follows the last event at 0.75 s; the file ends where the sound fell below
        // -100 dBFS, with nothing faded.
        EXPECT_GT (length, 36000 + 12000);
        EXPECT_LT (length, 36000 + 24000);
        // 480 samples (10 ms) after the last event the release is still loud, so it was not cut
        // off at the event.
        EXPECT_GT (largestOf (audio, 36000, 480), 0.1f);
        // The final sample is between 1e-5 and 1e-3: it is still sound, not trailing silence, yet
        // already small.
        EXPECT_GE (largestOf (audio, length - 1, 1), 1.0e-5f);
        EXPECT_LT (largestOf (audio, length - 1, 1), 1.0e-3f);
    }
}

TEST (RenderSounds, TheStartSoundEndsOnceItsTailHasDiedAway)
{
    TempHome home;
    ScratchFolder scratch;
    const auto out = scratch / "start.wav";
    // What scripts/run renders when there is no display.
    const auto run = runInProcess ({ "--notes", "48,55,60,64", "--velocity", "100", "--hold", "2.5", "--offline",
                                     "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The tool's messages must not include the "had not died away" warning.
    EXPECT_FALSE (run.err.contains ("had not died away")) << run.err;
    const auto contents = vesk::test::readWav (out);
    ASSERT_TRUE (contents.has_value());
    const auto& audio = contents->audio;
    EXPECT_GT (audio.getNumSamples(), (int) (2.5 * 48000));
    EXPECT_LT (largestOf (audio, audio.getNumSamples() - 1, 1), 1.0e-4f);
}

namespace
{
// Counts samples and throws the audio away.
struct DiscardingSink : vesk::render::AudioSink
{
    bool write (const juce::AudioBuffer<float>&, int, int numSamples) override
    {
        samples += numSamples;
        return true;
    }
    std::int64_t samples = 0;
};

// The clock is shared by both runs of the loop and is never reset; only the step between readings
// matters.
double slowClockNow = 0.0;
// Every reading 50 ms later than the one before: each block of 512 samples seems to take 50 ms.
double slowClock() noexcept
{
    slowClockNow += 0.05;
    return slowClockNow;
}
} // namespace

// With each 512-sample block appearing to take 50 ms, a real-time render must lower more than half
// of its blocks, while an offline render must lower none. Both must still produce all 100 blocks.
TEST (RenderSounds, CountsTheBlocksTheGovernorLowered)
{
    juce::MidiMessageSequence notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    for (const bool offline : { false, true })
    {
        SCOPED_TRACE (offline ? "offline" : "real time");
        // Built through createPluginFilter as a host would build it, then cast so the engine's
        // clock can be replaced.
        std::unique_ptr<VeskAudioProcessor> processor (static_cast<VeskAudioProcessor*> (createPluginFilter()));
        processor->engine.clockSeconds = slowClock;
        vesk::render::RenderPlan plan;
        plan.offline = offline;
        // 100 blocks of 512 samples.
        plan.length = 100 * 512;
        DiscardingSink sink;
        const auto report = vesk::render::render (*processor, notes, plan, sink);
        EXPECT_EQ (report.blocks, 100);
        EXPECT_EQ (sink.samples, 100 * 512);
        EXPECT_EQ (report.governedBlocks > 50, ! offline) << report.governedBlocks;
        EXPECT_EQ (report.governedBlocks == 0, offline) << report.governedBlocks;
    }
}

// The same documents the tool refuses as state files must be refused when a host restores them,
// and a shallow document must still restore.
TEST (RenderSounds, HostRestoresRefuseWhatTheToolRefuses)
{
    // Lays the text out as JUCE's copyXmlToBinary does: the magic number, then the byte count
    // including the terminating null, then the UTF-8 text and its null.
    const auto wrapped = [] (const juce::String& text)
    {
        juce::MemoryOutputStream bytes;
        bytes.writeInt (0x21324356);
        bytes.writeInt ((int) text.getNumBytesAsUTF8() + 1);
        bytes.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
        return bytes.getMemoryBlock();
    };
    const struct
    {
        juce::String text;
        bool restores;
    } cases[] = {
        { "<!DOCTYPE VESK><VESK stateVersion=\"4\"/>", false },
        { vesk::test::nestedDocument (100), false },
        { vesk::test::nestedDocument (200000), false },
        { "<VESK a=\"1\" a=\"2\"/>", false },
        { "<VESKBANK/>", false },
        { vesk::test::nestedDocument (3), true },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.text.substring (0, 40));
        VeskAudioProcessor processor;
        const auto block = wrapped (item.text);
        const auto result = processor.restoreState (block.getData(), (int) block.getSize());
        EXPECT_EQ (result.wasOk(), item.restores) << result.getErrorMessage();
        // Error messages must be a single line, as the tool requires.
        EXPECT_FALSE (result.getErrorMessage().containsChar ('\n'));
    }
}
