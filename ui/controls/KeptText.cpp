// A control's text kept as pictures: a recorder of the text drawing calls, their replay glyph by glyph at
// the display's density, and the layers that give back the direct paint's pixels when blended.
#include "ui/controls/KeptText.h"
#include "toolkit/ImageBlit.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vesk::ui::obj
{
namespace
{
// A context that draws nothing: it notes the state changes and glyphs that text drawing asks for, and
// refuses anything else, which a picture of glyphs could not give back.
class GlyphRecorder final : public juce::LowLevelGraphicsContext
{
public:
    struct Op
    {
        enum class Kind
        {
            save,
            restore,
            fill,
            opacity,
            font,
            glyph
        };
        Kind kind = Kind::glyph;
        juce::FillType fill;
        float opacity = 1.0f;
        juce::Font font;
        int glyph = 0;
        juce::AffineTransform transform;
    };

    GlyphRecorder (juce::Rectangle<int> localBounds, float pixelScale)
        : bounds (localBounds)
        , scale (pixelScale)
    {
    }

    std::vector<Op> ops;
    bool refused = false;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override { refused = true; }
    void addTransform (const juce::AffineTransform&) override { refused = true; }
    float getPhysicalPixelScaleFactor() override { return scale; }

    bool clipToRectangle (const juce::Rectangle<int>&) override { return refuse(); }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return refuse(); }
    void excludeClipRectangle (const juce::Rectangle<int>&) override { refused = true; }
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override { refused = true; }
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override { refused = true; }
    bool clipRegionIntersects (const juce::Rectangle<int>& area) override { return bounds.intersects (area); }
    juce::Rectangle<int> getClipBounds() const override { return bounds; }
    bool isClipEmpty() const override { return bounds.isEmpty(); }

    void saveState() override
    {
        saved.push_back (state);
        Op op;
        op.kind = Op::Kind::save;
        ops.push_back (op);
    }
    void restoreState() override
    {
        if (saved.empty())
        {
            refused = true;
            return;
        }
        state = saved.back();
        saved.pop_back();
        Op op;
        op.kind = Op::Kind::restore;
        ops.push_back (op);
    }
    void beginTransparencyLayer (float) override { refused = true; }
    void endTransparencyLayer() override { refused = true; }

    void setFill (const juce::FillType& fill) override
    {
        if (! fill.isColour())
            refused = true;
        state.hasFill = true;
        Op op;
        op.kind = Op::Kind::fill;
        op.fill = fill;
        ops.push_back (op);
    }
    void setOpacity (float opacity) override
    {
        Op op;
        op.kind = Op::Kind::opacity;
        op.opacity = opacity;
        ops.push_back (op);
    }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}

    void fillAll() override { refused = true; }
    void fillRect (const juce::Rectangle<int>&, bool) override { refused = true; }
    void fillRect (const juce::Rectangle<float>&) override { refused = true; }
    void fillRectList (const juce::RectangleList<float>&) override { refused = true; }
    void fillPath (const juce::Path&, const juce::AffineTransform&) override { refused = true; }
    void drawImage (const juce::Image&, const juce::AffineTransform&) override { refused = true; }
    void drawLine (const juce::Line<float>&) override { refused = true; }

    void setFont (const juce::Font& font) override
    {
        state.font = font;
        state.hasFont = true;
        Op op;
        op.kind = Op::Kind::font;
        op.font = font;
        ops.push_back (op);
    }
    const juce::Font& getFont() override { return state.font; }
    void drawGlyph (int glyph, const juce::AffineTransform& transform) override
    {
        // A glyph drawn with the fill or font the context had before would depend on the target's state.
        if (! state.hasFill || ! state.hasFont)
            refused = true;
        Op op;
        op.kind = Op::Kind::glyph;
        op.glyph = glyph;
        op.transform = transform;
        ops.push_back (op);
    }
    bool drawTextLayout (const juce::AttributedString&, const juce::Rectangle<float>&) override { return refuse(); }

private:
    bool refuse()
    {
        refused = true;
        return false;
    }

    struct State
    {
        juce::Font font;
        bool hasFill = false, hasFont = false;
    };
    juce::Rectangle<int> bounds;
    float scale = 1.0f;
    State state;
    std::vector<State> saved;
};

