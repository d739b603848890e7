// The X display as the host check sees it: windows found by title or size, their pixels read back from the server,
// and clicks sent through the server's test extension as a user's mouse sends them.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
// X names event types KeyPress and KeyRelease; the framework's key class goes by the first name.
#undef KeyPress

#include <optional>

namespace vesk::hostcheck
{
/** The display named by DISPLAY, opened once for the life of the process and made ready for the framework's
    windows; null without one. */
::Display* openDisplay();

/** The first viewable window under `under` whose title holds `title`. */
::Window findWindowTitled (::Display* display, ::Window under, const juce::String& title);

/** A window of exactly this size under `under` (the editor inside a host's window), and where it sits in `under`. */
struct PlacedWindow
{
    ::Window window = 0;
    juce::Point<int> at;
};
std::optional<PlacedWindow> findWindowSized (::Display* display, ::Window under, int width, int height);

/** The pixels of `window` (child windows included) as the server holds them: what the window shows. */
juce::Image grabWindow (::Display* display, ::Window window);

/** Clicks `window` at a point of it with the button a user's left button sends, then moves the pointer off every
    window so that no hover light or tooltip gets into a picture. False without the test extension. */
bool clickAt (::Display* display, ::Window window, juce::Point<int> where);
} // namespace vesk::hostcheck
