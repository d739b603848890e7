// The header's update notice: a lit dot and "Update · 1.2.0" while a newer version is known and not put off.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vesk::ui::frame
{
class UpdateNotice : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct State
    {
        bool available = false; // the update checker knows a newer version
        bool dismissed = false; // the user put this version off with "Later"
        juce::String latest;    // the newest version
    };

    UpdateNotice();

    // The editor's state source; an empty function clears it (nothing to show).
    void setSource (std::function<State()> newSource);
    // Re-reads the state and shows, hides and repaints the notice when what it shows changed.
    void refresh();

    // Placed by the header: the scale, and the slot, the dot and the dot's art frame in header coordinates.
    // The notice covers the slot and the frame.
    void place (float headerScale, juce::Rectangle<int> slot, juce::Rectangle<int> dot, juce::Rectangle<float> frame);

    void mouseUp (const juce::MouseEvent& event) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

    std::function<State()> source;
    std::function<void()> onOpen;
    juce::String text; // empty while there is nothing to show
    float scale = 1.0f;

    // In the notice's own coordinates.
    juce::Point<int> slotOrigin;
    juce::Rectangle<int> dotRect;
    juce::Rectangle<float> dotFrame;

    // The glow of the notice's dot, 0..1.
    static constexpr float glow = 0.3f;

private:
    juce::Image dotPatch;
    juce::String dotPatchKey;

    void paintDot (juce::Graphics& g);
};
} // namespace vesk::ui::frame
