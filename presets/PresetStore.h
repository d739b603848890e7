// The user's own preset files (".veskpreset"): each holds a whole plug-in state document.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui
{
/** The status of a file as a listing saw it: which file it is and when it last changed. */
struct FileIdentity
{
    juce::uint64 device = 0, inode = 0;
    juce::int64 size = 0;
    juce::int64 modifiedNs = 0, changedNs = 0; // nanoseconds since 1970
    bool operator== (const FileIdentity& other) const noexcept
    {
        return device == other.device && inode == other.inode && size == other.size && modifiedNs == other.modifiedNs &&
               changedNs == other.changedNs;
    }
    bool operator!= (const FileIdentity& other) const noexcept { return ! (*this == other); }
    static FileIdentity of (const struct stat& info) noexcept;
};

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

    struct Listed
    {
        juce::File file;
        juce::String name;                    // the file name without ".veskpreset"
        std::optional<FileIdentity> identity; // the status the listing took; none when it could not take one
    };

    /** list() with each file's name and status, taken from the folder as it is read. */
    static std::vector<Listed> listWithStatus();

    /** Whether the current sound is a user sound: the state property "patchUser", set by a user preset's load
        and save and removed by every other load. It tells a user sound from a factory sound of the same name,
        and a host's restore brings it back with the rest of the state. */
    static bool currentIsUser (const VeskAudioProcessor& processor);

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
        "patchPack" and "patchUser" removed and "presetName", "presetTag" (and "presetType" for a sound type)
        added. */
    static std::unique_ptr<juce::XmlElement> presetDocument (VeskAudioProcessor& processor, const juce::String& name,
                                                             const juce::String& type);
};
} // namespace vesk::ui
