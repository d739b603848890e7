// The centre of the key band: hosts the on-screen keyboard and paints the keys from artwork (glows, lit rail
// tiles, C labels, the typing-range bracket and the pitch mark), or a plain rail when the key art is missing.
#pragma once

#include "ui/frame/KeyBedArt.h"

#include <optional>

namespace vesk::ui
{
class VeskKeyboard;
}

namespace vesk::ui::frame
{
class KeyBed : public juce::Component
{
public:
    // A frequency marked over the keys with its label (the drive's low keep).
    struct ContextMark
    {
        float frequencyHz = 0.0f;
        juce::String label;
    };

    explicit KeyBed (VeskKeyboard& keyboard);
    ~KeyBed() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // In the key bed's coordinates, at the current scale.
    juce::Rectangle<int> keysRect() const;
    juce::Rectangle<int> mouthRailRect() const;
    juce::Rectangle<int> markStripRect() const;

    // A note's key on the keyboard, in the key bed's coordinates.
    juce::Rectangle<int> keyRect (int note) const;
    // Where a pitch lies between the centres of the keys around it, in the key bed's coordinates.
    float pitchX (float pitch) const;

    // Sets or clears the mark; a change redraws the key art.
    void setContextMark (std::optional<ContextMark> newMark);
    const std::optional<ContextMark>& contextMark() const { return mark; }
    // The mark's pitch (MIDI note) for its frequency.
    static float markPitch (float frequencyHz);

    // One frame-clock step: switches the keyboard's own key drawing with the art's availability, then moves
    // the glows and tiles; repaints when something changed. True when it repainted.
    bool tick (float elapsedMs);

    VeskKeyboard& keyboard;
    keys::KeyBedArt art;

private:
    std::optional<ContextMark> mark;

    float scale() const;
    void syncKeyboardDrawing (bool artAvailable);
};
} // namespace vesk::ui::frame
