// The chassis background service: a component that paints the window's chassis, the call through which a
// child that caches its own picture paints the chassis under itself first, and the cached picture of one
// art object standing on the chassis.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vesk::ui::frame::chassis
{
class ChassisSource
{
public:
    virtual ~ChassisSource() = default;
    // Paints the chassis of the implementing component in that component's coordinates.
    virtual void paintChassisInto (juce::Graphics& g) = 0;
};

// The nearest ChassisSource above a component (never the component itself), or nullptr.
ChassisSource* findChassisSource (const juce::Component& component);

// Paints, in the component's coordinates, exactly the chassis pixels beneath it; satin without a
// chassis above it.
void paintUnder (juce::Graphics& g, juce::Component& component);

// The physical pixels per logical pixel of a context; 1 when below 1 or not a number.
float physicalScale (juce::Graphics& g);

// Float equality within tolerance: both not finite and equal, or a difference no larger than the
// smallest normal float or than the larger magnitude times the float epsilon.
bool nearlyEqual (float a, float b) noexcept;

// The cached picture of one art-drawn object on the chassis (a knob, a switch key's cap). It is rendered
// at the display's physical pixel scale over the chassis beneath it and afterwards only drawn.
struct ObjectPatch
{
    juce::Image image;         // null until first rendered
    juce::String key;          // what is drawn: art frame name and rectangle as text
    juce::Rectangle<int> area; // in the owning component's coordinates
    float scale = 0.0f;        // the physical pixel scale the image was rendered for
    bool drawn = false;        // the object's art was found and drawn

    // True when the image must be rendered again for this key, area and pixel scale.
    bool isStale (const juce::String& newKey, juce::Rectangle<int> newArea, float pixelScale) const;

    // Renders the patch when it is stale: records key, area and scale, makes a cleared image of the area at
    // the pixel scale, paints the chassis under `owner` into it and then `drawArt`, whose result is the
    // drawn flag. `drawArt` takes a context in the owner's coordinates and the image itself (for lights
    // added in image pixels). Returns the drawn flag.
    bool render (juce::Component& owner, const juce::String& newKey, juce::Rectangle<int> newArea, float pixelScale,
                 const std::function<bool (juce::Graphics&, juce::Image&)>& drawArt);

    // Draws the rendered image at its area, one image pixel on one device pixel.
    void drawInto (juce::Graphics& g) const;
};
} // namespace vesk::ui::frame::chassis
