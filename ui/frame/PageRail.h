// The band under the header that lists the eight pages, and the one-line summaries its tooltips show.
#pragma once

#include "ui/controls/KeptText.h"
#include "ui/frame/PageId.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class VeskAudioProcessor;

namespace vesk::ui::frame
{
class PageRail : public juce::Component, public juce::TooltipClient
{
public:
    explicit PageRail (VeskAudioProcessor& processor);

    // Station i (0..7) in design pixels of the window: 140 × 40 with 16-pixel gaps, from x = 24.
    static juce::Rectangle<int> stationDesignRect (int station);
    // Station i in the rail's own coordinates at the rail's current width.
    juce::Rectangle<int> stationRect (int station) const;
    // The first station containing the point, or −1 (gaps, above and below the band).
    int stationAt (juce::Point<int> point) const;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

    std::function<void (PageId)> onSelect;
    int current = 0;  // the page shown; written by the editor
    int hovered = -1; // the station under the pointer

private:
    VeskAudioProcessor& processor;
    std::array<obj::KeptText, pageCount> names;
};

// What a page is set to, in one line ("Poly 8 · Glide", "Delay · Reverb", "Off"); built afresh from the
// processor's parameters and state on every call, changing nothing.
juce::String summaryFor (PageId page, VeskAudioProcessor& processor);

// A filter cutoff as the Filter summary writes it: whole hertz below 1 kHz ("440 Hz"), one decimal of kHz
// below 10 kHz ("2.5 kHz"), up to six significant digits above ("12.345 kHz").
juce::String cutoffText (float hz);

// The output gain as the Output summary writes it: one decimal, a U+2212 minus on a negative gain whose text
// is not "0.0".
juce::String outputGainText (float db);

// The effects rack's processing order from the "fxOrder" text: nine comma-separated indices, each read as a
// leading integer and clamped to 0..8; any other number of tokens gives the standard order.
std::array<int, 9> effectOrderFromText (const juce::String& text);
} // namespace vesk::ui::frame
