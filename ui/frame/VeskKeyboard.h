// The playable keyboard of the key band: notes 36 to 96 on the processor's keyboard state, computer-key
// typing an octave and a third wide, and vector keys of its own while the key artwork is missing.
#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

namespace vesk::ui
{
class VeskKeyboard : public juce::MidiKeyboardComponent, public juce::SettableTooltipClient
{
public:
    static constexpr int lowestNote = 36;
    static constexpr int highestNote = 96;
    static constexpr int typedKeys = 17; // a w s e d f t g y h u j k o l p ;

    explicit VeskKeyboard (juce::MidiKeyboardState& state);
    // Releases the notes it still holds, so closing the window never leaves one hanging.
    ~VeskKeyboard() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    juce::Range<float> getKeyPosition (int midiNoteNumber, float targetKeyWidth) const override;
    void drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

    // Musical typing: each of the 17 keys that is down plays its note (12 × typingOctave + its place) on
    // channel 1 at velocity 1.0, each that came up releases it.
    bool keyStateChanged (bool isKeyDown) override;
    // Releases every note held by the computer keys or the mouse.
    void focusLost (FocusChangeType cause) override;

    // "C4–E5" for octave 5: the notes the computer keys play.
    juce::String typingRangeShort() const;
    // Moves the typing range by whole octaves within lowestTypingOctave..highestTypingOctave; a move releases
    // every note held from the mouse or the computer keys first, then calls onTypingOctaveChanged.
    void stepTypingOctave (int delta);
    int lowestTypingOctave() const;
    int highestTypingOctave() const;

    std::function<void()> onTypingOctaveChanged;
    // Whether a key is down now: the system's key state, or a test's.
    std::function<bool (const juce::KeyPress&)> isKeyDown = [] (const juce::KeyPress& key)
    { return key.isCurrentlyDown(); };
    juce::MidiKeyboardState& keyState;
    bool drawsOwnKeys = true; // the key artwork is missing: the keyboard paints vector keys
    int typingOctave = 5;     // "a" plays note 12 × typingOctave

private:
    juce::BigInteger typedNotes; // notes held by computer keys
};
} // namespace vesk::ui
