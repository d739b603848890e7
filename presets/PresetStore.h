// The user's own preset files (".veskpreset"): each holds a whole plug-in state document.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class VeskAudioProcessor;

namespace vesk::ui
{
class PresetStore
{
public:
    static constexpr const char* fileExtension = ".veskpreset";

    /** Applies a user preset file as the whole plug-in state, then names the patch after the file.
        A file that does not parse, or whose root is not "VESK", changes nothing. */
    static void load (VeskAudioProcessor& processor, const juce::File& file);

    /** The document a user preset file holds for the processor's current state: the state document with
        "patchPack" removed and "presetName", "presetTag" (and "presetType" for a sound type) added. */
    static std::unique_ptr<juce::XmlElement> presetDocument (VeskAudioProcessor& processor, const juce::String& name,
                                                             const juce::String& type);
};
} // namespace vesk::ui
