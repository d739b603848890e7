// A window's repaint as the X11 window peer performs it, step by step, so that tests see the pixels a real window
// shows rather than those of a whole paint into a fresh picture from the window's origin.
#pragma once

#include "tools/PictureDifference.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace vesk::test
{
using pictures::copyShown;
using pictures::differenceBetween;
using pictures::PictureDifference;

/** A kept image as the peer makes it: its pixels are whatever the allocation held, here noise from `seed`. */
inline juce::Image staleImage (juce::Image::PixelFormat format, int width, int height, unsigned seed)
{
    juce::Image image (format, width, height, false, juce::SoftwareImageType());
    auto state = seed * 2654435761u + 1u;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        auto* line = data.getLinePointer (y);
        for (int i = 0; i < width * data.pixelStride; ++i)
        {
            state = state * 1664525u + 1013904223u; // any pixels will do, as long as they are not the paint's
            line[i] = (juce::uint8) (state >> 24);
        }
    }
    return image;
}

/** The device rectangles the peer repaints for these dirty rectangles (the window's logical coordinates). */
inline juce::RectangleList<int> deviceRegion (const juce::RectangleList<int>& dirty, float scale)
{
    juce::RectangleList<int> region;
    for (const auto& r : dirty)
        region.add ((r.toFloat() * scale).getSmallestIntegerContainer());
    return region;
}

/** The context the peer paints `region` (device pixels of the window) with, on its kept image: the device origin
    at the corner of the region's bounds, the region's rectangles as the clip, the display's scale. When the image
    is ARGB, the rectangles are first cleared to transparent black, as the peer clears them. */
inline std::unique_ptr<juce::LowLevelGraphicsSoftwareRenderer>
peerContext (juce::Image& kept, const juce::RectangleList<int>& region, float scale)
{
    const auto total = region.getBounds();
    auto adjusted = region;
    adjusted.offsetAll (-total.getX(), -total.getY());
    if (kept.getFormat() == juce::Image::ARGB)
        for (const auto& r : region)
            kept.clear (r - total.getPosition());
    auto context = std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (kept, -total.getPosition(), adjusted);
    context->addTransform (juce::AffineTransform::scale (scale));
    return context;
}

/** One way a part of a window can be painted: its place in the window, the window's dirty rectangles, the display
    scale and the kept image's format. */
struct WindowCase
{
    juce::String name;
    juce::Image::PixelFormat format;
    float scale;
    juce::Point<int> at;            // the part's origin in the window, logical pixels
    juce::RectangleList<int> dirty; // the window's logical coordinates
};

/** The ways a part of `size` logical pixels is painted in real windows: whole at the window's origin (as a paint
    into a picture), repainted alone at an offset, under a dirty rectangle that cuts through it, under a list of
    rectangles, and under one that holds a corner of it only, each at display scale 1 and 2 on ARGB and RGB images. */
inline std::vector<WindowCase> windowCases (juce::Point<int> size)
{
    const juce::Point<int> at (37, 23);
    const auto part = juce::Rectangle<int> (at.x, at.y, size.x, size.y);
    struct Shape
    {
        const char* name;
        juce::Point<int> at;
        juce::RectangleList<int> dirty;
    };
    juce::RectangleList<int> list;
    list.add (part.withTrimmedRight (size.x / 2 + 3).withTrimmedBottom (size.y / 3));
    list.add (part.withTrimmedLeft (size.x / 2 + 5).withTrimmedTop (size.y / 4 + 1));
    list.add ({ 0, 0, 9, 7 });
    const Shape shapes[] = {
        { "whole, at the window's origin", {}, juce::RectangleList<int> ({ 0, 0, size.x, size.y }) },
        { "repainted alone", at, juce::RectangleList<int> (part) },
        { "cut by a dirty rectangle", at,
          juce::RectangleList<int> (part.withTrimmedLeft (size.x / 3 + 1).withTrimmedTop (7)) },
        { "under a list of dirty rectangles", at, list },
        { "a corner of it dirty", at, juce::RectangleList<int> ({ at.x - 11, at.y - 5, size.x / 4, size.y / 5 }) },
    };
    std::vector<WindowCase> cases;
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const float scale : { 1.0f, 2.0f })
            for (const auto& shape : shapes)
                cases.push_back ({ juce::String (shape.name) + (format == juce::Image::ARGB ? ", ARGB" : ", RGB") +
                                       ", scale " + juce::String (scale),
                                   format, scale, shape.at, shape.dirty });
    return cases;
}

