// Command line of the headless render tool.
#include "tools/render/RenderOptions.h"
#include "tools/ToolSounds.h"

#include <cmath>

namespace vesk::render
{
namespace
{
// Accepts only whole numbers. A value read by tools::readNumber passes when it equals its own
// floor and its magnitude is at most 1e9, which keeps the cast to int below in range. For example,
// "64" gives 64 and "64.5" gives nothing, while "-3" passes and is left to the caller's range
// check.
std::optional<int> readInteger (const juce::String& text)
{
    const auto value = tools::readNumber (text);
    if (! value || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
        return std::nullopt;
    return (int) *value;
}
} // namespace

juce::String usage()
{
    return "usage: vesk-render [--init | --state FILE | --preset NAME] [--set ID=VALUE ...]\n"
           "                   [--midi FILE.mid | --notes N,N,... [--velocity V] [--hold SECONDS]]\n"
           "                   [--seconds S] [--rate HZ] [--block N] [--offline] [--save FILE] --out FILE.wav\n"
           "       vesk-render --list-params | --list-presets | --help";
}

// The defaults given in parentheses (velocity 100, hold 1, rate 48000, block 512) must be kept in
// step with the initialisers of Options.
juce::String helpText()
{
    return usage() + "\n\n"
                     "Renders the instrument without a host and writes a stereo WAV file of 32-bit float samples.\n\n"
                     "  --init             start from the blank init sound instead of the start sound\n"
                     "  --state FILE       start from a saved state or user preset file\n"
                     "  --preset NAME      start from a factory, pack or user sound (see --list-presets)\n"
                     "  --set ID=VALUE     set a parameter to a value in its own units (see --list-params)\n"
                     "  --midi FILE.mid    play a MIDI file (every track)\n"
                     "  --notes N,N,...    play these MIDI notes together from the start\n"
                     "  --velocity V       velocity of those notes, 1..127 (100)\n"
                     "  --hold SECONDS     how long the notes are held (1)\n"
                     "  --seconds S        length of the render; without it the render lasts until the last\n"
                     "                     note ends and then until the sound has died away (at most 60 s more)\n"
                     "  --rate HZ          sample rate, a whole number from 8000 to 384000 (48000)\n"
                     "  --block N          block size in samples, 1..65536 (512)\n"
                     "  --offline          render as a host's offline bounce: the CPU governor never lowers\n"
                     "                     quality, so the result does not depend on the machine's load\n"
                     "  --save FILE        also write the state used as a user preset file\n"
                     "  --out FILE.wav     the WAV file to write\n"
                     "  --list-params      one line per parameter: id, kind, lowest, highest, default\n"
                     "  --list-presets     one line per sound of the library: name, kind, type (and pack)\n"
                     "  --help             this text\n\n"
                     "Exit status: 0 done, 1 failed while writing, 2 refused input.";
}

// Walks the arguments once, from left to right. A repeated option overwrites the earlier value,
// except --set and --notes, which append. The first bad argument ends the parse with a one-line
// error and no options. Rules that involve more than one option are checked only after the whole
// line has been read.
ParseResult parseOptions (const juce::StringArray& arguments)
{
    Options options;
    const auto fail = [] (const juce::String& message) { return ParseResult { std::nullopt, message }; };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Takes the next argument as this option's value by advancing i, so the loop does not read
        // it again as an option. At the end of the line it returns false and leaves value empty.
        // The next argument is taken as it stands, so "--out --help" names a file called --help.
        const auto needsValue = [&] (juce::String& value)
        {
            if (i + 1 >= arguments.size())
                return false;
            value = arguments[++i];
            return true;
        };
        juce::String value;

        if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--list-params")
            options.listParams = true;
        else if (argument == "--list-presets")
            options.listPresets = true;
        else if (argument == "--init")
            options.init = true;
        else if (argument == "--offline")
            options.offline = true;
        else if (argument == "--state" || argument == "--preset" || argument == "--midi" || argument == "--save" ||
                 argument == "--out")
        {
            // An empty argument is refused just like a missing one.
            if (! needsValue (value) || value.isEmpty())
                return fail (argument + " needs a value");
            // Binds a reference to the matching field of Options, so a single assignment serves
            // all five options.
            auto& target = argument == "--state"    ? options.stateFile
                           : argument == "--preset" ? options.presetName
                           : argument == "--midi"   ? options.midiFile
                           : argument == "--save"   ? options.saveFile
                                                    : options.outFile;
            target = value;
        }
        else if (argument == "--set")
        {
            // The '=' test gives the short message when there is no assignment at all.
            // readAssignment then refuses an assignment whose value is not a number.
            if (! needsValue (value) || ! value.containsChar ('='))
                return fail ("--set needs ID=VALUE");
            const auto assignment = tools::readAssignment (value);
            if (! assignment)
                return fail ("--set needs ID=VALUE with a number, got " + value);
            options.sets.push_back (*assignment);
        }
        else if (argument == "--notes")
        {
            if (! needsValue (value))
                return fail ("--notes needs a list of MIDI notes");
            // Notes accumulate across repeated options: "--notes 60,64 --notes 67" gives three
            // notes, and each token is range-checked on its own.
            for (const auto& token : juce::StringArray::fromTokens (value, ",", ""))
            {
                const auto note = readInteger (token);
                if (! note || *note < 0 || *note > 127)
                    return fail ("--notes needs MIDI notes 0..127, got " + token);
                options.notes.push_back (*note);
            }
        }
        else if (argument == "--velocity" || argument == "--block" || argument == "--rate")
        {
            // A missing value and an unreadable value both give nullopt, so each option reports
            // the same message for either. readInteger is not called when needsValue fails.
            const auto number = needsValue (value) ? readInteger (value) : std::nullopt;
            if (argument == "--velocity")
            {
                if (! number || *number < 1 || *number > 127)
                    return fail ("--velocity needs a whole number 1..127");
                options.velocity = *number;
            }
            else if (argument == "--block")
            {
                if (! number || *number < 1 || *number > 65536)
                    return fail ("--block needs a whole number 1..65536");
                options.block = *number;
            }
            else
            {
                // A WAV file states its rate in whole hertz.
                if (! number || *number < 8000 || *number > 384000)
                    return fail ("--rate needs a whole number of hertz from 8000 to 384000");
                // The whole number is stored in a double field.
                options.rate = *number;
            }
        }
        else if (argument == "--hold" || argument == "--seconds")
        {
            // Both options accept fractions of a second. The upper bound is longestSeconds, and
            // the message spells it out as 3600.
            const auto number = needsValue (value) ? tools::readNumber (value) : std::nullopt;
            if (! number || *number < 0.0 || *number > longestSeconds)
                return fail (argument + " needs a number of seconds from 0 to 3600");
            if (argument == "--hold")
                options.holdSeconds = *number;
            else
                options.seconds = *number;
        }
        else
            return fail ("unknown argument " + argument);
    }

    // Help and listing requests skip every check below, so "--help" is accepted even alongside
    // conflicting options.
    if (options.help || options.listParams || options.listPresets)
        return { options, {} };
    if (options.outFile.isEmpty())
        return fail ("--out FILE.wav is required");
    // At most one source of notes is allowed. Giving neither is accepted.
    if (options.midiFile.isNotEmpty() && ! options.notes.empty())
        return fail ("--midi and --notes cannot be used together");
    // At most one starting sound is allowed among --init, --state and --preset.
    if (options.init && (options.stateFile.isNotEmpty() || options.presetName.isNotEmpty()))
        return fail ("--init cannot be combined with --state or --preset");
    if (options.stateFile.isNotEmpty() && options.presetName.isNotEmpty())
        return fail ("--state and --preset cannot be used together");
    return { options, {} };
}
} // namespace vesk::render
