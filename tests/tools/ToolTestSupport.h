// Helpers of the render tool's tests: running the built tool, scratch folders, reading WAV files back.
#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sched.h>
#endif

namespace vesk::test
{
struct ToolRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

/** Runs the built vesk-render with `arguments` and waits for it (at most ten minutes). */
inline ToolRun runRenderTool (const juce::StringArray& arguments)
{
    juce::StringArray command { VESK_RENDER_TOOL };
    command.addArray (arguments);
    juce::ChildProcess process;
    ToolRun run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (600000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

/** The non-empty lines of `text`, without the plug-in's note that it found no artwork for its face (the
    tool builds the whole plug-in, and no artwork lies beside the tool). */
inline juce::StringArray linesOf (const juce::String& text)
{
    auto list = juce::StringArray::fromLines (text.trimEnd());
    list.removeEmptyStrings();
    for (int i = list.size(); --i >= 0;)
        if (list[i].startsWith ("Vesk: the face's artwork"))
            list.remove (i);
    return list;
}

/** A new folder for one test, removed with everything in it at the end. */
struct ScratchFolder
{
    ScratchFolder()
        : folder (createUniqueTempFolder ("vesk-render-test"))
    {
    }
    ~ScratchFolder() { folder.deleteRecursively (false); }
    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }
    juce::File write (const juce::String& name, const juce::String& text) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text, false, false, "\n");
        return file;
    }
    /** Every entry of the folder, hidden ones included, sorted. */
    juce::StringArray entries() const
    {
        juce::StringArray names;
        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }
    const juce::File folder;
};

/** The cores this process may run on (fewer than the machine's when it is confined to some). */
inline unsigned usableCores()
{
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity (0, sizeof set, &set) == 0)
        return (unsigned) std::max (1, CPU_COUNT (&set));
#endif
    return std::max (1u, std::thread::hardware_concurrency());
}

/** Threads spinning on every core, `perCore` of them for each, for as long as it lives: a busy machine for the
    tools run meanwhile. */
class BusyLoops
{
public:
    explicit BusyLoops (unsigned perCore)
    {
        for (auto i = perCore * usableCores(); i > 0; --i)
            loops.emplace_back (
                [this]
                {
                    while (! stop.load (std::memory_order_relaxed))
                    {
                    }
                });
    }
    ~BusyLoops()
    {
        stop = true;
        for (auto& loop : loops)
            loop.join();
    }
    BusyLoops (const BusyLoops&) = delete;
    BusyLoops& operator= (const BusyLoops&) = delete;

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> loops;
};

struct WavContents
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool isFloat = false;
};

/** The whole WAV file, or nothing when it does not read. */
inline std::optional<WavContents> readWav (const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return std::nullopt;
    WavContents contents;
    contents.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&contents.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    contents.sampleRate = reader->sampleRate;
    contents.bitsPerSample = reader->bitsPerSample;
    contents.isFloat = reader->usesFloatingPointData;
    return contents;
}

/** A document nested `depth` elements deep inside a VESK root. */
inline juce::String nestedDocument (int depth)
{
    juce::MemoryOutputStream text;
    text << "<VESK stateVersion=\"4\">";
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    for (int i = 0; i < depth; ++i)
        text << "</a>";
    text << "</VESK>";
    return text.toUTF8();
}
} // namespace vesk::test
