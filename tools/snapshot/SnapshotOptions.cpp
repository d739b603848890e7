// Command line of the editor snapshot tool.
#include "tools/snapshot/SnapshotOptions.h"
#include "tools/ToolSounds.h"

namespace vesk::snapshot
{
namespace
{
// The index is the page number stored in Options::page, so Play is 0 and Motion 7. The parser's
// loop over 8 entries matches this count.
const char* const pageNames[] = { "Play", "Voice", "Source", "Filter", "Drive", "Effects", "Output", "Motion" };

std::optional<int> wholeNumber (const juce::String& text)
{
    // Only plain digits are taken, so signs and decimals are refused. At most six are allowed, so
    // the value (up to 999999) always fits an int; for example, " 0042 " gives 42.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 6)
        return std::nullopt;
    return trimmed.getIntValue();
}
} // namespace

juce::String usage()
{
    return "usage: vesk-snapshot [--state FILE | --preset NAME] [--set ID=VALUE ...] [--page NAME] [--view N]\n"
           "                     [--library] [--anneal FILE] [--width W] [--scale S] [--no-art] [--notes N,N,...]\n"
           "                     --out FILE.png";
}

ParseResult parseOptions (const juce::StringArray& arguments)
{
    Options options;
    auto refuse = [] (const juce::String& why) { return ParseResult { std::nullopt, why }; };
    // Options are read left to right. A repeated option replaces the earlier value, except --set
    // and --notes, which add to lists.
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];
        const auto takesValue = option == "--state" || option == "--preset" || option == "--set" ||
                                option == "--page" || option == "--view" || option == "--anneal" ||
                                option == "--width" || option == "--scale" || option == "--notes" || option == "--out";
        if (takesValue && i + 1 >= arguments.size())
            return refuse (option + " needs a value");
        // The next argument is always consumed as the value, even one starting with --. For
        // example, "--out --page" sets the output file to "--page".
        const auto value = takesValue ? arguments[++i] : juce::String();

        if (option == "--state")
            options.stateFile = value;
        else if (option == "--preset")
            options.presetName = value;
        else if (option == "--set")
        {
            const auto assignment = vesk::tools::readAssignment (value);
            // A failed assignment refuses the whole command line rather than skipping the one
            // setting.
            if (! assignment)
                return refuse ("--set needs ID=VALUE with a number, got " + value);
            options.sets.push_back (*assignment);
        }
        else if (option == "--page")
        {
            auto found = -1;
            // Matching ignores case, so "effects" gives page 5. The names are distinct, so at most
            // one matches.
            for (int p = 0; p < 8; ++p)
                if (value.equalsIgnoreCase (pageNames[p]))
                    found = p;
            if (found < 0)
                return refuse ("no page is named \"" + value +
                               "\" (Play, Voice, Source, Filter, Drive, Effects, "
                               "Output, Motion)");
            options.page = found;
        }
        else if (option == "--view")
        {
            const auto view = wholeNumber (value);
            // wholeNumber already refuses negatives, so this range is 0 to 8.
            if (! view || *view > 8)
                return refuse ("--view takes a view number from 0 to 8, got " + value);
            options.view = *view;
        }
        else if (option == "--library")
            options.library = true;
        else if (option == "--anneal")
            options.annealTarget = value;
        else if (option == "--width")
        {
            const auto width = wholeNumber (value);
            // The height follows from the width in main, so this range bounds both.
            if (! width || *width < 1120 || *width > 1920)
                return refuse ("--width takes a whole number of pixels from 1120 to 1920, got " + value);
            options.width = *width;
        }
        else if (option == "--scale")
        {
            const auto scale = value.getFloatValue();
            // The character check refuses signs, exponents and other characters before the range
            // test. The negated range test also refuses anything not a number; for example, "1.5"
            // passes.
            if (! value.trim().containsOnly ("0123456789.") || ! (scale >= 1.0f && scale <= 4.0f))
                return refuse ("--scale takes a display scale from 1 to 4, got " + value);
            options.scale = scale;
        }
        else if (option == "--no-art")
            options.noArt = true;
        else if (option == "--notes")
        {
            // Each comma-separated token must be a whole number from 0 to 127, and one bad token
            // refuses the whole command line.
            for (const auto& token : juce::StringArray::fromTokens (value, ",", ""))
            {
                const auto note = wholeNumber (token);
                if (! note || *note > 127)
                    return refuse ("--notes takes MIDI notes 0 to 127 separated by commas, got " + value);
                options.notes.push_back (*note);
            }
        }
        else if (option == "--out")
            options.outFile = value;
        else
            return refuse ("unknown option " + option);
    }
    // These checks need every option read, so they come after the loop.
    if (options.stateFile.isNotEmpty() && options.presetName.isNotEmpty())
        return refuse ("--state and --preset cannot be used together");
    if (options.outFile.isEmpty())
        return refuse ("--out FILE.png is required");
    // The extension check ignores case, so "shot.PNG" is accepted.
    if (! options.outFile.endsWithIgnoreCase (".png"))
        return refuse ("--out must name a .png file, got " + options.outFile);
    // Success carries the options with an empty error.
    return { options, {} };
}
} // namespace vesk::snapshot
