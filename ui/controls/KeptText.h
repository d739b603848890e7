// A piece of a control's text (a knob's label, marks and value line, a key's word, a tab's name) kept as
// pictures at the display's pixel density, drawn once through the same calls as a direct paint and afterwards
// only blended: at display scale 2 the framework's glyph drawing is a large share of a window's repaint.
#pragma once

#include "toolkit/PaintShortcuts.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace vesk::ui::obj
{
// Everything a piece of text's drawing depends on: two equal keys draw the same pixels.
struct KeptTextKey
{
    juce::String text, unitText;
    juce::Font font, unitFont;
    juce::Colour colour, unitColour;
    juce::Rectangle<float> area;
    int flags = 0;
    float scale = 0.0f;
    bool line = false; // drawn as one line from a baseline point (`area`'s position), not placed in `area`

    // A single piece of text in one font and colour, placed in `area` by `justification`.
    static KeptTextKey of (const juce::String& text, const juce::Font& font, juce::Colour colour,
                           juce::Rectangle<float> area, juce::Justification justification);
    // A single line of text whose baseline starts (or, by `justification`, ends or centres) at `at`.
    static KeptTextKey lineAt (const juce::String& text, const juce::Font& font, juce::Colour colour,
                               juce::Point<int> at, juce::Justification justification);

    bool operator== (const KeptTextKey&) const;
    bool operator!= (const KeptTextKey& other) const { return ! (*this == other); }
};

// Message thread only. A direct paint blends each glyph, one after the other, onto the pixels below it.
// The pictures hold exactly what each glyph blends there, with every glyph placed on the same device
// sub-pixel as the direct paint places it (which depends on where the component lands on the target):
// where glyphs share a pixel, each later touch goes into a layer of its own, so that blending the layers
// in order repeats the direct paint's arithmetic pixel for pixel, on ARGB and RGB targets alike. Only
// the software renderer at display scales 1 and 2, where the pictures land on whole device pixels,
// keeps pictures; elsewhere the text is drawn directly.
class KeptText
{
public:
    // Blends the pictures when they hold this key for the context's current placement and no edge of the clip runs
    // through them; false otherwise.
    bool drawKept (juce::Graphics& g, const KeptTextKey& key) const;

    // Whether the pictures hold this key for the context's current placement (though the clip may cut them).
    bool holds (juce::Graphics& g, const KeptTextKey& key) const;

    // Runs `draw` against a recorder of a component with these local bounds and renders the glyphs it
    // draws into pictures for the context's current placement. False, and nothing kept, when the context
    // cannot take pictures, or the drawing does anything but set colours, opacity and fonts and draw
    // glyphs, draws a glyph before setting both, or reaches pixels it cannot account for.
    bool render (juce::Graphics& g, const KeptTextKey& key, juce::Rectangle<int> localBounds,
                 const std::function<void (juce::Graphics&)>& draw);

    // True when this key's drawing was found unfit for pictures: it is drawn directly without retrying.
    bool refuses (const KeptTextKey& key) const { return refused && key == kept; }

    void clear();

    // The number of layers kept (0 for text that drew nothing, 2 or more where glyphs share pixels).
    size_t layerCount() const { return layers.size(); }

private:
    struct Layer
    {
        juce::Image image;
        juce::Point<int> origin; // device pixels from the component's device origin
    };
    // Where a glyph's edge table lands, in 1/256 device pixels across and whole pixels down, from the
    // component's device origin.
    struct Placement
    {
        int x256 = 0, y = 0;
        bool operator== (const Placement& o) const { return x256 == o.x256 && y == o.y; }
    };
    std::vector<Layer> layers;
    std::vector<juce::Point<float>> glyphs; // each glyph's origin in the component's coordinates
    std::vector<Placement> placements;
    KeptTextKey kept;
    float scale = 0.0f;
    bool holding = false, refused = false;
};

// Whether kept text may be used at all; false draws every piece directly (comparisons in tests). Message thread.
bool& keptTextAllowed();

// Draws a piece of text through its pictures when `keep` is set and the context allows, rendering them
// first when the key or the placement changed; otherwise calls `draw` on the context.
template <typename Draw>
void paintKeptText (juce::Graphics& g, KeptText& text, bool keep, const KeptTextKey& key,
                    juce::Rectangle<int> localBounds, Draw&& draw)
{
    if (keep && keptTextAllowed() && tessel2::paintShortcutsAllowed())
    {
        if (text.drawKept (g, key))
            return;
        // Pictures that hold the text but that the clip cuts through (a window's repaint of part of it) stay
        // kept: the framework draws this pass, as it draws a glyph cut by a clip.
        if (! text.holds (g, key) && ! text.refuses (key) &&
            text.render (g, key, localBounds, std::function<void (juce::Graphics&)> (draw)) && text.drawKept (g, key))
            return;
    }
    else
    {
        text.clear();
    }
    draw (g);
}

// The usual piece: `key.text` in `key.font` and `key.colour`, placed in `key.area` by `key.flags` as
// `drawText` places it, without shrinking to fit; or, for a line key, as `drawSingleLineText` places it.
void paintKeptText (juce::Graphics& g, KeptText& text, const KeptTextKey& key, juce::Rectangle<int> localBounds,
                    bool keep = true);

// A row of pieces of text that grows as pieces are asked for.
class KeptTexts
{
public:
    KeptText& operator[] (size_t i)
    {
        if (i >= texts.size())
            texts.resize (i + 1);
        return texts[i];
    }

private:
    std::vector<KeptText> texts;
};
} // namespace vesk::ui::obj
