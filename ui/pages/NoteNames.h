// Names for what the lens hears: one note, two notes, or the chord a set of notes forms.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <span>

namespace vesk::ui::glass
{
// A chord shape: intervals in semitones above the root, of which the first `count` are used.
struct ChordShape
{
    const char* suffix;
    std::array<int, 5> intervals;
    int count;
};

// The shapes in the order they are tried: common triads first, so that a set that fits two shapes takes the
// plainer name. The last three are shell voicings (no fifth) of the three seventh chords.
extern const std::array<ChordShape, 23> shapes;

// A MIDI note with sharps and its octave, middle C (60) being "C4".
juce::String noteName (int midiNote);

// The text for a list of held notes sorted ascending (at most 16): empty for none, the note for one, both
// notes apart for two, else the chord name ("Am7", "C/E"), or the lowest note when no shape fits.
juce::String nameNotes (std::span<const int> sortedNotes);
} // namespace vesk::ui::glass
