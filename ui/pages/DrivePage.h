// The Drive page: the per-voice drive with its heat display (view "Drive"), the pitch knock (view "Knock") and the
// master clipper with Bass Mono (view "Clipper").
#pragma once

#include "ui/controls/HeatMeter.h"
#include "ui/controls/IndexDial.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SwitchKey.h"
#include "ui/controls/WordTabs.h"
#include "ui/frame/PagePlate.h"

#include <array>

class VeskAudioProcessor;

namespace vesk::ui::pages
{
// Message thread only. Every control of the three views is built once; a view switch changes visibility only,
// and resized places all of them, shown or not.
class DrivePage : public frame::PagePlate
{
public:
    explicit DrivePage (VeskAudioProcessor& processor);
    ~DrivePage() override;

    // Lighting, the slides caption and Bias's relevance, from the parameters; writes no parameter.
    void refreshStates();
    // Shows view v (0 Drive, 1 Knock, 2 Clipper), clamped.
    void setView (int v);

    // A design rectangle to the page's pixels, relative to its plate origin (640, 96).
    juce::Rectangle<int> local (juce::Rectangle<int> design) const;
    // Whether Bias shapes the current character (Tube, Fuzz and Even).
    bool biasActs() const;

    juce::Rectangle<int> plateRect (const frame::Layout& table) const override;
    void pageShown() override;
    // The heat display step; repaints only the Drive knob's ring and the readout, so it always returns false.
    bool tick (float elapsedMs) override;
    void finishWakeNow() override;
    void setWarm (bool isWarm) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    VeskAudioProcessor& processor;

    obj::SwitchKey onKey;
    obj::KnobA drive;
    obj::IndexDial type;
    obj::KnobA bias, lowKeep, tone, mix, output;
    obj::HeatMeter heat;
    obj::WordTabs viewTabs;
    obj::KnobA knock, decay, curve;
    obj::SwitchKey slidesKey;
    obj::SwitchKey clipKey;
    obj::KnobA clipDrive, knee, bassMono;

    int view = 0;

    // The heat display: the estimate's inputs (character, drive, bias, mix, output) and result, and what the
    // readout painted last (mode 0 off, 1 estimate, 2 live).
    std::array<float, 5> estimateKey {};
    bool estimateValid = false;
    float estimateIn = -6.0f;
    float estimateGain = 0.0f;
    int shownMode = 0;
    float shownGain = 0.0f, shownIn = -120.0f, shownOut = -120.0f;
    bool readoutChanged = true;
    float readoutClock = 0.0f;
    int estimateRuns = 0; // how often the probe ran, for tests and benchmarks

    // The four rows of the readout beside the meter, in design pixels.
    static constexpr int readoutRows[4][4] = {
        { 1176, 408, 80, 16 }, { 1176, 426, 80, 14 }, { 1176, 442, 80, 14 }, { 1176, 456, 80, 14 }
    };
    // What the readout shows for the last painted state: the value, its unit, then the three rows.
    std::array<juce::String, 5> readoutTexts() const;

private:
    void paintReadout (juce::Graphics& g, float s);
    void stepHeat (float elapsedMs);

    JUCE_DECLARE_WEAK_REFERENCEABLE (DrivePage)
    JUCE_DECLARE_NON_COPYABLE (DrivePage)
};
} // namespace vesk::ui::pages
