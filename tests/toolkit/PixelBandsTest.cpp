// Bands of a picture's pixels: every pixel outside the drawn bands is clear, every pixel inside the opaque bands is
// opaque, and bands map to logical pixels outward or inward.
#include "toolkit/PixelBands.h"

#include <gtest/gtest.h>

namespace pixel_bands_tests
{
// A soft disc with a clear hole and a few stray specks: opaque middle, partly clear rim, clear corners.
juce::Image disc (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colours::darkslateblue);
    g.fillEllipse (2.5f, 3.0f, (float) size - 6.0f, (float) size - 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillEllipse ((float) size * 0.4f, (float) size * 0.4f, 9.0f, 9.0f);
    image.setPixelAt (1, size - 1, juce::Colour (0x01000000)); // nearly clear still draws
    image.setPixelAt (size - 1, 0, juce::Colours::red);
    return image;
}

bool contains (const juce::RectangleList<int>& list, int x, int y)
{
    return list.containsPoint (juce::Point<int> (x, y));
}

TEST (PixelBands, DrawnBandsHoldEveryDrawnPixelAndOpaqueBandsOnlyOpaqueOnes)
{
    for (const int bandRows : { 1, 3, 8 })
    {
        SCOPED_TRACE ("band rows " + std::to_string (bandRows));
        const auto image = disc (97);
        const auto drawn = tessel2::drawnBands (image, bandRows);
        const auto opaque = tessel2::opaqueBands (image, bandRows);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        int opaqueInside = 0, opaqueAll = 0, missed = 0, wrong = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                missed += p->getNativeARGB() != 0 && ! contains (drawn, x, y) ? 1 : 0;
                wrong += contains (opaque, x, y) && p->getAlpha() != 0xff ? 1 : 0;
                opaqueAll += p->getAlpha() == 0xff ? 1 : 0;
                opaqueInside += contains (opaque, x, y) ? 1 : 0;
            }
        EXPECT_EQ (missed, 0);
        EXPECT_EQ (wrong, 0);
        // Most of the opaque middle is found (less with taller bands, whose rows must share a run).
        EXPECT_GT (opaqueInside, opaqueAll * (bandRows == 1 ? 80 : 60) / 100);
    }
}

TEST (PixelBands, LogicalPixelsGrowOutwardAndShrinkInward)
{
    const juce::RectangleList<int> bands ({ 3, 4, 7, 5 }); // device pixels 3..10 × 4..9
    EXPECT_EQ (tessel2::toLogicalPixels (bands, 2.0f, true).getBounds(), juce::Rectangle<int> (1, 2, 4, 3));
    EXPECT_EQ (tessel2::toLogicalPixels (bands, 2.0f, false).getBounds(), juce::Rectangle<int> (2, 2, 3, 2));
    EXPECT_EQ (tessel2::toLogicalPixels (bands, 2.0f, true, 2).getBounds(), juce::Rectangle<int> (0, 1, 6, 5));
    EXPECT_TRUE (tessel2::toLogicalPixels (juce::RectangleList<int> ({ 1, 1, 1, 1 }), 2.0f, false).isEmpty());
}

} // namespace pixel_bands_tests
