// The engine's block frame: readiness, block counters, chunking, the chaos walk and wavetable slots.
#include "engine/VeskEngine.h"
#include "processor/VeskAudioProcessor.h"
#include "support/AllocationGuard.h"
#include "support/FakeMtsMaster.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace
{
// Bound to its processor's tree but not prepared until a test calls prepare.
struct BoundEngine
{
    VeskAudioProcessor processor; // owns the parameter tree the engine is bound to
    vesk::VeskEngine& engine = processor.engine;
    juce::AudioBuffer<float> buffer { 2, 4096 };
    juce::MidiBuffer midi;

    // Resizes inside the 4096-sample storage without reallocating (the last setSize argument), and
    // always passes 120 BPM.
    void run (int n, bool offline = false)
    {
        buffer.setSize (2, n, false, false, true);
        engine.process (buffer, midi, 120.0, offline);
    }
};
} // namespace

TEST (EngineFrame, SilentAndUncountedUntilReady)
{
    vesk::VeskEngine unbound;
    unbound.prepare (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.applyGain (0.0f);
    // A lone nonzero sample that must be cleared, showing the unbound engine writes silence rather
    // than leaving the input.
    buffer.setSample (0, 3, 1.0f);
    unbound.process (buffer, {}, 120.0, false);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (unbound.blocksStarted.load(), 0u);

    // Bound but never prepared: a block is still not counted.
    BoundEngine bound; // bound but not prepared
    bound.run (64);
    EXPECT_EQ (bound.engine.blocksStarted.load(), 0u);

    bound.engine.prepare (48000.0, 512);
    // Prepared and bound but given one channel: the block is silenced and neither counter moves,
    // so stereo is required.
    juce::AudioBuffer<float> mono (1, 64);
    mono.setSample (0, 0, 1.0f);
    bound.engine.process (mono, {}, 120.0, false);
    EXPECT_EQ (mono.getSample (0, 0), 0.0f);
    EXPECT_EQ (bound.engine.blocksStarted.load(), 0u);
    EXPECT_EQ (bound.engine.blocksCompleted.load(), 0u);
}

TEST (EngineFrame, CountsEveryProcessedBlockIncludingEmptyOnes)
{
    BoundEngine e;
    e.engine.prepare (48000.0, 512);
    for (int n : { 512, 0, 33, 1 })
        e.run (n);
    EXPECT_EQ (e.engine.blocksStarted.load(), 4u);
    EXPECT_EQ (e.engine.blocksCompleted.load(), 4u);
    // Blocks of 512, 0, 33 and 1 give 546 samples. The empty block still counts as started and
    // completed.
    EXPECT_EQ (e.engine.samplePosition, 546u);
}

TEST (EngineFrame, BindsEveryParameterButTheOutputGain)
{
    VeskAudioProcessor processor;
    auto& engine = processor.engine;
    EXPECT_TRUE (engine.bound);
    const auto ids = engine.parameters.ids();
    // The engine holds 380 bound ids, and each one points at the tree's own stored value, not a
    // copy.
    EXPECT_EQ (ids.size(), 380);
    EXPECT_FALSE (ids.contains ("outGain"));
    for (const auto& id : ids)
    {
        SCOPED_TRACE (id);
        EXPECT_NE (engine.parameters.find (id), nullptr);
        EXPECT_EQ (engine.parameters.find (id), processor.parameterTree.getRawParameterValue (id));
    }
    // Every parameter of the layout but "outGain" is bound.
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_EQ (ids.contains (id), id != "outGain") << id;
    }

    auto* value = engine.parameters.find ("osc2WtPos");
    processor.parameterTree.getParameter ("osc2WtPos")->setValueNotifyingHost (0.25f);
    // Because the pointer is shared, a host-side change is visible through it at once.
    EXPECT_FLOAT_EQ (value->load(), 0.25f);
}

TEST (EngineFrame, EffectsRunInChunksOfThePreparedBlockSize)
{
    std::vector<std::pair<int, int>> chunks;
    vesk::forEachChunk (1500, 512, [&] (int start, int length) { chunks.emplace_back (start, length); });
    // 1500 samples in chunks of 512 gives two full chunks and a 476-sample remainder starting at
    // 1024.
    EXPECT_EQ (chunks, (std::vector<std::pair<int, int>> { { 0, 512 }, { 512, 512 }, { 1024, 476 } }));

    chunks.clear();
    vesk::forEachChunk (0, 512, [&] (int start, int length) { chunks.emplace_back (start, length); });
    EXPECT_TRUE (chunks.empty());
    // A chunk size of 0 still covers a length of 3, in three calls.
    vesk::forEachChunk (3, 0, [&] (int start, int length) { chunks.emplace_back (start, length); });
    EXPECT_EQ (chunks.size(), 3u);
}

