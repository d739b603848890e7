// The filter response view: the shown filter's measured response in the glass, the other filter faint
// behind it, and one point that drags the cutoff and the resonance.
#pragma once

#include "engine/FilterSlot.h"
#include "toolkit/CachedRaster.h"
#include "toolkit/RoundPolyline.h"
#include "ui/controls/Interaction.h"
#include "ui/controls/KeptText.h"
#include "ui/controls/PointerGesture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <complex>
#include <memory>
#include <optional>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui::glass
{
// Message thread only. The curves are measured, not computed: each filter's current settings run through a
// private copy of the engine's filter slot, an impulse goes in and its spectrum comes out, so the picture is
// whatever the voices' filters do. Measuring happens in paint while the curves are stale, so a burst of
// parameter changes between two frames costs one measurement, and only a filter whose settings changed since
// its last measurement is measured again (a measurement starts from a fresh slot, so the same settings always
// give the same curve).
class GlassFilter : public juce::Component, public juce::SettableTooltipClient, public InteractionGroup
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int points = 160;
    static constexpr double rateHz = 48000.0;
    static constexpr double binHz = rateHz / fftSize;
    static constexpr float impulse = 0.05f;
    static constexpr int keyCount = 15;
    static const std::array<const char*, keyCount> keys;

    using Curve = std::array<float, points>;
    // The parameter values a measurement depends on, in key order ("On" and "Mix" play no part and read 0).
    using Inputs = std::array<float, keyCount>;

    // Geometry of the view, designed on a 528-pixel square.
    struct Geo
    {
        float cx, cy, s, r;
        float x (double hz) const;       // 30 Hz at the left edge of the circle, 18 kHz at the right
        float y (float db) const;        // 0 dB 0.2r above the centre, −24 dB 0.42r below that
        static float axis (double hz);   // 0..1 across the diameter
        static double frequency (int j); // of curve point j
    };

    explicit GlassFilter (VeskAudioProcessor& processor);
    ~GlassFilter() override;

    // The current plain value of "flt" + n + key; n = 0 means the shown filter. 0 when the id is missing.
    float param (const char* key, int n) const;
    // Measures filter n (1 or 2) into curves[n - 1].
    void measure (int n);
    // The magnitude of bin k (0 to fftSize / 2) of the spectrum of the impulse response measured last.
    float binMagnitude (int k) const;
    Inputs inputsOf (int n) const;
    Geo geometry() const;
    juce::Path pathOf (const Curve& curve, const Geo& geo) const;
    // The points the path of `curve` runs through, into `points`.
    void pointsOf (const Curve& curve, const Geo& geo, std::vector<juce::Point<float>>& points) const;
    // Where the point sits, or nothing for a Glass filter (which has no point).
    std::optional<juce::Point<float>> nodePosition (const Geo& geo) const;
    bool hitsNode (juce::Point<float> position) const;

    void cancelInteraction() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    VeskAudioProcessor& processor;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> bindings;
    // The raw value of each filter's parameter of each key, null where the id is missing; looked up once, as
    // a repaint reads them many times.
    std::array<std::array<std::atomic<float>*, keyCount>, 2> values {};
    std::array<FilterSlot, 2> slots;
    // The impulse response is real, so its spectrum comes from a transform of half the length: the even and odd
    // samples packed as one complex sequence, taken apart again bin by bin with the twiddles below.
    juce::dsp::FFT fft { fftOrder - 1 };
    std::array<float, fftSize> left {};
    std::array<std::complex<float>, fftSize / 2> packed {}, halfSpectrum {};
    std::array<std::complex<float>, fftSize / 2 + 1> twiddles {};
    std::array<Curve, 2> curves {};
    // What each curve was last measured from; nothing before its first measurement.
    std::array<std::optional<Inputs>, 2> measuredFrom;
    // The circle's clip and the other filter's stroke as last rasterised, drawn again from these while they stay
    // the same. The shown filter's curve is the one a drag changes on every frame: it is rasterised from each
    // pixel's distance to it, glow and line in one pass.
    tessel2::CachedPathClip circleClip;
    tessel2::CachedPathStroke otherStroke;
    tessel2::RoundPolyline shownLine;
    std::vector<juce::Point<float>> shownPoints;
    obj::KeptTexts labelTexts;
    PointerGesture cutoffGesture, resonanceGesture;
    juce::Point<float> lastPos;
    int shown = 1;
    bool stale = true;
    bool dragging = false;
    bool hover = false;
    bool dying = false;
    bool applying = false;

private:
    juce::RangedAudioParameter* parameterOf (const char* key, int n) const;
    // Writes a plain value through its gesture when its normalised value differs from the parameter's.
    void write (PointerGesture& gesture, const char* key, float plain);

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlassFilter)
    JUCE_DECLARE_NON_COPYABLE (GlassFilter)
};
} // namespace vesk::ui::glass
