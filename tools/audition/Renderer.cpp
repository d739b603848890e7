// The audition's renderer: one offline instrument that plays a preset from a cleared state.
#include "tools/audition/Renderer.h"
#include "processor/VeskAudioProcessor.h"

#include <algorithm>
#include <cmath>

namespace vesk::audition
{
// The cast takes createPluginFilter to return this plug-in's processor, which gets no inputs and
// two outputs and is prepared once at 48 kHz with 512-sample blocks.
Renderer::Renderer()
    : processor (static_cast<VeskAudioProcessor*> (createPluginFilter()))
{
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->setNonRealtime (true);
    processor->prepareToPlay (sampleRate, blockSize);
}

Renderer::~Renderer() = default;

juce::AudioBuffer<float> Renderer::render (const juce::XmlElement& preset, const Phrase& phrase, const Take& take)
{
    auto& p = *processor;
    // The preset comes first so that the dry switches, live settings and macros below override its
    // values.
    p.applyPresetElement (preset, {});
    if (take.isDry)
        for (const auto* effect : { "fxEqOn", "fxCmpOn", "fxSatOn", "fxChoOn", "fxPhsOn", "fxFlgOn", "fxDlyOn",
                                    "fxRevOn", "fxUtlOn", "clipOn", "softClipOn" })
            if (auto* parameter = p.parameterTree.getParameter (effect))
                parameter->setValueNotifyingHost (0.0f);
    // A live take renders at real-time settings with the governor off; other takes render as a
    // bounce.
    p.setNonRealtime (! take.isLive);
    if (take.isLive)
        if (auto* governor = p.parameterTree.getParameter ("governorOn"))
            governor->setValueNotifyingHost (0.0f);
    for (int n = 0; n < 4; ++n)
        if (auto* macro = p.parameterTree.getParameter ("macro" + juce::String (n + 1)))
            macro->setValueNotifyingHost (macro->convertTo0to1 (take.macros[(size_t) n]));

    // Every take starts from the silent state of a new instrument, so what was rendered before (on this
    // renderer or on another thread's) never shows in the result.
    p.resetSoundState();

    // 0.9 s gives 43200 samples: 84 full blocks and a last block of 192.
    const auto total = (int) std::lround (phrase.seconds * sampleRate);
    juce::AudioBuffer<float> output (2, total);
    output.clear();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int next = 0;
    for (int start = 0; start < total; start += blockSize)
    {
        const auto length = std::min (blockSize, total - start);
        midi.clear();
        // Events are sorted by time, so one cursor over the whole render places each event once,
        // at its offset within the block it falls in.
        while (next < phrase.events.getNumEvents())
        {
            const auto& message = phrase.events.getEventPointer (next)->message;
            const auto position = (int) std::lround (message.getTimeStamp() * sampleRate);
            if (position >= start + length)
                break;
            midi.addEvent (message, std::max (0, position - start));
            ++next;
        }
        // Shrinks only for the last, short block and reuses the allocation.
        block.setSize (2, length, false, false, true);
        p.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, length);
    }
    return output;
}

} // namespace vesk::audition
