// The knob cap cache: image sizes, one slot per size, least recently used eviction, quantised colours, and
// rendering again at a new scale.
#include "ToolkitTestSupport.h"
#include "toolkit/GlassLookAndFeel.h"
#include "toolkit/GlassPrimitives.h"

#include <gtest/gtest.h>

using tessel2::glass::CapSpriteCache;

namespace
{
const juce::Colour testAccent { 0xffe8402c };

int slotsHolding (const CapSpriteCache& cache, int size)
{
    int count = 0;
    for (const auto& slot : cache.slots())
        if (slot.size == size && slot.image.isValid())
            ++count;
    return count;
}
} // namespace

TEST (CapSprites, ImageSideIsTheCapWithItsShadowRoomAtTheScale)
{
    const struct
    {
        int size;
        float scale;
        int side;
    } cases[] = {
        // side = ceil (scale * (S + 2 * ceil (0.3 S))), S = max (size, 8)
        { 5, 1.0f, 14 },  { 8, 1.0f, 14 },   { 8, 2.0f, 28 },  { 20, 1.0f, 32 }, { 20, 1.5f, 48 },
        { 33, 1.0f, 53 }, { 33, 1.25f, 67 }, { 12, 3.0f, 60 }, { 0, 1.0f, 14 },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (juce::String (item.size) + " at " + juce::String (item.scale));
        const auto image = tessel2::glass::renderTactileCap (item.size, testAccent, item.scale);
        EXPECT_EQ (image.getWidth(), item.side);
        EXPECT_EQ (image.getHeight(), item.side);
    }
    // Nonsense scales draw at 1 rather than sizing the image from them.
    for (const float nonsense :
         { 0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_EQ (tessel2::glass::renderTactileCap (20, testAccent, nonsense).getWidth(), 32);
}

TEST (CapSprites, TheCapIsARoundBodyOnASoftShadowWithATintedHighlight)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const auto image = tessel2::glass::renderTactileCap (40, testAccent, scale);
        vesk::test::savePngIfAsked (image, "cap-40-at-" + juce::String (scale), 4);
        // S = 40, pad 12, side 64, centre 32, radius 20.
        const auto centre = vesk::test::probe (image, scale, 32.0f, 32.0f);
        EXPECT_EQ (centre.getAlpha(), 255);
        EXPECT_LT (centre.getBrightness(), 0.25f);
        EXPECT_EQ (vesk::test::probe (image, scale, 0.5f, 0.5f).getAlpha(), 0); // corner: beyond the shadow
        const auto shadow = vesk::test::probe (image, scale, 32.0f, 32.0f + 20.0f + 4.0f);
        EXPECT_GT (shadow.getAlpha(), 10);
        EXPECT_LT (shadow.getAlpha(), 140);
        // The highlight arcs around twelve o'clock are lighter than the body below them.
        const auto highlight = vesk::test::probe (image, scale, 32.0f, 32.0f - 19.0f);
        EXPECT_GT (highlight.getBrightness(), centre.getBrightness() + 0.2f);
    }
}

TEST (CapSprites, ASizeLivesInOneSlotAndASecondScaleRendersThatSlotAgain)
{
    CapSpriteCache cache;
    const auto first = cache.get (20, 1.0f, testAccent);
    EXPECT_EQ (first.getWidth(), 32);
    EXPECT_EQ (cache.get (20, 1.0f, testAccent), first); // a hit hands back the same image

    const auto atTwo = cache.get (20, 2.0f, testAccent);
    EXPECT_EQ (atTwo.getWidth(), 64);
    EXPECT_EQ (slotsHolding (cache, 20), 1);
    EXPECT_EQ (cache.get (20, 1.0f, testAccent).getWidth(), 32);
    EXPECT_EQ (slotsHolding (cache, 20), 1);

    // Scales equal within float precision are one scale.
    const auto again = cache.get (20, 1.0f, testAccent);
    EXPECT_EQ (cache.get (20, std::nextafter (1.0f, 2.0f), testAccent), again);
}

