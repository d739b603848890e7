// Test entry point: starts the framework's message machinery once for every test of the executable, in a
// home folder of its own so that nothing a test runs reads or writes the user's real files.
#include "presets/ExpansionBank.h"
#include "support/ProcessHome.h"
#include "toolkit/UserHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace
{
juce::File home;
} // namespace

juce::File vesk::test::processHome() { return home; }

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    std::string homeTemplate = "/tmp/vesk-test-home-XXXXXX";
    if (::mkdtemp (homeTemplate.data()) == nullptr)
        return 1;
    ::setenv ("HOME", homeTemplate.c_str(), 1);
    vesk::ui::ExpansionBank::overrideAccountHome (juce::String (homeTemplate));
    home = juce::File (homeTemplate);
    tessel2::overrideUserHome (home);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
    }
    home.deleteRecursively();
    return result;
}