juce::PixelARGB& pixelAt (const juce::Image::BitmapData& data, int x, int y)
{
    return *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
}

// The smallest rectangle holding every pixel of the image that is not fully transparent.
juce::Rectangle<int> usedArea (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int left = data.width, right = -1, top = data.height, bottom = -1;
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (pixelAt (data, x, y).getAlpha() != 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    if (right < left)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}

using Transform = juce::RenderingHelpers::TranslationOrTransform;

// Where the renderer puts a glyph drawn at this point of the component: the same arithmetic as its own.
juce::Point<float> deviceGlyphPoint (const Transform& t, juce::Point<float> p)
{
    if (t.isOnlyTranslated)
        return p + t.offset.toFloat();
    return p.transformedBy (t.complexTransform);
}
} // namespace

bool KeptTextKey::operator== (const KeptTextKey& other) const
{
    return text == other.text && unitText == other.unitText && colour == other.colour &&
           unitColour == other.unitColour && area == other.area && flags == other.flags && scale == other.scale &&
           line == other.line && font == other.font && unitFont == other.unitFont;
}

void KeptText::clear()
{
    layers.clear();
    glyphs.clear();
    placements.clear();
    holding = false;
    refused = false;
    scale = 0.0f;
}

bool KeptText::holds (juce::Graphics& g, const KeptTextKey& wanted) const
{
    if (! holding || kept != wanted)
        return false;
    const auto* transform = tessel2::softwareRendererTransform (g);
    const auto frame = tessel2::wholePixelFrame (transform);
    if (! frame.has_value() || frame->scale != scale)
        return false;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const auto at = deviceGlyphPoint (*transform, glyphs[i]);
        if (! (at.x >= 0.0f) || (int) (at.x * 256.0f) - 256 * frame->origin.x != placements[i].x256 ||
            juce::roundToInt (at.y) - frame->origin.y != placements[i].y)
            return false;
    }
    return true;
}

bool KeptText::drawKept (juce::Graphics& g, const KeptTextKey& wanted) const
{
    if (! holds (g, wanted))
        return false;
    if (layers.empty())
        return true;
    const auto origin = tessel2::wholePixelFrame (tessel2::softwareRendererTransform (g))->origin;
    for (const auto& layer : layers)
        if (tessel2::clipCutsThrough (g, layer.image.getBounds() + origin + layer.origin))
            return false;
    g.setOpacity (1.0f);
    for (const auto& layer : layers)
        tessel2::drawImage (g, layer.image,
                            juce::AffineTransform::scale (1.0f / scale)
                                .translated ((float) layer.origin.x / scale, (float) layer.origin.y / scale));
    return true;
}

