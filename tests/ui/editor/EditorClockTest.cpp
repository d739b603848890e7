// The editor's frame clock on an injected clock with the real engine's voice records, the refresh timer's
// bookkeeping, the tooltip setting, and the audio thread beside an open, repainting editor.
#include "support/AllocationGuard.h"
#include "toolkit/SharedSettingsFile.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SwitchKey.h"
#include "ui/editor/EditorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using vesk::test::EditorRig;

// Renders one block with a single note-on (velocity 1) or note-off on channel 1 at sample 0.
void playNote (EditorRig& rig, int note, bool on)
{
    juce::MidiBuffer midi;
    midi.addEvent (on ? juce::MidiMessage::noteOn (1, note, 1.0f) : juce::MidiMessage::noteOff (1, note), 0);
    rig.harness.render (rig.harness.blockSize, midi);
}

TEST (EditorClock, DisplayCallbacksAreStampedThinnedAndTurnTheWindowWarm)
{
    EditorRig rig;
    auto& ed = rig.ed();
    rig.clock.setFrameSeconds (50.0);
    ed.displayFrame();
    EXPECT_DOUBLE_EQ (ed.watchdog.lastDisplayFrame, 50.0);
    EXPECT_DOUBLE_EQ (ed.pacing.lastFrame, 50.0);
    EXPECT_FALSE (ed.warmth.warm); // no voice yet: the first frame turns the window cold

    // Five milliseconds later the frame is thinned: the watchdog stamp moves, but pacing keeps
    // 50.0.
    rig.clock.setFrameSeconds (50.005);
    ed.displayFrame();
    EXPECT_DOUBLE_EQ (ed.watchdog.lastDisplayFrame, 50.005); // stamped though thinned
    EXPECT_DOUBLE_EQ (ed.pacing.lastFrame, 50.0);

    // The voice must sound before the next frame for the window and its knobs to turn warm.
    playNote (rig, 60, true);
    rig.clock.setFrameSeconds (50.02);
    ed.displayFrame();
    EXPECT_TRUE (ed.warmth.warm);
    EXPECT_TRUE (ed.glideKnob->warm);
    EXPECT_TRUE (ed.macroKnobs[3]->warm);

    // Released: the voice's tail ends, and 1.5 s after the last voice the window is cold again.
    playNote (rig, 60, false);
    auto seconds = 50.02;
    // Each step renders one block and advances 20 ms. The 5000-step cap, 100 s of clock time, ends
    // the loop even if the window never cools.
    for (int i = 0; i < 5000 && ed.warmth.warm; ++i)
    {
        rig.harness.render (rig.harness.blockSize);
        seconds += 0.02;
        rig.clock.setFrameSeconds (seconds);
        ed.displayFrame();
    }
    EXPECT_FALSE (ed.warmth.warm);
    EXPECT_GE (ed.warmth.quietMs, 1500.0f);
    EXPECT_FALSE (ed.outKnob->warm);
}

TEST (EditorClock, RefreshKeepsTheTitleAndLensCoverCurrent)
{
    EditorRig rig;
    auto& ed = rig.ed();
    ed.lensWindow->setCovered (true);
    rig.processor().parameterTree.state.setProperty ("patchName", "Init", nullptr);
    ed.frame.header.libraryKey.lit = true;
    // One refresh clears the lens cover and the library key's light, and takes the title from
    // patchName, with "Default sound" under "Init".
    ed.timerCallback();
    EXPECT_FALSE (ed.lensWindow->covered);
    EXPECT_FALSE (ed.frame.header.libraryKey.lit);
    EXPECT_EQ (ed.frame.header.title.name, "Init");
    EXPECT_EQ (ed.frame.header.title.subLine, "Default sound");
}

TEST (EditorClock, SillCaptionsFollowTheVoiceModeHoweverItChanges)
{
    EditorRig rig;
    auto& ed = rig.ed();
    auto& chord = *ed.chordGlideKey;
    const auto dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    struct Case
    {
        float mode, chordOn, clean;
        bool dimmed;
        juce::String chordCaption, cleanCaption;
    };
    // In these rows chord glide is dimmed only when it is on and the mode is not 0. Clean legato
    // reads On only with mode 1 and monoClean set.
    const Case cases[] = {
        { 0, 1, 0, false, "On" + dot + "Poly", "Off" },
        { 1, 1, 1, true, "Needs Poly", "On" + dot + "no clicks" },
        { 2, 0, 0, false, "Off" + dot + "Poly only", "Off" },
        { 2, 1, 0, true, "Needs Poly", "Off" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + c.chordCaption);
        // As host automation or a preset load would: straight to the parameters, then the refresh.
        rig.harness.setParameter ("voiceMode", c.mode);
        rig.harness.setParameter ("polyGlide", c.chordOn);
        rig.harness.setParameter ("monoClean", c.clean);
        ed.timerCallback();
        EXPECT_EQ (chord.dimmed, c.dimmed);
        EXPECT_EQ (chord.caption, c.chordCaption);
        EXPECT_EQ (ed.cleanLegatoKey->caption, c.cleanCaption);
    }
}

