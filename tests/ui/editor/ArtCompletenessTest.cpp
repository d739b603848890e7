// Every piece of art the editor asks for, on every page, view, panel and overlay at 1280 wide, is in the art set
// the build ships; and with no art folder at all every one of those pictures is still drawn, with placeholders.
#include "ui/editor/EditorTour.h"
#include "ui/editor/KnobBodySprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <set>

namespace vesk::test::completeness
{
namespace
{
using tour::ArtInPlace;
using tour::Requests;
using tour::shippedArtFolder;
using tour::Tour;

// The share of the picture's pixels that differ clearly from its most common colour.
double drawnShare (const juce::Image& picture, juce::Rectangle<int> area)
{
    // Every second pixel in each direction is counted, a quarter of the area.
    std::map<juce::uint32, int> counts;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            ++counts[pixels.getPixelColour (x, y).getARGB()];
    // The most common sampled colour is taken as the flat fill. On a tie, max_element keeps the
    // first, the lowest ARGB value.
    const auto common = juce::Colour (
        std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; })->first);
    int differing = 0, total = 0;
    for (const auto& [argb, count] : counts)
    {
        const juce::Colour c (argb);
        // Distance is summed over red, green and blue, ignoring alpha. For example, (10, 10, 10)
        // against (20, 20, 20) gives 30, which counts as drawn.
        const auto distance = std::abs (c.getRed() - common.getRed()) + std::abs (c.getGreen() - common.getGreen()) +
                              std::abs (c.getBlue() - common.getBlue());
        if (distance > 24)
            differing += count;
        total += count;
    }
    return (double) differing / (double) total;
}

void savePicture (const juce::String& name, const juce::Image& picture)
{
    // Pictures are written only when VESK_TEST_PICTURES names a folder.
    if (const auto* dir = std::getenv ("VESK_TEST_PICTURES"))
    {
        const auto file = juce::File (juce::String::fromUTF8 (dir)).getChildFile (name + ".png");
        // juce::FileOutputStream appends to an existing file, so the old PNG is deleted first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }
}
} // namespace

TEST (ArtCompleteness, EveryPieceTheEditorAsksForIsInTheShippedArt)
{
    // The check needs the generated art set that holds contracts.json; a build with another folder
    // skips it.
    if (! VESK_ART_IS_GENERATED)
        GTEST_SKIP() << "the build ships another art folder (VESK_ART_DIR)";
    ASSERT_TRUE (shippedArtFolder().getChildFile ("contracts.json").existsAsFile());
    // The tour runs with the shipped art folder in place, and requests records where each piece
    // was first asked for.
    ArtInPlace art (true);
    Requests requests;
    Tour tour (
        [&] (const juce::String& where, const juce::Image& picture, const Tour::Areas&)
        {
            requests.pictureTaken (where);
            savePicture ("complete-" + where.replace (" ", "-").removeCharacters (","), picture);
        });
    tour.run();
    // The closing call still gives a place name to pieces asked for after the last picture.
    requests.pictureTaken ("the end of the tour");
    // The request observer is detached before the store is queried below.
    vesk::ui::art::Store::setRequestObserver (nullptr);

    auto& store = *vesk::ui::art::Store::getInstance();
    int found = 0;
    for (const auto& [name, where] : requests.firstAskedIn)
    {
        if (store.has (name))
            ++found;
        else
            ADD_FAILURE() << "no art for \"" << name << "\", first asked for in the picture: " << where;
    }
    // The look-and-feel's slider body is read by its file name, outside the store.
    const bool bodyAsked = vesk::obj::knobBodySprites().masterTried();
    // knob_body.png is required only if the tour tried to read it.
    if (bodyAsked)
    {
        EXPECT_TRUE (shippedArtFolder().getChildFile ("knob_body.png").existsAsFile());
    }
    std::cout << "[ art      ] " << tour.pictures << " pictures; " << requests.firstAskedIn.size()
              << " distinct pieces asked for, " << found << " found in the shipped art"
              << (bodyAsked ? " (and knob_body.png, read by name, present)" : "") << std::endl;
    // These lower bounds keep a tour that drew almost nothing from passing.
    EXPECT_GT (tour.pictures, 60);
    EXPECT_GT (requests.firstAskedIn.size(), 100u);
}

TEST (ArtCompleteness, EveryPictureIsDrawnWithNoArtFolder)
{
    // With the art folder absent, every picture must come from placeholders.
    ArtInPlace art (false);
    Requests requests;
    int blank = 0;
    Tour tour (
        [&] (const juce::String& where, const juce::Image& picture, const Tour::Areas& areas)
        {
            requests.pictureTaken (where);
            savePicture ("no-art-" + where.replace (" ", "-").removeCharacters (","), picture);
            // Every area that carries drawn parts shows them, not one flat fill.
            for (const auto& area : areas)
            {
                const auto share = drawnShare (picture, area);
                // An area is blank when under 2 % of its sampled pixels differ from its most
                // common colour.
                if (share < 0.02)
                {
                    ++blank;
                    ADD_FAILURE() << where << ": area " << area.toString() << " is nearly blank (" << share * 100.0
                                  << "% drawn)";
                }
            }
        });
    tour.run();
    requests.pictureTaken ("the end of the tour");
    std::cout << "[ no art   ] " << tour.pictures << " pictures drawn with placeholders; "
              << requests.firstAskedIn.size() << " distinct pieces asked for, none found" << std::endl;
    // Each blank area has already failed above; this adds one summary count.
    EXPECT_EQ (blank, 0);
    EXPECT_GT (tour.pictures, 60);
}
} // namespace vesk::test::completeness
