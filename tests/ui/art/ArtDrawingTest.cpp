// The art drawing functions: geometry and pixels at display scale 1 and 2, and light added in linear light.
#include "ui/art/ArtDrawing.h"
#include "ArtTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace vesk::ui::art;
using vesk::test::art::MemoryArt;
using Rect = juce::Rectangle<float>;

// The colour every Canvas starts with. No art piece in these tests uses it, so a pixel still this
// colour after painting was not touched; the three-slice column checks and MissingArtDrawsNothing
// rely on that.
const juce::Colour ground (0xff202020);

// Scans every pixel for an exact colour match and grows a bounding box around the matches. If the
// number of matches equals the box's area, the matches fill the box and its string is returned;
// otherwise " with holes" is appended, so comparing against region() fails on a wrong box and on a
// partly filled one. Example: matches at (1,1), (2,1) and (1,2) give the box 1 1 2 2, whose area
// of 4 is more than the 3 matches, so the result is "with holes".
juce::String regionOf (const juce::Image& image, juce::Colour colour)
{
    juce::Rectangle<int> bounds;
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
            {
                // The first match seeds the box instead of joining the default rectangle at the
                // origin.
                bounds = count == 0 ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
                ++count;
            }
    // No match at all is reported as the word "none", which tests compare against directly.
    if (count == 0)
        return "none";
    return bounds.toString() + (count == bounds.getWidth() * bounds.getHeight() ? "" : " with holes");
}

// Gives an expected rectangle the same string form that regionOf returns for a solid region, so
// the two can be compared as text.
juce::String region (juce::Rectangle<int> r) { return r.toString(); }

// A picture of the given size in component units, painted at a display scale.
struct Canvas
{
    // The device size rounds up: 40 × 30 at scale 2 gives 80 × 60, and 40 × 40 at 0.5 gives 20 ×
    // 20. A software image is used so that getPixelAt and BitmapData read the painted bytes
    // directly.
    Canvas (int width, int height, float scale)
        : image (juce::Image::ARGB, (int) std::ceil ((float) width * scale), (int) std::ceil ((float) height * scale),
                 true, juce::SoftwareImageType())
        , scale (scale)
    {
        image.clear (image.getBounds(), ground);
    }

    // The scale transform lets the drawing functions work in component units while the pixels land
    // on the device grid. The painter's return value is passed back so a test can check whether
    // anything was drawn.
    template <typename Paint> auto paint (Paint&& paintFunction)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        return paintFunction (g);
    }

    /** The device pixels whose colour is exactly `colour`, as their bounds when they fill them, else a
        description of the mismatch. */
    juce::String pixelsOf (juce::Colour colour) const { return regionOf (image, colour); }

    juce::Image image;
    float scale;
};

