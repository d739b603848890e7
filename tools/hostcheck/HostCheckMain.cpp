// vesk-hostcheck: loads a built plug-in binary through the framework's own plug-in hosting (as a DAW
// would), checks that it is an instrument with all its parameters, that it found the artwork folder the
// build placed in its bundle, and renders a note from it.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace
{
constexpr int expectedParameters = 381;

int fail (const juce::String& message)
{
    std::cerr << "vesk-hostcheck: " << message << std::endl;
    return 1;
}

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
            std::cerr << text << std::flush;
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
    juce::StringArray lines;
    lines.addLines (captured);
    int found = 0;
    for (const auto& line : lines)
    {
        if (line.contains ("artwork was not found") || line.contains ("artwork file missing"))
            return fail ("the plug-in reported missing art: " + line);
        found += line == expected ? 1 : 0;
    }
    if (found == 0)
        return fail ("the plug-in did not report its artwork folder; expected the line \"" + expected + "\"");
    std::cout << "artwork: " << expectedFolder.getFullPathName() << " (reported " << found << " time"
              << (found == 1 ? "" : "s") << ")" << std::endl;
    return 0;
}

std::unique_ptr<juce::PluginDescription> findPlugin (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.isEmpty())
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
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

int check (const juce::String& formatName, const juce::String& artefact, const juce::String& lv2Uri)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formats.getFormats())
        if (candidate->getName().equalsIgnoreCase (formatName))
            format = candidate;
    if (format == nullptr)
        return fail ("this host has no " + formatName + " support");

    const bool isLv2 = formatName.equalsIgnoreCase ("lv2");
    const auto artFolder = isLv2 ? juce::File (artefact).getChildFile ("Resources/ui")
                                 : juce::File (artefact).getChildFile ("Contents/Resources/ui");
    ::setenv ("VESK_ART_LOG", "1", 1);
    StandardErrorCapture capture;

    juce::String identifier = artefact;
    if (isLv2)
    {
        if (const auto found = emptyAddressIn (juce::File (artefact)); found.isNotEmpty())
            return fail ("the LV2 bundle declares an empty address in " + found);
        // The LV2 host finds plug-ins by URI among the bundles on its search path.
        format->searchPathsForPlugins (
            juce::FileSearchPath (juce::File (artefact).getParentDirectory().getFullPathName()), true, false);
        identifier = lv2Uri;
    }

    const auto description = findPlugin (*format, identifier);
    if (description == nullptr)
        return fail ("no plug-in found in " + identifier);
    if (! description->isInstrument)
        return fail (description->name + " does not describe itself as an instrument");

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    juce::String error;
    auto instance = formats.createPluginInstance (*description, rate, blockSize, error);
    if (instance == nullptr)
        return fail ("could not create " + description->name + ": " + error);
    if (const auto artResult = checkArtLine (capture.finish(), artFolder); artResult != 0)
        return artResult;

    // Wrappers add parameters of their own (bypass; on VST3 one per MIDI controller and channel, which
    // is how VST3 hosts deliver controllers): count only the instrument's.
    int parameterCount = 0;
    for (auto* parameter : instance->getParameters())
    {
        const auto name = parameter->getName (64);
        if (! name.startsWith ("MIDI CC ") && ! name.equalsIgnoreCase ("Bypass"))
            ++parameterCount;
        else if (std::getenv ("VESK_HOSTCHECK_VERBOSE") != nullptr)
            std::cout << "wrapper parameter: " << name << std::endl;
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

    std::cout << formatName << ": " << description->name << ", " << parameterCount << " parameters, note peak " << peak
              << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
        return fail ("usage: vesk-hostcheck vst3|lv2 ARTEFACT [LV2-URI]");
    juce::ScopedJuceInitialiser_GUI framework;
    return check (argv[1], juce::String::fromUTF8 (argv[2]),
                  argc > 3 ? juce::String::fromUTF8 (argv[3]) : juce::String());
}
