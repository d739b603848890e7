// What the toolkit tests share: a stand-in home folder, the fixed test typeface, and probing painted images.
#pragma once

#include "support/ProcessHome.h"
#include "support/TempFolder.h"
#include "toolkit/BrandFont.h"
#include "toolkit/UserHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace vesk::test
{
/** A fresh home folder for the toolkit (and HOME, for anything that asks the framework for "~"), removed again
    at the end of the test. */
class ToolkitHome
{
public:
    ToolkitHome()
        : root (createUniqueTempFolder ("tessel2-home"))
    {
        const auto* old = std::getenv ("HOME");
        savedHome = old != nullptr ? std::optional<std::string> (old) : std::nullopt;
        ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
        tessel2::overrideUserHome (root);
    }

    ~ToolkitHome()
    {
        tessel2::overrideUserHome (vesk::test::processHome());
        if (savedHome.has_value())
            ::setenv ("HOME", savedHome->c_str(), 1);
        else
            ::unsetenv ("HOME");
        root.deleteRecursively (false);
    }

    juce::File settingsFile() const { return root.getChildFile (".config/Tolmar Audio/TolmarUI.settings"); }

    const juce::File root;

private:
    std::optional<std::string> savedHome;
};

/** The fonts every painting test draws with: DejaVu Sans from fonts-dejavu-core, read from its file so that no
    font configuration of the machine changes a pixel. */
inline juce::File dejaVuFile (const char* name)
{
    return juce::File ("/usr/share/fonts/truetype/dejavu").getChildFile (name);
}

inline juce::Typeface::Ptr loadTestTypeface (const char* fileName)
{
    juce::MemoryBlock bytes;
    if (! dejaVuFile (fileName).loadFileAsData (bytes))
        return nullptr;
    return tessel2::typefaceFromFontData (bytes.getData(), bytes.getSize());
}

inline juce::Typeface::Ptr testTypeface()
{
    static juce::Typeface::Ptr face = loadTestTypeface ("DejaVuSans.ttf");
    return face;
}

/** Puts the system's default sans-serif face behind the brand font for the life of the object, then the test
    typeface again. Draw nothing in the brand font meanwhile (see TestTypefaceEnvironment). */
class ScopedSystemTypeface
{
public:
    ScopedSystemTypeface() { tessel2::useBrandTypeface (nullptr); }
    ~ScopedSystemTypeface() { tessel2::useBrandTypeface (testTypeface()); }
};

/** A transparent image of a logical size painted at `scale` physical pixels per logical pixel. A scale that is
    not a number still paints (what some tests check), into an image of the logical size. */
template <typename Paint> juce::Image paintAt (float scale, int width, int height, Paint&& paint)
{
    const auto sizeScale = std::isnan (scale) ? 1.0f : scale;
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) width * sizeScale),
                       (int) std::ceil ((float) height * sizeScale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

/** The pixel (unpremultiplied ARGB) under a logical point of an image painted at `scale`. */
inline juce::Colour probe (const juce::Image& image, float scale, float x, float y)
{
    return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
}

/** Reddish: the accent family, not the neutral glass greys. */
inline bool isAccentLike (juce::Colour c)
{
    return c.getAlpha() > 40 && c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60;
}

/** Counts pixels of `area` whose alpha is at least `minAlpha`. */
inline int inkedPixels (const juce::Image& image, juce::Rectangle<int> area, int minAlpha = 16)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() >= minAlpha)
                ++count;
    return count;
}

/** How many pixels of two pictures of one size differ. */
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return n;
}

/** Writes an image as a PNG when TESSEL2_TEST_PNG_DIR names a folder: for looking at what a test paints. The
    image is laid over a flat grey, `zoom` times enlarged without smoothing. */
inline void savePngIfAsked (const juce::Image& image, const juce::String& name, int zoom = 1)
{
    const auto* folder = std::getenv ("TESSEL2_TEST_PNG_DIR");
    if (folder == nullptr || *folder == 0)
        return;
    const auto file = juce::File (juce::String::fromUTF8 (folder)).getChildFile (name + ".png");
    file.deleteFile();
    juce::Image shown (juce::Image::RGB, image.getWidth() * zoom, image.getHeight() * zoom, true);
    {
        juce::Graphics g (shown);
        g.fillAll (juce::Colour (0xff3a3d42));
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) zoom));
    }
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (shown, out);
}
} // namespace vesk::test
