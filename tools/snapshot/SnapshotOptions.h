// Command line of the editor snapshot tool.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace vesk::snapshot
{
constexpr int exitDone = 0;
constexpr int exitFailed = 1;  // the window was made but its picture could not be written
constexpr int exitRefused = 2; // the input cannot be used; nothing was written

struct Options
{
    juce::String stateFile;
    juce::String presetName;
    // Parameters set in their own units, after the sound.
    std::vector<std::pair<juce::String, double>> sets;
    int page = 0; // 0..7 in the editor's page order
    int view = 0; // the page's view (or effect panel), chosen with its words; 0..8
    bool library = false;
    juce::String annealTarget; // a target file: the sound-matching panel is shown with its search's results
    int width = 1280;
    float scale = 1.0f;
    bool noArt = false;
    std::vector<int> notes;
    juce::String outFile;
};

struct ParseResult
{
    std::optional<Options> options;
    juce::String error; // one line, set when options is empty
};

ParseResult parseOptions (const juce::StringArray& arguments);

juce::String usage();
} // namespace vesk::snapshot
