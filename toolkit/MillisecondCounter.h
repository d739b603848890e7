// The 32-bit millisecond counter that step bursts time their idle gap with, read from a clock.
#pragma once

#include "toolkit/Clock.h"

#include <cmath>

namespace tessel2::ui
{
// Wraps like the framework's millisecond counter; idle tests use unsigned differences, which stay
// right across the wrap.
inline juce::uint32 millisecondCounter (const Clock& clock)
{
    return (juce::uint32) (juce::int64) std::floor (clock.frameSeconds() * 1000.0);
}
} // namespace tessel2::ui