TEST (EditorClock, MacroKnobsFollowTheirNamesAndRoutes)
{
    EditorRig rig;
    auto& ed = rig.ed();
    auto& state = rig.processor().parameterTree.state;
    // With its routes and macro names removed, every macro starts unassigned.
    state.removeChild (state.getChildWithName ("MODROUTES"), nullptr);
    for (int i = 1; i <= 4; ++i)
        state.removeProperty ("macroName" + juce::String (i), nullptr);
    ed.refreshSillState();
    auto& knob = *ed.macroKnobs[0];
    EXPECT_TRUE (knob.dimmed);
    EXPECT_EQ (knob.spec.label, "Macro 1");
    EXPECT_EQ (knob.spec.format (0.5f).text(), "Not assigned");

    // One route from macro1 undims knob 0, gives it the macro row's name, and makes 0.5 read as
    // "50 %".
    rig.processor().setModRoute (0, "macro1", "flt1Cutoff", 0.0f, false);
    ed.refreshSillState();
    EXPECT_FALSE (knob.dimmed);
    EXPECT_TRUE (ed.macroRouted[0]);
    EXPECT_EQ (knob.spec.label, ed.frame.macroRow.macroName (0));
    EXPECT_NE (knob.spec.label, "Macro 1");
    EXPECT_EQ (knob.spec.format (0.5f).text(), "50 %");
    EXPECT_TRUE (ed.macroKnobs[1]->dimmed); // the others still drive nothing
}

TEST (EditorClock, TooltipsFollowTheSharedSetting)
{
    for (const bool show : { false, true })
    {
        SCOPED_TRACE (show);
        vesk::test::ToolkitHome home;
        {
            juce::SharedResourcePointer<tessel2::ui::detail::SharedSettingsFile> settings;
            // The setting is written before the harness and editor exist; the editor makes a
            // tooltip window only when it is true.
            tessel2::ui::detail::writeNow (settings->getUserSettings(), "showTooltips", show);
        }
        vesk::test::ProcessorHarness harness;
        VeskAudioProcessorEditor editor (*harness.processor);
        EXPECT_EQ (editor.tooltips.window() != nullptr, show);
    }
}

TEST (EditorClock, RenderingBesideARepaintingEditorAllocatesNothing)
{
    EditorRig rig;
    auto& ed = rig.ed();
    juce::MidiBuffer midi;
    // Space is reserved once, and clear() keeps it, so the buffer passed into processBlock is
    // already sized.
    midi.ensureSize (256);
    for (int block = 0; block < 64; ++block)
    {
        // Notes go in through the keyboard state every 16 blocks, outside the guard: 48, 52, 56
        // and 60.
        if (block % 16 == 0)
            rig.processor().keyboardState.noteOn (1, 48 + block / 4, 0.8f);
        // The editor paints and ticks on this thread before each block, so its work is interleaved
        // with rendering.
        juce::Image picture (juce::Image::ARGB, 1280, 860, true);
        {
            juce::Graphics g (picture);
            ed.paintEntireComponent (g, true);
        }
        ed.tickFrame (16.7f);
        midi.clear();
        // The guard spans only processBlock; it is made just before the call and checked just
        // after.
        vesk::test::AllocationGuard guard;
        rig.processor().processBlock (rig.harness.buffer, midi);
        ASSERT_TRUE (guard.clean()) << "block " << block;
    }
}

TEST (EditorClock, AudioThreadRunsWhileAudioAndEditorShareData)
{
    EditorRig rig;
    auto& ed = rig.ed();
    auto& processor = rig.processor();
    std::atomic<bool> stop { false };
    std::atomic<int> dirtyBlocks { 0 }, blocks { 0 };
    // The audio thread renders into its own two-channel buffer until stop is set, counting every
    // block and each block that allocated.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, rig.harness.blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (256);
            while (! stop.load())
            {
                midi.clear();
                vesk::test::AllocationGuard guard;
                processor.processBlock (buffer, midi);
                dirtyBlocks += guard.clean() ? 0 : 1;
                ++blocks;
            }
        });
    auto seconds = 100.0;
    // Frames go on until the audio thread has rendered a good number of blocks beside them.
    for (int frame = 0; frame < 300 || blocks.load() < 40; ++frame)
    {
        // A note goes on every 40 frames (60, 61, …) and all notes go off 20 frames later.
        if (frame % 40 == 0)
            processor.keyboardState.noteOn (1, 60 + frame / 40, 0.9f);
        if (frame % 40 == 20)
            processor.keyboardState.allNotesOff (1);
        seconds += 0.0167;
        rig.clock.setFrameSeconds (seconds);
        ed.displayFrame();
        if (frame % 30 == 0)
            ed.timerCallback();
        // The keyboard bridge's timer is pumped by hand on this thread, beside the frames.
        processor.keyboardBridge.timerCallback();
    }
    // The audio thread is stopped and joined before its counters are read.
    stop = true;
    audio.join();
    // A count above zero shows the audio thread actually ran, so the zero below means something.
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (dirtyBlocks.load(), 0);
}
} // namespace
