// The EQ view: the master EQ's response in the glass and its three points, Low, Mid and High, edited by
// dragging, the keys, the wheel and a double-click reset.
#pragma once

#include "toolkit/CachedRaster.h"
#include "toolkit/FeelSpec.h"
#include "ui/controls/KeptText.h"
#include "toolkit/GestureCoalescer.h"
#include "ui/controls/Interaction.h"
#include "ui/controls/PointerGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class VeskAudioProcessor;

namespace vesk::ui::glass
{
// Message thread only. The curve is computed from the EQ's parameters with the same biquad formulas the rack's
// EQ runs at the host's sample rate, so it is drawn without touching the audio.
class GlassEq : public juce::Component, public juce::SettableTooltipClient, public InteractionGroup
{
public:
    static const std::array<const char*, 6> kIds; // low gain, mid gain, mid freq, high gain, tilt, on

    struct Geo
    {
        float cx, cy, s, r;
        float x (double hz) const;
        float y (float db) const; // ±18 dB at 0.42r above and below the centre
    };

    // The EQ's three sections as designed from the parameters at one moment, to evaluate at many frequencies.
    struct Response
    {
        struct Section
        {
            float b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
        };
        std::array<Section, 3> sections;
        double rate = 48000.0;
        double db (double hz) const;
    };

    explicit GlassEq (VeskAudioProcessor& processor);
    ~GlassEq() override;

    // The EQ's response in dB at a frequency in Hz, at the host's sample rate (48 kHz before it has one).
    double responseDb (double hz) const;
    Response response() const;
    Geo geometry() const;
    // Point n's frequency, and where it sits: on the curve, clamped to ±18 dB.
    double nodeHz (int n) const;
    juce::Point<float> nodePosition (int n, const Geo& geo) const;
    int hitNode (juce::Point<float> position) const;
    void endGraph();
    // Steps point n's gain (or Mid's frequency when sideways) by whole grid steps through the coalescer.
    void nudge (int n, int steps, bool fine, bool sideways);
    void paintNode (juce::Graphics& g, const Geo& geo, int n, bool on);

    void cancelInteraction() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;

    std::function<void (int)> onReturn;
    VeskAudioProcessor& processor;
    std::array<std::unique_ptr<juce::ParameterAttachment>, 6> bindings;
    std::array<std::atomic<float>*, 6> values {};
    PointerGesture gainGesture, freqGesture;
    tessel2::ui::GestureCoalescer coalescer;
    float wheelRest = 0.0f;
    juce::int64 lastWheel = 0;
    juce::Point<float> lastPos;
    int hover = -1;
    int selected = -1;
    int dragging = -1;
    bool cancelling = false;
    bool applying = false;

private:
    // The circle's clip and the curve's strokes, kept while the curve and the size stay the same.
    tessel2::CachedPathClip circleClip;
    tessel2::CachedPathStroke glowStroke, coreStroke, dimStroke;
    obj::KeptTexts labelTexts;
    float value (int index, float missing) const;
    juce::RangedAudioParameter* parameter (int index) const;
    static int gainIndex (int n);

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlassEq)
    JUCE_DECLARE_NON_COPYABLE (GlassEq)
};
} // namespace vesk::ui::glass