TEST (ArtDrawing, DrawsAtTheExactDeviceSizeOnTheDeviceGrid)
{
    struct Case
    {
        float scale;
        Rect target;
        juce::Rectangle<int> device; // where the piece lands, in device pixels
    };
    const Case cases[] = {
        { 1.0f, { 3.3f, 4.7f, 10.25f, 7.75f }, { 3, 5, 10, 8 } },
        { 2.0f, { 3.3f, 4.7f, 10.25f, 7.75f }, { 7, 9, 20, 16 } }, // 20.5 rounds to 20, 15.5 to 16
        { 2.0f, { 0.0f, 0.0f, 8.0f, 4.0f }, { 0, 0, 16, 8 } },
        { 1.0f, { 10.5f, 1.5f, 2.5f, 3.5f }, { 11, 2, 2, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " " + c.target.toString());
        MemoryArt art;
        // The only source is a 6 × 6 red 2x PNG, so every target size is a rescale of it, and red
        // marks exactly the pixels the piece covered.
        art.addPng ("tile@2x.png", 6, 6, juce::Colours::red);
        auto store = art.store();
        Canvas canvas (40, 30, c.scale);
        const bool isDrawn = canvas.paint (
            [&] (juce::Graphics& g)
            {
                g.setColour (juce::Colours::black.withAlpha (0.2f)); // the piece is drawn opaque anyway
                return drawInRect (*store, g, "tile", c.target);
            });
        EXPECT_TRUE (isDrawn);
        EXPECT_EQ (canvas.pixelsOf (juce::Colours::red), region (c.device));
        // The image made for the draw is the one cached for that device size.
        const auto reads = art.totalReads();
        // The same device size and scale must be served from the cache. If the draw had cached the
        // image under any other key, this call would read the PNG again and the count checked next
        // would grow.
        EXPECT_TRUE (store->prescaled ("tile", c.device.getWidth(), c.device.getHeight(), c.scale).isValid());
        EXPECT_EQ (art.totalReads(), reads);
    }
}

// The canvas scale is 0.5. The draw still produces one scaled image of the full 20 × 12 component
// size, and a later request for 20 × 12 at scale 1 reads nothing, so that image was cached as
// scale 1 rather than at the 10 × 6 a scale of 0.5 would give.
TEST (ArtDrawing, AScaleBelowOneCountsAsOne)
{
    MemoryArt art;
    art.addPng ("tile@2x.png", 6, 6, juce::Colours::red);
    auto store = art.store();
    Canvas canvas (40, 40, 0.5f);
    EXPECT_TRUE (canvas.paint ([&] (juce::Graphics& g) { return drawInRect (*store, g, "tile", { 4, 4, 20, 12 }); }));
    EXPECT_EQ (store->cacheUse().scaled, 1);
    const auto reads = art.totalReads();
    store->prescaled ("tile", 20, 12, 1.0f);
    EXPECT_EQ (art.totalReads(), reads);
}

// Each entry point is tried with a name that has no art. Both draws must report false and leave
// every pixel at the ground colour. stripRect gives an empty rectangle, frameAround hands the
// content back unchanged, and keyMargin gives zero.
TEST (ArtDrawing, MissingArtDrawsNothing)
{
    auto store = MemoryArt().store();
    Canvas canvas (20, 20, 2.0f);
    const auto before = canvas.image.createCopy();
    EXPECT_FALSE (canvas.paint ([&] (juce::Graphics& g) { return drawInRect (*store, g, "absent", { 1, 1, 8, 8 }); }));
    EXPECT_FALSE (canvas.paint (
        [&] (juce::Graphics& g) {
            return drawThreeSlice (*store, g, "absent", { 1, 1, 18, 8 });
        }));
    EXPECT_EQ (canvas.pixelsOf (ground), region (before.getBounds()));
    // The frame starts at -1, so expecting 0 afterwards proves stripRect writes the frame even
    // when it finds nothing.
    int frame = -1;
    EXPECT_EQ (stripRect (*store, "absent", 0.5f, { 10, 10 }, 20, frame), Rect());
    EXPECT_EQ (frame, 0);
    EXPECT_EQ (frameAround (*store, "absent", { 1, 2, 3, 4 }), Rect (1, 2, 3, 4));
    EXPECT_EQ (keyMargin (*store, "absent", 40), 0);
}

// frameAround scales the piece so that its inner rectangle covers the content. For plate, the 80 ×
// 80 piece with a margin of 15 has a 50 × 50 inner area. Content of 50 × 50 at (100, 100) gives
// scale 1, so the frame is 80 × 80 at 100 − 15 = 85. Content of 100 × 50 gives scale 2 across and
// 1 down, so the frame is 160 × 80 at (−30, −15).
TEST (ArtDrawing, FrameAroundCoversTheContentWithThePieceInnerRectangle)
{
    MemoryArt art;
    art.addText ("contracts.json", R"({
        "plate": {"size_1x": [80, 80], "margin1xPx": 15},
        "slot_b": {"cutRect1xPx": [10, 5, 20, 10]},
        "bare": {"size_1x": [40, 40]},
        "flat": {"size_1x": [40, 40], "cutRect1xPx": [0, 0, 0, 10]},
        "upside": {"size_1x": [-40, 40], "margin1xPx": 2},
        "wide": {"size_1x": [100, 40], "margin1xPx": 30}})");
    // slot_b_c has no contract entry; its 80 × 40 2x PNG gives it a 40 × 20 size, and its inner
    // rectangle is slot_b's cut of 20 × 10 at (10, 5). Content of 40 × 20 doubles that cut, so the
    // frame is 80 × 40 at (−20, −10).
    art.addPng ("slot_b_c@2x.png", 80, 40);
    auto store = art.store();
    struct Case
    {
        const char* name;
        Rect content;
        Rect expected;
    };
    // Every case after the first four falls back to the content unchanged: bare has no margin or
    // cut, flat's cut has zero width, upside's size is negative, wide's margin leaves no inner
    // height, and "_" names nothing.
    const Case cases[] = {
        { "plate", { 100, 100, 50, 50 }, { 85, 85, 80, 80 } },
        { "plate", { 0, 0, 100, 50 }, { -30, -15, 160, 80 } },  // each axis scaled on its own
        { "slot_b_c", { 0, 0, 40, 20 }, { -20, -10, 80, 40 } }, // a_b's inner rectangle, a_b_c's own size
        { "slot_b_c_d", { 0, 0, 40, 20 }, { 0, 0, 40, 20 } },   // no size of its own
        { "bare", { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "flat", { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "upside", { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
        { "wide", { 1, 2, 3, 4 }, { 1, 2, 3, 4 } }, // a margin that leaves no inner height
        { "_", { 1, 2, 3, 4 }, { 1, 2, 3, 4 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (frameAround (*store, c.name, c.content), c.expected);
    }
}

TEST (ArtDrawing, StripRectChoosesAFrameAndPlacesItsContent)
{
    MemoryArt art;
    art.addText ("contracts.json", R"({
        "knob": {"frames": 64, "content_frac": 0.75, "anchor": [0.5, 0.6]},
        "one": {"frames": 1}, "none": {"frames": 0}, "wild": {"frames": -5}})");
    for (const auto* frame : { "knob_000@2x.png", "knob_032@2x.png", "knob_063@2x.png", "one_000@2x.png",
                               "none_000@2x.png", "wild_000@2x.png" })
        art.addPng (frame, 96, 96);
    auto store = art.store();
    struct Case
    {
        const char* name;
        float value;
        int frame;
        Rect expected;
    };
    // The frame is 36 / 0.75 = 48 wide. The anchor puts the point (0.5, 0.6) of the frame at the
    // centre (100, 100): x is 100 − 0.5 × 48 = 76 and y is 100 − 0.6 × 48 = 71.2.
    const Rect placed (100 - 24, 100 - 28.8f, 48, 48); // content 0.75 × 48 = 36 wide spans the diameter 36
    // The frame index is the value, clamped to 0…1, times (frames − 1), rounded; a NaN value gives
    // frame 0. For 0.25, the index is 0.25 × 63 = 15.75, which rounds to 16. There is no knob_016
    // image, so the rectangle is empty while the frame still reports 16. One, none and wild have
    // no content fraction or anchor, so their frame 0 fills the 36-unit diameter centred on the
    // point: 100 − 18 = 82.
    const Case cases[] = {
        { "knob", 0.5f, 32, placed }, // 31.5 rounds up
        { "knob", 0.0f, 0, placed },
        { "knob", 1.0f, 63, placed },
        { "knob", -0.3f, 0, placed },
        { "knob", 1.7f, 63, placed },
        { "knob", NAN, 0, placed },
        { "knob", 0.25f, 16, {} }, // no frame 16
        { "one", 0.9f, 0, { 82, 82, 36, 36 } },
        { "none", 0.9f, 0, { 82, 82, 36, 36 } },
        { "wild", 0.9f, 0, { 82, 82, 36, 36 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.value));
        int frame = -1;
        const auto r = stripRect (*store, c.name, c.value, { 100, 100 }, 36, frame);
        EXPECT_EQ (frame, c.frame);
        // The coordinates are compared within a tolerance because products such as 0.6 × 48 are
        // not exact in float.
        EXPECT_NEAR (r.getX(), c.expected.getX(), 1e-4);
        EXPECT_NEAR (r.getY(), c.expected.getY(), 1e-4);
        EXPECT_NEAR (r.getWidth(), c.expected.getWidth(), 1e-4);
        EXPECT_NEAR (r.getHeight(), c.expected.getHeight(), 1e-4);
    }
}

// The ends are 8 × 20 2x images, which makes them 4 × 10 at 1x. They are scaled by target height /
// 10, so a height of 20 makes each end 8 wide: the left end covers 10…18, the right end 52…60, and
// the middle stretches over 18…52. At scale 2 every column doubles. With a height of 15 the ends
// are 6 wide, so the middle starts at 16 and the right end at 54.
TEST (ArtDrawing, ThreeSliceKeepsTheEndsAndStretchesTheMiddle)
{
    struct Case
    {
        float scale;
        const char* pattern;
        Rect target;
        int left, mid, right, end; // device columns where each colour starts, and where the slice ends
    };
    const Case cases[] = {
        { 1.0f, "pill", { 10, 10, 50, 20 }, 10, 18, 52, 60 },
        { 2.0f, "pill", { 10, 10, 50, 20 }, 20, 36, 104, 120 },
        { 1.0f, "cap_{part}_a", { 10, 10, 50, 20 }, 10, 18, 52, 60 },
        { 1.0f, "pill", { 10, 10, 50, 15 }, 10, 16, 54, 60 }, // ends 4 × 1.5 = 6 wide
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pattern) + " at " + juce::String (c.scale));
        MemoryArt art;
        // Both naming forms go into every store. The cap pattern shows that {part} is replaced
        // inside the name, while the plain "pill" pattern gets the part appended.
        for (const auto* base : { "pill_{part}@2x.png", "cap_{part}_a@2x.png" })
        {
            const juce::String name (base);
            art.addPng (name.replace ("{part}", "left"), 8, 20, juce::Colours::red);
            art.addPng (name.replace ("{part}", "mid"), 2, 20, juce::Colours::lime);
            art.addPng (name.replace ("{part}", "right"), 8, 20, juce::Colours::blue);
        }
        auto store = art.store();
        Canvas canvas (70, 40, c.scale);
        EXPECT_TRUE (
            canvas.paint ([&] (juce::Graphics& g) { return drawThreeSlice (*store, g, c.pattern, c.target); }));
        // The row checked lies one component unit below the top of the target, in device pixels:
        // (10 + 1) × 2 = 22 at scale 2.
        const auto row = (int) ((c.target.getY() + 1) * c.scale);
        EXPECT_EQ (canvas.image.getPixelAt (c.left - 1, row), ground);
        EXPECT_EQ (canvas.image.getPixelAt (c.left, row), juce::Colours::red);
        EXPECT_EQ (canvas.image.getPixelAt (c.mid - 1, row), juce::Colours::red);
        EXPECT_EQ (canvas.image.getPixelAt (c.mid, row), juce::Colours::lime);
        EXPECT_EQ (canvas.image.getPixelAt (c.right - 1, row), juce::Colours::lime);
        EXPECT_EQ (canvas.image.getPixelAt (c.right, row), juce::Colours::blue);
        EXPECT_EQ (canvas.image.getPixelAt (c.end - 1, row), juce::Colours::blue);
        EXPECT_EQ (canvas.image.getPixelAt (c.end, row), ground);
    }
}

// The target is only 10 wide, but at this height each end is 8 wide. The right end keeps its full
// width against the right edge and covers all but 2 columns of the left end, and the middle is not
// drawn at all.
TEST (ArtDrawing, ANarrowThreeSliceOverlapsItsEnds)
{
    MemoryArt art;
    art.addPng ("pill_left@2x.png", 8, 20, juce::Colours::red);
    art.addPng ("pill_mid@2x.png", 2, 20, juce::Colours::lime);
    art.addPng ("pill_right@2x.png", 8, 20, juce::Colours::blue);
    auto store = art.store();
    Canvas canvas (40, 40, 1.0f);
    EXPECT_TRUE (canvas.paint (
        [&] (juce::Graphics& g) {
            return drawThreeSlice (*store, g, "pill", { 10, 10, 10, 20 });
        }));
    EXPECT_EQ (canvas.pixelsOf (juce::Colours::red), region ({ 10, 10, 2, 20 }));
    EXPECT_EQ (canvas.pixelsOf (juce::Colours::blue), region ({ 12, 10, 8, 20 }));
    EXPECT_EQ (canvas.pixelsOf (juce::Colours::lime), "none");

    // One unreadable part fails the whole three-slice draw. A new store is made after the gap
    // files are added so that it sees them.
    art.addUnreadable ("gap_left@2x.png");
    art.addPng ("gap_mid@2x.png", 2, 20);
    art.addPng ("gap_right@2x.png", 8, 20);
    EXPECT_FALSE (canvas.paint (
        [&] (juce::Graphics& g) {
            return drawThreeSlice (*art.store(), g, "gap", { 10, 10, 10, 20 });
        }));
}

// The margin is scaled by content height / inner height, where the inner height is the size's
// height minus two margins. For key, the inner height is 40 − 12 = 28, so a height of 56 doubles
// the margin of 6 to 12. For thin, the inner height is 4, so 10 / 4 gives 2.5, which rounds to 2,
// and 14 / 4 gives 3.5, which rounds to 4. A missing margin, a margin that leaves no inner height,
// or a NaN height all give 0.
TEST (ArtDrawing, KeyMarginScalesTheMarginToTheContentHeight)
{
    MemoryArt art;
    art.addText ("contracts.json", R"({
        "key": {"size_1x": [30, 40], "margin1xPx": 6}, "thin": {"size_1x": [6, 6], "margin1xPx": 1},
        "flat": {"size_1x": [30, 40]}, "full": {"size_1x": [30, 40], "margin1xPx": 20}})");
    auto store = art.store();
    struct Case
    {
        const char* name;
        float height;
        int margin;
    };
    const Case cases[] = {
        { "key", 56, 12 }, { "key", 28, 6 },  { "thin", 10, 2 }, // 2.5 rounds to even
        { "thin", 14, 4 }, { "flat", 56, 0 }, { "full", 56, 0 }, { "key", NAN, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (c.height));
        EXPECT_EQ (keyMargin (*store, c.name, c.height), c.margin);
    }
}

// Decodes an sRGB byte with the sRGB transfer curve: 128 becomes about 0.2159.
float toLinear (int srgb)
{
    const double v = srgb / 255.0;
    return (float) (v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4));
}

// The inverse curve. Clamping to 0…1 first makes over-bright sums saturate at 255.
int toSrgb (double linear)
{
    const auto x = juce::jlimit (0.0, 1.0, linear);
    return (int) std::round (255.0 * (x <= 0.0031308 ? x * 12.92 : 1.055 * std::pow (x, 1.0 / 2.4) - 0.055));
}

// Each light pixel, times the tint and the gain in linear light, is added to the picture's
// unpremultiplied colour. The result is premultiplied again with the picture's own alpha, which
// must not change. The cases cover a half-transparent picture, a gain of 3 that saturates, and a
// fully transparent pixel.
TEST (ArtLight, AddsInLinearLightAndKeepsPremultipliedAlpha)
{
    // A 4 × 1 light: mid grey, black, a tinted colour and white.
    const juce::Colour lightColours[] = { juce::Colour (128, 128, 128), juce::Colours::black,
                                          juce::Colour (40, 200, 90), juce::Colours::white };
    juce::Image lightImage (juce::Image::ARGB, 4, 1, true);
    for (int x = 0; x < 4; ++x)
        lightImage.setPixelAt (x, 0, lightColours[x]);
    MemoryArt art;
    art.add ("glow@2x.png", vesk::test::art::pngOf (lightImage));
    auto store = art.store();

    struct Case
    {
        juce::Colour picture;
        juce::Colour tint;
        float gain;
    };
    const Case cases[] = {
        { juce::Colour (128, 128, 128), juce::Colours::white, 1.0f },
        { juce::Colour (0, 0, 0), juce::Colours::white, 1.0f },
        { juce::Colour (10, 100, 250), juce::Colour (255, 128, 0), 0.7f },
        { juce::Colour ((juce::uint8) 30, 60, 90, (juce::uint8) 128), juce::Colours::white, 1.0f },
        { juce::Colour ((juce::uint8) 200, 20, 20, (juce::uint8) 40), juce::Colour (80, 160, 255), 3.0f },
        { juce::Colour ((juce::uint8) 0, 0, 0, (juce::uint8) 0), juce::Colours::white, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.picture.toString() + " tint " + c.tint.toString() + " gain " + juce::String (c.gain));
        juce::Image picture (juce::Image::ARGB, 6, 3, true, juce::SoftwareImageType());
        picture.clear (picture.getBounds(), c.picture);
        const auto before = picture.createCopy();
        // The area is in picture pixels: {1, 1, 4, 1} puts one light pixel on each of columns 1 to
        // 4 of row 1, and columns 0 and 5 act as untouched controls.
        addNamedLight (*store, picture, "glow", { 1, 1, 4, 1 }, 2.0f, c.tint, c.gain);

        // What the light is added to: the picture's own colour, unpremultiplied.
        const auto input = [&]
        {
            const juce::Image::BitmapData pixels (before, juce::Image::BitmapData::readOnly);
            // BitmapData gives the raw premultiplied bytes; unpremultiplying them recovers the
            // channel values that the light is added to.
            auto pixel = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (1, 1));
            pixel.unpremultiply();
            return pixel;
        }();
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        for (int x = 0; x < 4; ++x)
        {
            SCOPED_TRACE (x);
            const auto stored = *reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x + 1, 1));
            EXPECT_EQ (stored.getAlpha(), c.picture.getAlpha());
            const auto light = lightColours[x];
            const auto added = [&] (int lightChannel, int tintChannel, int pictureChannel)
            {
                // A black light must leave the channel exactly as it was, without a round trip
                // through the curves.
                if (light == juce::Colours::black)
                    return pictureChannel;
                return toSrgb (toLinear (lightChannel) * toLinear (tintChannel) * c.gain + toLinear (pictureChannel));
            };
            juce::PixelARGB expected;
            expected.setARGB (input.getAlpha(), (juce::uint8) added (light.getRed(), c.tint.getRed(), input.getRed()),
                              (juce::uint8) added (light.getGreen(), c.tint.getGreen(), input.getGreen()),
                              (juce::uint8) added (light.getBlue(), c.tint.getBlue(), input.getBlue()));
            // The expectation is premultiplied so that it compares with the stored bytes in the
            // same form.
            expected.premultiply();
            // One step for the 12-bit table against the exact curve.
            EXPECT_NEAR (stored.getRed(), expected.getRed(), 1);
            EXPECT_NEAR (stored.getGreen(), expected.getGreen(), 1);
            EXPECT_NEAR (stored.getBlue(), expected.getBlue(), 1);
        }
        // Outside the area nothing changed.
        EXPECT_EQ (picture.getPixelAt (0, 1), before.getPixelAt (0, 1));
        EXPECT_EQ (picture.getPixelAt (5, 1), before.getPixelAt (5, 1));
    }
}

