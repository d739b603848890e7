// The toolkit's one font call and the typeface plumbing behind it.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tessel2
{
/** The brand font at `height`, style "Bold" or "Regular". It names no typeface: it draws in the default
    sans-serif typeface, which is the system's until a product installs its own with useBrandTypeface. */
juce::Font brandFont (float height, bool bold);

/** Makes `face` the default sans-serif typeface of the framework's default look-and-feel, which every font
    without a typeface name (brandFont among them) resolves through, so both styles of brandFont draw in it. A
    null face gives the system's default sans-serif typeface back. Message thread.

    Install it before the first text is painted: the framework keeps laid-out text by font name, and brandFont's
    name stays the same when the face behind it changes. */
void useBrandTypeface (juce::Typeface::Ptr face);

/** A typeface made from the bytes of a TrueType or OpenType file, or null when the bytes hold no usable face. */
juce::Typeface::Ptr typefaceFromFontData (const void* data, size_t size);

/** A typeface that draws `primary`, and each character that `primary` has no glyph for (it would show its
    empty-box glyph) from `fallback`, on the same baseline, so no string shows an empty box while the fallback
    has the character. Its name joins both faces' names. With a null fallback it answers `primary`; with a null
    primary, null. */
juce::Typeface::Ptr withGlyphFallback (juce::Typeface::Ptr primary, juce::Typeface::Ptr fallback);
} // namespace tessel2
