// Turns mouse-wheel and trackpad travel into whole grid steps.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel2::ui
{
struct WheelStepper
{
    // Signed whole steps for one wheel event; positive increases the value.
    int step (const juce::MouseWheelDetails& wheel, juce::Time eventTime);

    float remainder = 0.0f; // trackpad travel not yet turned into steps
    juce::Time lastTime;    // of the previous wheel event
};
} // namespace tessel2::ui
