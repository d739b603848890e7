// The built VST3 and LV2 binaries loaded through the framework's own plug-in hosting, as a DAW loads them.
#include "tools/hostcheck/Checks.h"
#include "tools/hostcheck/HostCheckSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace vesk::hostcheck
{
namespace
{
constexpr int expectedParameters = 381;

// Collects what the process writes to standard error (the loaded plug-in's diagnostics included) in a file,
// and passes it on to the real standard error when it ends.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        auto* file = std::fopen (capture.getFile().getFullPathName().toRawUTF8(), "w");
        if (file != nullptr)
        {
            ::dup2 (::fileno (file), STDERR_FILENO);
            std::fclose (file);
        }
    }

    ~StandardErrorCapture() { finish(); }

    juce::String finish()
    {
        if (saved >= 0)
        {
            std::fflush (stderr);
            ::dup2 (saved, STDERR_FILENO);
            ::close (saved);
            saved = -1;
            text = capture.getFile().loadFileAsString();
            std::fputs (text.toRawUTF8(), stderr);
        }
        return text;
    }

private:
    juce::TemporaryFile capture;
    int saved = -1;
    juce::String text;
};

// The art search of the plug-in runs when its first instance is made and names the folder it found on
// standard error when VESK_ART_LOG is set: the build puts the art beside the binary of every format.
int checkArtLine (const juce::String& captured, const juce::File& expectedFolder)
{
    const auto expected = "Vesk: artwork from " + expectedFolder.getFullPathName() + " (beside the binary)";
    int found = 0;
    for (const auto& line : juce::StringArray::fromLines (captured))
    {
        if (line.contains ("artwork was not found") || line.contains ("artwork file missing"))
            return fail ("the plug-in reported missing art: " + line);
        found += line == expected ? 1 : 0;
    }
    if (found == 0)
        return fail ("the plug-in did not report its artwork folder; expected the line \"" + expected + "\"");
    say ("artwork: " + expectedFolder.getFullPathName());
    return 0;
}

// An empty address "<>" in a bundle's Turtle files resolves to the file itself: hosts then show the file's
// path as, for example, the maker's mailbox.
juce::String emptyAddressIn (const juce::File& bundle)
{
    for (const auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
    {
        const auto lines = juce::StringArray::fromLines (file.loadFileAsString());
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains ("<>"))
                return file.getFileName() + " line " + juce::String (i + 1) + ": " + lines[i].trim();
    }
    return {};
}
} // namespace

juce::File binaryIn (const juce::File& bundle, const juce::String& formatName)
{
    const auto name = bundle.getFileNameWithoutExtension();
    return formatName.equalsIgnoreCase ("lv2") ? bundle.getChildFile ("lib" + name + ".so")
                                               : bundle.getChildFile ("Contents/x86_64-linux/" + name + ".so");
}

int expectLoaded (pid_t pid, const juce::File& expected, const juce::String& what)
{
    const auto loaded = mappedFiles (pid, expected.getFileName());
    if (loaded.size() == 1 && juce::File (loaded[0]) == expected)
    {
        say (what + " loaded " + loaded[0]);
        return 0;
    }
    if (loaded.isEmpty())
        return fail (what + " loaded no file named " + expected.getFileName() + "; expected " +
                     expected.getFullPathName());
    return fail (what + " loaded " + loaded.joinIntoString (" and ") + ", not the built " + expected.getFullPathName());
}

int checkPlugin (const juce::String& formatName, const juce::File& bundle, const juce::String& lv2Uri)
{
    const bool isLv2 = formatName.equalsIgnoreCase ("lv2");
    if (isLv2)
        if (const auto found = emptyAddressIn (bundle); found.isNotEmpty())
            return fail ("the LV2 bundle declares an empty address in " + found);

    ::setenv ("VESK_ART_LOG", "1", 1);
    StandardErrorCapture capture;
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formats.getFormats())
        if (candidate->getName().equalsIgnoreCase (formatName))
            format = candidate;
    if (format == nullptr)
        return fail ("this host has no " + formatName + " support");

    juce::String identifier = bundle.getFullPathName();
    if (isLv2)
    {
        // The LV2 host finds plug-ins by URI among the bundles on its search path.
        format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true,
                                       false);
        identifier = lv2Uri;
    }
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);
    if (found.isEmpty())
        return fail ("no plug-in found in " + identifier);
    const auto description = *found.getFirst();
    if (! description.isInstrument)
        return fail (description.name + " does not describe itself as an instrument");

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    juce::String error;
    auto instance = formats.createPluginInstance (description, rate, blockSize, error);
    if (instance == nullptr)
        return fail ("could not create " + description.name + ": " + error);
    if (const auto status = expectLoaded (0, binaryIn (bundle, formatName), "the " + formatName + " host"))
        return status;
    const auto artFolder = isLv2 ? bundle.getChildFile ("Resources/ui") : bundle.getChildFile ("Contents/Resources/ui");
    if (const auto status = checkArtLine (capture.finish(), artFolder))
        return status;

    // Wrappers add parameters of their own (bypass; on VST3 one per MIDI controller and channel, which
    // is how VST3 hosts deliver controllers): count only the instrument's.
    int parameterCount = 0;
    for (auto* parameter : instance->getParameters())
    {
        const auto name = parameter->getName (64);
        if (! name.startsWith ("MIDI CC ") && ! name.equalsIgnoreCase ("Bypass"))
            ++parameterCount;
    }
    if (parameterCount != expectedParameters)
        return fail ("expected " + juce::String (expectedParameters) + " parameters, found " +
                     juce::String (parameterCount));

    instance->enableAllBuses();
    instance->setPlayConfigDetails (0, 2, rate, blockSize);
    instance->prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (juce::jmax (2, instance->getTotalNumOutputChannels()), blockSize);
    float peak = 0.0f;
    bool finite = true;
    for (int b = 0; b < 100; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        if (b == 60)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        buffer.clear();
        instance->processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = buffer.getSample (c, i);
                finite = finite && std::isfinite (x);
                peak = std::max (peak, std::abs (x));
            }
    }
    instance->releaseResources();
    if (! finite)
        return fail ("the rendered note holds non-finite samples");
    if (! (peak > 0.001f))
        return fail ("the rendered note is silent (peak " + juce::String (peak) + ")");
    say (formatName + ": " + description.name + ", " + juce::String (parameterCount) + " parameters, note peak " +
         juce::String (peak));
    return 0;
}
} // namespace vesk::hostcheck
