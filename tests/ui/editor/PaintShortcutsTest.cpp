// The window painted with its shortcuts is, pixel for pixel, the window painted without them: the chassis left out
// under what the lens and the knobs cover opaquely, and the controls' text blended from kept pictures instead of
// drawn glyph by glyph. On every page, a view of each, the overlays, at display scale 1 and 2, with and without art.
#include "ui/controls/KeptText.h"
#include "ui/editor/EditorTour.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

namespace vesk::test::cover
{
namespace
{
enum class Shortcut
{
    covers,
    keptText
};

// The window painted over a loud colour, so that anything left unpainted shows, with one shortcut on or off.
juce::Image paintWindow (VeskAudioProcessorEditor& editor, int scale, Shortcut shortcut, bool on)
{
    editor.frame.opaqueCovers = shortcut != Shortcut::covers || on;
    ui::obj::keptTextAllowed() = shortcut != Shortcut::keptText || on;
    juce::Image picture (juce::Image::ARGB, 1280 * scale, 860 * scale, false);
    picture.clear (picture.getBounds(), juce::Colours::magenta);
    {
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        editor.paintEntireComponent (g, true);
    }
    editor.frame.opaqueCovers = true;
    ui::obj::keptTextAllowed() = true;
    return picture;
}

int differingRows (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        n += std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (a.getWidth() * pa.pixelStride)) != 0
                 ? 1
                 : 0;
    return n;
}

// The first picture of each page and overlay, and the filter page's graph on every model: the lens shows the
// scope or a page's graph, or hides behind an overlay.
bool compares (const juce::String& where)
{
    for (const auto* name :
         { "Play", "Voice view 0", "Source osc 1 engine 0 view 0", "Filter 1 model", "Drive view 0", "Effects panel 0",
           "Effects panel 2", "Output view 0", "Motion view 0", "Library", "Sound matching, results" })
        if (where.startsWith (name))
            return true;
    return false;
}

int area (const juce::RectangleList<int>& list)
{
    int sum = 0;
    for (const auto& r : list)
        sum += r.getWidth() * r.getHeight();
    return sum;
}

void tourComparing (bool withArt, std::initializer_list<int> scales, Shortcut shortcut)
{
    tour::ArtInPlace art (withArt);
    int compared = 0, covered = 0;
    tour::Tour walk ([] (const juce::String&, const juce::Image&, const tour::Tour::Areas&) {},
                     [&] (const juce::String& where, VeskAudioProcessorEditor& editor)
                     {
                         if (! compares (where))
                             return juce::Image();
                         for (const int scale : scales)
                         {
                             SCOPED_TRACE (where + ", scale " + juce::String (scale));
                             // With the shortcut first: kept text is then drawn from pictures kept at the last
                             // step wherever that text did not change.
                             const auto shortened = paintWindow (editor, scale, shortcut, true);
                             const auto full = paintWindow (editor, scale, shortcut, false);
                             EXPECT_EQ (differingRows (full, shortened), 0);
                             ++compared;
                             const auto coverArea = area (tessel2::coveredByDescendants (
                                 editor.frame, (float) scale, editor.frame.getLocalBounds()));
                             if (! editor.libraryShowing() && coverArea > 528 * 528 / 2)
                                 ++covered;
                             if (shortcut == Shortcut::covers && (where == "Play" || where == "Filter 1 model 0"))
                                 std::cout << "[ cover    ] " << where << ", scale " << scale << ": " << coverArea
                                           << " of the window's 1280 x 860 pixels covered" << std::endl;
                         }
                         return juce::Image();
                     });
    walk.run();
    EXPECT_EQ (compared, 15 * (int) scales.size());
    // The case is not empty: wherever the deck shows, more than half a lens is covered.
    EXPECT_GT (covered, compared / 2);
}
} // namespace

TEST (OpaqueCover, LeavingTheChassisOutUnderCoversChangesNoPixelWithArt)
{
    tourComparing (true, { 1, 2 }, Shortcut::covers);
}

TEST (OpaqueCover, LeavingTheChassisOutUnderCoversChangesNoPixelWithoutArt)
{
    tourComparing (false, { 2 }, Shortcut::covers);
}

TEST (KeptText, TextFromKeptPicturesChangesNoPixelOfTheWindow)
{
    tourComparing (true, { 1, 2 }, Shortcut::keptText);
    tourComparing (false, { 2 }, Shortcut::keptText);
}
} // namespace vesk::test::cover
