// The right cheek of the key band: the output knob (installed by the editor) and the output level meter.
#pragma once

#include "ui/frame/Chassis.h"

#include <array>
#include <memory>

class VeskAudioProcessor;

namespace vesk::ui::frame
{
class OutCheek : public juce::Component
{
public:
    enum class Slot
    {
        knob,
        meter
    };

    explicit OutCheek (VeskAudioProcessor& processor);
    ~OutCheek() override;

    // Re-reads the output gain's value text; repaints when it changed.
    void refresh();

    void install (Slot slot, std::unique_ptr<juce::Component> control, juce::Rectangle<int> designBounds);
    juce::Rectangle<int> slotRect (Slot slot) const;
    static juce::Rectangle<int> defaultRect (Slot slot);
    juce::Component* control (Slot slot) const { return slots[(size_t) slot].get(); }

    // One frame-clock step of the meter from the output peak in dB: the level follows (10 ms rising, 300 ms
    // falling), the peak holds for 1000 ms and then falls by 1/1500 of full scale per millisecond. Repaints the
    // meter strip and returns true when a drawn height changed.
    bool tickMeter (float elapsedMs, float peakDb);
    // The strip the meter repaints, in the cheek's coordinates.
    juce::Rectangle<int> meterStripRect() const;
    // The text the static readout shows for a value text: no sign on a negative zero, U+2212 for minus.
    static juce::String readoutText (const juce::String& valueText);

    void paint (juce::Graphics& g) override;
    void resized() override;

    VeskAudioProcessor& processor;
    juce::String valueText;
    float level = 0.0f; // 0..1: 1 is 0 dB, 0 is −48 dB or below
    float peak = 0.0f;
    float holdMs = 0.0f;
    int levelPx = 0; // 0..88
    int peakPx = 0;
    chassis::ObjectPatch knobPatch;

private:
    std::array<std::unique_ptr<juce::Component>, 2> slots;
    std::array<juce::Rectangle<int>, 2> designBounds;

    juce::Rectangle<int> place (juce::Rectangle<int> design) const;
    void paintKnob (juce::Graphics& g);
    void paintMeter (juce::Graphics& g);
};
} // namespace vesk::ui::frame
