// What the page and view benchmarks build on: parameters set as a host sets them, and a view painted whole at a
// display scale into a picture of its own.
#pragma once

#include "processor/VeskAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vesk::bench
{
/** Sets a parameter to a plain value (Hz, dB, a choice index) through the host's path; an unknown id changes
    nothing. */
inline void setPlain (VeskAudioProcessor& processor, const juce::String& id, float plain)
{
    if (auto* parameter = processor.parameterTree.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** A picture of a view at a display scale. `paint` clears it and paints the view whole, as a repaint of the
    view alone would; `paintOver` leaves what is there. */
struct Canvas
{
    /** `width` × `height` are the view's size in design pixels. */
    explicit Canvas (float scaleIn, int width = 528, int height = 528)
        : scale (scaleIn)
        , image (juce::Image::ARGB, (int) ((float) width * scaleIn), (int) ((float) height * scaleIn), true,
                 juce::SoftwareImageType())
    {
    }

    void paint (juce::Component& view)
    {
        image.clear (image.getBounds());
        paintOver (view);
    }

    /** Paints the view over what the picture holds, without clearing it first. */
    void paintOver (juce::Component& view)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
    }

    const float scale;
    juce::Image image;
};
} // namespace vesk::bench
