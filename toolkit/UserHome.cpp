// The user's home folder, with a stand-in for tests.
#include "toolkit/UserHome.h"

#include <mutex>

namespace tessel2
{
namespace
{
std::mutex overrideMutex;
std::optional<juce::File> homeOverride;
} // namespace

juce::File userHome()
{
    {
        const std::scoped_lock guard (overrideMutex);
        if (homeOverride.has_value())
            return *homeOverride;
    }
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void overrideUserHome (std::optional<juce::File> home)
{
    const std::scoped_lock guard (overrideMutex);
    homeOverride = std::move (home);
}
} // namespace tessel2
