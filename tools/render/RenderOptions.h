// Command line of the headless render tool.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace vesk::render
{
struct Options
{
    bool listParams = false;
    bool init = false;
    juce::String stateFile;
    juce::String presetName;
    std::vector<std::pair<juce::String, double>> sets;
    juce::String midiFile;
    std::vector<int> notes;
    int velocity = 100;
    double holdSeconds = 1.0;
    double seconds = 4.0;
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

juce::String usage();
} // namespace vesk::render
