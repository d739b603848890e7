// The phrases the audition plays: per sound type, arpeggiator, chord glide and MPE, and the macros' note.
#include "tools/audition/Phrases.h"

#include <algorithm>
#include <utility>

namespace vesk::audition
{
namespace
{
// The first P child with the id decides; a value above 0.5 is on, and a missing parameter is off.
bool parameterOn (const juce::XmlElement& preset, const char* id)
{
    for (const auto* child : preset.getChildWithTagNameIterator ("P"))
        if (child->getStringAttribute ("id") == id)
            return child->getDoubleAttribute ("v") > 0.5;
    return false;
}

struct PhraseBuilder
{
    Phrase phrase;
    bool isMpe = false;
    // Member channels rotate from 2 to 15, with channel 1 as the manager; outside MPE every note
    // is on channel 1.
    int nextChannel = 2;

    explicit PhraseBuilder (const juce::XmlElement& preset)
        : isMpe (preset.getIntAttribute ("mpe") != 0)
    {
        // The zone announcement: RPN 6 on the manager channel with 15 member channels.
        if (isMpe)
            for (const auto& [controller, value] : { std::pair { 101, 0 }, std::pair { 100, 6 }, std::pair { 6, 15 } })
                phrase.events.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0.0);
    }

    Phrase finish()
    {
        // Sorted by time stamp so that notes added out of order play in order, then paired so that
        // each note-on knows its note-off.
        phrase.events.sort();
        phrase.events.updateMatchedPairs();
        return phrase;
    }

    void note (int key, double on, double off, int velocity = 100)
    {
        const auto channel = isMpe ? nextChannel : 1;
        // After 15 the rotation wraps to 2, so the fifteenth note reuses channel 2.
        nextChannel = nextChannel >= 15 ? 2 : nextChannel + 1;
        phrase.events.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) velocity), on);
        if (isMpe)
            for (double t = on; t < off; t += 0.05) // pressure swells, slide rises over the note
            {
                // x runs from 0 at note-on toward 1 at note-off: halfway through, pressure is 70
                // and CC 74 is 94; the 0.05 floor bounds the divisor for very short notes.
                const auto x = (t - on) / std::max (0.05, off - on);
                phrase.events.addEvent (juce::MidiMessage::channelPressureChange (channel, (int) (20 + 100 * x)), t);
                phrase.events.addEvent (juce::MidiMessage::controllerEvent (channel, 74, (int) (64 + 60 * x)), t);
            }
        phrase.events.addEvent (juce::MidiMessage::noteOff (channel, key), off);
    }

    // Each key starts strumSeconds after the one before, and all release together at off: the
    // glide's second chord starts at 0.62, 0.632, 0.644 and 0.656 s.
    void chord (std::initializer_list<int> keys, double on, double off, double strumSeconds = 0.0)
    {
        auto at = on;
        for (auto key : keys)
        {
            note (key, at, off);
            at += strumSeconds;
        }
    }
};
} // namespace

Phrase phraseFor (const juce::String& type, const juce::XmlElement& preset)
{
    PhraseBuilder b (preset);

    // Chord glide takes precedence over the arpeggiator, and both take precedence over the sound
    // type.
    if (parameterOn (preset, "polyGlide"))
    {
        b.chord ({ 48, 55, 60, 64 }, 0.0, 0.6);
        // Starts 20 ms after the first chord releases.
        b.chord ({ 50, 57, 62, 65 }, 0.62, 1.3, 0.012);
        b.phrase.seconds = 1.6;
    }
    else if (parameterOn (preset, "arpOn"))
    {
        // Basses and 808s hold their arpeggio chord an octave lower: 36, 43 and 48 instead of 48,
        // 55 and 60.
        const auto low = type == "Bass" || type == "808" ? 36 : 48;
        b.chord ({ low, low + 7, low + 12 }, 0.0, 1.0);
        b.phrase.seconds = 1.25;
    }
    else if (type == "Bass")
    {
        b.note (36, 0.0, 0.4);
        // Starts 50 ms before the first note ends, so the two notes overlap.
        b.note (43, 0.35, 0.7);
        b.phrase.seconds = 0.9;
    }
    else if (type == "808")
    {
        b.note (36, 0.0, 0.8);
        b.phrase.seconds = 1.0;
    }
    else if (type == "Lead")
    {
        b.note (60, 0.0, 0.5);
        b.note (67, 0.45, 0.85);
        b.phrase.seconds = 1.1;
    }
    else if (type == "Pad")
    {
        b.chord ({ 48, 55, 60, 64 }, 0.0, 1.4);
        b.phrase.seconds = 1.8;
    }
    else if (type == "Keys")
    {
        b.chord ({ 60, 64, 67 }, 0.0, 0.6);
        b.phrase.seconds = 1.0;
    }
    else if (type == "Pluck")
    {
        b.note (60, 0.0, 0.15);
        b.note (67, 0.35, 0.5);
        b.phrase.seconds = 0.8;
    }
    else
    {
        // Any type not named above gets one long note.
        b.note (60, 0.0, 1.0);
        b.phrase.seconds = 1.3;
    }
    return b.finish();
}

Phrase macroPhrase (const juce::String& type, const juce::XmlElement& preset)
{
    struct Shape
    {
        const char* type;
        int key;
        double holdSeconds, seconds;
    };
    // A pad's release macro is heard in a long tail; a pluck's hold is a tap. The bass note is an E, so that its
    // sub an octave down still falls in the lowest band measured.
    static constexpr Shape shapes[] {
        { "Bass", 40, 0.35, 0.75 }, { "808", 36, 0.6, 1.0 },  { "Lead", 60, 0.5, 0.9 },
        { "Pad", 55, 0.6, 1.6 },    { "Keys", 60, 0.4, 0.9 }, { "Pluck", 60, 0.15, 0.6 }
    };
    // Used for any type not in the table.
    Shape shape { "FX", 60, 0.8, 1.3 };
    for (const auto& s : shapes)
        if (type == s.type)
            shape = s;
    PhraseBuilder b (preset);
    b.note (shape.key, 0.0, shape.holdSeconds);
    b.phrase.seconds = shape.seconds;
    return b.finish();
}

} // namespace vesk::audition
