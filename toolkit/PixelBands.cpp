// Horizontal bands of a picture's pixels: where it draws anything, and where it is fully opaque.
#include "toolkit/PixelBands.h"

#include <algorithm>
#include <cmath>

namespace tessel2
{
namespace
{
using Line = const juce::PixelARGB*;

// The longest run of fully opaque pixels in a row, as [start, end); empty when there is none.
std::pair<int, int> longestOpaqueRun (Line line, int width)
{
    // Each run is scanned once. The strict comparison keeps the earlier of equal runs, so alphas
    // ff ff 00 ff ff ff give [3, 6), and a row with no opaque pixel gives {0, 0}.
    int bestStart = 0, bestEnd = 0;
    for (int x = 0; x < width;)
    {
        if (line[x].getAlpha() != 0xff)
        {
            ++x;
            continue;
        }
        const int start = x;
        while (x < width && line[x].getAlpha() == 0xff)
            ++x;
        if (x - start > bestEnd - bestStart)
        {
            bestStart = start;
            bestEnd = x;
        }
    }
    return { bestStart, bestEnd };
}

std::pair<int, int> drawnSpan (Line line, int width)
{
    // A row with no drawn pixel gives {width, 0}. That span is empty, but merging takes the
    // minimum start and maximum end, so other rows in its band still count.
    int first = width, last = 0;
    for (int x = 0; x < width; ++x)
        if (line[x].getNativeARGB() != 0)
        {
            first = std::min (first, x);
            last = x + 1;
        }
    return { first, last };
}

template <typename Span, typename Merge>
juce::RectangleList<int> bands (const juce::Image& image, int bandRows, Span span, Merge merge)
{
    juce::RectangleList<int> result;
    // A band height below 1 is treated as 1; the last band may be shorter.
    bandRows = std::max (1, bandRows);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int top = 0; top < image.getHeight(); top += bandRows)
    {
        const int bottom = std::min (image.getHeight(), top + bandRows);
        // The rows are read as ARGB pixels, which is why both public functions check the format
        // first.
        auto band = span (reinterpret_cast<Line> (pixels.getLinePointer (top)), image.getWidth());
        for (int y = top + 1; y < bottom; ++y)
            band = merge (band, span (reinterpret_cast<Line> (pixels.getLinePointer (y)), image.getWidth()));
        if (band.second > band.first)
            result.addWithoutMerging ({ band.first, top, band.second - band.first, bottom - top });
    }
    return result;
}
} // namespace

juce::RectangleList<int> drawnBands (const juce::Image& image, int bandRows)
{
    if (image.getFormat() != juce::Image::ARGB)
        return juce::RectangleList<int> (image.getBounds());
    return bands (image, bandRows, drawnSpan,
                  [] (std::pair<int, int> a, std::pair<int, int> b) {
                      // Drawn spans merge as a union across the band's rows.
                      return std::pair { std::min (a.first, b.first), std::max (a.second, b.second) };
                  });
}

juce::RectangleList<int> opaqueBands (const juce::Image& image, int bandRows)
{
    if (image.getFormat() == juce::Image::RGB)
        return juce::RectangleList<int> (image.getBounds());
    // Formats other than ARGB and RGB give no opaque band at all, and drawnBands treats them as
    // drawn everywhere.
    if (image.getFormat() != juce::Image::ARGB)
        return {};
    return bands (image, bandRows, longestOpaqueRun,
                  [] (std::pair<int, int> a, std::pair<int, int> b) {
                      // Opaque spans merge as an intersection: [2, 10) and [5, 12) give [5, 10),
                      // and disjoint runs leave an empty span that is skipped.
                      return std::pair { std::max (a.first, b.first), std::min (a.second, b.second) };
                  });
}

juce::RectangleList<int> toLogicalPixels (const juce::RectangleList<int>& bands, float pixelScale, bool outward,
                                          int margin)
{
    // A zero, negative or NaN scale gives no bands.
    if (! (pixelScale > 0.0f))
        return {};
    const auto down = [pixelScale] (int v) { return (int) std::floor ((double) v / pixelScale); };
    const auto up = [pixelScale] (int v) { return (int) std::ceil ((double) v / pixelScale); };
    juce::RectangleList<int> result;
    for (const auto& band : bands)
    {
        const auto r = band.expanded (margin);
        // At scale 2, x from 3 to 9 maps outward to [1, 5) and inward to [2, 4).
        const auto mapped = outward ? juce::Rectangle<int>::leftTopRightBottom (down (r.getX()), down (r.getY()),
                                                                                up (r.getRight()), up (r.getBottom()))
                                    : juce::Rectangle<int>::leftTopRightBottom (
                                          up (r.getX()), up (r.getY()), down (r.getRight()), down (r.getBottom()));
        // Inward mapping can shrink a thin band to nothing; such bands are dropped.
        if (! mapped.isEmpty())
            result.add (mapped);
    }
    return result;
}
} // namespace tessel2
