// The home folder every test process runs in (made by the test entry point), to which a test that moved the
// home elsewhere returns.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::test
{
juce::File processHome();
} // namespace vesk::test
