// The Drive page's level meter: two light slits in an art housing (into the drive above, out of it below) over
// an engraved dB scale. A display only: its owner feeds it a mode and two levels on every frame tick.
#pragma once

#include "ui/controls/Interaction.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace vesk::ui::obj
{
/** Message thread only. */
class HeatMeter : public juce::Component, public juce::SettableTooltipClient, public Animated
{
public:
    enum class Mode
    {
        off = 0,
        estimate = 1, // a dim peak line at a level worked out without sound
        live = 2      // the levels of the sound, with meter ballistics and a peak hold
    };

    /** Rectangles in design pixels of the 1280 × 860 window; the defaults are the Drive page's. */
    struct Config
    {
        juce::Rectangle<int> meter { 680, 410, 480, 32 };
        juce::Rectangle<int> inLabel { 648, 411, 28, 14 };
        juce::Rectangle<int> outLabel { 648, 427, 28, 14 };
        juce::Rectangle<int> scaleRect { 680, 446, 480, 13 };
        float floorDb = -24.0f;
        float topDb = 12.0f;
        std::vector<float> ticks { -24.0f, -12.0f, -6.0f, 0.0f, 6.0f, 12.0f };
        juce::String tooltip { "Heat\nTop: the level going into the drive. Bottom: the level coming out of it." };
    };

    /** The Drive page's meter. */
    HeatMeter();
    explicit HeatMeter (Config config);
    ~HeatMeter() override;

    /** Stores the mode and the targets; off and estimate show the levels at once, live follows them in tick. */
    void setTargets (Mode mode, float inDb, float outDb);

    bool tick (float elapsedMs) override;
    void finishNow() override;

    const Config config;
    /** Design-pixel area of the meter; the owner places it at this rectangle scaled to the window. */
    const juce::Rectangle<int> bounds;

    struct Levels
    {
        float targetDb, shownDb, peakDb, holdMs;
    };
    Levels input() const noexcept { return { targetIn, shownIn, peakIn, holdIn }; }
    Levels output() const noexcept { return { targetOut, shownOut, peakOut, holdOut }; }
    Mode getMode() const noexcept { return mode; }
    float windowScale() const noexcept { return scale; }
    /** The meter's housing and slits in local pixels: the meter grown by 5 design pixels. */
    juce::Rectangle<int> region() const noexcept;
    /** How many times the housing was rebuilt: the cache's misses. */
    int housingBuilds() const noexcept { return housingBuildCount; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    float scale = 1.0f;
    float cacheScale = 1.0f;
    Mode mode = Mode::off;
    float targetIn = -120.0f, targetOut = -120.0f;
    float shownIn = -120.0f, shownOut = -120.0f;
    float peakIn = -120.0f, peakOut = -120.0f;
    float holdIn = 0.0f, holdOut = 0.0f;
    std::array<int, 4> drawn { { 0, 0, 0, 0 } };
    bool dirty = true;

    juce::Image housing, lit;
    std::vector<float> slitMask;
    int maskWidth = 0, maskHeight = 0;
    std::array<juce::Range<int>, 2> slitRows; // rows of the input and the output slit that the mask lights
    std::vector<float> barCurve;              // the bar's brightness along x, from the scale's geometry
    std::vector<float> lightMap, profile;     // reused between paints
    juce::Rectangle<int> cachedRegion;
    float cachedPixelScale = 0.0f;
    int housingBuildCount = 0;

    float position (float db) const noexcept;
    std::array<int, 4> positions() const noexcept;
    void rebuild (float pixelScale, juce::Rectangle<int> area);
    void lightSlits (float pixelScale);
    void lightSlit (float pixelScale, float shown, float peak, juce::Range<int> rows);
    void paintScale (juce::Graphics& g, float pixelScale);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeatMeter)
};
} // namespace vesk::ui::obj
