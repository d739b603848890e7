// The maker's logo, a PNG carried in the program.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tolmar
{
// The logo decoded once per process into a software image; null when the program carries no logo or it does
// not decode.
juce::Image logo();
} // namespace tolmar
