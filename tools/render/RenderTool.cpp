// The headless render tool's work for one parsed command line.
#include "tools/render/RenderTool.h"
#include "presets/Library.h"
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/ToolSounds.h"
#include "tools/render/OutputFile.h"
#include "tools/render/Renderer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace vesk::render
{
namespace
{
// Relative names resolve against the working directory, while an absolute path is used as it
// stands.
juce::File fileNamed (const juce::String& name) { return juce::File::getCurrentWorkingDirectory().getChildFile (name); }

// Prints one tab-separated line per parameter. The default is stored normalised and is converted
// into the parameter's own units through its range: for a linear range 0..10, a normalised default
// of 0.3 prints 3.
void listParameters (VeskAudioProcessor& processor, std::ostream& out)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = ranged->getNormalisableRange();
        out << ranged->getParameterID() << '\t' << tools::parameterKind (*parameter) << '\t' << range.start << '\t'
            << range.end << '\t' << range.convertFrom0to1 (parameter->getDefaultValue()) << '\n';
    }
}

// Pack and user sounds are named by their kind; every other kind shown here is listed as factory.
const char* kindOf (const ui::library::Sound& sound)
{
    using Sound = ui::library::Sound;
    return sound.kind == Sound::packKind ? "pack" : sound.kind == Sound::userKind ? "user" : "factory";
}

// The init sound is skipped because --init reaches it. Pack sounds get a fourth column with their
// pack name.
void listPresets (std::ostream& out)
{
    ui::library::Library library;
    library.refresh();
    for (const auto& sound : library.sounds)
    {
        if (sound.kind == ui::library::Sound::initKind)
            continue;
        out << sound.name << '\t' << kindOf (sound) << '\t' << sound.type;
        if (sound.kind == ui::library::Sound::packKind)
            out << '\t' << sound.packName;
        out << '\n';
    }
}

// All events of every track, in seconds from the start.
std::optional<juce::MidiMessageSequence> readMidiFile (const juce::File& file)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (! stream.openedOk() || ! midiFile.readFrom (stream))
        return std::nullopt;
    // Times are converted to seconds before the tracks are merged. addSequence with offset 0 keeps
    // each event's time, and sort then interleaves the tracks by time.
    midiFile.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence all;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        all.addSequence (*midiFile.getTrack (t), 0.0);
    all.sort();
    return all;
}

// Each note starts at 0 and ends at holdSeconds on channel 1, so with --hold 0 both events fall at
// 0. With no notes the sequence is empty.
juce::MidiMessageSequence heldNotes (const Options& options)
{
    juce::MidiMessageSequence notes;
    for (auto note : options.notes)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) options.velocity), 0.0);
        notes.addEvent (juce::MidiMessage::noteOff (1, note), options.holdSeconds);
    }
    notes.sort();
    return notes;
}

// Progress for renders that take more than a few seconds: a line that rewrites itself on a terminal,
// an occasional line otherwise.
class ProgressLine
{
public:
    ProgressLine (std::ostream& stream, double sampleRate, bool isTerminal)
        : err (stream)
        , rate (sampleRate)
        , terminal (isTerminal)
    {
    }

    // A terminal line ends with '\r' and no newline, so the destructor closes it before later
    // messages.
    ~ProgressLine()
    {
        if (shown && terminal)
            err << std::endl;
    }

