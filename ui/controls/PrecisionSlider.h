// The toolkit's feel slider with every user interaction gated by its owner: a press, double-click,
// wheel turn or arrow key changes nothing until the owner says controls may start and has ended
// every other gesture; a drag whose press did not pass is never forwarded.
#pragma once

#include "toolkit/FeelSlider.h"

#include <functional>
#include <optional>

namespace vesk::ui
{
// Message thread only. Every hook may destroy the slider; nothing touches it afterwards.
class PrecisionSlider : public tessel2::ui::FeelSlider
{
public:
    PrecisionSlider();
    ~PrecisionSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress&) override;

    // Ends a step burst and a drag at once, each with the end of its host change gesture.
    void endInteraction();

    std::function<bool()> prepareHook; // asked once per gesture start; empty means yes
    std::function<bool()> readyHook;   // asked first and again just before the start; empty means yes
    bool dragActive = false;
    std::optional<juce::MouseEvent> lastDragEvent;

private:
    bool enabledWithAncestors() const;
    bool ready();
    bool prepared();
    // Steps that every gated input shares after the hooks: still alive, enabled and ready.
    bool stillReady (const juce::Component::SafePointer<PrecisionSlider>& alive);
};
} // namespace vesk::ui