TEST (EngineFrame, ChaosWalkStartsTowardsItsFixedTargetThenDrawsEveryTwoSeconds)
{
    BoundEngine e;
    auto& engine = e.engine;
    engine.prepare (48000.0, 512);
    EXPECT_EQ (engine.chaosState, 0x1BB1F79DA4D5A6FAull);
    EXPECT_EQ (engine.chaosTarget, 0.8466707f);

    // After construction the countdown is 0, so the first block draws a target at once.
    engine.advanceChaos (512);
    // 96000 samples is two seconds at the prepared 48000.
    EXPECT_EQ (engine.chaosCountdown, 96000);
    // Rebuilds the draw by hand: the state is stepped by a fixed increment and mixed by two
    // xor-shift-multiply rounds. The top 24 bits are then scaled by 2^-24 into [0, 1) and mapped
    // to [-1, 1).
    auto state = 0x1BB1F79DA4D5A6FAull + 0x9E3779B97F4A7C15ull;
    auto z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    const auto firstTarget = 2.0f * ((float) (z >> 40) * 5.9604645e-8f) - 1.0f;
    EXPECT_EQ (engine.chaosTarget, firstTarget);
    EXPECT_GE (firstTarget, -1.0f);
    EXPECT_LT (firstTarget, 1.0f);
    // The first block moves the value 8·512/(96000+512), about 4.2 percent, of the way to the new
    // target.
    EXPECT_FLOAT_EQ (engine.chaosValue, firstTarget * std::min (1.0f, 8.0f * 512.0f / (96000.0f + 512.0f)));

    // The value reaches the target fully once fewer than seven blocks remain before the next draw.
    int blocks = 1;
    // Advances until at most six blocks (3072 samples) remain; one more block must then land
    // exactly on the target.
    while (engine.chaosCountdown > 512 * 6)
    {
        engine.advanceChaos (512);
        ++blocks;
    }
    engine.advanceChaos (512);
    ++blocks;
    EXPECT_EQ (engine.chaosValue, firstTarget);
    while (engine.chaosTarget == firstTarget)
    {
        engine.advanceChaos (512);
        ++blocks;
    }
    // 96000/512 is 187 in integer division, plus the first block and the one that draws again,
    // giving 189.
    EXPECT_EQ (blocks, 96000 / 512 + 2); // a new target every two seconds plus part of a block

    // A second prepare restarts the walk towards the fixed target but keeps the countdown.
    const auto countdown = engine.chaosCountdown;
    // Restarting with the same rate resets the value to 0 but leaves the countdown where it was.
    engine.prepare (48000.0, 512);
    EXPECT_EQ (engine.chaosCountdown, countdown);
    EXPECT_EQ (engine.chaosValue, 0.0f);
}

TEST (EngineFrame, SlotTablesIgnoreBadSlotsAndShareTheFallback)
{
    VeskAudioProcessor processor;
    auto& engine = processor.engine;
    const auto* before = engine.slotTables[0].load();
    // Slot numbers are one-based: slot 1 writes slotTables[0], and slots 0 and 4 are ignored.
    engine.setSlotTable (0, "Init Saw");
    engine.setSlotTable (4, "Init Saw");
    EXPECT_EQ (engine.slotTables[0].load(), before);

    engine.setSlotTable (1, "");
    engine.setSlotTable (2, "No Such Table");
    ASSERT_NE (engine.slotTables[0].load(), nullptr);
    // An empty name and an unknown name both give the same one-frame Init Saw fallback object.
    EXPECT_EQ (engine.slotTables[0].load(), engine.slotTables[1].load());
    EXPECT_EQ (engine.slotTables[0].load(), engine.fallbackTable.get());
    EXPECT_EQ (engine.fallbackTable->name, "Init Saw");
    EXPECT_EQ (engine.fallbackTable->frameCount, 1);
}

TEST (EngineFrame, PreparesOnceAndKeepsItsTablesAcrossPrepares)
{
    BoundEngine e;
    e.engine.prepare (48000.0, 512);
    const auto* saw = e.engine.initSaw.levels[0].data();
    const auto* sine = e.engine.analogTables.sine.levels[0].data();
    // A new rate and block size reuse the table storage, as the unchanged data pointers show, but
    // reset the sample position and resize the effects to 128.
    e.engine.prepare (96000.0, 128);
    EXPECT_EQ (e.engine.initSaw.levels[0].data(), saw);
    EXPECT_EQ (e.engine.analogTables.sine.levels[0].data(), sine);
    EXPECT_EQ (e.engine.analogTables.triangle.name, "Tri");
    EXPECT_EQ (e.engine.fx.getMaximumBlockSize(), 128);
    EXPECT_EQ (e.engine.samplePosition, 0u);
}

TEST (EngineFrame, EnginesBuiltOnSeveralThreadsShareOneSetOfTables)
{
    // Engines made at the same time on different threads read one set, built once; the default table of an
    // oscillator is the analog model's saw, the Init Saw.
    std::array<const vesk::AnalogTables*, 4> seen {};
    // Each thread writes only its own element of seen, and all threads are joined before it is
    // read.
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back (
            [&seen, t]
            {
                vesk::VeskEngine engine;
                seen[t] = &engine.analogTables;
            });
    for (auto& thread : threads)
        thread.join();
    for (const auto* tables : seen)
        EXPECT_EQ (tables, &vesk::AnalogTables::shared());

    vesk::VeskEngine engine;
    // The default table is the shared saw itself, and it matches a freshly created Init Saw level
    // for level.
    EXPECT_EQ (&engine.initSaw, &vesk::AnalogTables::shared().saw);
    const auto reference = vesk::Wavetable::createInitSaw();
    ASSERT_EQ (engine.initSaw.levels.size(), reference.levels.size());
    for (size_t level = 0; level < reference.levels.size(); ++level)
        EXPECT_EQ (engine.initSaw.levels[level], reference.levels[level]);
    EXPECT_EQ (engine.initSaw.name, "Init Saw");
}

