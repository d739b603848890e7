// The X display as the host check sees it.
#include "tools/hostcheck/XWindows.h"

#include "tools/PreparedDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace vesk::hostcheck
{
namespace
{
// The window's title as the program set it, in whatever encoding (the framework and GTK write UTF-8).
juce::String titleOf (::Display* display, ::Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    juce::String title;
    // The length is counted in 32-bit units, so at most 4096 bytes of WM_NAME are read; any
    // remainder is dropped.
    if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                            &remaining, &data) == Success &&
        data != nullptr)
    {
        // Only 8-bit properties become text; 16- and 32-bit ones leave the title empty, but their
        // data is still freed.
        if (format == 8)
            title = juce::String::fromUTF8 ((const char*) data, (int) count);
        XFree (data);
    }
    return title;
}

std::vector<::Window> childrenOf (::Display* display, ::Window window)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    std::vector<::Window> found;
    // XQueryTree returns zero on failure, which leaves the list empty. The children come in
    // stacking order, bottom to top.
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        found.assign (children, children + count);
        // With no children the pointer can be null, so it is only freed when set.
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

bool viewable (::Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    // IsViewable holds only when the window and all of its ancestors are mapped.
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}
} // namespace

::Display* openDisplay() { return tools::preparedDisplay(); }

::Window findWindowTitled (::Display* display, ::Window under, const juce::String& title)
{
    // The search is depth first and checks a window before its children. Matching is by
    // containment, so a window titled "Editor - Host" matches "Editor". Zero means none was found.
    if (titleOf (display, under).contains (title) && viewable (display, under))
        return under;
    for (const auto child : childrenOf (display, under))
        if (const auto found = findWindowTitled (display, child, title))
            return found;
    return 0;
}

std::optional<PlacedWindow> findWindowSized (::Display* display, ::Window under, int width, int height)
{
    // `under` itself is never compared, only its descendants. An unviewable child is skipped
    // together with its whole subtree.
    for (const auto child : childrenOf (display, under))
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, child, &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        const juce::Point<int> at (attributes.x, attributes.y);
        if (attributes.width == width && attributes.height == height)
            return PlacedWindow { child, at };
        // X gives positions relative to the parent, so offsets add up: a match at (10,20) inside a
        // child at (5,5) sits at (15,25) in `under`.
        if (auto inside = findWindowSized (display, child, width, height))
            return PlacedWindow { inside->window, at + inside->at };
    }
    return std::nullopt;
}

juce::Image grabWindow (::Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    // A window that is gone or has zero size gives an invalid image.
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return {};
    auto* grabbed = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                               AllPlanes, ZPixmap);
    if (grabbed == nullptr)
        return {};
    juce::Image picture (juce::Image::RGB, attributes.width, attributes.height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    // A true-colour server lays each pixel out as 0x00rrggbb in 32 bits; anything else goes pixel by pixel.
    const bool direct = grabbed->bits_per_pixel == 32 && grabbed->red_mask == 0xff0000 &&
                        grabbed->green_mask == 0xff00 && grabbed->blue_mask == 0xff && grabbed->byte_order == LSBFirst;
    for (int y = 0; y < attributes.height; ++y)
    {
        auto* line = reinterpret_cast<juce::PixelRGB*> (pixels.getLinePointer (y));
        const auto* row =
            reinterpret_cast<const juce::uint32*> (grabbed->data + (size_t) y * (size_t) grabbed->bytes_per_line);
        for (int x = 0; x < attributes.width; ++x)
        {
            // Both the direct read and XGetPixel split the pixel value with the same shifts: bits
            // 16-23, 8-15 and 0-7.
            const auto pixel = direct ? row[x] : (juce::uint32) XGetPixel (grabbed, x, y);
            line[x].setARGB (0xff, (juce::uint8) (pixel >> 16), (juce::uint8) (pixel >> 8), (juce::uint8) pixel);
        }
    }
    // The server image and its data are freed only after every pixel has been copied.
    XDestroyImage (grabbed);
    return picture;
}

bool clickAt (::Display* display, ::Window window, juce::Point<int> where)
{
    int major = 0, minor = 0, event = 0, error = 0;
    // Without XTest, nothing is sent and the function returns false.
    if (XTestQueryExtension (display, &event, &error, &major, &minor) == 0)
        return false;
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    const auto root = DefaultRootWindow (display);
    // Fake motion with screen -1 uses root coordinates on the current screen, so the point is
    // first translated from the window's coordinates.
    XTranslateCoordinates (display, window, root, where.x, where.y, &rootX, &rootY, &child);
    XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    // The pointer goes to the screen's bottom-right pixel, for example (1919,1079) on a 1920x1080
    // screen.
    XTestFakeMotionEvent (display, -1, DisplayWidth (display, DefaultScreen (display)) - 1,
                          DisplayHeight (display, DefaultScreen (display)) - 1, CurrentTime);
    // XSync waits until the server has processed the events. It does not wait for the program to
    // react to the click.
    XSync (display, False);
    return true;
}
} // namespace vesk::hostcheck
