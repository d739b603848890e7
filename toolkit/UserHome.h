// The user's home folder as the toolkit's files see it, with a stand-in for tests.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tessel2
{
/** The home folder the framework means by "~" (the HOME variable, else the user database), or the folder a test
    put in its place. Any thread. */
juce::File userHome();

/** Makes userHome() answer `home` until called again with std::nullopt. For tests, which must never read or
    write the real home folder. */
void overrideUserHome (std::optional<juce::File> home);
} // namespace tessel2
