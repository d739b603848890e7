// The user's own preset files (".veskpreset"): each holds a whole plug-in state document.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class VeskAudioProcessor;

namespace vesk::ui
{
/** No state: every call asks the file system again. Message thread. */
class PresetStore
{
public:
    static constexpr const char* fileExtension = ".veskpreset";

    /** Larger files are not read: a state document with three embedded samples stays far below this. */
    static constexpr juce::int64 fileByteLimit = 256 * 1024 * 1024;

    /** The preset folder candidates, in order: under the account home, under "HOME", or else the framework's
        user application data folder + "Tolmar Audio/Vesk/Presets". Never empty. */
    static juce::Array<juce::File> directories();

    /** The first candidate that exists or can be created and is writable, else the first candidate. May
        create that folder and its parents. */
    static juce::File directory();

    /** Every user preset file of the candidate folders; a name taken by an earlier folder (ignoring case)
        hides later ones. Sorted by full path ignoring case. Creates the writable folder when missing. */
    static juce::Array<juce::File> list();

    /** Applies a user preset file as the whole plug-in state, then names the patch after the file. A file
        that is gone, does not parse or whose root is not "VESK" changes nothing, and the result says why in
        one line. */
    static juce::Result load (VeskAudioProcessor& processor, const juce::File& file);

    /** The root element of a user preset file read as a state document, or null when the file cannot be read
        or does not parse. Any root tag. */
    static std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file);

    /** The root element of a user preset file with its attributes only, read from the start of the file up
        to the end of the root's start tag, or null when the file cannot be read or that start is not
        well-formed. Any root tag. The sound list reads this much of every file on each refresh. */
    static std::unique_ptr<juce::XmlElement> readRoot (const juce::File& file);

    /** Writes the current state as a new user preset named `name` (trimmed) and renames the patch. Never
        overwrites: the file is published by a hard link, so of two saves of one name exactly one wins.
        Fails with a sentence for the user. */
    static juce::Result save (VeskAudioProcessor& processor, const juce::String& name, const juce::String& type);

    /** The document a user preset file holds for the processor's current state: the state document with
        "patchPack" removed and "presetName", "presetTag" (and "presetType" for a sound type) added. */
    static std::unique_ptr<juce::XmlElement> presetDocument (VeskAudioProcessor& processor, const juce::String& name,
                                                             const juce::String& type);
};
} // namespace vesk::ui