    // Stays silent for the first 3 s of wall time, then shows a line at most every half second on
    // a terminal, or every ten seconds otherwise. At 48000 Hz, 96000 of 480000 planned samples
    // prints "2.0 of 10.0 s rendered (20%)". When planned is not positive, only the rendered time
    // is shown.
    void operator() (std::int64_t rendered, std::int64_t planned)
    {
        const auto now = Clock::now();
        if (now - started < std::chrono::seconds (3) || now - lastShown < (terminal ? halfSecond : tenSeconds))
            return;
        lastShown = now;
        shown = true;
        char line[160];
        if (planned > 0)
            std::snprintf (line, sizeof (line), "vesk-render: %.1f of %.1f s rendered (%d%%)", (double) rendered / rate,
                           (double) planned / rate, (int) (100 * rendered / planned));
        else
            std::snprintf (line, sizeof (line), "vesk-render: %.1f s rendered", (double) rendered / rate);
        // The carriage return rewrites the same line, and the trailing spaces cover what a longer
        // earlier line left behind.
        if (terminal)
            err << '\r' << line << "   " << std::flush;
        else
            err << line << std::endl;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto halfSecond = std::chrono::milliseconds (500);
    static constexpr auto tenSeconds = std::chrono::seconds (10);
    std::ostream& err;
    double rate;
    bool terminal;
    bool shown = false;
    Clock::time_point started = Clock::now();
    Clock::time_point lastShown = started;
};

// Passes render's blocks on to the WAV stream. A false return reports the failure, and the message
// stays in the stream's error().
class WavSink : public AudioSink
{
public:
    explicit WavSink (WavStream& target)
        : wav (target)
    {
    }
    bool write (const juce::AudioBuffer<float>& audio, int start, int numSamples) override
    {
        return wav.write (audio, start, numSamples);
    }
    WavStream& wav;
};
} // namespace

