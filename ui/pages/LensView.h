// The lens: the round live scope of the instrument (waveform, spectrum and the name of what is held), which
// can also host a page's graph as its content.
#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "toolkit/OpaqueCover.h"

#include <array>

class VeskAudioProcessor;

namespace vesk::ui::glass
{
// Message thread only. Reads the processor's scope ring and the engine's voice records without locks, once per
// display frame through tick(); everything it keeps lives inside the object, so a tick allocates nothing
// beyond a new note name.
class LensView : public juce::Component, public tessel2::OpaqueCover
{
public:
    static constexpr int ringSize = 4096;
    static constexpr int fftSize = 2048;
    static constexpr int tracePoints = 240;
    static constexpr int bandCount = 132;
    static constexpr int maxNotes = 16;

    explicit LensView (VeskAudioProcessor& processor);
    ~LensView() override;

    // Advances the picture by the milliseconds since the previous frame (clamped to 0..100); true when the lens
    // must be repainted. The owner repaints it.
    bool tick (float elapsedMs);
    // 668 ms of smoothing at once, then a repaint: a freshly shown lens starts settled instead of growing in.
    void finishWakeNow();

    // Makes a page's graph the content (null: the live scope again). The content is not owned; it covers the
    // lens and takes its clicks.
    void setContent (juce::Component* newContent);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    // The opaque middle of the glass, found once per size, display scale and art set.
    juce::RectangleList<int> opaqueCover (float pixelScale) override;
    void resized() override;

    VeskAudioProcessor& processor;

    // The picture's state, read by the painter and by tests.
    juce::dsp::FFT fft { 11 };
    std::array<float, ringSize> samples {};    // the last ring copy, oldest sample first
    std::array<float, 2 * fftSize> fftData {}; // the transform's working buffer
    std::array<float, fftSize> window {};      // Hann
    std::array<float, tracePoints> trace {};   // about −1..+1
    std::array<float, bandCount> bands {};     // dB
    std::array<double, bandCount> bandHz {};   // 30 Hz .. 18 kHz, logarithmic
    float glow = 0.0f;
    float textAlpha = 0.0f;
    float textAge = 1.0e6f; // ms since the name was last not empty
    float gain = 1.0f;      // the waveform's display gain
    bool active = true;
    juce::String text;
    juce::Component::SafePointer<juce::Component> content;

    // What the last tick found: the trigger's index in `samples` and the shown stretch (both 0 without a
    // signal), and whether the ring copy held a signal.
    int lastStart = 0;
    int lastLength = 0;
    bool lastHadSignal = false;

private:
    // The names of the held notes change rarely; the namer runs only when the list does.
    std::array<int, maxNotes> heldNotes {};
    int heldCount = -1;
    juce::String heldName;

    std::array<float, bandCount> bandTargets {};

    // The vector glass drawn when the art is missing: a radial gradient is costly, so it is drawn once per size
    // and display scale.
    juce::Image glassImage;
    juce::Rectangle<int> glassSize;
    float glassPixelScale = 0.0f;
    void drawVectorGlass (juce::Graphics& g);

    void drawGlass (juce::Graphics& g);

    // What an area found in the art's pixels depends on: the lens's size, the display scale and the art set.
    struct ArtKey
    {
        juce::Rectangle<int> size;
        float pixelScale = 0.0f;
        const void* store = nullptr;
        bool operator== (const ArtKey& other) const;
    };
    ArtKey artKey (float pixelScale) const;

    // The reflection is clear over most of the glass; drawing it is clipped to the bands of rows where it has any
    // pixel that is not clear (in the lens's coordinates; empty without the art).
    ArtKey reflectionKey;
    juce::RectangleList<int> reflectionShown;
    void findReflection (float pixelScale);

    ArtKey coverKey;
    juce::RectangleList<int> cover;

    bool copyRing();
    void updateTrace (float dt, float lowestPitch);
    void updateBands (float dt);

    JUCE_DECLARE_NON_COPYABLE (LensView)
};
} // namespace vesk::ui::glass
