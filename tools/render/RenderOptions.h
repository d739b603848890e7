// Command line of the headless render tool.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace vesk::render
{
/** The longest render the tool makes, in seconds of audio (before the release tail of an open end). */
constexpr double longestSeconds = 3600.0;

struct Options
{
    bool help = false;
    bool listParams = false;
    bool listPresets = false;
    bool init = false;
    juce::String stateFile;
    juce::String presetName;
    std::vector<std::pair<juce::String, double>> sets;
    juce::String midiFile;
    std::vector<int> notes;
    int velocity = 100;
    double holdSeconds = 1.0;
    std::optional<double> seconds; // none: until the last event, then until the sound has died away
    double rate = 48000.0;
    int block = 512;
    bool offline = false;
    juce::String saveFile;
    juce::String outFile;
};

struct ParseResult
{
    std::optional<Options> options;
    juce::String error; // one line, set when options is empty
};

ParseResult parseOptions (const juce::StringArray& arguments);

/** The synopsis, shown under a refused command line. */
juce::String usage();

/** The synopsis and what every option does, for --help. */
juce::String helpText();
} // namespace vesk::render