// Handles help, the preset list and the parameter list first, in that order. Otherwise it checks
// the outputs, builds the sound and writes the state into its hidden file. It then renders and
// puts the WAV in place, and only after that the state file. Refused input returns exitRefused;
// failures after work has begun return exitFailed.
int runTool (const Options& options, std::ostream& out, std::ostream& err, const std::atomic<bool>* stop)
{
    const auto refuse = [&err] (const juce::String& message)
    {
        err << "vesk-render: " << message << std::endl;
        return exitRefused;
    };
    if (options.help)
    {
        out << helpText() << std::endl;
        return exitDone;
    }
    if (options.listPresets)
    {
        listPresets (out);
        return exitDone;
    }

    if (options.listParams)
    {
        // Listing parameters needs a processor instance; listing presets does not.
        std::unique_ptr<VeskAudioProcessor> processor (static_cast<VeskAudioProcessor*> (createPluginFilter()));
        listParameters (*processor, out);
        return exitDone;
    }

    // Every output is checked, and created under a hidden name, before anything is rendered.
    WavStream wav (fileNamed (options.outFile), options.rate);
    if (wav.error().isNotEmpty())
        return refuse ("cannot write the WAV file: " + wav.error());
    std::unique_ptr<ReplacingFile> stateOut;
    if (options.saveFile.isNotEmpty())
    {
        stateOut = std::make_unique<ReplacingFile> (fileNamed (options.saveFile));
        if (stateOut->error().isNotEmpty())
            return refuse ("cannot write the state file: " + stateOut->error());
        // The resolved targets are compared, so a link that leads to the WAV file is caught as
        // well.
        if (stateOut->target() == wav.target())
            return refuse ("--out and --save name the same file");
    }

    std::unique_ptr<VeskAudioProcessor> processor (static_cast<VeskAudioProcessor*> (createPluginFilter()));
    if (options.init)
        processor->loadBlankInit();
    if (options.stateFile.isNotEmpty())
    {
        // Exactly the path a user preset takes in the plug-in, and through it the host's restore.
        const auto loaded = ui::PresetStore::load (*processor, fileNamed (options.stateFile));
        if (loaded.failed())
            return refuse ("cannot use the state file " + options.stateFile + ": " + loaded.getErrorMessage());
    }
    // Parsing forbids --state together with --preset. The sets are applied last, so they override
    // any starting sound.
    if (options.presetName.isNotEmpty())
        if (const auto error = tools::applyPreset (*processor, options.presetName); error.isNotEmpty())
            return refuse (error);
    if (const auto error = tools::applySets (*processor, options.sets); error.isNotEmpty())
        return refuse (error);

    juce::MidiMessageSequence events;
    if (options.midiFile.isNotEmpty())
    {
        auto sequence = readMidiFile (fileNamed (options.midiFile));
        if (! sequence)
            return refuse ("cannot read the MIDI file " + options.midiFile);
        events = *sequence;
    }
    else
        events = heldNotes (options);

    RenderPlan plan;
    plan.rate = options.rate;
    plan.block = options.block;
    plan.offline = options.offline;
    // Rounds to whole samples: 2.5 s at 44100 Hz gives 110250. Without --seconds the length stays
    // at the RenderPlan default, and only the time of the last event is checked against
    // longestSeconds.
    if (options.seconds)
        plan.length = (std::int64_t) std::llround (*options.seconds * options.rate);
    else if (const auto last = (double) lastEventSample (events, options.rate) / options.rate; last > longestSeconds)
        return refuse ("the MIDI file's last event is at " + juce::String (last, 1) +
                       " s; give --seconds for renders longer than 3600 s");

    if (stateOut != nullptr)
    {
        // The saved preset is named after the file name without its extension. It is written into
        // the hidden file now but renamed only after the WAV is in place.
        const auto document =
            ui::PresetStore::presetDocument (*processor, stateOut->target().getFileNameWithoutExtension(), {});
        auto stream = stateOut->openStream();
        if (document == nullptr || stream == nullptr)
            return refuse ("cannot write the state file " + options.saveFile);
        document->writeTo (*stream, {});
        stream->flush();
        if (stream->getStatus().failed())
        {
            err << "vesk-render: cannot write the state file " << options.saveFile << ": "
                << stream->getStatus().getErrorMessage() << std::endl;
            return exitFailed;
        }
    }

    WavSink sink (wav);
    RenderReport report;
    {
        // The inner scope makes the destructor end the progress line before the messages below are
        // written.
        ProgressLine progress (err, options.rate, ::isatty (STDERR_FILENO) == 1);
        // std::ref makes render call this same object, so its timing state persists between calls.
        report = render (*processor, events, plan, sink, std::ref (progress), stop);
    }
    // Returning here lets the destructors of the ReplacingFile objects remove both hidden files,
    // so no output appears.
    if (report.interrupted)
    {
        err << "vesk-render: interrupted; no file was written" << std::endl;
        return exitFailed;
    }
    if (report.sinkFailed)
    {
        err << "vesk-render: " << wav.error() << std::endl;
        return exitFailed;
    }
    if (const auto finished = wav.finish(); finished.failed())
    {
        err << "vesk-render: " << finished.getErrorMessage() << std::endl;
        return exitFailed;
    }
    if (stateOut != nullptr)
        if (const auto placed = stateOut->putInPlace(); placed.failed())
        {
            err << "vesk-render: " << placed.getErrorMessage() << std::endl;
            return exitFailed;
        }

    // These warnings come after both files are in place and do not change the exit status.
    if (report.reachedTailLimit)
        err << "vesk-render: the sound had not died away " << (int) RenderPlan::tailLimitSeconds
            << " s after the last event; the render stops there" << std::endl;
    if (report.governedBlocks > 0)
        err << "vesk-render: the CPU governor lowered the quality in " << report.governedBlocks << " of "
            << report.blocks << " blocks; render with --offline for a result that does not depend on the load"
            << std::endl;
    const auto audioSeconds = (double) report.samples / options.rate;
    char line[160];
    // The factor is CPU seconds over audio seconds: 10 s of audio in 0.5 s of CPU gives 0.05. No
    // audio gives 0 rather than a division by zero.
    std::snprintf (line, sizeof (line), "rendered %.3f s of audio in %.3f s of CPU, real-time factor %.4f",
                   audioSeconds, report.cpuSeconds, audioSeconds > 0.0 ? report.cpuSeconds / audioSeconds : 0.0);
    out << line << std::endl;
    return exitDone;
}
} // namespace vesk::render
