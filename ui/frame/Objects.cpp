// Chassis art knob and switch key.
#include "ui/frame/Objects.h"

#include "ui/art/ArtDrawing.h"
#include "ui/editor/Theme.h"

#include <cmath>

namespace vesk::ui::frame::objects
{
namespace
{
// The integer rectangle a float area covers, cut to the owner.
juce::Rectangle<int> coveredIn (juce::Rectangle<float> area, const juce::Component& owner)
{
    // Floor and ceiling make the integer rectangle cover every partly touched pixel: x 10.4..20.2
    // becomes 10..21, width 11, then it is cut to the owner's size; an area wholly outside gives
    // an empty rectangle.
    const int left = std::max (0, (int) std::floor (area.getX()));
    const int top = std::max (0, (int) std::floor (area.getY()));
    const int right = std::min (owner.getWidth(), (int) std::ceil (area.getRight()));
    const int bottom = std::min (owner.getHeight(), (int) std::ceil (area.getBottom()));
    if (right < left || bottom < top)
        return {};
    return { left, top, right - left, bottom - top };
}

// A rectangle of the owner's coordinates in the pixels of a patch image at `bounds` and pixel scale p.
juce::Rectangle<int> inPatchPixels (juce::Rectangle<float> r, juce::Rectangle<int> bounds, float p)
{
    // Example: bounds x 10, r.x 12.5, p 2 gives a left of 5 patch pixels.
    return { (int) std::round ((r.getX() - (float) bounds.getX()) * p),
             (int) std::round ((r.getY() - (float) bounds.getY()) * p), (int) std::round (r.getWidth() * p),
             (int) std::round (r.getHeight() * p) };
}
} // namespace

bool knob (juce::Graphics& g, juce::Component& owner, chassis::ObjectPatch& patch, const juce::String& grooveName,
           juce::Rectangle<float> grooveRect, const juce::String& knobName, float value,
           juce::Rectangle<float> knobRect)
{
    // A NaN or infinite value counts as 0, and the rest is clamped to 0..1 before a strip frame is
    // picked.
    const float v = juce::jlimit (0.0f, 1.0f, std::isfinite (value) ? value : 0.0f);
    int frame = 0;
    const auto frameRect = art::stripRect (knobName, v, knobRect.getCentre(), knobRect.getWidth(), frame);
    // False tells the caller that no knob art exists for this size, so it can draw its own.
    if (frameRect.isEmpty())
        return false;
    juce::Rectangle<float> groove;
    if (grooveName.isNotEmpty())
        groove = art::frameAround (grooveName, grooveRect);
    // The patch covers the knob frame and, when there is one, the groove around it.
    const auto covered = groove.isEmpty() ? frameRect : frameRect.getUnion (groove);

    const auto knobFrame = art::Store::frameName (knobName, frame);
    const auto lensFrame = art::Store::frameName (knobName + "_lensidle", frame);
    const auto bounds = coveredIn (covered, owner);
    if (bounds.isEmpty())
        return false;
    const float p = chassis::physicalScale (g);
    // The key passed to render joins the frame name and its rectangle, so a new frame or a moved
    // knob gives a new key.
    patch.render (owner, knobFrame + "|" + frameRect.toString(), bounds, p,
                  [&] (juce::Graphics& pg, juce::Image& image)
                  {
                      if (grooveName.isNotEmpty() && ! groove.isEmpty())
                          art::drawInRect (pg, grooveName, groove);
                      // When the knob frame cannot be drawn, the callback reports failure instead
                      // of adding a light with no knob under it.
                      if (! art::drawInRect (pg, knobFrame, frameRect))
                          return false;
                      // The lens light is placed in the patch image's own pixels at scale p, in
                      // white at full strength.
                      art::addNamedLight (image, lensFrame, inPatchPixels (frameRect, bounds, p), p,
                                          juce::Colours::white, 1.0f);
                      return true;
                  });
    if (! patch.drawn)
        return false;
    patch.drawInto (g);
    return true;
}

bool switchKey (juce::Graphics& g, juce::Component& owner, chassis::ObjectPatch& patch, const juce::String& name,
                juce::Rectangle<float> keyRect, bool down, float glow)
{
    const juce::String state = down ? "_down" : "_up";
    // The margin grows the key on every side, so the drawn art is larger than keyRect by m each
    // way.
    const float m = (float) art::keyMargin (name, keyRect.getHeight());
    const auto outer =
        juce::Rectangle<float> (keyRect.getX() - m, keyRect.getY() - m, std::max (0.0f, keyRect.getWidth() + 2.0f * m),
                                std::max (0.0f, keyRect.getHeight() + 2.0f * m));
    const bool ok = art::drawThreeSlice (g, name + "_{part}" + state, outer);
    // With no glow, or when the key itself failed to draw, no light is added and the key's own
    // result is returned.
    if (glow <= 0.0f || ! ok)
        return ok;

    const auto capName = name + "_left" + state;
    const auto cap = art::size1x (capName);
    const float outerHeight = std::max (0.0f, keyRect.getHeight() + 2.0f * m);
    // The cap keeps its 1x aspect at the outer height: a 20 × 40 cap with outer height 60 becomes
    // 30 wide; the max with 1 keeps a zero height from dividing by zero.
    const float capWidth = std::max (0.0f, std::round (outerHeight / std::max (1.0f, cap.height) * cap.width));
    const juce::Rectangle<float> lightRect (keyRect.getX() - m, keyRect.getY() - m, capWidth, outerHeight);
    const auto lightName = down ? name + "_slit_lit" : name + "_slit_lit_up";
    // The glow is quantised to steps of 1/40, so a glow that moves by less reuses the cached cap.
    const auto key = lightName + "|" + juce::String ((int) std::round (glow * 40.0f)) + "|" + lightRect.toString();
    const juce::Rectangle<int> bounds ((int) std::round (lightRect.getX()), (int) std::round (lightRect.getY()),
                                       (int) std::round (lightRect.getWidth()),
                                       (int) std::round (lightRect.getHeight()));
    // A light rectangle that rounds to nothing is skipped, but the drawn key still counts.
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return ok;
    const float p = chassis::physicalScale (g);
    patch.render (owner, key, bounds, p,
                  [&] (juce::Graphics& pg, juce::Image& image)
                  {
                      if (! art::drawInRect (pg, capName, lightRect))
                          return false;
                      art::addNamedLight (image, lightName, inPatchPixels (lightRect, bounds, p), p,
                                          vesk::theme::furnace, glow);
                      return true;
                  });
    if (patch.drawn)
        patch.drawInto (g);
    // The result reports only the key itself; a light that failed to draw does not turn it into
    // failure.
    return ok;
}

void plainKnob (juce::Graphics& g, juce::Rectangle<float> well, juce::Rectangle<float> knobRect)
{
    // Example: a 96 well gives an inset of 5.76, a ring 84.48 wide, and a stroke of 3.36 (never
    // under 1).
    const float inset = 0.06f * well.getWidth();
    const auto ring = juce::Rectangle<float> (well.getX() + inset, well.getY() + inset,
                                              std::max (0.0f, well.getWidth() - 2.0f * inset),
                                              std::max (0.0f, well.getHeight() - 2.0f * inset));
    g.setColour (vesk::theme::seamDark);
    g.drawEllipse (ring, std::max (1.0f, 0.035f * well.getWidth()));
    g.setColour (vesk::theme::titanium);
    // A corner of half the width rounds the knob's ends fully; a zero or negative width fills a
    // plain rectangle.
    const float corner = knobRect.getWidth() / 2.0f;
    if (corner > 0.0f)
        g.fillRoundedRectangle (knobRect, corner);
    else
        g.fillRect (knobRect);
}
} // namespace vesk::ui::frame::objects
