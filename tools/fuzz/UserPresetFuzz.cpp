// Fuzz target "userpreset", user preset files: the bytes as a ".veskpreset" file in a throw-away home,
// loaded as the library view loads it and read as the sound list reads it.
#include "presets/Catalog.h"
#include "presets/Library.h"
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/fuzz/FuzzTarget.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
using vesk::fuzz::check;

struct Instance
{
    juce::ScopedJuceInitialiser_GUI framework;
    VeskAudioProcessor processor;
    juce::MemoryBlock baseline;
    vesk::ui::library::Catalog catalog;
    juce::File file;
};

Instance* instance = nullptr;

void initialise()
{
    instance = new Instance();
    instance->processor.getStateInformation (instance->baseline);
    instance->file = vesk::ui::PresetStore::directory().getChildFile ("Fuzzed.veskpreset");
}

void run (const std::uint8_t* data, std::size_t size)
{
    auto& processor = instance->processor;
    // Written through a stream: replacing a file with no bytes would delete it.
    instance->file.deleteFile();
    {
        juce::FileOutputStream out (instance->file);
        check (out.openedOk() && out.write (data, size), "the preset file is written");
    }
    vesk::ui::PresetStore::load (processor, instance->file);
    for (auto* parameter : processor.getParameters())
        check (std::isfinite (parameter->getValue()) && parameter->getValue() >= 0.0f && parameter->getValue() <= 1.0f,
               "parameter value within 0..1");

    vesk::ui::library::Library library;
    library.rebuild (instance->catalog, { { "Fuzzed", {}, nullptr, nullptr, instance->file, std::nullopt } });
    check (library.sounds.size() == 2 && library.sounds[1].kind == vesk::ui::library::Sound::userKind,
           "the file lists as one user sound");
    processor.setStateInformation (instance->baseline.getData(), (int) instance->baseline.getSize());
}

void writeSeeds (const juce::File& folder)
{
    VeskAudioProcessor processor;
    processor.setModRoute (0, "lfo1", "flt1Cutoff", 0.5f, true);
    processor.parameterTree.state.setProperty ("macroName1", "A & <B>", nullptr);
    const auto document = vesk::ui::PresetStore::presetDocument (processor, "Seed", "Pad");
    // The file as a save writes it, and the same document on one line with only a few parameters.
    folder.getChildFile ("saved.veskpreset").replaceWithText (document->toString());
    auto* parameters = document->getChildByName ("PARAMETERS");
    for (int kept = 0, i = 0; parameters != nullptr && i < parameters->getNumChildElements();)
    {
        auto* child = parameters->getChildElement (i);
        if (child->hasTagName ("PARAM") && ++kept > 3)
            parameters->removeChildElement (child, true);
        else
            ++i;
    }
    folder.getChildFile ("compact.veskpreset")
        .replaceWithText (document->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}
} // namespace

namespace vesk::fuzz
{
extern const Target userPresetTarget { "userpreset", initialise, run, writeSeeds };
} // namespace vesk::fuzz
