// vesk-audition: renders factory presets with phrases suited to their types and reports loudness, peaks,
// spectral distances and macro reach, failing when a preset breaks a limit.
#include "tools/audition/AuditionRun.h"

#include <BinaryData.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>

namespace
{
// The defaults audition every preset on one thread, with macro checks and no WAV files.
struct Options
{
    juce::File resources; // empty: the banks and catalogue built into the plug-in
    // Empty: no WAV files are written.
    juce::File wavFolder;
    // Empty means every name. Otherwise only presets named here are kept.
    juce::StringArray only;
    juce::String type;
    int threads = 1;
    // Keeps every stride-th preset of each type.
    int stride = 1;
    bool withMacros = true;
    bool listAll = false;
};

// An unknown argument, or a valued flag given last without its value, fails the whole parse, and
// main then prints the usage and exits with 2. A number that does not parse reads as 0 and is
// clamped up to 1. Paths resolve against the working directory, and a repeated --only adds names.
std::optional<Options> parse (const juce::StringArray& arguments)
{
    Options options;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& a = arguments[i];
        const auto hasValue = i + 1 < arguments.size();
        if (a == "--resources" && hasValue)
            options.resources = cwd.getChildFile (arguments[++i]);
        else if (a == "--wav" && hasValue)
            options.wavFolder = cwd.getChildFile (arguments[++i]);
        else if (a == "--only" && hasValue)
            options.only.addTokens (arguments[++i], ",", "");
        else if (a == "--type" && hasValue)
            options.type = arguments[++i];
        else if (a == "--threads" && hasValue)
            options.threads = juce::jlimit (1, 64, arguments[++i].getIntValue());
        else if (a == "--stride" && hasValue)
            options.stride = juce::jlimit (1, 1000, arguments[++i].getIntValue());
        else if (a == "--no-macros")
            options.withMacros = false;
        else if (a == "--list")
            options.listAll = true;
        else
            return std::nullopt;
    }
    // Trims each name, so --only "A, B" still matches B.
    options.only.trim();
    return options;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    // The old file is deleted first so the new take does not land after its contents.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
        stream.get(), vesk::audition::sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer now owns the stream. If creating the writer failed, the unique_ptr still deletes
    // the stream.
    stream.release();
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

int main (int argc, char** argv)
{
    // Keeps JUCE initialised for the whole run, around every processor the renders build.
    juce::ScopedJuceInitialiser_GUI framework;
    const auto options = parse (juce::StringArray (argv + 1, argc - 1));
    if (! options)
    {
        std::cerr << "usage: vesk-audition [--resources DIR] [--type TYPE] [--only NAME,NAME] [--threads N]\n"
                     "                     [--stride N] [--no-macros] [--list] [--wav DIR]\n";
        return 2;
    }

    // The banks and catalogue: the built-in ones, or freshly generated files before they are built in.
    juce::String mainText, additionsText, catalogText;
    // An empty --resources path means the copies built into the binary. A file missing from the
    // folder loads as an empty string.
    if (options->resources == juce::File())
    {
        mainText = juce::String::fromUTF8 (BinaryData::factorybank_xml, BinaryData::factorybank_xmlSize);
        additionsText = juce::String::fromUTF8 (BinaryData::factoryadditions_xml, BinaryData::factoryadditions_xmlSize);
        catalogText = juce::String::fromUTF8 (BinaryData::catalog_json, BinaryData::catalog_jsonSize);
    }
    else
    {
        mainText = options->resources.getChildFile ("factory-bank.xml").loadFileAsString();
        additionsText = options->resources.getChildFile ("factory-additions.xml").loadFileAsString();
        catalogText = options->resources.getChildFile ("catalog.json").loadFileAsString();
    }
    const vesk::ui::FactoryBank::Bank main (mainText.toRawUTF8(), mainText.getNumBytesAsUTF8());
    const vesk::ui::FactoryBank::Bank additions (additionsText.toRawUTF8(), additionsText.getNumBytesAsUTF8());
    const auto catalog = vesk::ui::library::Catalog::parse (catalogText);

    std::vector<vesk::audition::Item> items;
    std::map<juce::String, int> seen;
    // Type and name filters apply before the stride, and the stride counts per type, so with
    // --stride 3 each type keeps its 1st, 4th, 7th … matching preset. The loudness and distance
    // limits compare each preset only with the kept items, so filtering changes what passes.
    for (const auto& item : vesk::audition::factoryItems (main, additions, catalog))
    {
        if ((options->type.isNotEmpty() && item.type != options->type) ||
            (! options->only.isEmpty() && ! options->only.contains (item.name)))
            continue;
        if (seen[item.type]++ % options->stride == 0)
            items.push_back (item);
    }

    // Only the audition itself is timed, not loading, summaries or WAV writing.
    const auto start = std::chrono::steady_clock::now();
    auto results = vesk::audition::auditionAll (items, options->threads, options->withMacros);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    // summarise fills in each result's nearest neighbour, so it must run before failures reads
    // nearestDistance.
    const auto summaries = vesk::audition::summarise (results);
    const vesk::audition::Limits limits;
    const auto problems = vesk::audition::failures (results, summaries, limits, options->withMacros);

    if (options->listAll)
        for (const auto& r : results)
            std::printf ("%-6s %-18s %7.1f LUFS  peak %.3f  nearest %5.2f dB %-18s  macros %5.2f %5.2f %5.2f %5.2f\n",
                         r.item.type.toRawUTF8(), r.item.name.toRawUTF8(), r.measures.loudnessLufs, r.measures.peak,
                         r.nearestDistance, r.nearest.toRawUTF8(), r.macroMovement[0], r.macroMovement[1],
                         r.macroMovement[2], r.macroMovement[3]);
    std::printf ("%-6s %5s %9s %9s %9s %7s %9s  closest pair\n", "type", "count", "median", "min", "max", "spread",
                 "distance");
    for (const auto& s : summaries)
        std::printf ("%-6s %5d %9.1f %9.1f %9.1f %7.1f %9.2f  %s\n", s.type.toRawUTF8(), s.count, s.medianLufs,
                     s.minLufs, s.maxLufs, s.maxLufs - s.minLufs, s.smallestDistance, s.closestPair.toRawUTF8());
    std::printf ("auditioned %d presets in %.1f s on %d thread(s)%s\n", (int) results.size(), seconds, options->threads,
                 options->withMacros ? ", each macro too" : "");

    if (options->wavFolder != juce::File())
    {
        options->wavFolder.createDirectory();
        // One renderer on this thread plays each kept preset again with its normal phrase and the
        // default take. Each file is named after the preset's type and name.
        vesk::audition::Renderer renderer;
        for (const auto& item : items)
            writeWav (options->wavFolder.getChildFile (item.type + " - " + item.name + ".wav"),
                      renderer.render (*item.element, vesk::audition::phraseFor (item.type, *item.element)));
    }
    for (const auto& problem : problems)
        std::cout << "FAIL " << problem << "\n";
    // Exits with 0 when no limit is broken and 1 otherwise; 2 is reserved for the usage error
    // above.
    return problems.isEmpty() ? 0 : 1;
}