TEST (CapSprites, SmallSizesDrawAtEightButAreStoredUnderTheSizeAsked)
{
    CapSpriteCache cache;
    const auto five = cache.get (5, 1.0f, testAccent);
    const auto eight = cache.get (8, 1.0f, testAccent);
    EXPECT_EQ (five.getWidth(), eight.getWidth());
    EXPECT_NE (five, eight);
    EXPECT_EQ (slotsHolding (cache, 5), 1);
    EXPECT_EQ (slotsHolding (cache, 8), 1);
}

TEST (CapSprites, AFullCacheEvictsTheLeastRecentlyUsedSizeAndAHitRefreshesRecency)
{
    CapSpriteCache cache;
    for (int size = 10; size < 10 + CapSpriteCache::slotCount; ++size)
        cache.get (size, 1.0f, testAccent);
    const auto keptImage = cache.get (10, 1.0f, testAccent); // the oldest, used again

    cache.get (100, 1.0f, testAccent);
    EXPECT_EQ (slotsHolding (cache, 100), 1);
    EXPECT_EQ (slotsHolding (cache, 11), 0); // now the least recently used
    EXPECT_EQ (slotsHolding (cache, 10), 1);
    EXPECT_EQ (cache.get (10, 1.0f, testAccent), keptImage);

    cache.get (101, 1.0f, testAccent);
    EXPECT_EQ (slotsHolding (cache, 12), 0);
    int filled = 0;
    for (const auto& slot : cache.slots())
        filled += slot.image.isValid() ? 1 : 0;
    EXPECT_EQ (filled, CapSpriteCache::slotCount);
}

TEST (CapSprites, AccentsWithinOneQuantisationStepShareAnImage)
{
    tessel2::glass::GlassLookAndFeel lookAndFeel;
    lookAndFeel.accent = testAccent;
    const auto image = lookAndFeel.capSpriteFor (24, 2.0f);

    // One unit of red moves the hue by far less than 1/48 and the brightness by less than 1/32.
    lookAndFeel.accent = juce::Colour (0xffe9402c);
    EXPECT_EQ (lookAndFeel.capSpriteFor (24, 2.0f), image);

    // A blue accent is another quantised colour: the slot is rendered again, still one slot for the size.
    lookAndFeel.accent = juce::Colour (0xff3070ff);
    const auto blue = lookAndFeel.capSpriteFor (24, 2.0f);
    EXPECT_NE (blue, image);
    EXPECT_EQ (slotsHolding (lookAndFeel.capSprites(), 24), 1);
    EXPECT_NE (lookAndFeel.capSprites().slots()[0].colour, tessel2::glass::quantisedCapColour (testAccent).getARGB());
}

TEST (CapSprites, QuantisationRoundsHueSaturationAndBrightnessToTheirSteps)
{
    const struct
    {
        const char* why;
        juce::Colour accent;
        float hue, saturation, brightness;
    } cases[] = {
        { "black", juce::Colour (0xff000000), 0.0f, 0.0f, 0.0f },
        { "white", juce::Colour (0xffffffff), 0.0f, 0.0f, 1.0f },
        { "pure red", juce::Colour (0xffff0000), 0.0f, 1.0f, 1.0f },
        { "pure blue", juce::Colour (0xff0000ff), 16.0f / 24.0f, 1.0f, 1.0f },
        { "hue just below one wraps to zero", juce::Colour (0xffff0008), 0.0f, 1.0f, 1.0f },
        { "translucent comes out opaque", juce::Colour (0x40ff0000), 0.0f, 1.0f, 1.0f },
    };
    for (const auto& item : cases)
    {
        SCOPED_TRACE (item.why);
        const auto q = tessel2::glass::quantisedCapColour (item.accent);
        EXPECT_EQ (q.getAlpha(), 255);
        EXPECT_EQ (q, juce::Colour::fromHSV (item.hue, item.saturation, item.brightness, 1.0f));
    }
    // Every quantised colour sits on the grid: quantising it again changes nothing.
    juce::Random random (7);
    for (int i = 0; i < 200; ++i)
    {
        const auto q =
            tessel2::glass::quantisedCapColour (juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
        EXPECT_EQ (tessel2::glass::quantisedCapColour (q), q);
    }
}
