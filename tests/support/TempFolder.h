// A fresh temporary folder that no other test process can share: tests run as parallel processes.
#pragma once

#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vesk::test
{
/** Creates and returns a new folder in the temporary directory named after the stem, the process and a
    random number; creation itself decides ownership, so two processes never get the same folder. */
inline juce::File createUniqueTempFolder (const juce::String& stem)
{
    const auto parent = juce::File::getSpecialLocation (juce::File::tempDirectory);
    juce::Random random;
    for (;;)
    {
        const auto folder = parent.getChildFile (stem + "-" + juce::String ((int) ::getpid()) + "-" +
                                                 juce::String::toHexString (random.nextInt64()));
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0)
            return folder;
    }
}
} // namespace vesk::test
