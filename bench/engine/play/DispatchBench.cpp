// Benchmark of the event path without rendering: the block's event list built by the arpeggiator's
// pass-through, then every event dispatched to the voice manager, for a dense block of MIDI.
#include "processor/VeskAudioProcessor.h"
#include "support/BenchCounters.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace
{
// One event every four samples: note-ons and their releases (a third of them on MPE member channels),
// sustain toggles, bends, pressure and slide.
juce::MidiBuffer denseBlock (int blockSize, unsigned seed)
{
    std::mt19937 random (seed);
    juce::MidiBuffer midi;
    std::array<bool, 128> down {};
    for (int t = 0; t < blockSize; t += 4)
    {
        const auto channel = random() % 3 == 0 ? 2 + (int) (random() % 15) : 1;
        const auto note = 36 + (int) (random() % 48);
        switch (random() % 8)
        {
        case 0:
        case 1:
        case 2:
            if (down[(size_t) note])
                midi.addEvent (juce::MidiMessage::noteOff (channel, note, (juce::uint8) 40), t);
            else
                midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (20 + random() % 100)), t);
            down[(size_t) note] = ! down[(size_t) note];
            break;
        case 3:
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, random() % 2 == 0 ? 0 : 127), t);
            break;
        case 4:
            midi.addEvent (juce::MidiMessage::pitchWheel (channel, (int) (random() % 16384)), t);
            break;
        case 5:
            midi.addEvent (juce::MidiMessage::channelPressureChange (channel, (int) (random() % 128)), t);
            break;
        case 6:
            midi.addEvent (juce::MidiMessage::aftertouchChange (channel, note, (int) (random() % 128)), t);
            break;
        default:
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 74, (int) (random() % 128)), t);
            break;
        }
    }
    return midi;
}

void dispatchDenseBlock (benchmark::State& state, bool chordGlide)
{
    const auto blockSize = (int) state.range (0);
    juce::ScopedJuceInitialiser_GUI framework;
    auto processor = std::make_unique<VeskAudioProcessor>();
    processor->loadBlankInit();
    processor->prepareToPlay (48000.0, blockSize);
    auto& engine = processor->engine;
    auto& manager = engine.voiceManager;

    vesk::Voice::Snapshot snapshot;
    engine.fillVoiceSnapshot (snapshot);
    vesk::VoiceManager::Globals globals;
    engine.fillGlobals (globals);
    globals.mpeMode = 1;
    globals.glideLegato = false;
    globals.polyGlide = chordGlide;

    // Eight different blocks, cycled, so the pattern of starts and steals keeps changing.
    std::vector<juce::MidiBuffer> blocks;
    for (unsigned b = 0; b < 8; ++b)
        blocks.push_back (denseBlock (blockSize, 17 + b));
    const vesk::Arp::Settings passThrough;

    std::int64_t events = 0;
    int block = 0;
    for (auto _ : state)
    {
        // Settings that change every block, as automation would.
        globals.polyMax = 8 + block % 9;
        globals.glideTime = 0.02f + 0.01f * (float) (block % 4);
        const auto& midi = blocks[(size_t) (block++ % 8)];

        engine.arp.run (midi, blockSize, 120.0, passThrough);
        int cursor = 0;
        for (const auto event : engine.arp.events)
        {
            if (event.samplePosition > cursor)
            {
                // Where the engine would render, only the chord commit and the clock remain.
                if (manager.gathering)
                    manager.commitChord (snapshot);
                manager.clock += (std::uint64_t) (event.samplePosition - cursor);
                cursor = event.samplePosition;
            }
            manager.dispatch (event, globals, snapshot);
            ++events;
        }
        if (manager.gathering)
            manager.commitChord (snapshot);
        manager.clock += (std::uint64_t) (blockSize - cursor);
        benchmark::DoNotOptimize (manager.noteCounter);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns/sample"] = vesk::bench::timePer ((double) state.iterations() * blockSize);
    state.counters["ns/event"] = vesk::bench::timePer ((double) events);
}

void dispatchPoly (benchmark::State& state) { dispatchDenseBlock (state, false); }
void dispatchChordGlide (benchmark::State& state) { dispatchDenseBlock (state, true); }
} // namespace

BENCHMARK (dispatchPoly)->Arg (64)->Arg (512);
BENCHMARK (dispatchChordGlide)->Arg (64)->Arg (512);
