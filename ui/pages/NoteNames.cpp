// The note namer of the lens and its table of chord shapes.
#include "ui/pages/NoteNames.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace vesk::ui::glass
{
// Order matters: shapeFor returns the first shape whose pitch classes match exactly, so earlier
// entries win any tie. Intervals past `count` are padding and never read. The last three entries
// have three notes each and so never collide with the four-note sevenths above them.
const std::array<ChordShape, 23> shapes { {
    { "", { 0, 4, 7, 0, 0 }, 3 },      { "m", { 0, 3, 7, 0, 0 }, 3 },      { "dim", { 0, 3, 6, 0, 0 }, 3 },
    { "aug", { 0, 4, 8, 0, 0 }, 3 },   { "sus2", { 0, 2, 7, 0, 0 }, 3 },   { "sus4", { 0, 5, 7, 0, 0 }, 3 },
    { "7", { 0, 4, 7, 10, 0 }, 4 },    { "maj7", { 0, 4, 7, 11, 0 }, 4 },  { "m7", { 0, 3, 7, 10, 0 }, 4 },
    { "m7b5", { 0, 3, 6, 10, 0 }, 4 }, { "dim7", { 0, 3, 6, 9, 0 }, 4 },   { "6", { 0, 4, 7, 9, 0 }, 4 },
    { "m6", { 0, 3, 7, 9, 0 }, 4 },    { "7sus4", { 0, 5, 7, 10, 0 }, 4 }, { "mMaj7", { 0, 3, 7, 11, 0 }, 4 },
    { "add9", { 0, 2, 4, 7, 0 }, 4 },  { "madd9", { 0, 2, 3, 7, 0 }, 4 },  { "9", { 0, 2, 4, 7, 10 }, 5 },
    { "maj9", { 0, 2, 4, 7, 11 }, 5 }, { "m9", { 0, 2, 3, 7, 10 }, 5 },    { "7", { 0, 4, 10, 0, 0 }, 3 },
    { "maj7", { 0, 4, 11, 0, 0 }, 3 }, { "m7", { 0, 3, 10, 0, 0 }, 3 },
} };

namespace
{
const char* const pitchNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// Folds any note, negative ones too, into 0..11: -1 gives ((-1 % 12) + 12) % 12 = 11.
int pitchClass (int note) noexcept { return ((note % 12) + 12) % 12; }

// Pitch classes as the bits 0..11 of a mask.
int maskOf (const ChordShape& shape, int root) noexcept
{
    int mask = 0;
    // Sets one bit per interval above the root. For "m" at root 9, the notes are 9, 12 and 16, so
    // bits 9, 0 and 4 are set.
    for (int i = 0; i < shape.count; ++i)
        mask |= 1 << pitchClass (root + shape.intervals[(size_t) i]);
    return mask;
}

// A shape fits only when its mask equals the held mask exactly, so an extra or a missing pitch
// class fails that shape.
const ChordShape* shapeFor (int mask, int root) noexcept
{
    for (const auto& shape : shapes)
        if (maskOf (shape, root) == mask)
            return &shape;
    return nullptr;
}
} // namespace

// Uses sharps and an octave number, with middle C counted in octave 4.
juce::String noteName (int midiNote) { return juce::MidiMessage::getMidiNoteName (midiNote, true, true, 4); }

juce::String nameNotes (std::span<const int> notes)
{
    if (notes.empty())
        return {};
    if (notes.size() == 1)
        return noteName (notes[0]);
    // Two notes are shown as both names joined by a separator, never as an interval name.
    if (notes.size() == 2)
        return noteName (notes[0]) + juce::String::fromUTF8 ("  \xc2\xb7  ") + noteName (notes[1]);

    // Octaves and doubled notes fold away: C4 E4 G4 C5 gives the same mask as C E G.
    int mask = 0;
    for (const auto note : notes)
        mask |= 1 << pitchClass (note);
    const auto bass = pitchClass (notes[0]);

    // The bass first, so that an inversion is named over its own root only when no shape has the bass as root.
    if (const auto* shape = shapeFor (mask, bass))
        return juce::String (pitchNames[bass]) + shape->suffix;
    // Only pitch classes that are held are tried as roots. For E G C the bass E fits no shape, but
    // root 0 fits "" and gives "C/E".
    for (int root = 0; root < 12; ++root)
    {
        if (root == bass || (mask & (1 << root)) == 0)
            continue;
        if (const auto* shape = shapeFor (mask, root))
            return juce::String (pitchNames[root]) + shape->suffix + "/" + pitchNames[bass];
    }
    // No shape fits at any held root, so the text is the lowest note's own name.
    return noteName (notes[0]);
}
} // namespace vesk::ui::glass
