// Fuzz target "state", the plug-in state restore: any bytes, as a host's block and as document text in
// the framework's wrapper, must restore or change nothing, without a crash or a sanitizer report, and
// leave a state that saves and restores to itself.
#include "processor/StateXml.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/fuzz/FuzzTarget.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
using vesk::fuzz::check;

struct Instance
{
    juce::ScopedJuceInitialiser_GUI framework;
    VeskAudioProcessor processor;
    VeskAudioProcessor second;
    juce::MemoryBlock baseline; // the state every input starts from
};

Instance* instance = nullptr;

juce::MemoryBlock wrapped (const void* text, std::size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

void restore (VeskAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock save (VeskAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void checkState (VeskAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        check (std::isfinite (parameter->getValue()) && parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f,
               "parameter value within 0..1");
    for (auto& order : processor.engine.fxOrder)
        check (order.load() >= 0 && order.load() <= 8, "effect order within 0..8");
    // What was restored saves as a document that restores to the same parameter values.
    const auto block = save (processor);
    restore (instance->second, block);
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        const auto a = processor.parameterTree.getRawParameterValue (id)->load();
        const auto b = instance->second.parameterTree.getRawParameterValue (id)->load();
        check (std::abs (a - b) <= 4.0f * 1.2e-7f * std::max (std::abs (a), std::abs (b)),
               "saved state restores to the same values");
    }
}

juce::String seedDocument (const std::function<void (VeskAudioProcessor&)>& make)
{
    VeskAudioProcessor processor;
    make (processor);
    const auto block = save (processor);
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// The same document with at most three values per parameter list, so that mutations land on the
// routes, snapshots, samples and tuning rather than on the long list of values.
juce::String compactDocument (const juce::String& text)
{
    juce::String reason;
    const auto xml = vesk::statetext::parseDocument (text.toRawUTF8(), text.getNumBytesAsUTF8(), reason);
    const std::function<void (juce::XmlElement&)> thin = [&thin] (juce::XmlElement& element)
    {
        int kept = 0;
        for (auto* child = element.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();
            if (child->hasTagName ("PARAM") && ++kept > 3)
                element.removeChildElement (child, true);
            else
                thin (*child);
            child = next;
        }
    };
    thin (*xml);
    return xml->toString (juce::XmlElement::TextFormat().singleLine());
}

void writeSeeds (const juce::File& folder)
{
    folder.createDirectory();
    // A short embedded sample keeps the seed small.
    juce::AudioBuffer<float> audio (1, 64);
    for (int i = 0; i < 64; ++i)
        audio.setSample (0, i, 0.5f * (float) std::sin (0.2 * i));
    const auto wav = folder.getChildFile ("seed-audio.tmp");
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::FileOutputStream (wav), 48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, 64);
    }
    const std::pair<const char*, std::function<void (VeskAudioProcessor&)>> seeds[] = {
        { "defaults.xml", [] (VeskAudioProcessor&) {} },
        { "full.xml",
          [&] (VeskAudioProcessor& p)
          {
              p.setModRoute (0, "lfo1", "flt1Cutoff", 0.5f, true);
              p.setModRoute (47, "env2", "osc1Pitch", -0.2f, false, true);
              p.setOscTable (1, "Grit 2");
              p.parameterTree.state.setProperty ("fxOrder", "8,7,6,5,4,3,2,1,0", nullptr);
              p.parameterTree.state.setProperty ("macroName1", "A & <B>", nullptr);
              p.engine.sampleStore.importFile (0, wav);
              juce::String error;
              p.engine.tuning.setLocal ("t\n3\n350.0\n700.0\n2/1\n", "t.scl", "3\n0\n127\n60\n69\n440\n3\n0\n1\n2\n",
                                        "t.kbm", error);
          } },
    };
    for (const auto& [name, make] : seeds)
        folder.getChildFile (name).replaceWithText (seedDocument (make));
    folder.getChildFile ("compact.xml")
        .replaceWithText (compactDocument (folder.getChildFile ("full.xml").loadFileAsString()));
    auto old = seedDocument ([] (VeskAudioProcessor&) {}).replace ("stateVersion=\"4\"", "stateVersion=\"2\"");
    folder.getChildFile ("version2.xml").replaceWithText (old);
    folder.getChildFile ("linked.xml")
        .replaceWithText ("<VESK stateVersion=\"4\"><SAMPLES><SAMPLE slot=\"2\" name=\"n\" path=\"" +
                          wav.getFullPathName() + "\" root=\"60\" loopStart=\"0\" loopEnd=\"0\"/></SAMPLES></VESK>");
}

// What a restore may change, as comparable copies.
struct Fingerprint
{
    juce::ValueTree state, slotA, slotB;
    bool liveSlotIsA;
    juce::String samples, scale;

    explicit Fingerprint (VeskAudioProcessor& p)
        : state (p.parameterTree.copyState())
        , slotA (p.slotA.createCopy())
        , slotB (p.slotB.createCopy())
        , liveSlotIsA (p.liveSlotIsA)
        , samples (p.engine.sampleStore.info (0).name + "|" + p.engine.sampleStore.info (1).name + "|" +
                   p.engine.sampleStore.info (2).name)
        , scale (p.engine.tuning.local().sclText)
    {
    }

    bool operator== (const Fingerprint& o) const
    {
        return state.isEquivalentTo (o.state) && slotA.isEquivalentTo (o.slotA) && slotB.isEquivalentTo (o.slotB) &&
               liveSlotIsA == o.liveSlotIsA && samples == o.samples && scale == o.scale;
    }
};

// Restores one block on top of the baseline state and checks what it left. A restore that takes the
// document always sets the effect order, so a marker in it tells a refused block, which must change
// nothing; the costly checks and the return to the baseline run only after a taken one. (The
// framework keeps a parameter whose restored value is within a float rounding of its current one, so
// the baseline is only nearly restored after a taken block: refusals compare with the state before.)
void restoreAndCheck (const juce::MemoryBlock& block)
{
    auto& processor = instance->processor;
    const Fingerprint before (processor);
    processor.engine.fxOrder[0].store (-1);
    restore (processor, block);
    if (processor.engine.fxOrder[0].load() == -1)
    {
        check (Fingerprint (processor) == before, "refused block changed nothing");
        processor.syncFxOrderFromState();
        return;
    }
    checkState (processor);
    restore (processor, instance->baseline);
}

void initialise()
{
    instance = new Instance();
    // The baseline as a restore leaves it, so that saving it again gives the same bytes.
    restore (instance->processor, save (instance->processor));
    instance->baseline = save (instance->processor);
    restore (instance->processor, instance->baseline);
    check (save (instance->processor) == instance->baseline, "baseline saves as itself");
}

void run (const std::uint8_t* data, std::size_t size)
{
    // Every input starts from the baseline state, so a finding replays from its input alone.
    restoreAndCheck (juce::MemoryBlock (data, size));
    restoreAndCheck (wrapped (data, size));
}
} // namespace

namespace vesk::fuzz
{
extern const Target stateTarget { "state", initialise, run, writeSeeds };
} // namespace vesk::fuzz
