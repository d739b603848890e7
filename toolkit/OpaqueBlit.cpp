// Row copies of pixels: an opaque picture drawn one-to-one onto the target's pixels, a region copied between
// pictures of one pixel format, and the software renderer's transform that decides where any drawing lands.
#include "toolkit/OpaqueBlit.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace tessel2
{
namespace
{
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleRegion = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;

thread_local bool copied = false;

// The software renderer keeps its current state (target picture, clip, transform, fill) on a protected stack;
// reading it is the only way to learn where a draw will land, pixel for pixel.
struct RendererAccess : juce::LowLevelGraphicsSoftwareRenderer
{
    static State* stateOf (juce::Graphics& g)
    {
        auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
        if (software == nullptr)
            return nullptr;
        const auto stack = &RendererAccess::stack;
        return ((*software).*stack).operator->();
    }
};

// An opaque source pixel over anything gives the source pixel with full alpha, as the framework's own blend of
// an RGB pixel into an ARGB one does.
void copyRowIntoArgb (juce::uint8* dest, const juce::uint8* src, int width) noexcept
{
    static_assert (sizeof (juce::PixelRGB) == 3 && sizeof (juce::PixelARGB) == 4);
    using In = juce::PixelRGB;
    using Out = juce::PixelARGB;
    // Each pixel is built in a register and stored whole: byte stores into the same words made the copy slower
    // than the framework's blend.
    for (int x = 0; x < width; ++x, src += 3, dest += 4)
    {
        juce::uint8 bytes[4];
        bytes[Out::indexA] = 0xff;
        bytes[Out::indexR] = src[In::indexR];
        bytes[Out::indexG] = src[In::indexG];
        bytes[Out::indexB] = src[In::indexB];
        juce::uint32 word;
        std::memcpy (&word, bytes, 4);
        std::memcpy (dest, &word, 4);
    }
}

// Where the framework would blit `image` untransformed: the same test and the same rounding as its renderer.
std::optional<juce::Point<int>> blitOrigin (const State& state, const juce::AffineTransform& transform)
{
    const auto t = state.transform.getTransformWith (transform);
    constexpr float tolerance = 0.002f;
    if (! (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance &&
           std::abs (t.mat11 - 1.0f) < tolerance))
        return std::nullopt;
    auto tx = (int) (t.getTranslationX() * 256.0f);
    auto ty = (int) (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return std::nullopt;
    return juce::Point<int> ((tx + 128) >> 8, (ty + 128) >> 8);
}

bool copyRows (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    if (image.getFormat() != juce::Image::RGB || ! image.isValid())
        return false;
    auto* state = RendererAccess::stateOf (g);
    if (state == nullptr || state->clip == nullptr || state->fillType.colour.getAlpha() != 0xff)
        return false;
    const auto targetFormat = state->image.getFormat();
    if (targetFormat != juce::Image::RGB && targetFormat != juce::Image::ARGB)
        return false;
    const auto* region = dynamic_cast<const RectangleRegion*> (state->clip.get());
    if (region == nullptr)
        return false;
    const auto origin = blitOrigin (*state, transform);
    if (! origin.has_value())
        return false;

    const auto area = juce::Rectangle<int> (origin->x, origin->y, image.getWidth(), image.getHeight())
                          .getIntersection (state->getMaximumBounds());
    if (area.isEmpty())
        return true;
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData target (state->image, juce::Image::BitmapData::readWrite);
    for (const auto& clipRect : region->clip)
    {
        const auto r = clipRect.getIntersection (area);
        if (r.isEmpty())
            continue;
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* dest = target.getPixelPointer (r.getX(), y);
            const auto* src = source.getPixelPointer (r.getX() - origin->x, y - origin->y);
            if (targetFormat == juce::Image::RGB)
                std::memcpy (dest, src, (size_t) r.getWidth() * (size_t) source.pixelStride);
            else
                copyRowIntoArgb (dest, src, r.getWidth());
        }
    }
    return true;
}
} // namespace

void drawOpaqueImage (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    copied = copyRows (g, image, transform);
    if (! copied)
        g.drawImageTransformed (image, transform);
}

void copyPixels (const juce::Image& from, juce::Rectangle<int> area, juce::Image& to, juce::Point<int> at)
{
    area = area.getIntersection (from.getBounds());
    const auto offset = at - area.getPosition();
    area = area.getIntersection (to.getBounds() - offset);
    if (area.isEmpty())
        return;
    jassert (from.getFormat() == to.getFormat());
    const juce::Image::BitmapData source (from, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const juce::Image::BitmapData target (to, area.getX() + offset.x, area.getY() + offset.y, area.getWidth(),
                                          area.getHeight(), juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (target.getLinePointer (y), source.getLinePointer (y),
                     (size_t) area.getWidth() * (size_t) source.pixelStride);
}

const juce::RenderingHelpers::TranslationOrTransform* softwareRendererTransform (juce::Graphics& g)
{
    const auto* state = RendererAccess::stateOf (g);
    return state != nullptr ? &state->transform : nullptr;
}

bool lastOpaqueDrawWasCopied() noexcept { return copied; }
} // namespace tessel2
