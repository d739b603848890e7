// What the lens tests share: a processor rendering real notes into the scope ring and voice records, a lens
// ticked with a fixed frame step, and a way to write the audio thread's structures directly.
#pragma once

#include "support/ProcessorHarness.h"
#include "ui/pages/LensView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace vesk::test
{
constexpr float frameMs = 16.7f;
constexpr int frameSamples = 801; // 16.7 ms at 48 kHz

// The blank sound (one saw), no pitch drift, rendered as a host would, with a lens on the processor.
struct LensRig
{
    LensRig()
    {
        harness.processor->loadBlankInit();
        harness.setParameter ("drift", 0.0f);
    }

    void press (std::initializer_list<int> notes, float velocity = 0.8f)
    {
        for (auto note : notes)
            pending.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);
    }
    void release (std::initializer_list<int> notes)
    {
        for (auto note : notes)
            pending.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    }

    // One display frame of audio (two blocks), MIDI first.
    void renderFrame()
    {
        harness.render (400, pending);
        pending.clear();
        harness.render (frameSamples - 400);
    }

    // Renders and ticks `frames` frames; the result of the last tick.
    bool run (int frames)
    {
        bool moved = false;
        for (int i = 0; i < frames; ++i)
        {
            renderFrame();
            moved = lens.tick (frameMs);
        }
        return moved;
    }

    ProcessorHarness harness { 48000.0, 512 };
    ui::glass::LensView lens { *harness.processor };
    juce::MidiBuffer pending;
};

// Writes a whole ring of samples as if the audio thread had published `written` samples in total.
inline void publishRing (VeskAudioProcessor& processor, std::uint64_t written,
                         const std::function<float (int)>& sampleAt)
{
    auto& engine = processor.engine;
    for (std::uint64_t k = 0; k < 4096; ++k)
    {
        const auto age = (int) k; // k = 0 is the oldest sample
        engine.scopeRing[(size_t) ((written + k) % 4096)].store (sampleAt (age), std::memory_order_release);
    }
    engine.scopeClaimCount.store (written, std::memory_order_relaxed);
    engine.scopeWriteCount.store (written, std::memory_order_release);
}

inline std::function<float (int)> sine (double hz, float amplitude, double rate = 48000.0)
{
    return [=] (int k) { return amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * k / rate); };
}

struct FakeVoice
{
    int note;
    float level = 0.5f;
    bool active = true;
};

// Publishes one set of voice records as the engine does at the end of a block.
inline void publishVoices (VeskAudioProcessor& processor, const std::vector<FakeVoice>& voices)
{
    auto& frame = processor.engine.voiceDisplay.writeFrame();
    frame.voices = {};
    for (size_t i = 0; i < voices.size(); ++i)
    {
        auto& entry = frame.voices[i];
        entry.active = voices[i].active ? 1 : 0;
        entry.displayNote = (std::uint8_t) voices[i].note;
        entry.pitch = (float) voices[i].note;
        entry.level = voices[i].level;
    }
    processor.engine.voiceDisplay.publish();
}

// The band whose centre is nearest a frequency.
inline int bandNearest (const ui::glass::LensView& lens, double hz)
{
    int best = 0;
    for (int i = 1; i < ui::glass::LensView::bandCount; ++i)
        if (std::abs (std::log (lens.bandHz[(size_t) i] / hz)) < std::abs (std::log (lens.bandHz[(size_t) best] / hz)))
            best = i;
    return best;
}

inline int loudestBand (const ui::glass::LensView& lens)
{
    return (int) (std::max_element (lens.bands.begin(), lens.bands.end()) - lens.bands.begin());
}
} // namespace vesk::test
