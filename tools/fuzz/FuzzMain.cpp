// The libFuzzer entry of every fuzz target: the target is chosen by the name the binary is started as
// (vesk_fuzz_<target>, a link to the one binary) or by VESK_FUZZ_TARGET.
#include "presets/ExpansionBank.h"
#include "tools/fuzz/FuzzTarget.h"

#include <cstdlib>
#include <unistd.h>

namespace vesk::fuzz
{
extern const Target stateTarget, sampleIoTarget, scalaTarget, bankTarget, userPresetTarget, favouritesTarget,
    catalogueTarget, settingsTarget, updateAnswerTarget, artContractsTarget, artImageTarget;
} // namespace vesk::fuzz

namespace
{
using vesk::fuzz::Target;

// Every parser of outside input has a target here, with its own file, dictionary and seed folder.
const Target* const targets[] = { &vesk::fuzz::stateTarget,        &vesk::fuzz::sampleIoTarget,
                                  &vesk::fuzz::scalaTarget,        &vesk::fuzz::bankTarget,
                                  &vesk::fuzz::userPresetTarget,   &vesk::fuzz::favouritesTarget,
                                  &vesk::fuzz::catalogueTarget,    &vesk::fuzz::settingsTarget,
                                  &vesk::fuzz::updateAnswerTarget, &vesk::fuzz::artContractsTarget,
                                  &vesk::fuzz::artImageTarget };

const Target* chosen = nullptr;

const Target* targetNamed (const juce::String& name)
{
    for (const auto* target : targets)
        if (name == target->name)
            return target;
    return nullptr;
}
} // namespace

juce::File vesk::fuzz::home()
{
    static const juce::File folder = []
    {
        auto made = juce::File ("/tmp").getChildFile ("vesk-fuzz-home-" + juce::String (chosen->name) + "-" +
                                                      juce::String ((int) ::getpid()));
        made.createDirectory();
        return made;
    }();
    // Registered once the folder is made, so it runs before the folder's name is destroyed.
    static const bool removedAtExit = std::atexit ([] { vesk::fuzz::home().deleteRecursively(); }) == 0;
    (void) removedAtExit;
    return folder;
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    const char* fromEnvironment = std::getenv ("VESK_FUZZ_TARGET");
    const auto called = juce::File ((*argv)[0]).getFileName();
    const auto name = fromEnvironment != nullptr ? juce::String (fromEnvironment)
                                                 : called.fromFirstOccurrenceOf ("vesk_fuzz_", false, false);
    chosen = targetNamed (name);
    if (chosen == nullptr)
    {
        std::fprintf (stderr, "no fuzz target \"%s\"; the targets are:", name.toRawUTF8());
        for (const auto* target : targets)
            std::fprintf (stderr, " %s", target->name);
        std::fprintf (stderr, "\n");
        std::exit (2);
    }
    (void) argc;
    // Paths starting with "~" and every preset folder must stay inside a throw-away home.
    ::setenv ("HOME", vesk::fuzz::home().getFullPathName().toRawUTF8(), 1);
    vesk::ui::ExpansionBank::overrideAccountHome (vesk::fuzz::home().getFullPathName());
    ::setenv ("TOLMAR_NO_UPDATE_CHECK", "1", 1);
    chosen->initialise();
    if (const char* seeds = std::getenv ("VESK_FUZZ_SEEDS"))
    {
        const juce::File folder (seeds);
        folder.createDirectory();
        chosen->writeSeeds (folder);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    chosen->run (data, size);
    return 0;
}
