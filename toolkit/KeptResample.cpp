// A resampled picture kept in device pixels: rendered through the framework's own resampling with the device
// transform it would use, then blended one-to-one.
#include "toolkit/KeptResample.h"

#include "toolkit/ImageBlit.h"
#include "toolkit/PaintShortcuts.h"

namespace tessel2
{
namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleRegion = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;

// The kept picture starts at the device origin, so that it is rendered with exactly the target's device
// transform (a picture elsewhere would need a shifted transform, whose rounding can move a resampled pixel by a
// level); it is only worth keeping near there.
constexpr int reach = 2048;
} // namespace

void KeptResample::draw (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    kept = false;
    auto* state = detail::softwareRendererState (g);
    const auto frame = state != nullptr ? wholePixelFrame (&state->transform) : std::nullopt;
    // A clip of whole pixels applies its own levels to nothing, so the kept picture blended through it gives the
    // direct drawing's pixels; a clip with soft edges would round the two levels apart.
    if (! paintShortcutsAllowed() || ! frame.has_value() || ! image.isValid() ||
        state->fillType.colour.getAlpha() != 0xff || ! state->fillType.isColour() ||
        dynamic_cast<RectangleRegion*> (state->clip.get()) == nullptr)
    {
        g.drawImageTransformed (image, transform);
        return;
    }
    const auto device = state->transform.getTransformWith (transform);
    const auto bounds = image.getBounds().toFloat().transformedBy (device).getSmallestIntegerContainer();
    // Where the clip cuts the picture (a window's repaint of part of it) the framework resamples each cut run from its
    // own ends, a level apart from the whole drawing here: it draws those passes itself.
    if (bounds.getX() < 0 || bounds.getY() < 0 || bounds.getRight() > reach || bounds.getBottom() > reach ||
        bounds.isEmpty() || clipCutsThrough (g, bounds))
    {
        g.drawImageTransformed (image, transform);
        return;
    }
    const auto wantedQuality = (int) state->interpolationQuality;
    if (! picture.isValid() || source != image || deviceTransform != device || quality != wantedQuality)
    {
        picture = juce::Image (juce::Image::ARGB, bounds.getRight() + 1, bounds.getBottom() + 1, true,
                               juce::SoftwareImageType());
        {
            juce::LowLevelGraphicsSoftwareRenderer renderer (picture);
            renderer.setInterpolationQuality (state->interpolationQuality);
            renderer.drawImage (image, device);
        }
        source = image;
        deviceTransform = device;
        quality = wantedQuality;
        ++renderCount;
    }
    const auto s = frame->scale;
    drawImage (g, picture,
               juce::AffineTransform::scale (1.0f / s)
                   .translated ((float) -frame->origin.x / s, (float) -frame->origin.y / s));
    kept = true;
}
} // namespace tessel2
