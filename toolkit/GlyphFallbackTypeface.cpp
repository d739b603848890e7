// A typeface that takes the characters its primary face lacks from a fallback face.
#include "toolkit/BrandFont.h"

#include <map>
#include <mutex>

namespace tessel2
{
namespace
{
// Glyph numbers of the fallback face are moved above every glyph number a face uses (character codes reach
// 0x10FFFF, glyph indices 0xFFFF), so one number says which face draws it.
constexpr int fallbackGlyphBase = 0x20000000;

// A character no font maps: asking a face for it gives the face's missing-glyph shape.
constexpr juce::juce_wchar unmappedCharacter = 0xffff;

class GlyphFallbackTypeface final : public juce::Typeface
{
public:
    GlyphFallbackTypeface (juce::Typeface::Ptr primaryFace, juce::Typeface::Ptr fallbackFace)
        // A name of its own: the framework caches laid-out text by font name, style and height, so sharing the
        // primary's name would hand this face the primary's layouts (and empty boxes).
        : juce::Typeface (primaryFace->getName() + " + " + fallbackFace->getName(), primaryFace->getStyle())
        , primary (std::move (primaryFace))
        , fallback (std::move (fallbackFace))
    {
        int glyph = 0;
        missingGlyphIsZero = glyphOf (*primary, unmappedCharacter, glyph) && glyph == 0;
        if (! missingGlyphIsZero)
        {
            primary->getOutlineForGlyph (glyph, missingShape);
            missingAdvance = primary->getStringWidth (juce::String::charToString (unmappedCharacter));
        }
    }

    float getAscent() const override { return primary->getAscent(); }
    float getDescent() const override { return primary->getDescent(); }
    float getHeightToPointsFactor() const override { return primary->getHeightToPointsFactor(); }
    bool isHinted() const override { return primary->isHinted(); }

    float getStringWidth (const juce::String& text) override
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        getGlyphPositions (text, glyphs, offsets);
        return offsets.isEmpty() ? 0.0f : offsets.getLast();
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets) override
    {
        offsets.add (0.0f);
        float x = 0.0f;
        juce::String run;
        // Runs of the primary face are laid out whole, so its kerning between neighbours stays.
        const auto flushRun = [&]
        {
            if (run.isEmpty())
                return;
            appendRun (*primary, run, 0, glyphs, offsets, x);
            run.clear();
        };
        for (auto t = text.getCharPointer(); ! t.isEmpty();)
        {
            const auto c = t.getAndAdvance();
            if (! primaryLacks (c))
            {
                run += juce::String::charToString (c);
                continue;
            }
            flushRun();
            appendRun (*fallback, juce::String::charToString (c), fallbackGlyphBase, glyphs, offsets, x);
        }
        flushRun();
    }

    bool getOutlineForGlyph (int glyph, juce::Path& path) override
    {
        return glyph >= fallbackGlyphBase ? fallback->getOutlineForGlyph (glyph - fallbackGlyphBase, path)
                                          : primary->getOutlineForGlyph (glyph, path);
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyph, const juce::AffineTransform& transform, float fontHeight) override
    {
        return glyph >= fallbackGlyphBase
                   ? fallback->getEdgeTableForGlyph (glyph - fallbackGlyphBase, transform, fontHeight)
                   : primary->getEdgeTableForGlyph (glyph, transform, fontHeight);
    }

private:
    juce::Typeface::Ptr primary, fallback;
    bool missingGlyphIsZero = false;
    juce::Path missingShape;
    float missingAdvance = 0.0f;
    std::mutex lacksMutex;
    std::map<juce::juce_wchar, bool> lacksCache;

    static bool glyphOf (juce::Typeface& face, juce::juce_wchar c, int& glyph)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        if (glyphs.isEmpty())
            return false;
        glyph = glyphs.getFirst();
        return true;
    }

    static void appendRun (juce::Typeface& face, const juce::String& run, int glyphBase, juce::Array<int>& glyphs,
                           juce::Array<float>& offsets, float& x)
    {
        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        face.getGlyphPositions (run, runGlyphs, runOffsets);
        for (int i = 0; i < runGlyphs.size(); ++i)
        {
            glyphs.add (runGlyphs.getUnchecked (i) + glyphBase);
            offsets.add (x + runOffsets[i + 1]);
        }
        x = offsets.getLast();
    }

    // Faces that number glyphs report 0 for a missing character; faces that number them by character (the
    // FreeType faces of Linux) report the character and draw the missing-glyph shape, which is what gives
    // it away.
    bool primaryLacks (juce::juce_wchar c)
    {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xa0)
            return false;
        const std::scoped_lock guard (lacksMutex);
        if (const auto found = lacksCache.find (c); found != lacksCache.end())
            return found->second;
        bool lacks = false;
        int glyph = 0;
        if (! glyphOf (*primary, c, glyph))
            lacks = true;
        else if (missingGlyphIsZero)
            lacks = glyph == 0;
        else
        {
            juce::Path shape;
            primary->getOutlineForGlyph (glyph, shape);
            lacks = shape == missingShape && primary->getStringWidth (juce::String::charToString (c)) == missingAdvance;
        }
        lacksCache.emplace (c, lacks);
        return lacks;
    }
};
} // namespace

juce::Typeface::Ptr withGlyphFallback (juce::Typeface::Ptr primary, juce::Typeface::Ptr fallback)
{
    if (primary == nullptr || fallback == nullptr)
        return primary;
    return new GlyphFallbackTypeface (std::move (primary), std::move (fallback));
}
} // namespace tessel2
