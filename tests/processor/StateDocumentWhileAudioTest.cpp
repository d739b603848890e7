// State restores, saves and presets on the message side while another thread renders audio blocks.
#include "StateDocumentTestSupport.h"
#include "presets/FactoryBank.h"
#include "sources/SampleTestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace vesk::test;

// Renders 256-sample blocks with a note every 16 blocks until told to stop.
class AudioThread
{
public:
    // The thread starts in the initializer list. Members are built in declaration order, so
    // `processor`, `blocks`, `allFinite` and `stopping` all exist before `run` first reads them.
    // `thread` must stay the last member.
    explicit AudioThread (VeskAudioProcessor& processorToRun)
        : processor (processorToRun)
        , thread ([this] { run(); })
    {
    }

    // Joining here matters: destroying a joinable `std::thread` calls `std::terminate`. Joining
    // also keeps the thread from touching the processor after the test's scope ends.
    ~AudioThread() { stop(); }

    // Can be called more than once. After the first join, `joinable()` is false, so the
    // destructor's call only sets the flag again.
    void stop()
    {
        stopping.store (true);
        if (thread.joinable())
            thread.join();
    }

    /** Waits, without sleeping, until the audio thread has completed `count` more blocks. */
    void waitForBlocks (int count) const
    {
        // Counts from the blocks completed so far. For example, with 10 done and `count` 2, it
        // returns once block 12 has finished. It also returns early once stopping, so a waiter
        // never spins on a thread that has ended.
        const auto target = blocks.load() + count;
        while (blocks.load() < target && ! stopping.load())
            std::this_thread::yield();
    }

    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int n = 0; ! stopping.load(); ++n)
        {
            midi.clear();
            // A note starts every 16 blocks on a pitch that climbs through 48..71. At n = 32, for
            // example, the note is 48 + 2 = 50.
            if (n % 16 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (n / 16) % 24, (juce::uint8) 100), 0);
            // The note is released 12 blocks after it starts. Each cycle therefore covers both
            // held notes and release tails.
            if (n % 16 == 12)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            processor.processBlock (buffer, midi);
            // The flag only ever goes from true to false, so a single bad sample anywhere fails
            // the test.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        allFinite.store (false);
            // The count is stored only after the block is processed and checked. `waitForBlocks`
            // therefore counts finished blocks.
            blocks.store (n + 1);
        }
    }

    VeskAudioProcessor& processor;
    std::atomic<bool> stopping { false };
    std::thread thread;
};
} // namespace

TEST (StateDocumentWhileAudio, RestoresSavesAndPresetsWhileBlocksRender)
{
    ScratchFolder folder;
    // 9600 frames is 0.2 s at 48 kHz. It is imported into sample slot 2, which the final check
    // reads back by name.
    const auto wav = folder.write ("tone.wav", sineWav (9600, 261.6255653, 0.5f));

    // Three documents that differ in everything a restore touches.
    std::vector<juce::MemoryBlock> states;
    {
        VeskAudioProcessor full;
        full.applyPresetElement (*juce::parseXML (R"(<VESKPRESET presetName="Full">
            <P id="osc3On" v="1"/><P id="osc3Engine" v="2"/><T slot="1" table="Grit 2"/>
            <R slot="0" src="lfo1" dst="flt1Cutoff" depth="0.4"/><R slot="7" src="env2" dst="osc1Pitch" depth="0.1"/>
            </VESKPRESET>)"),
                                 {});
        // This reversed order is what the final check sees as `fxOrder[0] == 8`.
        full.parameterTree.state.setProperty ("fxOrder", "8,7,6,5,4,3,2,1,0", nullptr);
        full.engine.sampleStore.importFile (2, wav);
        juce::String error;
        full.engine.tuning.setLocal (testScale, "third.scl", testKeyMap, "map.kbm", error);
        states.push_back (save (full));

        // The second document is the first one with its version attribute and tuning element
        // removed, so restoring it goes through the older path.
        auto old = unwrap (save (full));
        old->removeAttribute ("stateVersion"); // legacy flags, tables rebuilt
        old->deleteAllChildElementsWithTagName ("TUNING");
        states.push_back (wrap (*old));

        std::unique_ptr<VeskAudioProcessor> start (static_cast<VeskAudioProcessor*> (createPluginFilter()));
        states.push_back (save (*start));
    }
    const auto& bank = vesk::ui::FactoryBank::entries();
    // Each round picks `bank[round % 4]`, so four entries are needed.
    ASSERT_GE (bank.size(), 4u);

    std::unique_ptr<VeskAudioProcessor> processor (static_cast<VeskAudioProcessor*> (createPluginFilter()));
    processor->setPlayConfigDetails (0, 2, 48000.0, 256);
    processor->prepareToPlay (48000.0, 256);
    {
        AudioThread audio (*processor);
        // The 12 rounds cycle through the three documents four times. Each round mixes restores,
        // saves, preset loads and edits with rendering in between.
        for (int round = 0; round < 12; ++round)
        {
            SCOPED_TRACE (round);
            restore (*processor, states[(size_t) round % states.size()]);
            audio.waitForBlocks (2);
            const auto saved = save (*processor);
            EXPECT_NE (unwrap (saved), nullptr);
            processor->applyPresetElement (*bank[(size_t) round % 4].element, round % 2 == 0 ? "" : "pack.id");
            audio.waitForBlocks (2);
            processor->setOscTable (1 + round % 3, round % 2 == 0 ? "Grit 2" : "");
            // Uses a different route slot each round (`round % 48`).
            processor->setModRoute (round % 48, "lfo2", "osc2Pan", 0.1f, true);
            if (round % 4 == 3)
                processor->loadBlankInit();
            // Restoring the document saved at the start of the round replaces the preset, table,
            // route and blank init made since.
            restore (*processor, saved);
            audio.waitForBlocks (2);
        }
        restore (*processor, states[0]);
        audio.waitForBlocks (4);
        audio.stop();
        EXPECT_TRUE (audio.allFinite.load());
        // Each round waits three times for 2 blocks, and no wait returns early before `stop`. That
        // makes at least 72 blocks.
        EXPECT_GE (audio.blocks.load(), 12 * 6);
    }

    // With the audio stopped, the last document holds exactly.
    VeskAudioProcessor reference;
    // A processor that never rendered is the expected result of restoring the first document.
    restore (reference, states[0]);
    EXPECT_TRUE (sameState (*processor, reference));
    EXPECT_EQ (processor->engine.sampleStore.info (2).name, "tone.wav");
    EXPECT_TRUE (processor->engine.tuning.hasLocal());
    EXPECT_EQ (processor->engine.fxOrder[0].load(), 8);
    EXPECT_EQ (processor->engine.slotTables[0].load()->name, "Grit 2");
}
