// The preset library view.
#include "ui/library/LibraryView.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"

namespace vesk::ui::library
{
LibraryView::LibraryView (VeskAudioProcessor& owner)
    : lens (owner)
    , processor (owner)
{
    setTitle ("Library");
    setVisible (false);
    nameField.setTextToShowWhenEmpty ("Name this sound", theme::textFaint);
    nameField.setTitle ("Name this sound");
    addAndMakeVisible (nameField);
    addAndMakeVisible (lens);
    setWantsKeyboardFocus (true);
}

LibraryView::~LibraryView() = default;

void LibraryView::open()
{
    if (isShowing())
        grabKeyboardFocus();
}

void LibraryView::followCurrent() {}

std::optional<Sound> LibraryView::current() const
{
    juce::ignoreUnused (processor);
    return std::nullopt;
}

bool LibraryView::step (int) { return false; }

void LibraryView::refreshMacros() {}

void LibraryView::cancelInteraction() {}

void LibraryView::paint (juce::Graphics& g)
{
    g.fillAll (theme::satin);
    const auto s = (float) getWidth() / 1280.0f;
    g.setColour (theme::textFaint);
    g.setFont (type::regular (13.0f * s));
    g.drawText ("LIBRARY", getLocalBounds().reduced (juce::roundToInt (24.0f * s)), juce::Justification::topRight,
                false);
}

void LibraryView::resized()
{
    const auto s = (float) getWidth() / 1280.0f;
    auto scaledRect = [s] (int x, int y, int w, int h)
    {
        return juce::Rectangle<int> (juce::roundToInt (x * s), juce::roundToInt (y * s), juce::roundToInt (w * s),
                                     juce::roundToInt (h * s));
    };
    lens.setBounds (scaledRect (48, 32, 560, 560));
    nameField.setBounds (scaledRect (648, 580, 400, 28));
}
} // namespace vesk::ui::library
