// vesk-match: the work for one parsed command line.
#include "tools/match/MatchTool.h"
#include "anneal/AnnealEngine.h"
#include "anneal/ApplyCandidate.h"
#include "anneal/TargetAudio.h"
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/render/OutputFile.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace vesk::match
{
namespace
{
// Relative names resolve against the process's current working directory, so the target, --save
// and --out all follow where the tool was started.
juce::File fileNamed (const juce::String& name) { return juce::File::getCurrentWorkingDirectory().getChildFile (name); }

// Accepts only a complete unsigned decimal number: "42" gives 42, while "", "+42", " 42", "42x"
// and "18446744073709551616" (one past the 64-bit maximum) all give no value.
std::optional<std::uint64_t> readSeed (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    std::uint64_t value = 0;
    const auto* end = utf8.data() + utf8.size();
    const auto parsed = std::from_chars (utf8.data(), end, value);
    // from_chars stops at the first non-digit, so a parse that ends before the string's end, as in
    // "12abc", is refused rather than read as 12.
    if (utf8.empty() || parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    return value;
}

// Progress: a line that rewrites itself on a terminal, one line every ten generations otherwise.
class ProgressLine
{
public:
    ProgressLine (std::ostream& stream, bool isTerminal)
        : err (stream)
        , terminal (isTerminal)
    {
    }

    // Ends the self-rewriting line with a newline, so whatever is printed next starts on a line of
    // its own; off a terminal each line has already ended.
    ~ProgressLine()
    {
        if (shown && terminal)
            err << std::endl;
    }

    // Repeated counts are dropped, and off a terminal only multiples of ten are printed: 7 is
    // skipped, 10 prints once, and a second call with 10 is skipped because last already holds it.
    void show (int generations)
    {
        if (generations == last || (! terminal && generations % 10 != 0))
            return;
        last = generations;
        shown = true;
        char line[96];
        std::snprintf (line, sizeof (line), "vesk-match: generation %d of %d", generations, anneal::generationCount);
        // The carriage return moves back to the start of the line, so the new text overwrites the
        // old.
        if (terminal)
            err << '\r' << line << std::flush;
        else
            err << line << std::endl;
    }

private:
    std::ostream& err;
    bool terminal;
    bool shown = false;
    // Starts at -1 so that a first call with generation 0 is not taken for a repeat.
    int last = -1;
};
} // namespace

juce::String usage()
{
    return "usage: vesk-match TARGET.wav [--seed N] [--save FILE] [--out FILE.wav]\n       vesk-match --help";
}

juce::String helpText()
{
    return usage() +
           "\n\n"
           "Searches the instrument's settings for a sound whose tone and envelope resemble the target's,\n"
           "as the sound-matching panel does: the first four seconds of the target (WAV, AIFF, FLAC, Ogg\n"
           "Vorbis or MP3, mono or stereo) against 1,152 candidates, each playing one test note.\n\n"
           "  --seed N           seed of the search's random choices (20260811, the panel's)\n"
           "  --save FILE        write the best sound as a user preset file\n"
           "  --out FILE.wav     write the best sound's test note as a stereo WAV file (48 kHz, 32-bit float)\n"
           "  --help             this text\n\n"
           "The last line reads \"match M after G generations in S s\".\n"
           "Exit status: 0 done, 1 failed while writing or interrupted, 2 refused input.";
}

// Reads the arguments left to right. A later --seed, --save or --out replaces an earlier one, and
// a lone "-" is taken as the target's name. --help does not stop the scan, so bad arguments after
// it still fail.
ParseResult parseOptions (const juce::StringArray& arguments)
{
    Options options;
    const auto fail = [] (const juce::String& message) { return ParseResult { std::nullopt, message }; };
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Consumes the next argument by advancing the loop's own index, so the outer loop never
        // treats an option's value as an argument of its own; it returns nothing when the option
        // is last.
        const auto value = [&]() -> std::optional<juce::String>
        {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--seed")
        {
            const auto text = value();
            // A missing value and an unreadable one get the same message.
            const auto seed = text ? readSeed (*text) : std::nullopt;
            if (! seed)
                return fail ("--seed takes a whole number from 0 to 18446744073709551615");
            options.seed = *seed;
        }
        else if (argument == "--save" || argument == "--out")
        {
            const auto text = value();
            // An empty value such as --save "" is refused like a missing one.
            if (! text || text->isEmpty())
                return fail (argument + " takes a file name");
            (argument == "--save" ? options.saveFile : options.outFile) = *text;
        }
        else if (argument.startsWith ("-") && argument != "-")
            return fail ("unknown option " + argument);
        else if (options.targetFile.isNotEmpty())
            return fail ("one target file only (also given: " + argument + ")");
        else
            options.targetFile = argument;
    }
    // --help alone needs no target; every other run does.
    if (! options.help && options.targetFile.isEmpty())
        return fail ("no target file");
    return { options, {} };
}

std::unique_ptr<VeskAudioProcessor> makeLiveInstance()
{
    // The factory's result is cast without a check, so the factory must create this processor
    // type.
    std::unique_ptr<VeskAudioProcessor> instance (static_cast<VeskAudioProcessor*> (createPluginFilter()));
    // Pins the engine's clock at zero seconds, so anything the engine times with it sees no time
    // pass, whatever the machine's load.
    instance->engine.clockSeconds = []() noexcept { return 0.0; };
    // The layout (no inputs, two outputs) is set before prepareToPlay, so the instance is prepared
    // for the two-channel buffers playTestNote hands it.
    instance->setPlayConfigDetails (0, 2, anneal::TestNote::sampleRate, anneal::TestNote::blockSize);
    instance->prepareToPlay (anneal::TestNote::sampleRate, anneal::TestNote::blockSize);
    return instance;
}

juce::AudioBuffer<float> playTestNote (VeskAudioProcessor& instance)
{
    using anneal::TestNote;
    // Clearing the sound state first keeps whatever earlier notes left ringing out of this render.
    instance.resetSoundState();
    juce::AudioBuffer<float> out (2, TestNote::length);
    juce::AudioBuffer<float> block (2, TestNote::blockSize);
    juce::MidiBuffer midi;
    // Renders whole blocks and keeps only what fits in length. For example, a 26400-sample note in
    // 512-sample blocks runs 52 blocks, and the last block contributes 26400 - 51 × 512 = 288
    // samples.
    for (int b = 0; b < TestNote::blockCount; ++b)
    {
        const int start = b * TestNote::blockSize;
        // The MIDI buffer is cleared each block, so the note-on at sample 0 of block 0 is sent
        // only once.
        midi.clear();
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, TestNote::note, (juce::uint8) TestNote::velocity), 0);
        // The note-off goes into the one block whose range holds noteOffSample, at its offset
        // within that block. For example, sample 19200 falls in block 37 (which starts at 18944),
        // at offset 256.
        if (TestNote::noteOffSample >= start && TestNote::noteOffSample < start + TestNote::blockSize)
            midi.addEvent (juce::MidiMessage::noteOff (1, TestNote::note, (juce::uint8) 0),
                           TestNote::noteOffSample - start);
        instance.processBlock (block, midi);
        const int count = std::min (TestNote::blockSize, TestNote::length - start);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, count);
    }
    return out;
}