/** Paints `paint` (in the part's own coordinates, clipped to its `size`) as the peer paints that part in the
    window case: onto a stale kept image larger than the dirty area, through the peer's context, after the window's
    own offset. Returns the kept image. */
template <typename Paint>
juce::Image paintInWindow (const WindowCase& c, juce::Point<int> size, unsigned seed, Paint&& paint)
{
    const auto region = deviceRegion (c.dirty, c.scale);
    const auto total = region.getBounds();
    auto kept = staleImage (c.format, (total.getWidth() + 31) & ~31, (total.getHeight() + 31) & ~31, seed);
    {
        const auto context = peerContext (kept, region, c.scale);
        juce::Graphics g (*context);
        g.reduceClipRegion ({ c.at.x, c.at.y, size.x, size.y });
        g.setOrigin (c.at);
        paint (g);
    }
    return kept;
}

/** The X11 peer's repaint of `window` (a component on the desktop, or one standing for it) at a display scale:
    it keeps one image between paints for the union of the dirty rectangles, its size rounded up to 32 device
    pixels and grown when too small; when that image is ARGB it clears each dirty rectangle to transparent black
    (an RGB one keeps what it had); it paints the window with the device origin at the union's corner and the
    dirty rectangles as the clip, then copies those rectangles to the screen, where an ARGB pixel shows its colour
    channels as they stand (transparent black shows black). The screen starts out filled with a loud colour, so
    anything never painted stands out. */
class WindowPeerPaint
{
public:
    WindowPeerPaint (juce::Component& windowToPaint, float displayScale, juce::Image::PixelFormat keptFormat)
        : window (windowToPaint)
        , scale (displayScale)
        , format (keptFormat)
    {
    }

    /** Repaints these rectangles of the window (its own logical coordinates), as one pass of the peer. */
    void paint (const juce::RectangleList<int>& dirty)
    {
        // A window that changed size loses its contents and is exposed, and so painted, whole.
        const auto size = (window.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        auto region = deviceRegion (dirty, scale);
        if (size != screen.getBounds())
        {
            screen =
                juce::Image (juce::Image::RGB, size.getWidth(), size.getHeight(), false, juce::SoftwareImageType());
            screen.clear (screen.getBounds(), juce::Colours::magenta);
            region.add (size);
        }
        region.clipTo (screen.getBounds());
        const auto total = region.getBounds();
        if (total.isEmpty())
            return;
        if (kept.isNull() || kept.getWidth() < total.getWidth() || kept.getHeight() < total.getHeight())
            kept = staleImage (format, (total.getWidth() + 31) & ~31, (total.getHeight() + 31) & ~31,
                               (unsigned) (total.getWidth() * 31 + total.getHeight()));
        {
            const auto context = peerContext (kept, region, scale);
            juce::Graphics g (*context);
            window.paintEntireComponent (g, true);
        }
        const juce::Image::BitmapData from (kept, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (screen, juce::Image::BitmapData::writeOnly);
        for (const auto& r : region)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                copyShown (from.getPixelPointer (r.getX() - total.getX(), y - total.getY()), format,
                           to.getPixelPointer (r.getX(), y), r.getWidth());
    }

    /** The whole window, as at its first paint. */
    void paintAll() { paint (juce::RectangleList<int> (window.getLocalBounds())); }

    /** `c` (a descendant of the window, or the window) alone, as when it calls repaint(). */
    void paintAlone (juce::Component& c)
    {
        paint (juce::RectangleList<int> (window.getLocalArea (&c, c.getLocalBounds())));
    }

    /** What the window shows in `area` of its logical coordinates (a view of the screen: copy it to keep it). */
    juce::Image shown (juce::Rectangle<int> area) const
    {
        return screen.getClippedImage ((area.toFloat() * scale).getSmallestIntegerContainer());
    }

    juce::Component& window;
    const float scale;
    const juce::Image::PixelFormat format;
    juce::Image screen;
    juce::Image kept; // tests may fill it with leftovers of earlier paints
};

/** A component's whole paint into a fresh, transparent picture from its origin: what the snapshot tool and the
    painting tests see. `shownAs` RGB gives its colours as an opaque window shows them. */
inline juce::Image paintedInMemory (juce::Component& c, float scale,
                                    juce::Image::PixelFormat shownAs = juce::Image::ARGB)
{
    juce::Image image (juce::Image::ARGB, (int) std::lround ((float) c.getWidth() * scale),
                       (int) std::lround ((float) c.getHeight() * scale), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        c.paintEntireComponent (g, true);
    }
    return shownAs == juce::Image::ARGB ? image : pictures::asShown (image);
}

} // namespace vesk::test
