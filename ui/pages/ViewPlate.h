// What the Voice and Output pages share: controls built once for each of a few views and shown by view, placed on
// the grown plate, and woken, warmed and animated together.
#pragma once

#include "ui/controls/Interaction.h"
#include "ui/controls/KnobA.h"
#include "ui/frame/PagePlate.h"
#include "ui/pages/PageLocal.h"

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace vesk::ui::pages
{
// Message thread only. Every control of every view is built once and added hidden; a view switch changes
// visibility only, and placeViews places all of them, shown or not.
template <std::size_t viewCount> class ViewPlate : public frame::PagePlate
{
public:
    using Entry = std::pair<std::unique_ptr<juce::Component>, juce::Rectangle<int>>;

    // A design rectangle to the page's pixels, relative to its plate origin (640, 96).
    juce::Rectangle<int> local (juce::Rectangle<int> design) const { return localRect (*this, design); }

    // The layout's plate grown by 8 to the left and top, 16 wider and 12 higher.
    juce::Rectangle<int> plateRect (const frame::Layout& table) const override
    {
        const auto& p = table.plate;
        return { p.getX() - 8, p.getY() - 8, p.getWidth() + 16, p.getHeight() + 12 };
    }

    void finishWakeNow() override
    {
        for (auto* control : animated)
            control->finishNow();
    }

    void setWarm (bool isWarm) override
    {
        for (auto* knob : knobs)
            knob->setWarm (isWarm);
    }

    std::array<std::vector<Entry>, viewCount> views;
    std::vector<obj::Animated*> animated;
    std::vector<obj::KnobA*> knobs;
    int view = 0;

protected:
    // Makes a control on the parameter tree, adds it hidden to the view's list with its design bounds and files it
    // among the animated controls or the knobs.
    template <typename Control, typename Spec>
    Control& addControl (juce::AudioProcessorValueTreeState& tree, int viewIndex, Spec spec)
    {
        auto control = std::make_unique<Control> (tree, std::move (spec));
        auto& made = *control;
        addChildComponent (made);
        views[(std::size_t) viewIndex].emplace_back (std::move (control), made.bounds);
        if constexpr (std::is_base_of_v<obj::Animated, Control>)
            animated.push_back (&made);
        if constexpr (std::is_same_v<Control, obj::KnobA>)
            knobs.push_back (&made);
        return made;
    }

    // Shows the controls of view `shown` only; false when that deleted the page.
    bool showView (int shown)
    {
        view = shown;
        const juce::Component::SafePointer<juce::Component> self (this);
        for (std::size_t list = 0; list < viewCount; ++list)
            for (auto& entry : views[list])
            {
                // A visibility change can reach code that deletes the page.
                entry.first->setVisible ((int) list == shown);
                if (self == nullptr)
                    return false;
            }
        return true;
    }

    // Advances the animated controls while the page shows.
    void tickControls (float elapsedMs)
    {
        if (isVisible())
            for (auto* control : animated)
                control->tick (elapsedMs);
    }

    // Places every control of every view.
    void placeViews()
    {
        for (auto& list : views)
            for (auto& [control, design] : list)
                control->setBounds (local (design));
    }
};
} // namespace vesk::ui::pages
