// How a window's pixels differ from the picture they should show: the measure the window-paint tests and the host
// check share. Pictures are compared as an opaque window shows them: RGB as it stands, ARGB by its (premultiplied)
// colour channels, so that transparent black shows black.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

namespace vesk::pictures
{
/** A row of `width` pixels as an opaque window shows them, into RGB pixels. */
inline void copyShown (const juce::uint8* from, juce::Image::PixelFormat format, juce::uint8* to, int width)
{
    if (format == juce::Image::RGB)
    {
        std::memcpy (to, from, (size_t) width * sizeof (juce::PixelRGB));
        return;
    }
    const auto* argb = reinterpret_cast<const juce::PixelARGB*> (from);
    auto* rgb = reinterpret_cast<juce::PixelRGB*> (to);
    for (int x = 0; x < width; ++x)
        rgb[x].setARGB (0xff, argb[x].getRed(), argb[x].getGreen(), argb[x].getBlue());
}

/** `image` (RGB or ARGB) as an opaque window shows it, as an RGB picture. */
inline juce::Image asShown (const juce::Image& image)
{
    juce::Image shown (juce::Image::RGB, image.getWidth(), image.getHeight(), false, juce::SoftwareImageType());
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (shown, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        copyShown (from.getLinePointer (y), image.getFormat(), to.getLinePointer (y), image.getWidth());
    return shown;
}

struct PictureDifference
{
    int pixels = 0;    // pixels whose colour differs at all
    int nearBlack = 0; // pixels (nearly) black in the window where the picture shows something: never painted
    int largest = 0;   // the largest difference of one channel
    double mean = 0.0; // mean difference over every channel of every pixel
    juce::Point<int> firstAt { -1, -1 };

    /** Whether the window shows the picture but for rounding: nothing left unpainted, less than a level on average. */
    bool roundingOnly() const { return nearBlack == 0 && mean < 1.0; }
};

/** How `shown` (what a window shows) differs from `expected` (what it should show), two pictures of one size. */
inline PictureDifference differenceBetween (const juce::Image& shown, const juce::Image& expected)
{
    PictureDifference d;
    if (shown.getBounds() != expected.getBounds())
    {
        d.pixels = d.nearBlack = std::max (1, shown.getWidth() * shown.getHeight());
        d.largest = 255;
        d.mean = 255.0;
        return d;
    }
    const juce::Image::BitmapData a (shown, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
    const bool sameFormat = shown.getFormat() == expected.getFormat();
    const auto rowBytes = (size_t) shown.getWidth() * (size_t) a.pixelStride;
    std::vector<juce::uint8> rowA ((size_t) shown.getWidth() * 3), rowB (rowA.size());
    double sum = 0.0;
    for (int y = 0; y < shown.getHeight(); ++y)
    {
        if (sameFormat && std::memcmp (a.getLinePointer (y), b.getLinePointer (y), rowBytes) == 0)
            continue;
        copyShown (a.getLinePointer (y), shown.getFormat(), rowA.data(), shown.getWidth());
        copyShown (b.getLinePointer (y), expected.getFormat(), rowB.data(), shown.getWidth());
        for (int x = 0; x < shown.getWidth(); ++x)
        {
            const auto& p = reinterpret_cast<const juce::PixelRGB*> (rowA.data())[x];
            const auto& q = reinterpret_cast<const juce::PixelRGB*> (rowB.data())[x];
            const int dr = std::abs (p.getRed() - q.getRed()), dg = std::abs (p.getGreen() - q.getGreen()),
                      db = std::abs (p.getBlue() - q.getBlue());
            const int most = std::max ({ dr, dg, db });
            if (most == 0)
                continue;
            if (d.pixels++ == 0)
                d.firstAt = { x, y };
            d.largest = std::max (d.largest, most);
            sum += dr + dg + db;
            const int brightestShown = std::max ({ p.getRed(), p.getGreen(), p.getBlue() });
            const int brightestExpected = std::max ({ q.getRed(), q.getGreen(), q.getBlue() });
            d.nearBlack += brightestShown < 8 && brightestExpected - brightestShown > 16 ? 1 : 0;
        }
    }
    d.mean = sum / (3.0 * std::max (1, shown.getWidth() * shown.getHeight()));
    return d;
}

/** A picture of where two pictures of one size differ: black where they agree, each channel's difference
    brightened eight times elsewhere, and pixels left near black in the window in full red. */
inline juce::Image differencePicture (const juce::Image& shown, const juce::Image& expected)
{
    const auto a = asShown (shown), b = asShown (expected);
    juce::Image picture (juce::Image::RGB, a.getWidth(), a.getHeight(), true, juce::SoftwareImageType());
    if (a.getBounds() != b.getBounds())
        return picture;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto brighten = [] (int d) { return (juce::uint8) std::min (255, 8 * std::abs (d)); };
            const bool hole = std::max ({ p.getRed(), p.getGreen(), p.getBlue() }) < 8 &&
                              std::max ({ q.getRed(), q.getGreen(), q.getBlue() }) > 24;
            picture.setPixelAt (x, y,
                                hole ? juce::Colours::red
                                     : juce::Colour (brighten (p.getRed() - q.getRed()),
                                                     brighten (p.getGreen() - q.getGreen()),
                                                     brighten (p.getBlue() - q.getBlue())));
        }
    return picture;
}

inline std::ostream& operator<< (std::ostream& out, const PictureDifference& d)
{
    return out << d.pixels << " pixels differ (first at " << d.firstAt.x << ", " << d.firstAt.y << "), " << d.nearBlack
               << " near black, largest " << d.largest << ", mean " << d.mean;
}
} // namespace vesk::pictures
