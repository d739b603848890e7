// vesk-match: the sound matching without the editor, for users and for the quality harness.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <ostream>

class VeskAudioProcessor;

namespace vesk::match
{
constexpr int exitDone = 0;
constexpr int exitFailed = 1;  // the work began and could not be finished (writing failed, interrupted)
constexpr int exitRefused = 2; // the input cannot be used; nothing was written

/** The seed the sound-matching panel searches with. */
constexpr std::uint64_t panelSeed = 20260811;

struct Options
{
    bool help = false;
    juce::String targetFile;
    std::uint64_t seed = panelSeed;
    juce::String saveFile;
    juce::String outFile;
};

struct ParseResult
{
    std::optional<Options> options;
    juce::String error; // one line, set when options is empty
};

ParseResult parseOptions (const juce::StringArray& arguments);
juce::String usage();
juce::String helpText();

/** Runs the panel's analysis and search on the target: progress on `err`, the last line "match M after G
    generations in S s" on `out`, refusals as one line on `err`. Writes the best sound as a user preset file and
    its render when asked. Needs the framework's message machinery; stops early, writing nothing, once `stop`
    becomes true. Returns the exit status. */
int runTool (const Options& options, std::ostream& out, std::ostream& err, const std::atomic<bool>* stop = nullptr);

/** A new instance as a host makes it, prepared for the test note (48 kHz, 512-sample blocks) with its CPU governor
    held, so that what it renders never depends on the machine's load. */
std::unique_ptr<VeskAudioProcessor> makeLiveInstance();

/** The test note (note 57, velocity 108, released at 0.4 s, 0.55 s long) played by the instance's audio callback
    from a cleared sound state: what a user hears of a candidate once it is applied. Stereo. */
juce::AudioBuffer<float> playTestNote (VeskAudioProcessor& instance);
} // namespace vesk::match