TEST (EngineFrame, AnalogTriangleFollowsItsSeries)
{
    vesk::AnalogTables tables;
    tables.build();
    // If a quarter of the frame is index 512, the frame is 2048 samples long. The triangle gets a
    // looser tolerance than the sine because its series is band-limited.
    const auto& frame = tables.triangle.levels[0];
    // The band-limited triangle peaks near +1 a quarter in and -1 three quarters in.
    EXPECT_NEAR (frame[512], 1.0f, 0.002f);
    EXPECT_NEAR (frame[1536], -1.0f, 0.002f);
    EXPECT_NEAR (frame[0], 0.0f, 1.0e-6f);
    EXPECT_NEAR (tables.sine.levels[0][512], 1.0f, 1.0e-6f);
}

TEST (EngineFrame, ProcessNeitherAllocatesNorFrees)
{
    BoundEngine e;
    e.engine.prepare (48000.0, 512);
    // Thirty held notes and a bend keep voices busy. The MIDI buffer is never cleared, so every
    // later block replays these events.
    for (int note = 40; note < 70; ++note)
        e.midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), note * 3);
    e.midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 100);
    // The warm-up block runs outside the guard, so only the ten later blocks are checked.
    e.run (512);

    vesk::test::AllocationGuard guard;
    for (int b = 0; b < 10; ++b)
        e.run (b % 2 == 0 ? 512 : 1500);
    EXPECT_TRUE (guard.clean()) << guard.allocations() << " allocations";
}

TEST (EngineFrame, FactoryTablesAreBuiltOncePerNameAndDcFlag)
{
    VeskAudioProcessor processor;
    auto& engine = processor.engine;
    // Measured after construction, since the cache may already hold entries.
    const auto cached = engine.tableCache.size();

    engine.setSlotTable (2, "PWM Sweep");
    const auto* first = engine.slotTables[1].load();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->name, "PWM Sweep");
    EXPECT_TRUE (first->dcRemoved);
    engine.setSlotTable (2, "PWM Sweep");
    engine.setSlotTable (3, "PWM Sweep");
    // Setting the same name again, or in another slot, reuses the one cached build.
    EXPECT_EQ (engine.tableCache.size(), cached + 1);
    EXPECT_EQ (engine.slotTables[2].load(), first);

    // Older sounds keep the offset: a second copy, built without removing it.
    engine.engine10Legacy = true;
    // The legacy flag selects a second cache entry that keeps the offset.
    engine.setSlotTable (2, "PWM Sweep");
    EXPECT_EQ (engine.tableCache.size(), cached + 2);
    EXPECT_FALSE (engine.slotTables[1].load()->dcRemoved);

    // Tables of other names never have the offset removed.
    engine.engine10Legacy = false;
    engine.setSlotTable (1, "Grit 2");
    EXPECT_FALSE (engine.slotTables[0].load()->dcRemoved);
}

TEST (EngineFrame, EmptyTablePropertyMeansTheDefaultSawOnEveryPath)
{
    VeskAudioProcessor processor;
    processor.loadBlankInit();
    const auto* afterReset = processor.engine.slotTables[0].load();
    ASSERT_NE (afterReset, nullptr);
    EXPECT_EQ (afterReset->frameCount, 1);
    EXPECT_EQ (afterReset->name, "Init Saw");

    // Slot 1 is slotTables[0]; an empty name keeps the very table object already there.
    processor.setOscTable (1, "");
    EXPECT_EQ (processor.engine.slotTables[0].load(), afterReset);

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    VeskAudioProcessor restored;
    // Slot 1 is set to a different table before restoring, so the restored state must overwrite it
    // with the saw.
    restored.setOscTable (1, "Grit 2");
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.engine.slotTables[0].load()->frameCount, 1);
    EXPECT_EQ (restored.engine.slotTables[0].load()->levels[0], afterReset->levels[0]);
}

// The engine is scoped inside braces so its destruction can be checked against the fake master's
// client count.
TEST (EngineFrame, RegistersOneTuningClientPerEngine)
{
    vesk::test::FakeMaster master (VESK_FAKE_MTS_LIBRARY);
    {
        BoundEngine e;
        e.engine.tuning.registerMtsClient (juce::File (VESK_FAKE_MTS_LIBRARY));
        e.engine.prepare (48000.0, 512);
        e.engine.prepare (44100.0, 256);
        // Two prepares at different rates still leave a single registration.
        EXPECT_EQ (master.clientCount(), 1);
    }
    EXPECT_EQ (master.clientCount(), 0); // the tuning deregisters with the engine
}
