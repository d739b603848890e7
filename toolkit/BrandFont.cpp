// The toolkit's one font call, and installing a product typeface behind it.
#include "toolkit/BrandFont.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <limits>

#if JUCE_LINUX || JUCE_BSD
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace tessel2
{
juce::Font brandFont (float height, bool bold)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), bold ? "Bold" : "Regular", height);
}

void useBrandTypeface (juce::Typeface::Ptr face)
{
    // A null typeface lets the look-and-feel fall back to the system's default sans-serif face again.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (face);
}

namespace
{
#if JUCE_LINUX || JUCE_BSD
// The framework's FreeType faces dereference a face that FreeType refused to open, and index a charmap list
// that may be empty: the same library looks at the bytes first.
bool freeTypeCanUse (const void* data, size_t size)
{
    static FT_Library library = []
    {
        FT_Library made = nullptr;
        return FT_Init_FreeType (&made) == 0 ? made : nullptr;
    }();
    if (library == nullptr)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) != 0)
        return false;
    const bool usable =
        face->num_charmaps > 0 && (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0 && face->ascender > face->descender;
    FT_Done_Face (face);
    return usable;
}
#else
bool freeTypeCanUse (const void*, size_t) { return true; }
#endif
} // namespace

juce::Typeface::Ptr typefaceFromFontData (const void* data, size_t size)
{
    if (data == nullptr || size < 12 || size > (size_t) std::numeric_limits<long>::max() ||
        ! freeTypeCanUse (data, size))
        return nullptr;
    auto face = juce::Typeface::createSystemTypefaceFor (data, size);
    // The framework hands back an object even for bytes that hold no face; such a face has no glyphs at all.
    if (face == nullptr || face->getName().isEmpty())
        return nullptr;
    // A face whose vertical metrics make no sense would scale every glyph by infinity.
    const auto ascent = face->getAscent();
    if (! std::isfinite (ascent) || ascent <= 0.0f || ascent > 1.5f)
        return nullptr;
    return face;
}
} // namespace tessel2
