// A throw-away home folder for one test: the account home and "HOME" both point into it, so no test reads
// or writes anything under the real home folder.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <ostream>
#include <string>

namespace vesk::test
{
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome (const TempHome&) = delete;
    TempHome& operator= (const TempHome&) = delete;

    juce::File presets() const { return root.getChildFile ("Library/Tolmar Audio/Vesk/Presets"); }
    juce::File expansions() const { return root.getChildFile ("Library/Tolmar Audio/Vesk/Expansions"); }

    /** Writes `text` to `file`, creating its folder. */
    static juce::File write (const juce::File& file, const juce::String& text);

    /** Every file below the home folder, as paths relative to it, sorted. */
    juce::StringArray allFiles() const;

    /** Sets or unsets a process variable for the life of the home folder. */
    void setVariable (const char* name, const char* value);

    const juce::File root;

private:
    struct Saved
    {
        std::string name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
};

/** A pack file's text: a bank with `packId`, `packName` and `version`, holding `presets` (raw XML). */
juce::String packText (const juce::String& packId, const juce::String& packName, const juce::String& version,
                       const juce::String& presets);
} // namespace vesk::test

namespace juce
{
/** Lets test failures show string lists as text. */
inline void PrintTo (const StringArray& strings, std::ostream* stream)
{
    *stream << "{ \"" << strings.joinIntoString ("\", \"") << "\" } (" << strings.size() << ")";
}
} // namespace juce
