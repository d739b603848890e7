// What the audition plays to a preset: a phrase suited to its sound type, and one held note for the macros.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace vesk::audition
{
/** The notes and controller moves played to one preset, and how long the render runs. */
struct Phrase
{
    juce::MidiMessageSequence events; // time stamps in seconds
    double seconds = 1.0;
};

/** Basses low and legato, 808s one long low note, leads two legato notes, pads a long four-note chord, keys a
    short chord, plucks two short notes, FX one long note. Arpeggiated presets hold a chord for the arpeggiator,
    chord-glide presets change chords with the second one strummed, MPE presets play on member channels with
    pressure and slide. */
Phrase phraseFor (const juce::String& type, const juce::XmlElement& preset);

/** One note of the type's register, held about as long as the phrase holds its notes, then released for as long
    as the type's release matters (a pad's tail is long, a pluck's short): what the macros are heard on. */
Phrase macroPhrase (const juce::String& type, const juce::XmlElement& preset);
} // namespace vesk::audition