// Runs strictly in order: help, then opening every requested output, then loading and analysing
// the target, then the search, and last the writes. Each refusal returns 2 before the search
// spends any time.
int runTool (const Options& options, std::ostream& out, std::ostream& err, const std::atomic<bool>* stop)
{
    const auto refuse = [&err] (const juce::String& message)
    {
        err << "vesk-match: " << message << std::endl;
        return exitRefused;
    };
    if (options.help)
    {
        out << helpText() << std::endl;
        return exitDone;
    }

    // Every output is checked, and created under a hidden name, before the search.
    std::unique_ptr<render::WavStream> wav;
    if (options.outFile.isNotEmpty())
    {
        wav = std::make_unique<render::WavStream> (fileNamed (options.outFile), anneal::TestNote::sampleRate);
        if (wav->error().isNotEmpty())
            return refuse ("cannot write the WAV file: " + wav->error());
    }
    std::unique_ptr<render::ReplacingFile> presetOut;
    if (options.saveFile.isNotEmpty())
    {
        presetOut = std::make_unique<render::ReplacingFile> (fileNamed (options.saveFile));
        if (presetOut->error().isNotEmpty())
            return refuse ("cannot write the preset file: " + presetOut->error());
        // This is checked only when both outputs are asked for, and naming one file twice is
        // refused before any search.
        if (wav != nullptr && presetOut->target() == wav->target())
            return refuse ("--out and --save name the same file");
    }

    const auto target = anneal::loadTargetFile (fileNamed (options.targetFile));
    if (! target.isLoaded())
        return refuse (target.error);
    err << "vesk-match: " << anneal::readyStatus (target) << std::endl;
    const auto features = anneal::targetFeatures (target.audio, target.sampleRate);
    if (! features.valid)
        return refuse ("The target could not be analyzed. Choose another sound.");

    // The clock starts after the target's analysis, and the elapsed time is read before any file
    // is written, so the printed seconds cover only the search.
    const auto started = std::chrono::steady_clock::now();
    anneal::AnnealEngine engine;
    engine.start (features, options.seed);
    {
        // The braces end the progress line's life before the messages below, so its closing
        // newline is printed first. isatty returns 1 only when stderr is a terminal.
        ProgressLine progress (err, ::isatty (STDERR_FILENO) == 1);
        // Polls every 100 ms; waitForThreadToExit returns true once the search thread has
        // finished.
        while (! engine.waitForThreadToExit (100))
        {
            // A set stop flag halts the search at the next poll; the done check below then decides
            // whether the result counts.
            if (stop != nullptr && stop->load())
            {
                engine.stop();
                break;
            }
            // Progress is a fraction of the whole search; multiplied by generationCount and
            // rounded, it gives the generation to show.
            progress.show ((int) std::lround (engine.progress.load() * anneal::generationCount));
        }
        // The last poll may have seen less than the full count, so a finished search shows the
        // final generation explicitly.
        if (engine.done.load())
            progress.show (anneal::generationCount);
    }
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    const auto results = engine.copyResults();
    // A stopped search, or one with no results, writes nothing and returns 1; the outputs opened
    // above are never put in place.
    if (! engine.done.load() || results.empty())
    {
        err << "vesk-match: interrupted; no file was written" << std::endl;
        return exitFailed;
    }
    // The first result is taken as the best. Its genes are what gets saved and rendered, and its
    // match is what gets printed.
    const auto& best = results.front();

    // A live instance is built only when some file is to be written.
    if (wav != nullptr || presetOut != nullptr)
    {
        auto instance = makeLiveInstance();
        anneal::applyCandidate (*instance, best.genes);
        if (presetOut != nullptr)
        {
            // The preset is named after the save file's name without its extension.
            const auto document =
                ui::PresetStore::presetDocument (*instance, presetOut->target().getFileNameWithoutExtension(), {});
            auto stream = presetOut->openStream();
            if (document == nullptr || stream == nullptr)
            {
                err << "vesk-match: cannot write the preset file " << options.saveFile << std::endl;
                return exitFailed;
            }
            // The stream is flushed and its status read before it is released, and it is released
            // before putInPlace, so the file is complete and closed when it replaces the target.
            document->writeTo (*stream, {});
            stream->flush();
            const auto written = stream->getStatus();
            stream.reset();
            if (written.failed())
            {
                err << "vesk-match: cannot write the preset file " << options.saveFile << ": "
                    << written.getErrorMessage() << std::endl;
                return exitFailed;
            }
            // The preset is put in place before the WAV is rendered, so a later WAV failure still
            // returns 1, with the preset already written.
            if (const auto placed = presetOut->putInPlace(); placed.failed())
            {
                err << "vesk-match: " << placed.getErrorMessage() << std::endl;
                return exitFailed;
            }
        }
        if (wav != nullptr)
        {
            // Renders from the same instance that was saved, so the WAV holds the test note of the
            // saved sound.
            const auto note = playTestNote (*instance);
            if (! wav->write (note, 0, note.getNumSamples()))
            {
                err << "vesk-match: " << wav->error() << std::endl;
                return exitFailed;
            }
            if (const auto finished = wav->finish(); finished.failed())
            {
                err << "vesk-match: " << finished.getErrorMessage() << std::endl;
                return exitFailed;
            }
        }
    }

    char line[128];
    // For example, a match of 0.87346 prints as 0.873, and 41.26 seconds prints as 41.3.
    std::snprintf (line, sizeof (line), "match %.3f after %d generations in %.1f s", (double) best.match,
                   anneal::generationCount, seconds);
    out << line << std::endl;
    return exitDone;
}
} // namespace vesk::match