bool KeptText::render (juce::Graphics& g, const KeptTextKey& wanted, juce::Rectangle<int> localBounds,
                       const std::function<void (juce::Graphics&)>& draw)
{
    clear();
    const auto* transform = tessel2::softwareRendererTransform (g);
    const auto frame = tessel2::wholePixelFrame (transform);
    if (! frame.has_value() || localBounds.getPosition() != juce::Point<int>())
        return false;
    kept = wanted;

    GlyphRecorder recorder (localBounds, frame->scale);
    {
        juce::Graphics recording (recorder);
        draw (recording);
    }
    if (recorder.refused)
    {
        refused = true;
        return false;
    }

    // Every glyph lands where the target's renderer would land it; a glyph left of the target's first
    // column is placed by other rounding there, so such text is drawn directly.
    for (const auto& op : recorder.ops)
        if (op.kind == GlyphRecorder::Op::Kind::glyph)
        {
            if (! op.transform.isOnlyTranslation())
            {
                refused = true;
                return false;
            }
            const juce::Point<float> origin (op.transform.getTranslationX(), op.transform.getTranslationY());
            const auto at = deviceGlyphPoint (*transform, origin);
            if (! (at.x >= 0.0f))
                return false;
            glyphs.push_back (origin);
            placements.push_back (
                { (int) (at.x * 256.0f) - 256 * frame->origin.x, juce::roundToInt (at.y) - frame->origin.y });
        }

    // The scratch image starts a margin up and left of the component, on an even row so that rounding a
    // glyph's row, halves to even, gives the same row as on the target. It is clipped to the component,
    // as the target is.
    const int width = (int) std::lround ((float) localBounds.getWidth() * frame->scale);
    const int height = (int) std::lround ((float) localBounds.getHeight() * frame->scale);
    const int margin = 64;
    juce::Point<int> corner (frame->origin.x - margin, frame->origin.y - margin - (frame->origin.y & 1));
    auto area = juce::Rectangle<int> (frame->origin.x - corner.x, frame->origin.y - corner.y, width, height);
    scale = frame->scale;
    if (width <= 0 || height <= 0 || glyphs.empty())
    {
        holding = true;
        return true;
    }

    // Where a glyph can have reached: its origin with a wide margin of its font's height. Anything beyond is
    // caught below.
    const auto reachOf = [] (juce::Point<float> at, float h)
    {
        return juce::Rectangle<float> (at.x - 1.5f * h, at.y - 2.0f * h, 5.0f * h, 3.5f * h)
            .expanded (2.0f)
            .getSmallestIntegerContainer();
    };
    // Only the part of the component around the glyphs' reach is rendered, still starting on an even row and a
    // margin left of the glyphs (or at the component's own margin): a wide component, such as a row of words
    // across the window, would otherwise cost pictures of its whole size.
    juce::Rectangle<int> reached;
    std::vector<float> heights; // each glyph's font height in device pixels (at least 1)
    {
        float fontHeight = 0.0f, tallest = 1.0f;
        std::vector<float> fontHeights;
        size_t glyph = 0;
        for (const auto& op : recorder.ops)
            if (op.kind == GlyphRecorder::Op::Kind::save)
                fontHeights.push_back (fontHeight);
            else if (op.kind == GlyphRecorder::Op::Kind::restore)
            {
                fontHeight = fontHeights.back();
                fontHeights.pop_back();
            }
            else if (op.kind == GlyphRecorder::Op::Kind::font)
                fontHeight = op.font.getHeight();
            else if (op.kind == GlyphRecorder::Op::Kind::glyph)
            {
                const float h = std::max (1.0f, fontHeight * scale);
                heights.push_back (h);
                tallest = std::max (tallest, h);
                reached = reached.getUnion (
                    reachOf (deviceGlyphPoint (*transform, glyphs[glyph++]) - corner.toFloat(), h));
            }
        reached = reached.expanded ((int) std::ceil (2.0f * tallest) + 2).getIntersection (area);
        if (reached.isEmpty())
        {
            holding = true;
            return true;
        }
        const juce::Point<int> shift (std::max (0, reached.getX() - margin), reached.getY() & ~1);
        corner += shift;
        area -= shift;
        reached -= shift;
    }
    // The component's pixels in the scratch image: the drawing is clipped to them, as the target clips it.
    const auto inComponent = area.getIntersection ({ 0, 0, reached.getRight(), reached.getBottom() });

    // Each glyph is drawn alone onto a clear image, where a pixel ends up as exactly what the glyph
    // blends onto whatever lies below it; that value goes to the first layer still clear there.
    juce::Image scratch (juce::Image::ARGB, reached.getRight(), reached.getBottom(), true, juce::SoftwareImageType());
    // Software images keep their pixels in one place for their lifetime.
    struct Level
    {
        juce::Image image;
        juce::uint8* pixels;
        int lineStride;
    };
    std::vector<Level> levels;
    const auto placeAt = [&] (int x, int y, juce::PixelARGB value)
    {
        for (auto& level : levels)
        {
            auto& target = *reinterpret_cast<juce::PixelARGB*> (level.pixels + (size_t) y * (size_t) level.lineStride +
                                                                (size_t) x * sizeof (juce::PixelARGB));
            if (target.getAlpha() == 0)
            {
                target = value;
                return;
            }
        }
        juce::Image image (juce::Image::ARGB, scratch.getWidth(), scratch.getHeight(), true, juce::SoftwareImageType());
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        levels.push_back ({ image, data.data, data.lineStride });
        pixelAt (data, x, y) = value;
    };
    {
        juce::LowLevelGraphicsSoftwareRenderer context (scratch, {}, juce::RectangleList<int> (inComponent));
        if (scale != 1.0f)
            context.addTransform (juce::AffineTransform::scale (scale));
        const juce::Image::BitmapData drawn (scratch, juce::Image::BitmapData::readWrite);
        size_t glyph = 0;
        for (const auto& op : recorder.ops)
        {
            switch (op.kind)
            {
            case GlyphRecorder::Op::Kind::save:
                context.saveState();
                continue;
            case GlyphRecorder::Op::Kind::restore:
                context.restoreState();
                continue;
            case GlyphRecorder::Op::Kind::fill:
                context.setFill (op.fill);
                continue;
            case GlyphRecorder::Op::Kind::opacity:
                context.setOpacity (op.opacity);
                continue;
            case GlyphRecorder::Op::Kind::font:
                context.setFont (op.font);
                continue;
            case GlyphRecorder::Op::Kind::glyph:
                break;
            }

            // The glyph goes where the target's renderer lands it: the 1/256 pixel it truncates to across and the row
            // it rounds to, as whole numbers here. (The float position itself less the corner could round to another
            // sub-pixel.) Both are exact in a float, halved for scale 2 too.
            const auto& placed = placements[glyph];
            const juce::Point<float> at ((float) (placed.x256 + 256 * (frame->origin.x - corner.x)) / 256.0f,
                                         (float) (placed.y + frame->origin.y - corner.y));
            context.drawGlyph (op.glyph, juce::AffineTransform::translation (at.x / scale, at.y / scale));

            const auto reach = reachOf (at, heights[glyph++]).getIntersection (inComponent);
            for (int y = reach.getY(); y < reach.getBottom(); ++y)
                for (int x = reach.getX(); x < reach.getRight(); ++x)
                {
                    auto& pixel = pixelAt (drawn, x, y);
                    if (pixel.getAlpha() == 0)
                        continue; // nothing, or nothing that changes a pixel below
                    placeAt (x, y, pixel);
                    pixel = juce::PixelARGB (0, 0, 0, 0);
                }
        }
    }
    if (! usedArea (scratch).isEmpty())
    {
        refused = true; // a glyph reached beyond where it was looked for
        glyphs.clear();
        placements.clear();
        return false;
    }

    for (auto& level : levels)
    {
        const auto used = usedArea (level.image);
        if (used.isEmpty())
            continue;
        juce::Image image (juce::Image::ARGB, used.getWidth(), used.getHeight(), false, juce::SoftwareImageType());
        tessel2::copyPixels (level.image, used, image, {});
        layers.push_back ({ image, used.getPosition() - area.getPosition() });
    }
    holding = true;
    return true;
}
KeptTextKey KeptTextKey::of (const juce::String& text, const juce::Font& font, juce::Colour colour,
                             juce::Rectangle<float> area, juce::Justification justification)
{
    KeptTextKey key;
    key.text = text;
    key.font = font;
    key.colour = colour;
    key.area = area;
    key.flags = justification.getFlags();
    return key;
}

KeptTextKey KeptTextKey::lineAt (const juce::String& text, const juce::Font& font, juce::Colour colour,
                                 juce::Point<int> at, juce::Justification justification)
{
    auto key = of (text, font, colour, juce::Rectangle<int> (at.x, at.y, 0, 0).toFloat(), justification);
    key.line = true;
    return key;
}

bool& keptTextAllowed()
{
    static bool allowed = true;
    return allowed;
}

void paintKeptText (juce::Graphics& g, KeptText& text, const KeptTextKey& key, juce::Rectangle<int> localBounds,
                    bool keep)
{
    paintKeptText (g, text, keep, key, localBounds,
                   [&key] (juce::Graphics& tg)
                   {
                       tg.setColour (key.colour);
                       tg.setFont (key.font);
                       if (key.line)
                           tg.drawSingleLineText (key.text, (int) key.area.getX(), (int) key.area.getY(),
                                                  juce::Justification (key.flags));
                       else
                           tg.drawText (key.text, key.area, juce::Justification (key.flags), false);
                   });
}
} // namespace vesk::ui::obj
