// A window of art knobs on the real processor for the control kit's tests: the host, a page, the
// host's log of every parameter, a fixture art set drawn here, and painting into images.
#pragma once

#include "ControlsTestSupport.h"
#include "TestHost.h"
#include "ui/art/ArtTestSupport.h"
#include "ui/art/Store.h"
#include "ui/controls/KnobA.h"

#include <cmath>
#include <memory>
#include <vector>

namespace vesk::test
{
using vesk::ui::obj::KnobA;

inline void useNoArt() { vesk::ui::art::Store::replaceInstance (art::MemoryArt().store()); }

// A small knob: knob art 40 wide at (100, 100), dial 32 wide in it, the value line under it and the
// label above it, in design pixels.
inline KnobA::Spec smallSpec (const juce::String& id, const juce::String& label = "Label")
{
    KnobA::Spec spec;
    spec.paramId = id;
    spec.label = label;
    spec.tooltip = label + " tip";
    spec.knobRect = { 100, 100, 40, 40 };
    spec.dialRect = { 104, 104, 32, 32 };
    spec.valueRect = { 90, 150, 60, 14 };
    spec.labelRect = { 90, 84, 60, 12 };
    return spec;
}

struct KnobRig
{
    KnobRig()
        : log (processor)
    {
        useNoArt();
        host.addAndMakeVisible (page);
        page.setBounds (host.getLocalBounds());
    }

    KnobA& add (const KnobA::Spec& spec)
    {
        knobs.push_back (std::make_unique<KnobA> (processor.parameterTree, spec));
        auto& knob = *knobs.back();
        page.addAndMakeVisible (knob);
        knob.setBounds (knob.bounds);
        return knob;
    }

    juce::Time tick() { return juce::Time (time += 100); }

    // Mouse input on a knob's dial, in the slider's own pixels (the dial's centre is (16, 16)).
    void press (KnobA& k, juce::Point<float> at, int mods, int clicks = 1)
    {
        k.slider->mouseDown (pressOn (*k.slider, at, mods, clicks, tick()));
    }
    void drag (KnobA& k, juce::Point<float> to, int mods = leftButton)
    {
        k.slider->mouseDrag (pressOn (*k.slider, to, mods, 1, tick()));
    }
    void release (KnobA& k, juce::Point<float> at = { 16, 16 }, int mods = 0)
    {
        k.slider->mouseUp (pressOn (*k.slider, at, mods, 1, tick()));
    }
    // A drag from the dial's centre straight up by `pixels`: that share of the drag travel.
    void dragUp (KnobA& k, float pixels, int mods = 0)
    {
        press (k, { 16, 16 }, leftButton | mods);
        drag (k, { 16, 16 - pixels }, leftButton | mods);
        release (k, { 16, 16 - pixels }, mods);
    }
    void wheel (KnobA& k, float deltaY, int mods = 0)
    {
        k.slider->mouseWheelMove (pressOn (*k.slider, { 16, 16 }, mods, 1, tick()), notch (deltaY));
    }

    VeskAudioProcessor processor;
    HostLog log;
    TestHost host;
    juce::Component page;
    std::vector<std::unique_ptr<KnobA>> knobs;
    juce::int64 time = 1000;
};

// Paints a component and its children into an image at a display scale.
inline juce::Image paintAt (juce::Component& c, float displayScale)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) c.getWidth() * displayScale),
                       (int) std::ceil ((float) c.getHeight() * displayScale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (displayScale));
    c.paintEntireComponent (g, true);
    return image;
}

// The knob's own art and texts alone, without its children.
inline juce::Image paintKnobAt (KnobA& knob, float displayScale)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) knob.getWidth() * displayScale),
                       (int) std::ceil ((float) knob.getHeight() * displayScale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (displayScale));
    knob.paint (g);
    return image;
}
} // namespace vesk::test
