// The Play page: the lens large in the middle of the body and the four macro knobs in its corners.
#pragma once

#include "ui/controls/KnobA.h"
#include "ui/frame/PagePlate.h"
#include "ui/pages/LensView.h"

#include <array>
#include <memory>

class VeskAudioProcessor;

namespace vesk::ui::frame
{
class MacroRow;
}

namespace vesk::ui::glass
{
// Message thread only. The full-deck page: while it is shown the frame hides the lens window, the sill and the
// macro row, so its knobs are the only macro controls on screen. It paints nothing itself.
class GlassPage : public frame::PagePlate
{
public:
    // The macro row answers the macros' names and routes; it belongs to the window frame and outlives the page.
    GlassPage (VeskAudioProcessor& processor, frame::MacroRow& macroRow);
    ~GlassPage() override;

    // The knob of macro i (0..3), labelled with the name the macro row gives now.
    obj::KnobA::Spec macroSpec (int macro);
    // Brings the knobs' labels, value texts and inactive flags up to date with the macro names and routes.
    void refreshMacros();

    // A design rectangle to the page's pixels (the page covers the body).
    juce::Rectangle<int> local (juce::Rectangle<int> design) const;

    bool fullDeck() const override { return true; }
    juce::Rectangle<int> plateRect (const frame::Layout& table) const override { return table.body; }
    void pageShown() override;
    bool tick (float elapsedMs) override;
    void finishWakeNow() override;
    void setWarm (bool isWarm) override;
    void resized() override;

    VeskAudioProcessor& processor;
    frame::MacroRow& macroRow;
    LensView lens;
    std::array<std::unique_ptr<obj::KnobA>, 4> knobs;
    std::array<bool, 4> routed { true, true, true, true }; // whether macro i drove a route at the last refresh

    inline static const juce::Rectangle<int> lensRect { 376, 144, 528, 528 };

private:
    JUCE_DECLARE_NON_COPYABLE (GlassPage)
};
} // namespace vesk::ui::glass
