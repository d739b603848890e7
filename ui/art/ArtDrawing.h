// Drawing named art pieces and the geometry art-drawn parts ask for. Every function answers neutrally when the
// art is missing (false, an unchanged or empty rectangle, 0, nothing drawn), and the caller then draws a plain
// placeholder. Message thread only.
#pragma once

#include "ui/art/Store.h"

#include <juce_graphics/juce_graphics.h>

namespace vesk::ui::art
{
/** Draws the piece into the target at the context's physical pixel scale (at least 1): the image is made for
    the exact device size and its corner snapped to the device grid. False, drawing nothing, when it is
    missing. Leaves the context's opacity at 1. */
bool drawInRect (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> target);

/** Where the whole piece goes so that its content rectangle covers `content`; `content` itself when no
    contract of the name (or of the name cut at its last "_", repeatedly) gives a size and content geometry. */
juce::Rectangle<float> frameAround (const juce::String& name, juce::Rectangle<float> content);

/** Chooses the filmstrip frame for a value in 0..1 (written to `frame` in every case) and returns where it
    goes so that the frame's content spans `diameter` with its anchor on `centre`; empty when it is missing. */
juce::Rectangle<float> stripRect (const juce::String& name, float value, juce::Point<float> centre, float diameter,
                                  int& frame);

/** Draws the "left", "mid" and "right" parts of a pattern ("{part}" replaced, else "_left"... appended) across
    the target, the ends keeping their aspect. False, drawing nothing, unless all three parts have a size. */
bool drawThreeSlice (juce::Graphics& g, const juce::String& pattern, juce::Rectangle<float> target);

/** How far a key's art reaches beyond its content on each side, for a content height; 0 without a margin. */
int keyMargin (const juce::String& name, float contentHeight);

/** Adds a light piece, made for the area's size, into the picture over `area` (picture pixels) in linear light,
    tinted by the colour's red, green and blue and multiplied by `gain`. The picture's alpha is kept and its
    pixels stay premultiplied. Nothing happens when the light is missing, the picture is null or the gain is
    not a positive finite number. */
void addNamedLight (juce::Image& picture, const juce::String& lightName, juce::Rectangle<int> area, float displayScale,
                    juce::Colour tint, float gain);

/** The piece's size in design pixels: its contract's size, else its master's size over the master's density,
    else zero. */
ArtSize size1x (const juce::String& name);

// The same, on a given store rather than the process's.
bool drawInRect (Store& store, juce::Graphics& g, const juce::String& name, juce::Rectangle<float> target);
juce::Rectangle<float> frameAround (Store& store, const juce::String& name, juce::Rectangle<float> content);
juce::Rectangle<float> stripRect (Store& store, const juce::String& name, float value, juce::Point<float> centre,
                                  float diameter, int& frame);
bool drawThreeSlice (Store& store, juce::Graphics& g, const juce::String& pattern, juce::Rectangle<float> target);
int keyMargin (Store& store, const juce::String& name, float contentHeight);
void addNamedLight (Store& store, juce::Image& picture, const juce::String& lightName, juce::Rectangle<int> area,
                    float displayScale, juce::Colour tint, float gain);
ArtSize size1x (Store& store, const juce::String& name);
} // namespace vesk::ui::art
