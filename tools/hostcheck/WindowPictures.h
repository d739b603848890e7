// What a real window must show, and whether it does: the in-memory picture the snapshot tool paints of the same
// state, and the window's own pixels, read back from the X server until they show it (or a deadline passes).
// Both pictures and their difference are written beside the build either way, to be looked at.
#pragma once

#include "tools/hostcheck/XWindows.h"

#include <functional>

namespace vesk::hostcheck
{
/** Where the pictures go and how the expected ones are made. */
struct PictureFolder
{
    juce::File folder;       // the pictures of this check: <name>-window.png, -expected.png, -difference.png
    juce::File snapshotTool; // vesk-snapshot
};

/** The snapshot tool's in-memory picture of the editor in the state its arguments set (a page, the library, a
    parameter), written as <name>-expected.png; an invalid picture, with `error` set, when it could not be made. */
juce::Image expectedPicture (const PictureFolder& pictures, const juce::String& name,
                             const juce::StringArray& arguments, juce::String& error);

/** Grabs `area` of `window` until it shows `expected` but for rounding, the same in two grabs running (so it has
    settled), for up to `timeoutMs`; `betweenGrabs` runs
    between two grabs (a slice of this host's message loop, or a short sleep while another process paints). Writes
    what the window showed, and on failure its difference from the expected picture, and says how it went; returns
    0 when the window showed it. */
int expectWindowShows (::Display* display, ::Window window, juce::Rectangle<int> area, const juce::Image& expected,
                       const PictureFolder& pictures, const juce::String& name,
                       const std::function<void()>& betweenGrabs, int timeoutMs = 30000);
} // namespace vesk::hostcheck
