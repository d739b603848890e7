// The lens's note namer: single notes, pairs, and the chord table tried bass first.
#include "ui/pages/NoteNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using vesk::ui::glass::nameNotes;

juce::String named (std::vector<int> notes) { return nameNotes (notes); }

const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
} // namespace

TEST (NoteNames, NamesNoneOneAndTwoNotesWithOctaves)
{
    EXPECT_EQ (named ({}), "");
    EXPECT_EQ (named ({ 60 }), "C4");
    EXPECT_EQ (named ({ 57 }), "A3");
    EXPECT_EQ (named ({ 61 }), "C#4");
    EXPECT_EQ (named ({ 0 }), "C-1");
    EXPECT_EQ (named ({ 60, 67 }), "C4" + dot + "G4");
    EXPECT_EQ (named ({ 60, 72 }), "C4" + dot + "C5");
}

TEST (NoteNames, EveryShapeNamesItsChordOverItsRoot)
{
    // Root D (62): the table's own voicings name their rows; rows 20 to 22 share the suffixes of 6 to 8.
    for (size_t row = 0; row < vesk::ui::glass::shapes.size(); ++row)
    {
        const auto& shape = vesk::ui::glass::shapes[row];
        SCOPED_TRACE (row);
        std::vector<int> notes;
        for (int i = 0; i < shape.count; ++i)
            notes.push_back (62 + shape.intervals[(size_t) i]);
        EXPECT_EQ (named (notes), juce::String ("D") + shape.suffix);
    }
}

TEST (NoteNames, ChordsAndInversions)
{
    struct Case
    {
        std::vector<int> notes;
        const char* name;
    };
    const Case cases[] = {
        { { 60, 64, 67 }, "C" },             // root position
        { { 57, 60, 64, 67 }, "Am7" },       // the bass is a root first: not C6/A
        { { 64, 67, 72 }, "C/E" },           // first inversion
        { { 67, 72, 76 }, "C/G" },           // second inversion
        { { 60, 62, 64, 67, 71 }, "Cmaj9" }, // five notes
        { { 60, 64, 67, 72, 76 }, "C" },     // doubled notes are one pitch class
        { { 48, 64, 70 }, "C7" },            // shell voicing without the fifth
        { { 60, 63, 66, 69 }, "Cdim7" },     // symmetrical: the bass wins
        { { 63, 66, 69, 72 }, "D#dim7" },
        { { 60, 64, 68 }, "Caug" },
        { { 64, 68, 72 }, "Eaug" },    // the bass tried first names it over E
        { { 62, 67, 72 }, "Csus2/D" }, // D G C: no shape on D; C comes before G
        { { 52, 60, 67 }, "C/E" },     // spread wide
        { { 55, 60, 64, 70 }, "C7/G" },
        { { 60, 66, 71 }, "C4" }, // no shape: the lowest note
        { { 60, 61, 62 }, "C4" },
        { { 50, 60, 61, 62, 63, 64 }, "D3" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (named (c.notes), c.name);
    }
}
