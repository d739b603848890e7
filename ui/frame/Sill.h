// The strip of voice controls under the page plate: voice mode, Chord Glide, Clean Legato, glide time and
// glide curve. It holds the controls the editor installs and paints a static picture for an empty slot.
#pragma once

#include "ui/frame/Chassis.h"

#include <array>
#include <memory>

class VeskAudioProcessor;

namespace vesk::ui::frame
{
class Sill : public juce::Component
{
public:
    enum class Slot
    {
        voiceMode,
        chordGlide,
        cleanLegato,
        glideTime,
        glideCurve
    };
    static constexpr int slotCount = 5;

    explicit Sill (VeskAudioProcessor& processor);
    ~Sill() override;

    // Re-reads voice mode, Chord Glide, Clean Legato and the glide time text; repaints when any changed.
    void refresh();

    // Takes the control for a slot (deleting one it held) and places it at its design bounds, scaled, or at
    // the slot's default rectangle when the bounds are empty.
    void install (Slot slot, std::unique_ptr<juce::Component> control, juce::Rectangle<int> designBounds);

    // The slot's rectangle in the sill's own coordinates.
    juce::Rectangle<int> slotRect (Slot slot) const;
    // The slot's default rectangle in design pixels.
    static juce::Rectangle<int> defaultRect (Slot slot);

    juce::Component* control (Slot slot) const { return slots[(size_t) slot].get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The caption of a static switch key drawn from art.
    static void keyLabel (juce::Graphics& g, juce::Rectangle<float> key, const juce::String& caption, bool on,
                          float scale);
    // The whole static switch key when its art is missing.
    static void placeholderKey (juce::Graphics& g, juce::Rectangle<float> key, const juce::String& caption, float glow,
                                bool on);

    VeskAudioProcessor& processor;
    float scale = 1.0f;
    chassis::ObjectPatch glidePatch, chordGlidePatch, cleanLegatoPatch;
    int mode = -1; // so that the first refresh always counts as a change
    bool chordGlideOn = false;
    bool cleanLegatoOn = false;
    juce::String glideText;

private:
    std::array<std::unique_ptr<juce::Component>, slotCount> slots;
    std::array<juce::Rectangle<int>, slotCount> designBounds;

    juce::Rectangle<int> place (juce::Rectangle<int> design) const;
    void paintGlideTime (juce::Graphics& g);
    void paintVoiceMode (juce::Graphics& g);
    void paintChordGlide (juce::Graphics& g);
    void paintCleanLegato (juce::Graphics& g);
};
} // namespace vesk::ui::frame
