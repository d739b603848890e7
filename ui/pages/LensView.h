// The lens: the live view of the sound inside the lens window, which a page can hand one of its graphs to.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VeskAudioProcessor;

namespace vesk::ui::glass
{
class LensView : public juce::Component
{
public:
    explicit LensView (VeskAudioProcessor& processor);
    ~LensView() override;

    // Shows a page's graph over the scope (it takes the clicks), or the live scope again for null.
    void setContent (juce::Component* content);
    juce::Component* content() const noexcept { return shown.getComponent(); }

    // One frame of the lens's animation; true when it moved.
    bool tick (float elapsedMs);
    // Ends the wake animation at once.
    void finishWakeNow();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    VeskAudioProcessor& processor;
    juce::Component::SafePointer<juce::Component> shown;

    JUCE_DECLARE_NON_COPYABLE (LensView)
};
} // namespace vesk::ui::glass