TEST (ArtLight, MidGreyLightOnMidGreyIsBrighterThanGreyButNotWhite)
{
    // Adding in sRGB bytes would give 255; in linear light two halves of 128 make about 175.
    juce::Image lightImage (juce::Image::RGB, 1, 1, false);
    lightImage.setPixelAt (0, 0, juce::Colour (128, 128, 128));
    MemoryArt art;
    art.add ("grey@2x.png", vesk::test::art::pngOf (lightImage));
    auto store = art.store();
    juce::Image picture (juce::Image::RGB, 1, 1, false);
    picture.setPixelAt (0, 0, juce::Colour (128, 128, 128));
    addNamedLight (*store, picture, "grey", { 0, 0, 1, 1 }, 1.0f, juce::Colours::white, 1.0f);
    // The sum 2 × 0.2159 encodes to about 175.5, well short of the 255 that adding bytes would
    // give.
    EXPECT_EQ (picture.getPixelAt (0, 0).getRed(), toSrgb (2.0 * toLinear (128)));
    EXPECT_NEAR (picture.getPixelAt (0, 0).getRed(), 175, 1);
}

// A gain of zero, a negative gain or a NaN gain, a black light, areas wholly off the 8 × 8 picture
// or with zero width, and an absent name must all leave every pixel as it was. ASSERT stops at the
// first changed pixel so that a bad case does not flood the output.
TEST (ArtLight, ChangesNothingWithoutLightOrOutsideThePicture)
{
    MemoryArt art;
    art.addPng ("glow@2x.png", 4, 4, juce::Colours::white);
    art.addPng ("dark@2x.png", 4, 4, juce::Colours::black);
    auto store = art.store();
    struct Case
    {
        const char* light;
        juce::Rectangle<int> area;
        float gain;
    };
    const Case cases[] = {
        { "glow", { 1, 1, 4, 4 }, 0.0f },   { "glow", { 1, 1, 4, 4 }, -1.0f }, { "glow", { 1, 1, 4, 4 }, NAN },
        { "dark", { 1, 1, 4, 4 }, 1.0f },   { "glow", { 10, 1, 4, 4 }, 1.0f }, { "glow", { -4, -4, 4, 4 }, 1.0f },
        { "absent", { 1, 1, 4, 4 }, 1.0f }, { "glow", { 1, 1, 0, 4 }, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.light) + " " + c.area.toString() + " " + juce::String (c.gain));
        juce::Image picture (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
        picture.clear (picture.getBounds(), juce::Colour (0xff405060));
        const auto before = picture.createCopy();
        addNamedLight (*store, picture, c.light, c.area, 2.0f, juce::Colours::white, c.gain);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ (picture.getPixelAt (x, y), before.getPixelAt (x, y)) << x << "," << y;
    }
    // A null image must simply be ignored; the test passes by not crashing here.
    juce::Image none;
    addNamedLight (*store, none, "glow", { 0, 0, 4, 4 }, 2.0f, juce::Colours::white, 1.0f);
}

TEST (ArtLight, ClipsTheAreaToThePicture)
{
    MemoryArt art;
    art.addPng ("glow@2x.png", 4, 4, juce::Colours::white);
    auto store = art.store();
    juce::Image picture (juce::Image::ARGB, 6, 6, true, juce::SoftwareImageType());
    picture.clear (picture.getBounds(), juce::Colours::black);
    // The area spans x 4…7 and y −2…1; clipped to the 6 × 6 picture, that leaves 4…5 by 0…1. White
    // light on black sums to linear 1, so those pixels are exactly white.
    addNamedLight (*store, picture, "glow", { 4, -2, 4, 4 }, 2.0f, juce::Colours::white, 1.0f);
    EXPECT_EQ (regionOf (picture, juce::Colours::white), region ({ 4, 0, 2, 2 }));
}
} // namespace
